#pragma once
// Label that the alliance analyses give to the notes of one bar: bars with the
// same note pattern in a group (track and note number) share a label, and a
// combined bar label lists the labels of all groups in that bar. Working data
// of the analysis only; no file stores it.
#include <cstdint>
#include <vector>

namespace tess {

// One group's label inside a combined bar label.
struct tAlncMember {
    uint8_t trk = 0;
    uint8_t note = 0;
    int32_t label = 0;
    int32_t subLabel = 0;
    bool operator==(const tAlncMember&) const = default;
};

class CNoteAlncLabel {
public:
    CNoteAlncLabel() = default;
    CNoteAlncLabel(const CNoteAlncLabel&) = default;
    CNoteAlncLabel(CNoteAlncLabel&&) noexcept = default;
    CNoteAlncLabel& operator=(const CNoteAlncLabel&) = default;
    CNoteAlncLabel& operator=(CNoteAlncLabel&&) noexcept = default;
    virtual ~CNoteAlncLabel();

    // Pattern class within the group, from 0 in order of first appearance;
    // for a combined bar label, the class the analysis gives the bar.
    int32_t label = 0;
    // Tells apart combined labels with the same `label` but other members.
    int32_t subLabel = 0;
    // Bit k: step k of the bar (at most 32 steps) holds a sounding state of
    // the note distribution for this group's track and note.
    uint32_t pattern = 0;
    // Owned; copies of the label copy every item.
    std::vector<tAlncMember> members;
};

} // namespace tess
