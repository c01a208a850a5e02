// Channel-table parameter choice of the part assigner.
#include "engine/parts/partAssigner.h"

#include "engine/parts/ctabAssigner.h"
#include "engine/parts/estimateMelodyPart.h"
#include "model/CSmfUtil.h"

namespace tess {

namespace {

constexpr uint8_t kBassLowLimit = 28;
constexpr uint8_t kChordLowLimit = 24;
constexpr uint8_t kFlagBassKind = 0x02;
constexpr uint8_t kFlagIntroKind = 0x20;

// compare() clamps the count to the string's length, so a name shorter than the prefix is simply
// unequal.
bool startsWith(const std::string& s, std::string_view prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

uint8_t sectionKey(const CSecInfo& s)
{
    switch (s.keySigMode) {
    case 1: return s.keySigEst;
    case 2: return s.keySigMan;
    default: return s.keySigSmf;
    }
}

// Resets convAdjust on every call, so a value from an earlier key cannot linger, but leaves HiKey
// as it was when none of the last three tests matches. For key 7, an eligible phrase table gets
// convAdjust 2, and HiKey becomes (7 + 6) % 12 = 1 in group 1 or (7 + 5) % 12 = 0 through the
// table flag.
void keyRecord(tCTabPrm& p, uint8_t key)
{
    const uint8_t k = key % 12;
    p.convAdjust = 0;
    const bool stable = p.conv == 1 || p.conv == 9 || p.conv == 14 || p.conv == 15;
    if (stable && (p.ctab == kCtabPhraseMelodic || p.ctab == kCtabPhraseChordal)) {
        if (k >= 4 && k <= 6)
            p.convAdjust = -1;
        else if (k == 7)
            p.convAdjust = 2;
        else if (k >= 8)
            p.convAdjust = 1;
    }
    // The order settles overlaps: conv 13 gets the fixed 5 whatever its group, and the table flag
    // counts only when conv has not already decided HiKey.
    const uint8_t g = CSmfUtil::getConvGroup(p.conv);
    if (g == 2 || p.conv == 13)
        p.HiKey = 5;
    else if (g == 1)
        p.HiKey = static_cast<uint8_t>((key + 6) % 12);
    else if (CSmfUtil::getCtabFlags(p.ctab) & kFlagIntroKind)
        p.HiKey = static_cast<uint8_t>((key + 5) % 12);
}

} // namespace

// Works on a copy of the stored assignment and writes it back only on the two successful exits, so
// a failure code leaves the list as it was.
Result partAssigner::assignCtabParams(int32_t section, uint8_t channel, uint8_t part, uint8_t mode, bool introTest,
                                      uint8_t splitMode, CFabricateSec& list) const
{
    if (section < 0 || section >= static_cast<int32_t>(list.sections.size()) ||
        channel >= list.getTrkInfoCount(section) || channel >= 16)
        return fail(1);
    const tTrkAssign* stored = list.getTrkAssign(section, channel);
    if (!stored)
        return fail(2);
    tTrkAssign a = *stored;
    // Codes above 16 collapse to kPartNone, so 20 is treated as 16.
    a.part = part >= kPartNone ? kPartNone : part;
    const ctabAssigner rules(m_olderFormat);
    // Leaves before the attribute is read, so a channel whose attribute the switch would reject
    // can still be cleared.
    if (a.part == kPartNone) {
        rules.assignNone(a);
        list.setTrkAssign(section, channel, a);
        return kOk;
    }
    const CTrkInfo* trk = list.getTrkInfo(section, channel);
    if (!trk)
        return fail(3);
    const CSecInfo& sec = list.sections[static_cast<size_t>(section)];
    const bool introEnding = startsWith(sec.name, "Intro") || startsWith(sec.name, "Ending");
    const bool major = list.getSecKeyMode(section) == 0;
    switch (trk->asgn.atri) {
    case kAtriDrum:
    case kAtriSfx: rules.assignDrum(a, introEnding, channel == 9, mode, introTest); break;
    case kAtriPad: rules.assignPad(a, introEnding, major, mode, introTest, splitMode); break;
    case kAtriBass: rules.assignBass(a, introEnding, mode, introTest); break;
    case kAtriArpeggio: rules.assignArpeggio(a, introEnding, major, mode, introTest, splitMode); break;
    case kAtriMelody: rules.assignMelody(a, introEnding, major, mode, introTest); break;
    case kAtriChord:
    case kAtriMeloChord:
    case kAtriVocalHarmony:
    case kAtriScore:
    case kAtriOther: rules.assignChord(a, introEnding, major, mode, introTest, splitMode); break;
    default: rules.assignNone(a); return fail(4);
    }
    // Has to follow the rules, because it discards whatever they put in the low and high records
    // and keeps only prmMain.
    if (m_olderFormat) {
        a.prmLo.init();
        a.prmHi.init();
        a.split = 0;
    }
    // With m_fillAcmp set, parts 10 to 15 lose their place in a fill while the rhythm parts 8 and
    // 9 stay. The records are reset too, so that no table outlives its part.
    if (m_fillAcmp && list.isSecFill(section) && a.part >= kPartBass) {
        a.part = kPartNone;
        a.prmMain.init();
        a.prmLo.init();
        a.prmHi.init();
        a.split = 0;
    }
    list.setTrkAssign(section, channel, a);
    return kOk;
}

// Does nothing unless bit 0 of flags is set. keyRecord reads conv and ctab, so the tables must be
// chosen first; prmHi is not touched.
Result partAssigner::applySectionKey(uint8_t flags, uint8_t /*splitMode*/, CSecInfo& section) const
{
    if (!(flags & 1))
        return kOk;
    const uint8_t key = sectionKey(section);
    for (size_t ch = 0; ch < section.trkInfo.size() && ch < 16; ++ch) {
        tTrkAssign& a = section.trkInfo[ch].asgn;
        if (a.part < kPartR1 || a.part >= kPartNone)
            continue;
        keyRecord(a.prmMain, key);
        keyRecord(a.prmLo, key);
    }
    return kOk;
}

Result partAssigner::setLowLimits(uint8_t flags, uint8_t splitMode, CSecInfo& section) const
{
    if (!(flags & 2))
        return kOk;
    for (size_t ch = 0; ch < section.trkInfo.size() && ch < 16; ++ch) {
        tTrkAssign& a = section.trkInfo[ch].asgn;
        if (a.part < kPartR1 || a.part >= kPartNone)
            continue;
        if (CSmfUtil::getCtabFlags(a.prmMain.ctab) & kFlagBassKind)
            a.prmMain.LoLim = kBassLowLimit;
        if (CSmfUtil::getCtabFlags(a.prmLo.ctab) & kFlagBassKind) {
            // The limit 24 needs both the kSplitFixCs2 split and a chord-type main table; either
            // one alone still gives 28.
            const bool chordKind = a.prmMain.ctab == kCtabChord || a.prmMain.ctab == kCtabPhraseChordal;
            a.prmLo.LoLim = splitMode == ctabAssigner::kSplitFixCs2 && chordKind ? kChordLowLimit : kBassLowLimit;
        }
    }
    return kOk;
}

} // namespace tess
