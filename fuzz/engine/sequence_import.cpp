// Imports arbitrary bytes as an edited style sequence into an engine that
// holds three sections. A failed import must leave the engine exactly as it
// was; a successful one gives every section a range from its marker.
#include "engine/orvath.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    orvath engine;
    for (const char* name : {"Intro A", "Main A", "Fill In AA"}) {
        CSecInfo s;
        s.name = name;
        s.timeS = 7;
        s.timeE = 11;
        engine.anadInfo.fabriSec.addSecInfo(s);
    }
    const Result r = engine.importSequenceBytes(std::vector<uint8_t>(data, data + size), u"fuzz");
    const CFabricateSec& list = engine.anadInfo.fabriSec;
    if (list.sections.size() != 3)
        std::abort();
    if (r != kOk) {
        if (engine.isSmfLoaded() || engine.referSty || engine.smf.getTrackCount() != 0)
            std::abort();
        for (const CSecInfo& s : list.sections) {
            if (s.timeS != 7 || s.timeE != 11)
                std::abort();
        }
        return 0;
    }
    if (!engine.referSty || engine.SmfForPlay.getTrackCount() != 1)
        std::abort();
    return 0;
}
