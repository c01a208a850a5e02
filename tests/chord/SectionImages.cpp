/*
 * Builds MIDI images for the chord tests and measures detected chords against a song's chart. A
 * composed section becomes a sixteen-track image with times counted from the section start, which
 * is merged with its judge times and handed to ChordDetect. The resulting list is then compared
 * beat by beat with the chart chords, or printed for failure messages. Small hand-written cases
 * skip the composer and use a single-track image instead.
 */
#include "SectionImages.h"

#include "ChordDetect/ChordDetect.h"
#include "document/CodeMaps.h"
#include "model/CEvnt.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <algorithm>

namespace tess::test {

namespace {

// Velocity 0 selects a note off (0x80) instead of a note on, and the data byte then carries 64 as
// release velocity. The caller receives a raw pointer and appends it to a track.
CEvnt* noteEvent(uint32_t time, uint8_t channel, uint8_t note, uint8_t velocity, uint32_t duration)
{
    auto* e = new CEvnt;
    tess::discard(e->setStatus(velocity ? 0x90 : 0x80), "fixture");
    tess::discard(e->setChannel(channel), "fixture");
    tess::discard(e->setTime(time), "fixture");
    tess::discard(e->setDataBytes(note, velocity ? velocity : 64, 0, 0), "fixture");
    tess::discard(e->setDuration(duration), "fixture");
    return e;
}

} // namespace

// Events are appended in the order given with no sort here, so callers list them by time.
// Durations stay 0: a note's length shows only through its separate release entry.
std::unique_ptr<CSmf> oneTrackImage(const std::vector<NoteSpec>& events, uint16_t division)
{
    auto smf = std::make_unique<CSmf>();
    tess::discard(smf->setHead(CHead(0, 1, division)), "fixture");
    auto* track = new CTrk;
    for (const NoteSpec& n : events)
        tess::discard(track->appendEvent(noteEvent(n.time, n.channel, n.note, n.velocity, 0)), "fixture");
    tess::discard(smf->push(track), "fixture");
    return smf;
}

std::unique_ptr<CSmf> sectionImage(const SongComposer& song, uint32_t start, uint32_t end, bool withKeySig,
                                   int8_t sharps, uint8_t mode)
{
    auto smf = std::make_unique<CSmf>();
    tess::discard(smf->setHead(CHead(1, 16, song.division())), "fixture");
    std::vector<CTrk*> tracks;
    for (int i = 0; i < 16; ++i) {
        tracks.push_back(new CTrk);
        tess::discard(smf->push(tracks.back()), "fixture");
    }
    if (withKeySig) {
        auto* e = new CEvnt;
        tess::discard(e->setStatus(0xFF), "fixture");
        tess::discard(e->setMetaType(0x59), "fixture");
        // The signed count is stored as its two's complement byte, so three flats, -3, becomes
        // 0xFD.
        const uint8_t data[2] = {static_cast<uint8_t>(sharps), mode};
        tess::discard(e->setData(data, 2), "fixture");
        tess::discard(tracks[0]->appendEvent(e), "fixture");
    }
    for (const ComposedNote& n : song.notes()) {
        // The range is half open. A note that began before start is dropped even if it still
        // sounds inside the section, and a channel above 15 would have no track to index.
        if (n.tick < start || n.tick >= end || n.channel > 15)
            continue;
        // Cuts a note at the section end: one starting 100 ticks before end with length 480 gets
        // its release at end and a duration of 100.
        const uint32_t off = std::min(n.tick + n.length, end);
        tess::discard(tracks[n.channel]->appendEvent(noteEvent(n.tick - start, n.channel, n.note, n.velocity, off - n.tick)), "fixture");
        tess::discard(tracks[n.channel]->appendEvent(noteEvent(off - start, n.channel, n.note, 0, 0)), "fixture");
    }
    // Each release was appended right after its own strike, so a chord's tracks read 0, 480, 0,
    // 480 until sorted.
    for (CTrk* t : tracks)
        tess::discard(t->sortByTime(), "fixture");
    return smf;
}

// Compares whole interval lists, so order and length count: {0, 4, 7, 9} gives 1, not the plain
// triad's 0. An unlisted chord gives 127.
uint8_t chartType(const ComposedChord& c)
{
    struct Kind {
        std::vector<uint8_t> intervals;
        uint8_t type;
    };
    static const Kind kKinds[] = {
        {{0, 4, 7}, 0},     {{0, 3, 7}, 8},     {{0, 4, 7, 10}, 19}, {{0, 4, 7, 11}, 2}, {{0, 3, 7, 10}, 10},
        {{0, 3, 6}, 17},    {{0, 4, 8}, 7},     {{0, 5, 7}, 32},     {{0, 4, 7, 9}, 1},
    };
    for (const Kind& k : kKinds)
        if (k.intervals == c.intervals)
            return k.type;
    return 127;
}

// A failure in either stage returns an empty list, which scoreBeats then counts as wrong on every
// beat.
std::vector<tChordInfo> detectSection(const SongComposer& song, const ComposedSection& section, uint8_t consolidate)
{
    const auto image = sectionImage(song, section.startTick, section.endTick);
    const uint16_t mask = static_cast<uint16_t>(0xFFFF & ~(1u << 9)); // the band's drums
    const uint16_t d = song.division();
    const std::vector<tTimeSig> sigs{tTimeSig{}};
    CSmf merged;
    std::vector<uint32_t> times;
    if (CSmfUtil::collectChordJudgeTimes(*image, mask, quantizeStepTicks(d, 4), d, sigs, merged, times))
        return {};
    std::vector<tChordInfo> chords;
    // Detection runs inside the constructor, which fills chords by reference; result() is nonzero
    // on failure.
    const ChordDetect detect(merged, times, d, sigs, consolidate, chords);
    if (detect.result())
        return {};
    return chords;
}

// Expects one chart chord per bar and a list in time order, as the last entry at or before a beat
// is taken as the chord in force. A beat with no such entry still raises the total.
BeatScore scoreBeats(const SongComposer& song, const ComposedSection& section, const std::vector<tChordInfo>& chords)
{
    BeatScore s;
    const uint32_t bar = song.barTicks();
    const uint32_t beat = song.division();
    for (size_t b = 0; b < section.chords.size(); ++b) {
        const ComposedChord& want = section.chords[b];
        for (uint32_t t = uint32_t(b) * bar; t < uint32_t(b + 1) * bar; t += beat) {
            ++s.total;
            const tChordInfo* at = nullptr;
            for (const tChordInfo& c : chords)
                if (c.time <= t)
                    at = &c;
            if (at && rootCodeToPitchClass(at->root) == want.root && at->type == chartType(want))
                ++s.right;
        }
    }
    return s;
}

// Writes time:pitch class/type, so A minor at tick 1920 appears as 1920:9/8.
std::string showChords(const std::vector<tChordInfo>& list)
{
    std::string s;
    for (const auto& c : list)
        s += std::to_string(c.time) + ":" + std::to_string(rootCodeToPitchClass(c.root)) + "/" +
             std::to_string(c.type) + " ";
    return s;
}

} // namespace tess::test
