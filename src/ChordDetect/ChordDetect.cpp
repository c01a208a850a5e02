/*
 * Finds the chord changes of a one-track song by stepping a judging clock through it. At each stop
 * the notes due so far go to the recognizer, which is then asked for a chord, and
 * storeChordReading decides whether that reading extends the list, replaces its last entry or is
 * dropped. With the consolidate switch set, readings are dated back to the notes that caused them,
 * and run passes the list on to consolidate. A nonzero Result from either step ends the run.
 */
#include "ChordDetect/ChordDetect.h"

#include "document/CodeMaps.h"
#include "model/CEvnt.h"
#include "model/CSmfUtil.h"
#include "model/CSmf.h"
#include "model/CTrk.h"

namespace tess {

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
// Keeps d / 2 and d / 4 above zero in detectChordChanges, where d / 2 is a divisor.
constexpr uint32_t kMinDivision = 4;

// Library timing arguments.
constexpr uint8_t kTimingJust = 0;
constexpr uint8_t kTimingDelay = 1;
constexpr uint8_t kTimingPre = 2;

} // namespace

// Steps through three stops per half beat: on it, D/12 after it and 3D/8 after it. With a division
// of 480, starting on tick 0 with the delay phase next, the times run 40, 180, 240, 280, 420, 480.
void tJudgeClock::advance() noexcept
{
    const uint32_t d = division;
    switch (phase) {
    case kNextDelay:
        time += d / 12;
        phase = kNextPre;
        break;
    case kNextPre:
        time += (7 * d) / 24;
        phase = kNextJust;
        break;
    default: {
        // The half beat nearest to t + D/8; a half-way value goes up.
        const uint32_t half = d / 2;
        if (half == 0)
            return;
        // From 180 with D = 480 the target is 180 + 60 + 120 = 360, which rounds down to 240. The
        // sum is 64 bits wide so it cannot wrap before the division.
        const uint64_t target = uint64_t(time) + d / 8 + half / 2;
        time = static_cast<uint32_t>(target / half * half);
        phase = kNextDelay;
        break;
    }
    }
}

ChordDetect::ChordDetect(const CSmf& image, const std::vector<uint32_t>& judgeTimes, uint16_t division,
                         const std::vector<tTimeSig>& timeSigs, uint8_t consolidateSwitch,
                         std::vector<tChordInfo>& chords)
{
    // The constructor does all the work; a failure is only visible in m_result.
    m_result = run(m_recognizer, image, judgeTimes, division, timeSigs, consolidateSwitch, chords);
}

ChordDetect::~ChordDetect() = default;

Result ChordDetect::run(PryneChordRecognizer& recognizer, const CSmf& image, const std::vector<uint32_t>& judgeTimes,
                        uint16_t division, const std::vector<tTimeSig>& timeSigs, uint8_t consolidateSwitch,
                        std::vector<tChordInfo>& chords)
{
    uint32_t lastRelease = 0;
    if (Result r = detectChordChanges(recognizer, image, consolidateSwitch, division, timeSigs, chords, lastRelease))
        return nest(r, 2);
    if (consolidateSwitch) {
        if (Result r = consolidate(judgeTimes, division, timeSigs, lastRelease, chords))
            return nest(r, 3);
    }
    return kOk;
}

Result ChordDetect::detectChordChanges(PryneChordRecognizer& recognizer, const CSmf& image, uint8_t consolidateSwitch,
                                       uint16_t division, const std::vector<tTimeSig>& /*timeSigs: no result depends on them*/,
                                       std::vector<tChordInfo>& chords, uint32_t& lastRelease)
{
    lastRelease = 0;
    // Cleared ahead of the checks, so a failed call leaves an empty list and not old chords.
    chords.clear();
    if (image.getTrackCount() != 1)
        return kNotOneTrack;
    const CTrk* track = image.getTrack(0);
    if (!track)
        return kTrackMissing;
    if (division < kMinDivision)
        return kDivisionTooSmall;

    const uint32_t d = division;
    recognizer.reset();
    uint32_t lastOnset = 0;
    uint32_t release = 0;
    tJudgeClock clock;
    clock.division = d;
    clock.advance();

    const CEvntList& events = track->getEvents();
    auto next = events.begin();
    // Leaves next on a note event or at the end, which lets the loop below dereference it without
    // a null check.
    auto skipOthers = [&]() {
        while (next != events.end() && (!*next || ((*next)->status() != kNoteOn && (*next)->status() != kNoteOff)))
            ++next;
    };
    skipOthers();
    for (;;) {
        const uint32_t a = clock.time;
        // Only a note-on marks the batch: a release just before the next
        // chord (legato with a small gap) must not hide that chord's onset.
        bool marked = false;
        while (next != events.end() && (*next)->time() <= a) {
            const CEvnt& e = **next;
            const uint8_t note = e.data1();
            // A note-on with velocity 0 counts as a release, and the release velocity of a
            // note-off is ignored.
            const uint8_t velocity = e.status() == kNoteOff ? 0 : e.data2();
            // Releases at 470 and note-ons at 480 and 482 in one batch give release 470 and onset
            // 480; everything after the first note-on still reaches the recognizer but no longer
            // moves these times. Both carry over into batches without notes.
            if (!marked) {
                if (velocity > 0) {
                    lastOnset = e.time();
                    marked = true;
                } else {
                    release = e.time();
                    if (e.time() > lastRelease)
                        lastRelease = e.time();
                }
            }
            recognizer.putNote(note, velocity);
            ++next;
            skipOthers();
        }
        // Once the last note event has been fed, the loop ends without judging that batch.
        if (next == events.end())
            break;

        // At tick 1140 with D = 480 this gives beat 2, upBeat 0 and inHalf 180, which is past 120
        // and so kTimingPre. Beats are counted in fours whatever the time signature.
        const uint8_t beat = static_cast<uint8_t>((a / d) % 4);
        const uint8_t upBeat = (a % d) >= d / 2 ? 1 : 0;
        const uint32_t inHalf = a % (d / 2);
        const uint8_t timing = inHalf == 0 ? kTimingJust : inHalf < d / 4 ? kTimingDelay : kTimingPre;
        recognizer.process(beat, upBeat, timing);
        uint8_t root = 0;
        uint8_t type = 0;
        uint8_t bass = 0;
        recognizer.getChord(root, type, bass);
        storeChordReading(root, type, bass, a, lastOnset, release, consolidateSwitch, chords);

        clock.advance();
        // A smaller time than before means the 32-bit tick wrapped; going on would loop forever
        // over early ticks.
        if (clock.time < a)
            break; // the clock ran past the last tick a song can hold
    }
    return kOk;
}

void ChordDetect::storeChordReading(uint8_t root, uint8_t type, uint8_t bassRoot, uint32_t sampleTime,
                                    uint32_t lastOnset, uint32_t lastRelease, uint8_t consolidateSwitch,
                                    std::vector<tChordInfo>& chords)
{
    tChordInfo entry;
    entry.root = pitchClassToRootCode(root);
    entry.type = type > kLastTableType ? kNoChordType : type;
    entry.bassRoot = pitchClassToRootCode(bassRoot);
    entry.bassType = kNoBassType;

    const uint32_t last = chords.empty() ? 0 : chords.back().time;
    entry.time = sampleTime;
    // The onset is used only if it is not before the previous entry, then the release, then the
    // judging time, which keeps the list in time order. With the last entry at 480, an onset at
    // 960 judged at 1000 is stored as 960.
    if (consolidateSwitch) {
        if (lastOnset >= last)
            entry.time = lastOnset;
        else if (lastRelease >= last)
            entry.time = lastRelease;
    }
    if (!chords.empty()) {
        const tChordInfo& prev = chords.back();
        // An unchanged chord is dropped, so the entry keeps the time at which the chord first
        // appeared.
        if (prev.root == entry.root && prev.type == entry.type && prev.bassRoot == entry.bassRoot &&
            prev.bassType == kNoBassType)
            return;
        // Two readings on one tick leave one entry: the older stays if bit 0 of the tone
        // comparison is set, otherwise the new one takes its place. prev refers into the list and
        // must not be used after pop_back.
        if (entry.time == last) {
            uint8_t flags = 0;
            if (CSmfUtil::compareChordTones(entry, prev, flags) & 1u)
                return;
            chords.pop_back();
        }
    }
    chords.push_back(entry);
}

} // namespace tess
