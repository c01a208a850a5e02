#pragma once
// Loading style bytes into a work area owned by the test, and reading the
// loaded image back as events.
#include "styleplayer/AccStyleImage.h"
#include "styleplayer/StyleStreamLoader.h"
#include "support/SmfBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess::test {

// An 8-aligned work area of the given size.
class WorkArea {
public:
    explicit WorkArea(uint32_t size = 1u << 20) : m_words((size + 7) / 8), m_size(size) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>(m_words.data()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(m_words.data()); }
    uint32_t size() const { return m_size; }
    const StyleHeader& header() const { return *reinterpret_cast<const StyleHeader*>(data()); }
    // The stored bytes (header included).
    std::vector<uint8_t> stored() const { return {data(), data() + header().dwTotalSize}; }

private:
    std::vector<uint64_t> m_words;
    uint32_t m_size;
};

// One load in one piece, or in the given pieces (the last one final).
inline int loadStyle(WorkArea& area, const Bytes& bytes, std::vector<size_t> cuts = {})
{
    acc_StreamUseArea(area.data(), area.size());
    acc_StreamInit(false, true);
    size_t from = 0;
    cuts.push_back(bytes.size());
    int r = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const bool last = i + 1 == cuts.size();
        r = acc_StreamRun(bytes.data() + from, uint32_t(cuts[i] - from), !last);
        from = cuts[i];
        if (r != 0)
            break;
    }
    acc_StreamUseArea(nullptr, 0);
    return r;
}

struct StoredEvent {
    uint32_t tick; // 1920 per quarter, from the block start
    Bytes bytes;   // with the status byte restored
    bool operator==(const StoredEvent&) const = default;
};

// Events of a stored "MTrk" block at `ofs` (running status resolved).
std::vector<StoredEvent> blockEvents(const WorkArea& area, uint32_t ofs);
// Notes of a block as (tick, status, key, velocity) text lines for messages.
std::vector<std::string> noteLines(const std::vector<StoredEvent>& events);

// A small style file built by hand: header, one track (setup, then the
// sections the caller adds) and the chunks the caller adds.
Bytes chunk(std::string_view id, const Bytes& body);
Bytes be32Bytes(uint32_t v);
// A "CSEG" holding an "Sdec" with `names` and the given table chunks.
Bytes cseg(std::string_view names, const std::vector<Bytes>& tables);
// A "Ctb2" chunk of 57 data bytes for a source channel.
Bytes ctb2(uint8_t src, uint8_t dst, const uint8_t range[6]);

} // namespace tess::test
