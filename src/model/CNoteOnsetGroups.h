#pragma once
// Groups the note-ons of one channel that start close together and counts how
// the channel behaves from group to group (single notes, chords, small steps).
// The melody estimation feeds one channel through it, in time order, and reads
// the counts; the note distribution asks it how many notes sound.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

class CNoteOnsetGroups {
public:
    static constexpr uint32_t kNoGroup = 0xFFFFFFFFu;
    static constexpr int32_t kDefaultWindow = 80; // ticks at division 480
    static constexpr unsigned kNoteCount = 128;

    CNoteOnsetGroups();

    // Negative windows act as 0: only simultaneous onsets share a group.
    void setWindow(int32_t ticks);
    int32_t getWindow() const { return window; }

    // Times must not decrease from call to call. Note numbers above 127 are
    // ignored.
    void noteOn(uint8_t note, uint32_t time);
    void noteOff(uint8_t note, uint32_t time);

    // Only groups closed during the feed are counted; the open one is not.
    void getStats(int32_t& noteOns, int32_t& multiMelo, int32_t& mono, int32_t& meloSeq) const;

    bool isSounding(uint8_t note) const;
    int32_t countSounding() const;

    // Read-only views of the group state; note lists come in ascending order.
    uint32_t getGroupStart() const { return groupOpen ? groupStart : kNoGroup; }
    bool isBeforeFirstNote() const { return beforeFirstNote != 0; }
    std::vector<uint8_t> getHeldNotes() const { return heldNotes.list(); }
    std::vector<uint8_t> getStruckNotes() const { return struckNotes.list(); }
    std::vector<uint8_t> getReleasedNotes() const { return releasedNotes.list(); }
    std::vector<uint8_t> getPrevReleasedNotes() const { return prevReleasedNotes.list(); }

private:
    // A list of note numbers in which only how often each note stands
    // matters: every use of these lists removes a note, counts them or sorts
    // them. Per-note counts keep each step bounded however many notes pile up
    // in one group.
    // Bit n of a two-word mask stands for note n.
    using tNoteMask = std::array<uint64_t, 2>;

    struct NoteBag {
        std::array<size_t, kNoteCount> count{};
        size_t total = 0;
        tNoteMask used{}; // notes whose count is not 0, so walks skip the rest

        void add(uint8_t note, size_t k = 1);
        bool removeOne(uint8_t note);
        void remove(uint8_t note, size_t k);
        void clear();
        bool empty() const { return total == 0; }
        std::vector<uint8_t> list() const;
    };

    bool isPastWindow(uint32_t time) const;
    void startGroup(uint32_t time);
    void evaluateGroup();
    void cancelRestrikes();
    void countGroupShape();
    void countMeloSteps(const NoteBag& released);

    int32_t window = kDefaultWindow;
    // Times of the note-ons not yet closed, per note number, oldest first.
    std::array<std::vector<uint32_t>, kNoteCount> openOnTimes;
    tNoteMask openNotes{}; // notes whose openOnTimes is not empty
    uint32_t groupStart = kNoGroup;
    // Kept apart from groupStart so that a group may start at tick 0xFFFFFFFF.
    bool groupOpen = false;
    NoteBag heldNotes;         // sounding when the group started, not released since
    NoteBag struckNotes;       // struck in the group, not released since
    NoteBag releasedNotes;     // released in the group without being struck in it
    NoteBag prevReleasedNotes; // releasedNotes of the previous group
    int32_t noteOnCount = 0;
    int32_t multiMeloCount = 0;
    int32_t monoCount = 0;
    int32_t meloSeqCount = 0;
    uint8_t beforeFirstNote = 1;
    // Total entries of openOnTimes, so a full release is found without a scan.
    size_t soundingTotal = 0;
};

} // namespace tess
