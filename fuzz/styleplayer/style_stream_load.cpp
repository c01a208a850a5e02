// Feeds arbitrary bytes to the streaming style loader in arbitrary pieces.
// Byte 0 chooses the piece sizes (0: one piece); the rest is the style. A
// load that succeeds must leave every offset of its header inside the
// stored image, since the engine follows them without further checks.
#include "styleplayer/StyleStreamLoader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void checkOffset(uint32_t ofs, uint32_t total)
{
    if (ofs == 0 || ofs == tess::kAccPerChannelTracks || (ofs & tess::kAccGhostBit))
        return;
    if (ofs >= total)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    if (size == 0)
        return 0;
    static std::vector<uint64_t> area((1u << 20) / 8);
    acc_StreamUseArea(reinterpret_cast<uint8_t*>(area.data()), uint32_t(area.size() * 8));
    acc_StreamInit(false, true);
    uint32_t seed = data[0];
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    int r = 0;
    while (r == 0) {
        size_t piece = left;
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            piece = std::min<size_t>(left, (seed >> 16) % 97);
        }
        const bool last = piece == left;
        r = acc_StreamRun(p, uint32_t(piece), !last);
        p += piece;
        left -= piece;
        if (last)
            break;
    }
    if (r == 0) {
        const StyleHeader& h = *acc_StreamHeader();
        const uint32_t total = h.dwTotalSize;
        if (total > area.size() * 8)
            std::abort();
        checkOffset(h.dwSetupOfs, total);
        checkOffset(h.dwSetupEventOfs, total);
        for (uint32_t s = 0; s < kAccSections; ++s) {
            checkOffset(h.adwSectTrackOfs[s], total);
            checkOffset(h.adwSectCtabOfs[s], total);
            for (uint32_t c = 0; c < kAccChannels; ++c) {
                checkOffset(h.adwChanTrackOfs[s][c], total);
                checkOffset(h.adwChanCtabOfs[s][c], total);
            }
        }
    }
    acc_StreamUseArea(nullptr, 0);
    return 0;
}
