// Drives the onset grouping and the bar flags with arbitrary note streams and
// bar indexes, in and out of time order: nothing may crash, hang or grow
// without bound.
#include "model/CBarFlags.h"
#include "model/CNoteOnsetGroups.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CNoteOnsetGroups groups;
    tess::CBarFlags flags;
    uint32_t time = 0;
    if (size >= 2) {
        groups.setWindow(static_cast<int8_t>(data[0]) * 4);
        data += 2;
        size -= 2;
    }
    for (; size >= 3; data += 3, size -= 3) {
        const uint8_t op = data[0];
        const uint8_t note = data[1];
        // Mostly forward steps; a few jumps back or to the top of the range.
        switch (data[2] >> 6) {
        case 3:
            time = (data[2] & 1) ? 0xFFFFFFF0u + (data[2] & 0xF) : time - (data[2] & 0x3F);
            break;
        default:
            time += data[2];
            break;
        }
        switch (op & 3) {
        case 0:
            groups.noteOn(note, time);
            break;
        case 1:
            groups.noteOff(note, time);
            break;
        case 2: {
            int32_t bar = 0;
            std::memcpy(&bar, data, 3 < sizeof bar ? 3 : sizeof bar);
            bar = (op & 4) ? -bar : bar >> 4;
            flags.setTempo(bar);
            flags.setDbc(bar);
            (void)flags.isIntro(bar);
            break;
        }
        default:
            (void)groups.isSounding(note);
            if (op & 4) {
                flags.clearDbc();
            } else {
                flags.resize(note * 100);
            }
            break;
        }
    }
    int32_t a = 0, b = 0, c = 0, d = 0;
    groups.getStats(a, b, c, d);
    return a < 0 || b < 0 || c < 0 || d < 0 || groups.countSounding() < 0 ? -1 : 0;
}
