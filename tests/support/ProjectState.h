#pragma once
// Engine state of an analysed song for the project tests and benchmarks: a
// composed song loaded through the engine, then its sections, part
// assignments, chords and mixers set as an analysis leaves them (the
// sections are the composer's own).
#include "engine/orvath.h"
#include "support/SongComposer.h"

#include <string>
#include <vector>

namespace tess::test {

// Style parts the composer's band channels take: melody, bass, chords, arpeggio, drums.
inline uint8_t partOfChannel(uint32_t ch)
{
    switch (ch) {
    case 0: return 0;   // ch1: the melody stays a song channel
    case 1: return 10;  // Bass
    case 2: return 11;  // C1
    case 3: return 14;  // P1
    case 9: return 8;   // R1
    default: return 16; // none
    }
}

// Chord root of a pitch class in the chord list's note-name code: the letter
// 1..7 (C..B) in the low nibble, the accidental in the high one (3 natural,
// 4 sharp, 2 flat).
inline uint8_t chordRootCode(uint8_t pitchClass)
{
    static constexpr uint8_t kCodes[12] = {0x31, 0x41, 0x32, 0x23, 0x33, 0x34, 0x44, 0x35, 0x45, 0x36, 0x27, 0x37};
    return kCodes[pitchClass % 12];
}

// Fills the sections of the composed song into the engine as an analysis would.
inline Result fillAnalysis(orvath& engine, const SongComposer& song)
{
    const uint32_t barTicks = song.barTicks();
    int32_t firstBar = 0;
    for (const ComposedSection& cs : song.sections()) {
        CSecInfo sec;
        sec.name = cs.name;
        sec.timeS = static_cast<int32_t>(cs.startTick);
        sec.timeE = static_cast<int32_t>(cs.endTick);
        sec.keySigEst = 0;
        for (uint32_t b = 0; b < cs.chords.size(); ++b) {
            tChordInfo chord;
            chord.time = b * barTicks;
            chord.root = chordRootCode(cs.chords[b].root);
            chord.type = 0;
            sec.chord.push_back(chord);
        }
        const int32_t lastBar = firstBar + static_cast<int32_t>(cs.bars) - 1;
        for (uint32_t ch = 0; ch < engine.smfInfo.trkInfo.size(); ++ch) {
            const CTrkInfo& songTrk = engine.smfInfo.trkInfo[ch];
            CTrkInfo trk;
            trk.asgn = songTrk.asgn;
            trk.asgn.part = partOfChannel(ch);
            trk.asgn.atri = ch == 9 ? 1 : ch == 1 ? 6 : ch == 0 ? 8 : 4;
            trk.asgn.prmMain.ctab = ch == 9 ? 13 : 2;
            trk.asgn.qntData.qntEnable = ch == 9 ? 1 : 0;
            trk.role = ch == 0 ? 1 : 0;
            trk.mixerChMngr = songTrk.mixerChMngr;
            if (const Result e = songTrk.copyDistributeBars(firstBar, lastBar, trk))
                return e;
            sec.trkInfo.push_back(trk);
        }
        engine.anadInfo.fabriSec.addSecInfo(sec);
        firstBar = lastBar + 1;
    }
    if (const Result e = engine.mixer.updateChConvPartAssgn())
        return e;
    engine.mixer.calcStyleMixerOrg();
    engine.rebuildVariConvertInfo();
    return kOk;
}

// A short song of three one-bar sections played by melody, bass and drums;
// small enough for a golden document.
inline SongComposer smallSong()
{
    SongComposer song(480);
    SongComposer::Band band;
    band.chords = 255;
    band.arpeggio = 255;
    song.band(band)
        .tempo(100)
        .timeSignature(4, 4)
        .keySignature(0, false)
        .section("Main A", {"C"}, Groove::Sparse)
        .section("Fill In AA", {"G7"}, Groove::Fill)
        .section("Ending A", {"C"}, Groove::Sparse);
    return song;
}

// A three-minute song: 24 bars per section, the usual ten sections.
inline SongComposer typicalSong()
{
    SongComposer song(480);
    song.tempo(120).timeSignature(4, 4).keySignature(0, false);
    const std::vector<std::string> chart = {"C", "Am", "F", "G7", "C", "Am", "Dm7", "G7"};
    song.section("Intro A", {"C", "G", "C", "G"}, Groove::Sparse);
    for (const char* name : {"Main A", "Main B", "Main C", "Main D"}) {
        song.repeat(name, chart, 3);
        song.section(std::string("Fill In ") + name[5] + name[5], {"G7"}, Groove::Fill);
    }
    song.section("Ending A", {"C", "G", "C"}, Groove::Sparse);
    return song;
}

// The densest song the engine takes: 768000 bytes, sixteen channels each
// playing a four-note chord on every 32nd note (the finest grid), each chord
// one step long, as long as the bytes last. Sections of 8 bars cover it.
inline std::vector<uint8_t> maximalDenseSong(uint32_t& bars)
{
    constexpr uint32_t kDivision = 480, kStep = 60, kBar = 4 * kDivision;
    constexpr uint32_t kTarget = 768000;
    const auto vlq = [](std::vector<uint8_t>& out, uint32_t v) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (n > 1)
            out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
        out.push_back(groups[0]);
    };
    // Each track: per step 4 note-ons and 4 note-offs (velocity 0) under
    // running status, 3 bytes each (one-byte deltas).
    constexpr uint32_t kBytesPerStep = 8 * 3;
    constexpr uint32_t kTracks = 16, kHeader = 14, kTrackOverhead = 8 + 20 + 4;
    const uint32_t perTrack = (kTarget - kHeader) / kTracks - kTrackOverhead;
    const uint32_t steps = perTrack / kBytesPerStep;
    bars = steps * kStep / kBar;
    const uint32_t usedSteps = bars * kBar / kStep;
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks, kDivision >> 8, kDivision & 0xFF};
    for (uint8_t ch = 0; ch < kTracks; ++ch) {
        std::vector<uint8_t> t;
        if (ch == 0) {
            t.insert(t.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
            t.insert(t.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
        }
        t.insert(t.end(), {0x00, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch * 7 % 128)});
        t.insert(t.end(), {0x00, static_cast<uint8_t>(0xB0 | ch), 7, 100});
        t.push_back(0x00);
        t.push_back(static_cast<uint8_t>(0x90 | ch));
        bool first = true;
        for (uint32_t s = 0; s < usedSteps; ++s) {
            const uint8_t base = static_cast<uint8_t>(ch == 9 ? 35 + s % 12 : 40 + (s * 5 + ch) % 48);
            for (uint8_t k = 0; k < 4; ++k) {
                if (!first)
                    t.push_back(0x00);
                first = false;
                t.push_back(static_cast<uint8_t>(base + k * 4));
                t.push_back(100);
            }
            for (uint8_t k = 0; k < 4; ++k) {
                vlq(t, k == 0 ? kStep : 0);
                t.push_back(static_cast<uint8_t>(base + k * 4));
                t.push_back(0);
            }
        }
        t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
        f.insert(f.end(), {'M', 'T', 'r', 'k'});
        const auto n = static_cast<uint32_t>(t.size());
        f.insert(f.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

// Sections of the maximal song as an analysis may leave them: the ten usual
// ones, eight bars each, one after another from bar 0.
inline Result fillDenseAnalysis(orvath& engine, uint32_t bars)
{
    static const char* const kNames[] = {"Intro A", "Main A", "Fill In AA", "Main B", "Fill In BB",
                                         "Main C", "Fill In CC", "Main D", "Fill In DD", "Ending A"};
    const uint32_t barTicks = 4 * engine.smfInfo.division;
    int32_t firstBar = 0;
    for (const char* name : kNames) {
        if (static_cast<uint32_t>(firstBar) + 8 > bars)
            break;
        CSecInfo sec;
        sec.name = name;
        sec.timeS = firstBar * static_cast<int32_t>(barTicks);
        sec.timeE = (firstBar + 8) * static_cast<int32_t>(barTicks);
        for (uint32_t ch = 0; ch < engine.smfInfo.trkInfo.size(); ++ch) {
            CTrkInfo trk;
            trk.asgn = engine.smfInfo.trkInfo[ch].asgn;
            trk.asgn.part = partOfChannel(ch);
            if (const Result e = engine.smfInfo.trkInfo[ch].copyDistributeBars(firstBar, firstBar + 7, trk))
                return e;
            sec.trkInfo.push_back(trk);
        }
        engine.anadInfo.fabriSec.addSecInfo(sec);
        firstBar += 8;
    }
    if (const Result e = engine.mixer.updateChConvPartAssgn())
        return e;
    engine.mixer.calcStyleMixerOrg();
    engine.rebuildVariConvertInfo();
    return kOk;
}

} // namespace tess::test
