// The user's corrections of the analysis: sections, parts, keys, time
// signatures, the style environment, song track settings and the mixer, and
// the queries the views read. None of them touches errorString.
#include "engine/orvath.h"

#include "document/timeSigMngr.h"
#include "engine/parts/partAssigner.h"
#include "model/CSmfUtilAnalysis.h"
#include "model/CSmfUtilTimePos.h"
#include "model/NameTables.h"

#include <algorithm>

namespace tess {

namespace {

constexpr uint32_t kSlots = orvath::kSectionSlots;
constexpr uint32_t kConvKeepSection = 0xa4; // keep the channels and parts, take chords and key again
constexpr uint32_t kConvNewSection = 0x61;  // assign the parts of a new section afresh
constexpr uint16_t kMinEditTempo = 5;
constexpr uint16_t kMaxEditTempo = 500;
constexpr uint8_t kMaxAtri = 11;
constexpr uint8_t kMaxQntLen = 11;
constexpr uint8_t kMaxQntStrength = 1;  // soft, hard
constexpr uint8_t kMaxQntDirection = 2; // center, backward, forward
// One past the 0..23 that a root of 0..11, plus 12 for the mode, can give.
constexpr uint8_t kNoKey = 24;
constexpr uint8_t kNoVolume = 255;
constexpr uint8_t kCtabDrumCymbal = 6;
constexpr uint8_t kCtabDrumNoCymbal = 7;
constexpr uint8_t kCtabGuitarStroke = 11;
constexpr uint8_t kCtabGuitarArpeggio = 12;
constexpr uint8_t kConvStableLowRoot = 14;
constexpr uint8_t kConvStableMin11LowCut = 15;
constexpr uint8_t kConvStableForMain = 1;
constexpr uint8_t kKeyPassMode = 1;
constexpr uint8_t kPostAnalyzeMode = 3;
constexpr int32_t kPartNoneIndex = 13; // "-"

// Narrows the assigner's reason to two values: a fill conflict keeps its own code and everything
// else becomes kReasonOther.
uint8_t reasonOf(uint8_t assignerReason)
{
    return assignerReason == partAssigner::kReasonFillConflict ? partAssigner::kReasonFillConflict
                                                               : partAssigner::kReasonOther;
}

} // namespace

// A snapshot for one builder call. The builder gets it by reference, and updateSectionInList
// copies tempoMainA back from it after a success.
tTempoPrm orvath::tempoRecord() const
{
    tTempoPrm t;
    t.fixTempo = fixTempo ? 1 : 0;
    t.editTempo = editTempo;
    t.tempoMainA = tempoMainA;
    return t;
}

// A tempo outside the limits is moved to the nearer one and not refused: 0 is stored as 5 and 900
// as 500.
void orvath::setEditTempo(uint16_t tempo, bool fix)
{
    // 0 would divide by zero and below 5 the tempo no longer fits three bytes.
    editTempo = std::clamp(tempo, kMinEditTempo, kMaxEditTempo);
    fixTempo = fix;
}

Result orvath::setSectionInfo(int32_t index, const CSecInfo& sec)
{
    anadInfo.fabriSec.setSecInfo(index, sec);
    return kOk;
}

Result orvath::updateSection(uint32_t slot, uint32_t start, uint32_t end)
{
    return updateSectionInList(anadInfo.fabriSec, mixer, StyleEnvPrm, slot, start, end);
}

// Gives the slot's section its new range, or adds the section if the list has none of that name,
// then converts a copy of it in a list of its own and writes the result back. The range goes into
// the list before the conversion, so it stays there when the conversion fails.
Result orvath::updateSectionInList(CFabricateSec& list, mixerMngr& mix, const tess::StyleEnvPrm& env, uint32_t slot,
                                   uint32_t start, uint32_t end)
{
    // This bound also protects the index into kSecKindNames below.
    if (slot >= kSlots)
        return fail(4);
    const std::string_view name = kSecKindNames[slot];
    int32_t index = -1;
    // Holds for a section that already exists; the branch that adds one switches to
    // kConvNewSection, since a new section has no parts to keep.
    uint32_t convOptions = kConvKeepSection;
    if (!failed(list.findSecIndexByName(name, index)) && index >= 0) {
        list.setSecTimeS(index, static_cast<int32_t>(start));
        list.setSecTimeE(index, static_cast<int32_t>(end));
    } else {
        CSecInfo added;
        added.name = std::string(name);
        added.timeS = static_cast<int32_t>(start);
        added.timeE = static_cast<int32_t>(end);
        // A new section has no meter of its own yet, so it starts with the song's.
        const tTimeSig ts = timeSigMngr(&list, &mix.getSetup()).getSongTimeSignature();
        added.tsNumerator = ts.numerator;
        added.tsDenominator = ts.denominator;
        list.addSecInfo(std::move(added));
        // Relies on addSecInfo appending, which makes the new section the last one.
        index = static_cast<int32_t>(list.sections.size()) - 1;
        convOptions = kConvNewSection;
    }
    const CSecInfo* found = list.getSecInfo(index);
    if (!found)
        return fail(1);
    CSecInfo copy = *found;
    // The key in force at the section's start.
    uint8_t root = 0, mode = 0;
    // The last entry that is not later than the start wins, so KS must be in time order. With keys
    // at 0, 1920 and 3840, a section starting at 2000 takes the one at 1920. If no entry
    // qualifies, root and mode stay 0.
    for (const tKeyInfo& k : smfInfo.KS) {
        if (k.time <= copy.timeS) {
            root = k.key;
            mode = k.mode;
        }
    }
    // Root and mode are packed into one number: root 9 with mode 0 gives 9, with mode 1 it gives
    // 21.
    const uint8_t key = static_cast<uint8_t>(mode ? root + 12 : root);
    copy.keySigSmf = key;
    copy.keySigEst = key;
    // A key the user chose outlives a new cut of the section.
    if (copy.keySigMode != 2)
        copy.keySigMan = key;

    CSmf scratch;
    tStyleBuildPrm build;
    build.exportMode = 0;
    build.smallFill = env.FillAcmp == 1 ? 1 : 0;
    tTempoPrm tempo = tempoRecord();
    // The builder works on the sections of the list it is given, so a list of one keeps the others
    // out of this conversion.
    CFabricateSec one;
    one.addSecInfo(std::move(copy));
    if (const Result e = builderAssignSectionTracks(parser, srcImage, smfInfo, convOptions, mix, one, scratch,
                                                    build, tempo))
        return nest(e, 2);
    // The section was the first one added to this list, hence index 0.
    const CSecInfo* converted = one.getSecInfo(0);
    if (!converted)
        return fail(3);
    list.setSecInfo(index, *converted);
    if (env.FillAcmp == 1) {
        // "Fill In BA" is passed on as no fill, matching applyFillAcmpChange, which leaves that
        // section's parts alone.
        const bool inFill = list.isSecFill(index) && list.getSecName(index) != "Fill In BA";
        if (const Result e = list.fixFillRhythmConflicts(inFill))
            return nest(e, 5);
    }
    // Reached after the steps that can return an error, so a failed update leaves the engine's
    // tempo as it was. This member is the engine's own even when list and mix belong to the
    // caller.
    tempoMainA = tempo.tempoMainA;
    mix.recalcStyleMixerKeepRatio();
    discard(mix.updateChConvPartAssgn(), "best-effort");
    rebuildVariConvertInfo();
    return kOk;
}

// Moves one end of the section to a bar line and holds the other. Fills and intros keep their end,
// because they lead into what follows, and the start moves; other sections keep their start and
// the end moves.
Result orvath::snapSectionRange(const CFabricateSec& list, uint32_t slot, uint32_t& start, uint32_t& end) const
{
    const CSecInfo* sec = list.findSecInfo(slot);
    if (!sec)
        return fail(1);
    // rfind with position 0 can match at the very beginning only, so this is a "starts with" test.
    const bool isFill = sec->name.rfind("Fill", 0) == 0;
    const bool anchorEnd = isFill || sec->isIntro();
    uint32_t s = 0, e = 0;
    // Without a range there is nothing to snap: start and end keep the caller's values and the
    // result is still kOk.
    if (!findSectionRange(list, slot, s, e))
        return kOk;
    tTimeSig ts;
    // Both halves must be nonzero for the section's own meter to count; otherwise the default of
    // tTimeSig stands.
    if (sec->tsNumerator != 0 && sec->tsDenominator != 0) {
        ts.numerator = sec->tsNumerator;
        ts.denominator = sec->tsDenominator;
    }
    const uint16_t division = static_cast<uint16_t>(smfInfo.division);
    // The position that moves goes in first and the fixed one second, so the two calls differ in
    // the order of s and e.
    const auto snap = [&](bool oneBar) {
        return anchorEnd ? CSmfUtilTimePos::snapToBar(division, ts, s, e, oneBar ? 1 : 0)
                         : CSmfUtilTimePos::snapToBar(division, ts, e, s, oneBar ? 1 : 0);
    };
    // Fills ask for the one-bar form at once; other sections get it below, if the first snap
    // leaves no room.
    uint32_t moved = snap(isFill);
    // The moved end must stay on its own side of the fixed one. If a section that starts at 1920
    // had its end snapped to 1920 as well, it would be empty, so the snap is repeated in its
    // one-bar form.
    const bool noRoom = anchorEnd ? moved >= e : moved <= s;
    if (noRoom)
        moved = snap(true);
    if (anchorEnd)
        start = moved, end = e;
    else
        start = s, end = moved;
    return kOk;
}

// Swaps on a copy first, so a refused swap leaves the engine's sections untouched. The reason is 0
// unless the swap is refused.
Result orvath::swapSections(uint32_t slotA, uint32_t slotB, uint8_t& reason)
{
    reason = 0;
    CFabricateSec copy = anadInfo.fabriSec;
    copy.swapSecKind(slotA, slotB);
    // The conflict refuses the swap for SffVersion 0 alone; with any other version the swap goes
    // through unchecked.
    if (StyleEnvPrm.SffVersion == 0 && copy.hasFillRhythmConflict()) {
        reason = partAssigner::kReasonFillConflict;
        return fail(1);
    }
    anadInfo.fabriSec = std::move(copy);
    // The style mixer and the variation pairs depend on which section sits in which slot, so both
    // are refreshed after the swap.
    mixer.recalcStyleMixerKeepRatio();
    rebuildVariConvertInfo();
    return kOk;
}

Result orvath::editAllBeat(const tTimeSig& ts)
{
    return editAllBeatInList(ts, anadInfo.fabriSec, mixer, StyleEnvPrm);
}

// Gives the song and its sections the meter ts, then snaps each section that has a range to the
// new bars and converts it again. It returns kOk even if single slots fail.
Result orvath::editAllBeatInList(const tTimeSig& ts, CFabricateSec& list, mixerMngr& mix,
                                 const tess::StyleEnvPrm& env)
{
    // A bar of no beats or of beats of no length has no ticks to snap to.
    if (ts.numerator == 0 || ts.denominator == 0)
        return fail(1);
    timeSigMngr(&list, &mix.getSetup()).setSongTimeSignature(ts);
    // This must come before the loop, because snapSectionRange reads the meter from the section
    // itself. With the old 4/4 still stored, a change to 3/4 at 480 ticks per quarter would snap
    // to bars of 1920 ticks and not 1440.
    list.setAllSecTimeSignature(ts);
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        uint32_t start = 0, end = 0;
        // Skips slots for which no range is found. Passing them on would make updateSectionInList
        // add a section from 0 to 0.
        if (!findSectionRange(list, slot, start, end))
            continue;
        // A slot that cannot be converted keeps its snapped range; the rest go on.
        if (failed(snapSectionRange(list, slot, start, end)))
            continue;
        discard(updateSectionInList(list, mix, env, slot, start, end), "best-effort");
    }
    return kOk;
}

// Recomputes the key-dependent values of sec in place. The assigner gets a default configuration
// that takes over just the options, while estimateSplit still comes from the real one. temp is
// declared before the assigner, which holds its address, and so outlives it.
void orvath::runKeyPass(CSecInfo& sec) const
{
    OrvathConfig temp;
    temp.options() = config.options();
    const partAssigner assigner(&temp, StyleEnvPrm.SffVersion == 0, StyleEnvPrm.FillAcmp == 1);
    // The key-dependent values are a refinement; the manual key is stored either way.
    discard(assigner.applySectionKey(kKeyPassMode, config.estimateSplit, sec), "best-effort");
}

// Stores the manual key first, whether or not it affects the parts. With keySigAffect set, the
// section is then copied, run through the key pass and written back.
void orvath::setSectionKey(uint32_t slot, uint8_t key)
{
    anadInfo.fabriSec.setSecKeySigMan(slot, key);
    if (!config.keySigAffect)
        return;
    // Looked up after the key was stored, so the copy handed to the key pass already carries it.
    const CSecInfo* sec = anadInfo.fabriSec.findSecInfo(slot);
    if (!sec)
        return;
    CSecInfo copy = *sec;
    runKeyPass(copy);
    anadInfo.fabriSec.setSecInfoByKind(slot, copy);
}

// The key pass for a section the caller holds; without keySigAffect, sec is left as it is.
void orvath::applyKeyToSectionCtab(CSecInfo& sec) const
{
    if (config.keySigAffect)
        runKeyPass(sec);
}

// Stores the new environment and brings the sections in line with it. The steps compare old with
// new and mostly act on a change in one direction, so their order matters: variations, meter,
// fills, version, then the conflict check on what they leave.
void orvath::setStyleEnvPrm(const tess::StyleEnvPrm& env)
{
    // Copied before the member is overwritten, since the steps below need both states.
    const tess::StyleEnvPrm old = StyleEnvPrm;
    StyleEnvPrm = env;
    CFabricateSec& list = anadInfo.fabriSec;
    // Four variations folded into two: the pairs say which section fills which slot.
    if (old.VariCount == 1 && env.VariCount == 0) {
        // The pairs have to be applied before the rebuild, which refills them from the sections as
        // they then stand.
        applyVariConvertInfo(variConvertInfo, list);
        rebuildVariConvertInfo();
    }
    // Just the change from 0 to 1 recuts the sections, and just if one of them has a meter other
    // than the song's, since a recut converts each section again.
    if (old.indivTS == 0 && env.indivTS == 1) {
        const tTimeSig song = timeSigMngr(&list, &mixer.getSetup()).getSongTimeSignature();
        if (list.hasOtherTimeSignature(song))
            discard(editAllBeatInList(song, list, mixer, StyleEnvPrm), "best-effort");
    }
    discard(applyFillAcmpChange(old, env, list), "best-effort");
    discard(applySffVersionChange(old, env, list), "best-effort");
    // Checked after the two steps above because both can change track assignments, and checked
    // even if FillAcmp was already 1.
    if (env.FillAcmp == 1 && list.hasFillRhythmConflict()) {
        discard(list.fixFillRhythmConflicts(false), "best-effort");
        discard(reapplyPartKeys(list), "best-effort");
    }
    mixer.recalcStyleMixerKeepRatio();
}

// When FillAcmp goes from 0 to 1, takes the accompaniment parts off the channels of the fills. Any
// other change, including 1 to 0, leaves the list alone, so parts taken off here do not come back
// by switching it off again.
Result orvath::applyFillAcmpChange(const tess::StyleEnvPrm& oldEnv, const tess::StyleEnvPrm& newEnv,
                                   CFabricateSec& list) const
{
    if (!(oldEnv.FillAcmp == 0 && newEnv.FillAcmp == 1))
        return kOk;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        const int32_t pos = list.findSecIndex(slot);
        if (pos < 0 || !list.isSecFill(pos) || list.getSecName(pos) == "Fill In BA")
            continue;
        const int32_t channels = list.getTrkInfoCount(pos);
        for (int32_t ch = 0; ch < channels; ++ch) {
            const tTrkAssign* asgn = list.getTrkAssign(pos, static_cast<uint8_t>(ch));
            if (!asgn)
                return fail(1);
            // Channels whose part lies outside kPartBass..kPartP2 keep their assignment.
            if (asgn->part < kPartBass || asgn->part > kPartP2)
                continue;
            // Starts from a copy so that fields such as atri survive. The three parameter blocks
            // and the split are reset along with the part, so a channel without a part carries no
            // old settings into its next one.
            tTrkAssign changed = *asgn;
            changed.part = kPartNone;
            changed.prmMain = tCTabPrm{};
            changed.prmLo = tCTabPrmLo{};
            changed.prmHi = tCTabPrmHi{};
            changed.split = 0;
            list.setTrkAssign(pos, static_cast<uint8_t>(ch), changed);
        }
    }
    return kOk;
}

// Adapts the track parameters to a change of version. Going from 1 to 0 needs the full conversion
// of convertCtabToSff1; going from 0 to 1 replaces two conversion values. An unchanged version
// does nothing.
Result orvath::applySffVersionChange(const tess::StyleEnvPrm& oldEnv, const tess::StyleEnvPrm& newEnv,
                                     CFabricateSec& list) const
{
    if (oldEnv.SffVersion == 1 && newEnv.SffVersion == 0) {
        if (const Result e = convertCtabToSff1(newEnv, list))
            return nest(e, 1);
        return kOk;
    }
    if (oldEnv.SffVersion == 0 && newEnv.SffVersion == 1) {
        for (int32_t pos = 0; pos < static_cast<int32_t>(list.sections.size()); ++pos) {
            const int32_t channels = list.getTrkInfoCount(pos);
            for (int32_t ch = 0; ch < channels; ++ch) {
                const tTrkAssign* asgn = list.getTrkAssign(pos, static_cast<uint8_t>(ch));
                if (!asgn)
                    return fail(0x22);
                // Of the conversion values, 14 and 15 are replaced with 1 here; channels with
                // another value are not written at all.
                if (asgn->prmMain.conv != kConvStableLowRoot && asgn->prmMain.conv != kConvStableMin11LowCut)
                    continue;
                tTrkAssign changed = *asgn;
                changed.prmMain.conv = kConvStableForMain;
                list.setTrkAssign(pos, static_cast<uint8_t>(ch), changed);
            }
        }
    }
    return kOk;
}

// Reduces each channel to its main parameter block: the low and high blocks and the split are
// reset and the cymbal drum table 6 becomes 7. Guitar tables with a part then get their parameters
// assigned afresh.
Result orvath::convertCtabToSff1(const tess::StyleEnvPrm& newEnv, CFabricateSec& list) const
{
    const partAssigner assigner(&config, newEnv.SffVersion == 0, newEnv.FillAcmp == 1);
    for (int32_t pos = 0; pos < static_cast<int32_t>(list.sections.size()); ++pos) {
        const int32_t channels = list.getTrkInfoCount(pos);
        for (int32_t ch = 0; ch < channels; ++ch) {
            const uint8_t channel = static_cast<uint8_t>(ch);
            const tTrkAssign* asgn = list.getTrkAssign(pos, channel);
            if (!asgn)
                return fail(2);
            tTrkAssign changed = *asgn;
            changed.prmLo = tCTabPrmLo{};
            changed.prmHi = tCTabPrmHi{};
            changed.split = 0;
            if (changed.prmMain.ctab == kCtabDrumCymbal)
                changed.prmMain.ctab = kCtabDrumNoCymbal;
            // Stored before the assigner runs, because assignCtabParams finds the channel through
            // the list, and would otherwise work on the old blocks and split.
            list.setTrkAssign(pos, channel, changed);
            const uint8_t ctab = changed.prmMain.ctab;
            // Uses the table number after the replacement above. A channel without a part has
            // nothing to assign parameters for.
            if ((ctab == kCtabGuitarStroke || ctab == kCtabGuitarArpeggio) && changed.part != kPartNone) {
                if (const Result e = assigner.assignCtabParams(pos, channel, changed.part, config.defaultConvMode,
                                                               config.introTest != 0, config.estimateSplit, list))
                    return nest(e, 1);
            }
        }
    }
    return kOk;
}

// Lets the assigner change the engine's list directly, and refreshes the mixer only after a
// success. On failure, reason tells a fill conflict from any other cause; on success it is 0.
Result orvath::assignPart(uint32_t slot, uint8_t channel, uint8_t part, uint8_t flag, uint8_t& reason)
{
    reason = 0;
    const partAssigner assigner(&config, StyleEnvPrm.SffVersion == 0, StyleEnvPrm.FillAcmp == 1);
    uint8_t inner = 0;
    if (const Result e = assigner.assignPart(slot, channel, part, flag != 0, anadInfo.fabriSec, inner)) {
        reason = reasonOf(inner);
        return nest(e, 1);
    }
    mixer.recalcStyleMixerKeepRatio();
    discard(mixer.updateChConvPartAssgn(), "best-effort");
    return kOk;
}

// Follows the same path as assignPart: the assigner edits the list, a failure gives a narrowed
// reason, and a success refreshes the mixer, whose values depend on the parts.
Result orvath::swapParts(uint32_t slot, uint8_t channelA, uint8_t channelB, uint8_t& reason)
{
    reason = 0;
    const partAssigner assigner(&config, StyleEnvPrm.SffVersion == 0, StyleEnvPrm.FillAcmp == 1);
    uint8_t inner = 0;
    if (const Result e = assigner.swapParts(slot, channelA, channelB, anadInfo.fabriSec, inner)) {
        reason = reasonOf(inner);
        return nest(e, 1);
    }
    mixer.recalcStyleMixerKeepRatio();
    discard(mixer.updateChConvPartAssgn(), "best-effort");
    return kOk;
}

// Looks in the section for a channel holding the part. The result tells whether the search could
// run; other tells what it found, with -1 for none.
Result orvath::findChannelWithPart(uint32_t slot, uint8_t channel, uint8_t part, int32_t& other) const
{
    other = -1;
    if (slot >= kSlots)
        return fail(1);
    // Any number of channels may be without a part, so kPartNone has no holder to look for.
    if (part == kPartNone)
        return kOk;
    int32_t pos = -1;
    if (failed(anadInfo.fabriSec.findSecIndexByName(kSecKindNames[slot], pos)) || pos < 0)
        return fail(2);
    const CSecInfo* sec = anadInfo.fabriSec.getSecInfo(pos);
    if (!sec)
        return fail(3);
    if (const Result e = CSmfUtilAnalysis::findTrkInfoWithPart(*sec, channel, part, other))
        return nest(e, 4);
    return kOk;
}

// Song track settings.

namespace {
// Shared guard of the track functions below: rejects negative numbers as well as those past the
// last track.
bool validTrack(const CInfoSmf& info, int32_t track)
{
    return track >= 0 && track < info.getTrkInfoCount();
}
} // namespace

// Like the setters that follow, ignores a track or value out of range and still returns kOk, so
// the result does not show whether anything was stored.
Result orvath::setTrackAtri(int32_t track, uint8_t atri)
{
    if (validTrack(smfInfo, track) && atri <= kMaxAtri)
        smfInfo.setTrkAtri(track, atri);
    return kOk;
}

// The quantize settings are stored as one record, so this setter and the three after it read the
// record, change one field and write it back. Writing a fresh record would reset the other fields.
Result orvath::setTrackQntEnable(int32_t track, uint8_t on)
{
    if (validTrack(smfInfo, track)) {
        tQntData q = smfInfo.getTrkQuantize(track);
        q.qntEnable = on;
        smfInfo.setTrkQuantize(track, q);
    }
    return kOk;
}

Result orvath::setTrackQntLen(int32_t track, uint8_t len)
{
    if (validTrack(smfInfo, track) && len <= kMaxQntLen) {
        tQntData q = smfInfo.getTrkQuantize(track);
        q.qntLen = len;
        smfInfo.setTrkQuantize(track, q);
    }
    return kOk;
}

Result orvath::setTrackQntSlitRatio(int32_t track, uint8_t strength)
{
    if (validTrack(smfInfo, track) && strength <= kMaxQntStrength) {
        tQntData q = smfInfo.getTrkQuantize(track);
        q.qntSlitRatio = strength;
        smfInfo.setTrkQuantize(track, q);
    }
    return kOk;
}

Result orvath::setTrackQntOffsetRatio(int32_t track, uint8_t direction)
{
    if (validTrack(smfInfo, track) && direction <= kMaxQntDirection) {
        tQntData q = smfInfo.getTrkQuantize(track);
        q.qntOffsetRatio = direction;
        smfInfo.setTrkQuantize(track, q);
    }
    return kOk;
}

Result orvath::setTrackEnabled(int32_t track, bool on)
{
    if (validTrack(smfInfo, track))
        smfInfo.setTrkEnable(track, on);
    return kOk;
}

Result orvath::setTrackMelody(int32_t track, bool on)
{
    if (validTrack(smfInfo, track))
        smfInfo.setTrkMelo(track, on);
    return kOk;
}

// A track that does not exist counts as not enabled; the bounds test comes first and keeps
// isTrkEnable from being asked about it.
bool orvath::isTrackEnabled(int32_t track) const
{
    return validTrack(smfInfo, track) && smfInfo.isTrkEnable(track);
}

bool orvath::isTrackMelody(int32_t track) const
{
    return validTrack(smfInfo, track) && smfInfo.isTrkMelo(track);
}

// Fills the attribute and the four quantize fields and leaves the rest of row alone. For an
// invalid track nothing is written, so the caller should set defaults beforehand.
void orvath::getTrackRow(int32_t track, TrackTableRow& row) const
{
    if (!validTrack(smfInfo, track))
        return;
    row.atri = smfInfo.getTrkAtri(track);
    const tQntData q = smfInfo.getTrkQuantize(track);
    row.qntEnable = q.qntEnable;
    row.qntLen = q.qntLen;
    row.qntSlitRatio = q.qntSlitRatio;
    row.qntOffsetRatio = q.qntOffsetRatio;
}

// A channel that is not found gives 0, the same as a stored attribute of 0.
uint8_t orvath::getSectionTrackAtri(uint32_t slot, uint8_t channel) const
{
    const CTrkInfo* trk = anadInfo.fabriSec.findTrkInfo(slot, channel);
    return trk ? trk->asgn.atri : 0;
}

uint8_t orvath::getSectionKey(uint32_t slot) const
{
    if (!anadInfo.fabriSec.findSecInfo(slot))
        return kNoKey;
    return anadInfo.fabriSec.getSecKeySig(slot);
}

// Finds the part's channel in the section and reads its controller 7, the MIDI channel volume. A
// result of 255 lies above the MIDI range of 0..127 and so stands for no volume.
uint8_t orvath::getSectionPartVolume(uint32_t slot, uint8_t part) const
{
    const uint8_t ch = anadInfo.fabriSec.findChOfPart(slot, part);
    // Also catches the 255 that findChOfPart gives for a part without a channel.
    if (ch >= 16)
        return kNoVolume;
    return anadInfo.fabriSec.getTrkMixSetupValue(slot, ch, 7);
}

// Walks the slots and compares the part's highest volume with that of the previous section that
// has the part. Highest values of 100, 100 and 90 give true at the third section. If no section
// has the part, the answer is false.
bool orvath::isSectionPartVolumeVaried(uint8_t part) const
{
    constexpr uint8_t kUnset = 255;
    uint8_t previousMax = kUnset;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        const uint8_t ch = anadInfo.fabriSec.findChOfPart(slot, part);
        if (ch == kUnset || ch >= smfInfo.getTrkInfoCount())
            continue;
        const CTrkInfo* trk = anadInfo.fabriSec.findTrkInfo(slot, ch);
        if (!trk)
            continue;
        uint8_t max = 0, min = 0;
        trk->mixerChMngr.getMaxMin(7, max, min);
        // The first section found has no predecessor, so it is tested for a change within itself.
        if (previousMax == kUnset) {
            if (max != min)
                return true;
        } else if (max != previousMax) {
            return true;
        }
        previousMax = max;
    }
    return false;
}

// Builds the pairs on first use, which is why it is not const. The reference is to the member, so
// a later rebuild changes what the caller sees.
const std::vector<tVariPair>& orvath::getVariConvertInfo()
{
    if (variConvertInfo.empty())
        rebuildVariConvertInfo();
    return variConvertInfo;
}

// Being const, it cannot fill an empty pair list as getVariConvertInfo does, so it collects the
// variations from the sections instead.
void orvath::getVariationInfo(CVariConvert& out) const
{
    if (!variConvertInfo.empty())
        out.loadFromPairs(anadInfo.fabriSec, variConvertInfo);
    else
        out.collectFromSections(anadInfo.fabriSec);
}

// Takes the latest of the tracks' last times: 1920, 3840 and 2880 give 3840. Missing and empty
// tracks are passed over, and a song without events gives 0.
uint32_t orvath::getSmfEndTime() const
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < smf.getTrackCount(); ++i) {
        const CTrk* trk = smf.getTrack(i);
        if (!trk || trk->isEmpty())
            continue;
        uint32_t t = 0;
        if (failed(trk->getLastTime(&t)))
            break;
        largest = std::max(largest, t);
    }
    return largest;
}

std::string orvath::getPartName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(kCtabNames.size()))
        return {};
    return std::string(kCtabNames[static_cast<std::size_t>(index)]);
}

// The reverse of getPartName, except that an unknown name gives index 13, the "-" entry, and not
// an error.
int32_t orvath::getPartIndex(std::string_view name)
{
    const int found = findName(kCtabNames, name);
    return found < 0 ? kPartNoneIndex : found;
}

void orvath::getPartNameList(std::vector<std::string>& out) const
{
    out.clear();
    if (config.convSelFree) {
        for (const std::string_view n : kCtabNames)
            out.emplace_back(n);
        return;
    }
    // Both tables hold indices into kCtabNames in the order the list shows them, so a position in
    // the list is not a part index: the fourth entry is index 10. Names 6, 11 and 12 appear in
    // kNewer alone. Use getPartIndex to get back from a name.
    static constexpr std::array<uint8_t, 13> kNewer = {0, 1, 2, 10, 3, 11, 12, 5, 4, 6, 7, 8, 13};
    static constexpr std::array<uint8_t, 10> kOlder = {0, 1, 2, 10, 3, 5, 4, 7, 8, 13};
    if (StyleEnvPrm.SffVersion == 1) {
        for (const uint8_t i : kNewer)
            out.emplace_back(kCtabNames[i]);
    } else {
        for (const uint8_t i : kOlder)
            out.emplace_back(kCtabNames[i]);
    }
}

// Passes the style mixer's original row through setOrgRowAndGet again. The row is copied first, so
// the editor is not handed a reference to the table it is updating.
mixerMngr& orvath::syncStyleMixer()
{
    mixerEditor& style = mixer.getStyleMixer();
    tStyleMixTable table = style.mixOrg;
    style.setOrgRowAndGet(table);
    return mixer;
}

bool orvath::checkMixerOverride(uint32_t kind, uint8_t part, uint8_t status, uint8_t controller, bool want,
                                uint8_t& outKind, uint32_t& value) const
{
    // With small fills the accompaniment of a fill is its Main's.
    if (part != kPartR1 && part != kPartR2 && StyleEnvPrm.FillAcmp == 1 && kind >= 4 && kind <= 7)
        kind -= 4;
    return mixer.getEventOverride(kind, part, status, controller, want, outKind, value);
}

} // namespace tess
