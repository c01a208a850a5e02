/*
 * Fills a channel's main, low and high table records in place by fixed rules, with one public
 * method per sort of part. The pitched rules settle the main and low records first, through a
 * shared intro form or their own choice, and then call highRange, which reads the voice held in
 * a.pro. The voice, the attribute and the main upper limit must therefore be in the record before
 * the call. Fields that a rule does not write keep the caller's values, and this matters most for
 * the split.
 */
#include "engine/parts/ctabAssigner.h"

#include "document/CodeMaps.h"

namespace tess {

namespace {

constexpr uint8_t kFlarenoteBank = 8;
constexpr uint8_t kLastFlarenoteLsb = 31;
constexpr uint8_t kFlarenoteTopLimit = 95;
constexpr uint8_t kSplitNote = 49;      // C#2
constexpr uint8_t kLowRangeLoLim = 24;
constexpr uint8_t kLowRangeHiLim = 47;

// dc(...) of the tables: the default conversion of a kind.
uint8_t dc(uint8_t ctab, bool isMain, uint8_t mode, bool introTest)
{
    return defaultConvForCtab(ctab, isMain ? 1 : 0, mode, introTest ? 1 : 0);
}

uint8_t activeConv(bool major)
{
    return major ? 5 : 6;
}

} // namespace

bool ctabAssigner::isFlarenoteVoice(uint8_t msb, uint8_t lsb, uint8_t program)
{
    // The bank alone is not enough: some programs are left out for LSB 0 to 4, while LSB 5 to 31
    // takes every program. Program 52, for example, is refused at LSB 0 but accepted at LSB 1.
    if (msb != kFlarenoteBank || lsb > kLastFlarenoteLsb || program > 127)
        return false;
    switch (lsb) {
    case 0: return program != 49 && program != 50 && program != 52 && program != 57;
    case 1: return program != 49 && program != 50 && program != 57;
    case 2: return program != 50 && program != 57;
    case 3: return program != 49 && program != 50;
    case 4: return program != 49;
    default: return true;
    }
}

bool ctabAssigner::isGuitarVoice(uint8_t msb, uint8_t lsb, uint8_t program)
{
    // The Flarenote test comes first because its programs are numbered differently. Bank 8, LSB 0,
    // program 24 is a Flarenote voice above 6, so it is no guitar, although 24 would pass in
    // another bank.
    if (isFlarenoteVoice(msb, lsb, program))
        return program <= 6;
    return msb != kFlarenoteBank && program >= 24 && program <= 31;
}

void ctabAssigner::introForm(tTrkAssign& a, uint8_t mode, bool introTest) const
{
    // Writes only the main and low records and clears the split. The callers run highRange
    // afterwards, so the high record is not left over from an earlier assignment.
    a.prmMain.ctab = kCtabMajMinIntro;
    a.prmMain.conv = dc(kCtabMajMinIntro, true, mode, introTest);
    a.prmLo.ctab = 0;
    a.prmLo.conv = dc(0, false, mode, introTest);
    a.split = 0;
}

void ctabAssigner::highRange(tTrkAssign& a, bool test) const
{
    if (test && isFlarenoteVoice(a.pro[0], a.pro[1], a.pro[2])) {
        a.prmHi.ctab = kCtabHiFlarenote;
        a.prmHi.conv = 0;
        // The limit is only ever lowered: 127 becomes 95, but 80 stays 80. Notes above 95 are
        // thereby taken from the main record when the high record is in use.
        if (a.prmMain.HiLim > kFlarenoteTopLimit)
            a.prmMain.HiLim = kFlarenoteTopLimit;
    } else {
        a.prmHi.ctab = 0;
        a.prmHi.conv = 0;
    }
}

void ctabAssigner::splitRule(tTrkAssign& a, uint8_t mode, uint8_t splitMode, bool olderFormat)
{
    // Outside this one combination the low limits and the split stay as the caller set them.
    if (mode != kModeStable || splitMode != kSplitFixCs2)
        return;
    a.prmLo.LoLim = kLowRangeLoLim;
    a.prmLo.HiLim = kLowRangeHiLim;
    // Both formats get the low range 24 to 47, but only the newer one stores the split note.
    a.split = olderFormat ? 0 : kSplitNote;
}

void ctabAssigner::assignBass(tTrkAssign& a, bool introEnding, uint8_t mode, bool introTest) const
{
    if (introEnding || mode == kModeNoChange) {
        a.prmMain.ctab = kCtabBassIntro;
        a.prmMain.conv = dc(kCtabBassIntro, true, mode, introTest);
        // Cleared only in this form; the normal bass branch keeps the caller's split.
        a.split = 0;
    } else {
        a.prmMain.ctab = kCtabBass;
        a.prmMain.conv = dc(kCtabBass, true, mode, introTest);
    }
    a.prmLo.ctab = 0;
    a.prmLo.conv = dc(0, false, mode, introTest);
    highRange(a, !m_olderFormat);
}

void ctabAssigner::assignDrum(tTrkAssign& a, bool introEnding, bool isCh10, uint8_t mode, bool introTest) const
{
    // Tested before the format and the section, so attribute 2 gets the SFX kind even in an intro
    // or on channel 10.
    if (a.atri == 2) {
        a.prmMain.ctab = kCtabSfx;
    } else if (m_olderFormat || introEnding) {
        a.prmMain.ctab = kCtabDrumNoCymbal;
    } else {
        a.prmMain.ctab = isCh10 ? kCtabDrumCymbal : kCtabDrumNoCymbal;
    }
    a.prmMain.conv = 0;
    a.prmLo.ctab = 0;
    a.prmLo.conv = dc(0, false, mode, introTest);
    a.split = 0;
    a.prmHi.ctab = 0;
    a.prmHi.conv = 0;
}

void ctabAssigner::assignChord(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest,
                               uint8_t splitMode) const
{
    if (introEnding || mode == kModeNoChange) {
        introForm(a, mode, introTest);
    } else if (isGuitarVoice(a.pro[0], a.pro[1], a.pro[2]) && !m_olderFormat && a.atri == 4) {
        a.prmMain.ctab = kCtabGuitarStroke;
        a.prmMain.conv = 11;
        a.prmLo.ctab = 0;
        a.prmLo.conv = dc(0, false, mode, introTest);
    } else {
        a.prmMain.ctab = kCtabChord;
        if (mode == kModeActive)
            a.prmMain.conv = activeConv(major);
        else if (mode == kModeStable)
            a.prmMain.conv = m_olderFormat && splitMode == kSplitFixCs2 ? 15 : dc(kCtabChord, true, mode, introTest);
        else
            a.prmMain.conv = dc(kCtabChord, true, mode, introTest);
        a.prmLo.ctab = 0;
        a.prmLo.conv = dc(0, false, mode, introTest);
        splitRule(a, mode, splitMode, m_olderFormat);
    }
    highRange(a, !m_olderFormat);
}

void ctabAssigner::assignArpeggio(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest,
                                  uint8_t splitMode) const
{
    if (introEnding || mode == kModeNoChange) {
        introForm(a, mode, introTest);
    } else if (isGuitarVoice(a.pro[0], a.pro[1], a.pro[2]) && !m_olderFormat && a.atri == 7) {
        a.prmMain.ctab = kCtabGuitarArpeggio;
        a.prmMain.conv = 10;
        a.prmLo.ctab = 0;
        a.prmLo.conv = dc(0, false, mode, introTest);
    } else {
        a.prmMain.ctab = kCtabPhraseChordal;
        if (mode == kModeActive)
            a.prmMain.conv = activeConv(major);
        else if (mode == kModeStable)
            a.prmMain.conv = m_olderFormat ? 14 : dc(kCtabPhraseChordal, true, mode, introTest);
        else
            a.prmMain.conv = dc(kCtabPhraseChordal, true, mode, introTest);
        a.prmLo.ctab = 0;
        a.prmLo.conv = dc(0, false, mode, introTest);
        splitRule(a, mode, splitMode, m_olderFormat);
    }
    highRange(a, !m_olderFormat);
}

void ctabAssigner::assignMelody(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest) const
{
    if (introEnding || mode == kModeNoChange) {
        introForm(a, mode, introTest);
    } else {
        a.prmMain.ctab = kCtabPhraseMelodic;
        if (mode == kModeActive)
            a.prmMain.conv = activeConv(major);
        else if (mode == kModeStable)
            a.prmMain.conv = m_olderFormat ? 14 : 1;
        else
            a.prmMain.conv = dc(kCtabPhraseMelodic, true, mode, introTest);
        a.prmLo.ctab = 0;
        a.prmLo.conv = dc(0, false, mode, introTest);
    }
    highRange(a, !introTest);
}

void ctabAssigner::assignNone(tTrkAssign& a) const
{
    // Conversions, limits and split are not reset, so a reader has to check the kind before using
    // them.
    a.part = 16;
    a.prmMain.ctab = kCtabNone;
    a.prmLo.ctab = 0;
    a.prmHi.ctab = 0;
}

} // namespace tess
