#pragma once
// One section marker of a song: where it stands, what it names, as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tess {

class CSectionMarker {
public:
    CSectionMarker(uint32_t time, std::string_view text);

    // (true, section kind) for codes 1..15; (false, 0) for the end marker and 0.
    std::pair<bool, int32_t> getSectionSlot() const;

    uint32_t time = 0; // ticks
    int32_t code = 0;  // marker section code, from the text
    std::string text;
};

} // namespace tess
