#pragma once
// Song marker texts to section and part codes through fixed synonym lists,
// compared without case and without blanks ("intro1", "INTRO 1" = "Intro 1").
#include <cstdint>
#include <string_view>

namespace tess {

struct CSmfUtilMarkers {
    // Marker section codes: 0 none, 1..15 a style section, 16 end of section.
    static constexpr int32_t kSecEndMarker = 16;
    // Marker part codes 1..8 (Rhythm1 .. Phrase2); 0 none.
    static constexpr int32_t kPartCodeCount = 9;
    // Style part of a code that names none.
    static constexpr int32_t kNoStylePart = 16;

    static int32_t getSectionCodeFromMarker(std::string_view text);
    static int32_t getPartCodeFromMarker(std::string_view text);

    // Section kind (slot) that section code 1..15 stands for; -1 for others.
    static int32_t sectionSlotOfCode(int32_t code);
    // Style part 8..15 of part code 1..8; 16 for any other code.
    static int32_t stylePartOfCode(int32_t code);
    // Section slots that markers may give a style of variation count 0
    // (two variations) or 1 (four); 0 for any other count.
    static uint32_t allowedSectionMask(int32_t variCount);
};

} // namespace tess
