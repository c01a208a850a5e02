#pragma once
// Describes every channel of a song or section image: voice and mixer
// values, bends, low / long / short / chord / chromatic note counts, crash
// cymbals, the note distribution over the bar grid and the channel attribute
// (Drum, Bass, Pad, Chord, Arpeggio, Melody ...); then chooses the song's
// melody channels. Created on the caller's stack; GUI thread.
#include "document/CInfoSmf.h"
#include "document/CTrkInfo.h"
#include "engine/OrvathConfig.h"
#include "model/CSetupData.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

// Channel attribute codes.
inline constexpr uint8_t kAtriNone = 0, kAtriDrum = 1, kAtriSfx = 2, kAtriPad = 3, kAtriChord = 4,
                         kAtriMeloChord = 5, kAtriBass = 6, kAtriArpeggio = 7, kAtriMelody = 8,
                         kAtriVocalHarmony = 9, kAtriScore = 10, kAtriOther = 11;

class estimateMelodyPart {
public:
    // Flags of judgeImage / judgeSection.
    static constexpr uint8_t kAnalyze = 0x01;
    static constexpr uint8_t kKeepEnable = 0x10;
    static constexpr uint8_t kMixOnly = 0x20;
    static constexpr uint8_t kOnlyUnset = 0x80; // re-analyse channels whose attribute is still "-"

    static constexpr std::array<uint8_t, 3> kCrashNotes = {49, 55, 57};

    // `config` is the engine's; it must outlive the object.
    explicit estimateMelodyPart(const OrvathConfig* config);
    virtual ~estimateMelodyPart() = default;

    static int crashIndex(uint8_t note);
    static bool isCrash(uint8_t note) { return crashIndex(note) < 3; }

    // The song image (track j = channel j) into the song's track records.
    // mode 0 fails, mode 1 analyses, any other mode does nothing.
    Result judgeImage(const CSmf& image, int mode, const CSetupData& setup, const CInfoSmf& info,
                      uint32_t timeOffset, uint8_t flags, std::vector<CTrkInfo>& list) const;
    // One section's image (times from the section start) into its records;
    // the distribution tests read the song's records.
    Result judgeSection(const CSmf& image, int mode, const CSetupData& setup, const CInfoSmf& info,
                        uint32_t sectionStart, uint32_t sectionEnd, uint8_t flags,
                        const std::vector<CTrkInfo>& songList, std::vector<CTrkInfo>& sectionList) const;
    // Marks the melody channel(s) of the song: "melo" set, "enable" cleared.
    Result judgeSong(std::vector<CTrkInfo>& list) const;

    // The distribution tests of the attribute estimation, over the notes
    // from `fromNote` (the split, or 0) to 94 of the song-level record.
    bool isArpeggioLike(const CTrkInfo& song, uint8_t fromNote) const;
    bool isChordLike(const CTrkInfo& song, uint8_t fromNote) const;
    bool isMelodyLike(const CTrkInfo& song, uint8_t fromNote, bool monoMelo) const;
    // Attribute of one analysed record (counts of its own image).
    uint8_t estimateAttribute(const CTrkInfo& rec, const CTrkInfo& song, bool vocalHarmony, bool score) const;

private:
    struct tWalk;
    Result analyzeImage(const CSmf& image, const CSetupData& setup, const CInfoSmf& info, uint32_t offset,
                        uint8_t flags, bool wholeSong, const std::vector<CTrkInfo>* songList,
                        std::vector<CTrkInfo>& list) const;
    Result analyzeChannel(uint8_t channel, CTrk& track, const CSetupData& setup, const CInfoSmf& info,
                          uint32_t offset, bool wholeSong, const tQntData& qnt, CTrkInfo& rec) const;
    Result analyzeEvent(tWalk& w, CEvnt* e) const;
    Result analyzeNoteOn(tWalk& w, uint8_t note, uint32_t t, uint32_t qt) const;
    Result countChordNotes(CTrk& track, const CInfoSmf& info, const tQntData& qnt, int32_t& chordNotes) const;
    Result copySectionDistribution(const CInfoSmf& info, uint32_t start, uint32_t end,
                                   const std::vector<CTrkInfo>& songList, std::vector<CTrkInfo>& list) const;
    void estimateAttributes(const CSetupData& setup, const std::vector<CTrkInfo>& songList,
                            std::vector<CTrkInfo>& list, uint8_t flags, const std::array<bool, 16>& marked) const;

    const OrvathConfig* m_config; // not owned
};

} // namespace tess
