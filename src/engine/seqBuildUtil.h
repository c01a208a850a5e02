#pragma once
// Small steps the style sequence builder shares between its operations.
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/CSecInfo.h"
#include "document/CodeMaps.h"
#include "document/chConv.h"
#include "engine/OrvathConfig.h"
#include "model/CSetupData.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace tess {

class seqBuildUtil {
public:
    virtual ~seqBuildUtil() = default;

    // The song's last note-on and note-off must both lie below the
    // configured MaxSumDeltaTime; a song without either fails.
    static Result checkSongLength(const OrvathConfig& config, const CInfoSmf& master);
    // Zero-length notes out of every track.
    static Result removeZeroLengthNotesAll(CSmf& image);

    // The song quantised per channel window into `out` (16 tracks), without
    // zero-length notes.
    static Result quantizeSectionImage(const CSmf& song, const CInfoSmf& info,
                                       const std::array<tQntWindow, 16>& windows, CSmf& out);
    // The song's chord events within [timeS, timeE) into the section, times
    // from its start, led by the chord in force at the start.
    static Result copyGivenChords(const std::vector<tChordInfo>& songChords, CSecInfo& section);
    // The section's chords detected from its tonal channels' notes.
    static Result detectSectionChords(const OrvathConfig& config, const CInfoSmf& info, const CSmf& image,
                                      CSecInfo& section);
    // Song key at the start, estimated key of `image` (every channel
    // quantised), and the key the section's key mode chooses.
    static Result setSectionKey(const CInfoSmf& info, const CSmf& image, CSecInfo& section);

    // Appends `src` behind the end of `dst`, track by track (same track
    // counts only; other counts fail with 0x80000002). With `final` the
    // system-exclusive messages are rewritten or dropped for the style by the
    // channel conversion.
    static Result appendSequence(const CSmf& src, const chConv& conv, bool final, CSmf& dst);

    // Fill treatment of the section images (`images` by place in sequence
    // order): parts the style does not carry are emptied; with `fillsToo`
    // fills keep only their rhythm parts.
    static Result stripSectionTracks(bool fillsToo, const CFabricateSec& sections, std::span<CSmf> images);
    static Result stripUnassignedTracks(const CSecInfo& section, std::span<CSmf> images);
    static Result stripFillTracks(const CFabricateSec& sections, const CSecInfo& fill, std::span<CSmf> images);
    // Fills take their tonal parts from their Main section, cut to the fill.
    static Result fillAccompanimentFromMain(const CFabricateSec& sections, std::span<CSmf> images);
    static Result copyMainTonalTrack(const CSmf& main, uint32_t n, uint32_t length, std::string_view mainName,
                                     std::string_view fillName, CSmf& fill);
    static Result copyMainSystemEvents(const CSmf& main, uint32_t n, uint32_t length, std::string_view mainName,
                                       std::string_view fillName, CSmf& fill);
    static Result replaceFillSystemEvents(const CSmf& main, uint32_t length, std::string_view mainName,
                                          std::string_view fillName, CSmf& fill);

    // Style-compatible insertion of one section event: sound-parameter
    // controllers become NRPN/RPN triples, XG multi-part messages become
    // channel messages, bank selects travel only with a program change and
    // other system-exclusive messages are dropped. `taken` is 1 when the
    // event (or what replaced it) went into the track, which then owns it;
    // otherwise the caller still owns and deletes it.
    static Result insertStyleEvent(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                   uint8_t& taken);
    // An XG multi-part parameter (08 pp ll, 8 or 9 data bytes) of the kinds
    // the section cut moves to the part's own track.
    static bool isConvertibleXgPartParam(const CEvnt* event);

    // Kinds of insertParamTriple.
    static constexpr uint8_t kTripleNrpn = 99;
    static constexpr uint8_t kTripleRpn = 101;
    static constexpr uint8_t kTripleVoice = 192;
    // MSB and LSB control changes plus the event itself as data entry (NRPN,
    // RPN) or program change (voice), all at the event's time.
    static Result insertParamTriple(CEvnt* event, uint8_t kind, uint8_t msb, uint8_t lsb, uint8_t value,
                                    CTrk* track, uint8_t& taken);
    static Result insertAsControlChange(CEvnt* event, uint8_t controller, uint8_t value, CTrk* track,
                                        uint8_t& taken);
    static Result insertXgPartParam(const chConv& conv, CEvnt* event, uint8_t param, uint8_t value, CTrk* track,
                                    uint8_t& taken);
    static Result convertControlChange(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track, uint8_t& taken);
    static Result convertDataEntry(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                   uint8_t& taken);
    static Result convertXgParamSysEx(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                      uint8_t& taken);

    // A crash hit at the section end pulled 10 ticks into an intro or fill:
    // the new time, or -1 when the crash must stay out (it was released or
    // is still held by the pedal in between).
    static int64_t pullCrashIntoSection(uint32_t time, int64_t lastNoteOn, int64_t lastNoteOff, bool pedalDown);
};

} // namespace tess
