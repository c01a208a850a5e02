#include "model/CSmfUtilMarkers.h"

#include "model/tNameList.h"

#include <array>

namespace tess {

namespace {

struct SectionSynonyms {
    int32_t code;
    int32_t slot; // section kind; -1 for the end marker
    tNameList names;
};

// In the order in which they are tried: codes 1..8, 10..15, 9, 16. No synonym
// equals another after normalising, so the order never changes a result.
const std::array<SectionSynonyms, 16>& sectionSynonyms()
{
    static const std::array<SectionSynonyms, 16> table = {{
        {1, 0, {"Main A"}},
        {2, 1, {"Main B"}},
        {3, 2, {"Main C"}},
        {4, 3, {"Main D"}},
        {5, 4, {"Fill A", "Fill In AA", "Fill AA"}},
        {6, 5, {"Fill B", "Fill In BB", "Fill BB"}},
        {7, 6, {"Fill C", "Fill In CC", "Fill CC"}},
        {8, 7, {"Fill D", "Fill In DD", "Fill DD"}},
        {10, 8, {"Intro I", "Intro 1", "Intro A"}},
        {11, 9, {"Intro II", "Intro 2", "Intro B"}},
        {12, 10, {"Intro III", "Intro 3", "Intro C"}},
        {13, 12, {"Ending I", "Ending 1", "Ending A"}},
        {14, 13, {"Ending II", "Ending 2", "Ending B"}},
        {15, 14, {"Ending III", "Ending 3", "Ending C"}},
        {9, 17, {"Break", "Fill In BA", "Fill BA"}},
        {16, -1, {"End of Section", "EOS", "End"}},
    }};
    return table;
}

// Part code n is entry n - 1; its style part is n + 7.
const std::array<tNameList, 8>& partSynonyms()
{
    static const std::array<tNameList, 8> table = {{
        {"Rhy1", "Rhythm1", "AddDrum"},
        {"Rhy2", "Rhythm2", "MainDrum"},
        {"Bass"},
        {"Chd1", "Chord1"},
        {"Chd2", "Chord2"},
        {"Pad"},
        {"Phr1", "Phrase1"},
        {"Phr2", "Phrase2"},
    }};
    return table;
}

} // namespace

int32_t CSmfUtilMarkers::getSectionCodeFromMarker(std::string_view text)
{
    for (const auto& s : sectionSynonyms()) {
        if (s.names.contains(text, false, false))
            return s.code;
    }
    return 0;
}

int32_t CSmfUtilMarkers::getPartCodeFromMarker(std::string_view text)
{
    const auto& table = partSynonyms();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].contains(text, false, false))
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

int32_t CSmfUtilMarkers::sectionSlotOfCode(int32_t code)
{
    if (code < 1 || code >= kSecEndMarker)
        return -1;
    for (const auto& s : sectionSynonyms()) {
        if (s.code == code)
            return s.slot;
    }
    return -1;
}

int32_t CSmfUtilMarkers::stylePartOfCode(int32_t code)
{
    return code >= 1 && code < kPartCodeCount ? code + 7 : kNoStylePart;
}

uint32_t CSmfUtilMarkers::allowedSectionMask(int32_t variCount)
{
    switch (variCount) {
    case 0: return 0x2233;  // Main A/B, Fill In AA/BB, Intro B, Ending B
    case 1: return 0x277FF; // kinds 0..10, 12..14 and 17
    default: return 0;
    }
}

} // namespace tess
