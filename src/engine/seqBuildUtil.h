#pragma once
// Small steps the style sequence builder shares between its operations.
#include "document/CInfoSmf.h"
#include "engine/OrvathConfig.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

namespace tess {

class seqBuildUtil {
public:
    virtual ~seqBuildUtil() = default;

    // The song's last note-on and note-off must both lie below the
    // configured MaxSumDeltaTime; a song without either fails.
    static Result checkSongLength(const OrvathConfig& config, const CInfoSmf& master);
    // Zero-length notes out of every track.
    static Result removeZeroLengthNotesAll(CSmf& image);
};

} // namespace tess
