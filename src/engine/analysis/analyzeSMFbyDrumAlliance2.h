#pragma once
// Groups the bars of a song by what its drum notes play: each distinct step
// pattern of a note gets a number, patterns a few steps apart are merged, and
// bars whose notes (nearly) all play one template's patterns share a group
// (label); variants within a group get sub-labels. All work is done by the
// constructor; the result is one label per bar up to the last drum bar.
#include "document/CNoteAlncLabel.h"
#include "engine/analysis/analyzeSMFbyDrumAllianceSupper.h"

#include <cstdint>
#include <vector>

namespace tess {

class analyzeSMFbyDrumAlliance2 : public analyzeSMFbyDrumAllianceSupper {
public:
    analyzeSMFbyDrumAlliance2(const CInfoSmf* songInfo, std::vector<CNoteAlncLabel>* drumBarLabels);

    int32_t maxPatternDistance = 5;    // steps two merged patterns may differ in
    int32_t maxTemplateMismatches = 4; // notes a grouped bar may differ in

private:
    // Per note (same order as the cell records): its distinct masks, and per
    // bar the pattern number, the merged label and the variant.
    struct NoteTable {
        uint8_t trk = 0;
        uint8_t note = 0;
        std::vector<uint32_t> dictionary; // mask of pattern number i
        std::vector<int32_t> pattern;     // per bar: own pattern number
        std::vector<int32_t> label;       // per bar: after merging
        std::vector<int32_t> subLabel;    // per bar: merge variant, 0 own pattern
        uint32_t maskAt(std::size_t bar) const { return dictionary[static_cast<std::size_t>(pattern[bar])]; }
    };
    // Per pattern number of a note: the label a bar of it ends with after
    // the merges, and the variant (0 when no merge applies).
    struct Resolution {
        std::vector<int32_t> label;
        std::vector<int32_t> variant;
    };
    struct TemplateNote {
        uint8_t trk;
        uint8_t note;
        int32_t label;
        int32_t count;
        uint32_t pattern;
        std::size_t table; // index into the note tables
    };

    void labelBarPatterns(const std::vector<tDrumNoteCells>& cells);
    void findSimilarPatterns(std::vector<Resolution>& merges) const;
    void mergeSimilarPatterns(const std::vector<Resolution>& merges);
    void groupBars();
    bool growTemplate(std::vector<TemplateNote>& tmpl) const;
    void labelBarsByTemplate(const std::vector<TemplateNote>& tmpl, int32_t& g);
    void assignSubLabels();

    std::vector<CNoteAlncLabel>* out; // owned by the analysis record
    std::vector<NoteTable> tables;
    std::size_t barCount = 0;
};

} // namespace tess
