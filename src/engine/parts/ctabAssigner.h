#pragma once
// The fixed decision tables that choose a channel's three channel-table
// parameter records (main, low, high range) and its split from the channel's
// attribute, the section kind and key mode and the conversion mode. Each rule
// changes only the fields it names. Stateless apart from the style format.
#include "document/tTrkAssign.h"

#include <cstdint>

namespace tess {

// Channel-table kinds ("ctab") of the main record.
inline constexpr uint8_t kCtabBass = 0, kCtabBassIntro = 1, kCtabChord = 2, kCtabPhraseMelodic = 3,
                         kCtabMajMinIntro = 4, kCtabChromatic = 5, kCtabDrumCymbal = 6, kCtabDrumNoCymbal = 7,
                         kCtabSfx = 8, kCtabChordMin11 = 9, kCtabPhraseChordal = 10, kCtabGuitarStroke = 11,
                         kCtabGuitarArpeggio = 12, kCtabNone = 13, kCtabStyOriginated = 14;
// High-range kind that plays the Flarenote voice's top notes.
inline constexpr uint8_t kCtabHiFlarenote = 1;

class ctabAssigner {
public:
    // Conversion modes (the configuration's default convert mode).
    static constexpr uint8_t kModeStable = 0;
    static constexpr uint8_t kModeActive = 1;
    static constexpr uint8_t kModeNoChange = 2;
    // Split modes.
    static constexpr uint8_t kSplitFixCs2 = 2;

    explicit ctabAssigner(bool olderFormat) : m_olderFormat(olderFormat) {}
    virtual ~ctabAssigner() = default;

    static bool isFlarenoteVoice(uint8_t msb, uint8_t lsb, uint8_t program);
    static bool isGuitarVoice(uint8_t msb, uint8_t lsb, uint8_t program);

    void assignBass(tTrkAssign& a, bool introEnding, uint8_t mode, bool introTest) const;
    void assignDrum(tTrkAssign& a, bool introEnding, bool isCh10, uint8_t mode, bool introTest) const;
    void assignChord(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest,
                     uint8_t splitMode) const;
    void assignPad(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest,
                   uint8_t splitMode) const
    {
        assignChord(a, introEnding, major, mode, introTest, splitMode);
    }
    void assignArpeggio(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest,
                        uint8_t splitMode) const;
    void assignMelody(tTrkAssign& a, bool introEnding, bool major, uint8_t mode, bool introTest) const;
    void assignNone(tTrkAssign& a) const;

private:
    void introForm(tTrkAssign& a, uint8_t mode, bool introTest) const;
    void highRange(tTrkAssign& a, bool test) const;
    static void splitRule(tTrkAssign& a, uint8_t mode, uint8_t splitMode, bool olderFormat);

    bool m_olderFormat;
};

} // namespace tess
