// Runs section chord detection (with and without consolidation) and the key
// estimate over an arbitrary note stream: notes of any number and velocity,
// note-offs without note-ons, out-of-order times, any division. Nothing may
// crash or hang, and stored chords keep table codes.
#include "ChordDetect/ChordDetect.h"
#include "ChordDetect/estimateKeyScale.h"
#include "document/CInfoSmf.h"
#include "document/CTrkInfo.h"
#include "model/CEvnt.h"
#include "model/CSmf.h"
#include "model/CTrk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    if (size < 2)
        return 0;
    static constexpr uint16_t kDivisions[] = {0, 3, 4, 24, 96, 120, 480, 960};
    const uint16_t division = kDivisions[data[0] % 8];
    const uint8_t consolidate = data[1] & 1;
    CSmf image;
    auto* track = new CTrk;
    tess::discard(image.push(track), "fixture");
    uint32_t time = 0;
    for (size_t i = 2; i + 3 < size; i += 4) {
        // Mostly forward, sometimes backward in time; the span stays bounded.
        time = data[i] & 0x80 ? (time > 64 ? time - 64 : 0) : time + (data[i] & 0x7F) * 8u;
        auto* e = new CEvnt;
        tess::discard(e->setStatus(data[i + 1] & 1 ? 0x90 : (data[i + 1] & 2 ? 0x80 : data[i + 1])), "fixture");
        tess::discard(e->setChannel(data[i + 1] >> 4), "fixture");
        tess::discard(e->setTime(time), "fixture");
        tess::discard(e->setDataBytes(data[i + 2], data[i + 3], 0, 0), "fixture");
        tess::discard(track->appendEvent(e), "fixture");
    }
    std::vector<uint32_t> judge;
    for (const CEvnt* e : track->getEvents())
        judge.push_back(e->time());
    std::vector<tChordInfo> chords;
    const ChordDetect detect(image, judge, division, {}, consolidate, chords);
    for (const tChordInfo& c : chords)
        if (c.type > 58 || c.bassType != 127)
            __builtin_trap();
    CInfoSmf info;
    info.division = division;
    uint8_t key = 0;
    if (estimateKeyScale(image, std::vector<CTrkInfo>(16), 1920, 0, int32_t(time), chords, info, key) == kOk &&
        key > 23)
        __builtin_trap();
    return 0;
}
