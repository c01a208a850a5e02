/*
 * Two checks-and-steps on a song that stop at the first failure: last note times against a limit,
 * and zero-length notes removed track by track.
 */
#include "engine/seqBuildUtil.h"

namespace tess {

Result seqBuildUtil::checkSongLength(const OrvathConfig& config, const CInfoSmf& master)
{
    if (master.LastNoteOffTime == -1)
        return fail(2);
    if (master.LastNoteOnTime == -1)
        return fail(3);
    if (master.LastNoteOffTime >= config.MaxSumDeltaTime || master.LastNoteOnTime >= config.MaxSumDeltaTime)
        return fail(1);
    return kOk;
}

Result seqBuildUtil::removeZeroLengthNotesAll(CSmf& image)
{
    for (CTrk* track : image.getTracks()) {
        if (!track)
            return fail(1);
        // Tracks handled before a failing one stay changed.
        if (failed(track->removeZeroLengthNotes()))
            return fail(2);
    }
    return kOk;
}

} // namespace tess
