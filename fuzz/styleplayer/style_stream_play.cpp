// Loads arbitrary bytes as a style and, when the load succeeds, plays the
// image through the engine: every section, chords, a stop. The engine reads
// the loaded image without copying it, so a hostile image that loads must
// play without reading outside it.
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccHost.h"

#include <cstdint>

namespace {

class NullHost : public tess::AccHost {
public:
    void sendShortMessage(uint8_t, uint8_t, uint8_t, uint8_t) override {}
    void sendSysEx(const uint8_t*, uint32_t) override {}
    void sendParameterChange(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    static NullHost host;
    acc_SetHost(&host);
    acc_VInit();
    if (acc_LoadStyle(data, uint32_t(size), 0, 1, 8) != 0)
        return 0;
    for (uint32_t s = 0; s < kAccSections; ++s) {
        acc_ReserveSection(uint32_t(kAccKindLoop) << 16 | uint32_t(accCodeOfSection(s)) << 8 | 0x7F, 0);
        acc_PlayStart();
        for (int pass = 0; pass < 200; ++pass) {
            if (pass % 50 == 0)
                acc_VSetChord(uint8_t(pass % 13), uint8_t(pass % 60), uint8_t(pass % 12), uint8_t(pass % 35));
            acc_Process();
        }
        acc_VPlayStop(0);
    }
    (void)acc_GetTempo();
    (void)acc_GetSectionLength(3);
    return 0;
}
