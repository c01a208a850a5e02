// Loads arbitrary bytes as a song through the whole engine load: parse,
// division clamp, preparation and scan, quantising, header checks, mixer.
// A load either fails and leaves the engine empty, or gives 16 channel
// tracks, a division in range and a bounded bar list.
#include "engine/orvath.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    orvath engine;
    const Result r = engine.loadSmfBytes(std::vector<uint8_t>(data, data + size), u"fuzz");
    if (r != kOk) {
        if (engine.isSmfLoaded() || !engine.smfInfo.BarLine.empty() || engine.smf.getTrackCount() != 0)
            std::abort();
        return 0;
    }
    const CInfoSmf& info = engine.smfInfo;
    if (engine.smf.getTrackCount() != 16 || engine.smfQnt.getTrackCount() != 16
        || engine.srcImage.getTrackCount() != 16)
        std::abort();
    if (info.division < 48 || info.division > 1920)
        std::abort();
    if (info.BarLine.empty() || info.BarLine.size() > parseSMF::kMaxBarLines)
        std::abort();
    if (info.SongLength < 0 || info.LastNoteOffTime >= engine.config.MaxSumDeltaTime)
        std::abort();
    if (engine.editTempo < 5 || engine.editTempo > 500)
        std::abort();
    return 0;
}
