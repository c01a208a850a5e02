/*
 * Replays timed notes into the recogniser and collects one reading per sample point, from which
 * chordAt picks the one that counts for a given time. The recogniser keeps its state between
 * calls, so a run starts with a reset and then repeats the same order: queue the notes due,
 * process, read the chord.
 */
#include "ChordFeed.h"

#include <algorithm>
#include <array>

namespace tess::test {

std::vector<Reading> runSection(std::vector<NoteEvent> events, uint32_t D)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.time < b.time; });
    std::vector<Reading> out;
    pryne_Reset();
    uint32_t t = 0;
    uint8_t phase = 1;
    // With D = 480 the clock runs 40, 180, 240, 280, 420, 480. The last branch rounds to the
    // eighth-note grid: (180 + 60 + 120) / 240 = 1, giving 240.
    auto advance = [&]() {
        if (phase == 1) {
            t += D / 12;
            phase = 16;
        } else if (phase == 16) {
            t += (7 * D) / 24;
            phase = 0;
        } else {
            const uint32_t half = D / 2;
            t = ((t + D / 8 + half / 2) / half) * half;
            phase = 1;
        }
    };
    size_t next = 0;
    advance();
    for (;;) {
        while (next < events.size() && events[next].time <= t) {
            pryne_PutNote(events[next].note, events[next].on ? 1 : 0);
            ++next;
        }
        // The step that takes the last event yields no reading, so a final note-off must lie
        // beyond the last time of interest. Without events the result is empty.
        if (next >= events.size())
            break;
        const uint8_t beat = static_cast<uint8_t>((t / D) % 4);
        const uint8_t up = (t % D) >= D / 2 ? 1 : 0;
        const uint32_t inHalf = t % (D / 2);
        const uint8_t timing = inHalf == 0 ? 0 : inHalf < D / 4 ? 1 : 2;
        pryne_Process(beat, up, timing);
        Reading r{t, timing, 0, 0, 0};
        pryne_GetChord(&r.root, &r.type, &r.bass);
        out.push_back(r);
        advance();
    }
    return out;
}

Reading chordAt(const std::vector<Reading>& readings, uint32_t time)
{
    // Type 34 ("cc") is returned if no Delay reading is early enough. Readings must be in time
    // order, as the last match wins.
    Reading best{0, 0, 0, 34, 0};
    for (const auto& r : readings)
        if (r.timing == 1 && r.time <= time)
            best = r;
    return best;
}

std::string chordName(uint8_t root, uint8_t type)
{
    static const std::array<const char*, 12> kRoots = {"C", "C#", "D", "Eb", "E", "F",
                                                       "F#", "G", "Ab", "A", "Bb", "B"};
    static const std::array<const char*, 59> kTypes = {
        "Maj", "Maj6", "Maj7", "Maj7#11", "MajAdd9", "Maj9", "6_9", "aug", "min", "min6", "min7",
        "min7b5", "minAdd9", "min9", "min11", "minMaj7", "minMaj9", "dim", "dim7", "7", "7sus4", "7b5",
        "7_9", "7#11", "7_13", "7b9", "7b13", "7#9", "Maj7aug", "7.Aug", "1+8", "1+5", "sus4", "1+2+5",
        "cc", "Maj7b5", "Majb5", "minMaj7b5", "INHA2", "INHA4", "INHA5", "INHA6", "INHA7", "1+b3",
        "1+3", "1+4", "1+b5", "1+b6", "1+6", "1+b7", "1+7", "1+2+5", "1+b3+b7", "1+b3+7", "1+3+b7",
        "1+3+7", "1+b5+b7", "1+5+b7", "1+5+7"};
    std::string r = root < 12 ? kRoots[root] : "?";
    if (type < kTypes.size())
        return r + " " + kTypes[type];
    return r + " #" + std::to_string(type);
}

}  // namespace tess::test
