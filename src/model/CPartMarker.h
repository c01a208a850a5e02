#pragma once
// One part marker of a song: the channel it belongs to and the part it names.
#include <cstdint>
#include <string_view>

namespace tess {

class CPartMarker {
public:
    CPartMarker(int32_t channel, std::string_view text);

    // Style part 8..15 of the code; 16 when the code names no part.
    int32_t getPartSlot() const;

    int32_t channel = 0;
    int32_t code = 0; // marker part code, from the text
};

} // namespace tess
