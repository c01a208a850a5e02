// Reads arbitrary bytes as a song, writes it back, reads that again and runs
// the whole-image transformations on a copy.
#include "model/CSmf.h"
#include "model/CSmfWrapper.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    std::vector<uint8_t> bytes(data, data + size);
    CSmf song;
    discard(song.readFromBytes(bytes), "fuzz");

    std::vector<uint8_t> written;
    if (song.writeToBytes(written) != kOk)
        return 0;
    if (written.size() < 14 || !CChunkBase::isChunkId(written.data(), uint32_t(written.size()), 1))
        std::abort();
    CSmf again;
    discard(again.readFromBytes(written), "fuzz");
    std::vector<uint8_t> rewritten;
    discard(again.writeToBytes(rewritten), "fuzz");

    CSmf copy;
    CSmfWrapper wrapper(&copy);
    discard(wrapper.copyFrom(song), "fuzz");
    discard(wrapper.clampDivision(), "fuzz");
    for (CTrk* track : copy.getTracks())
        discard(track->removeZeroLengthNotes(), "fuzz");
    // Flattening adds one filler per 240 ticks: keep long songs out so that
    // a run spends its time on parsing, not on allocating fillers.
    uint32_t last = 0;
    for (const CTrk* track : copy.getTracks()) {
        uint32_t t = 0;
        discard(track->getLastTime(&t), "fuzz");
        last = t > last ? t : last;
    }
    if (last < CSmfWrapper::kFillerStep * 4096) {
        CSmf flat;
        discard(wrapper.toSingleTrack(flat), "fuzz");
    }
    discard(copy.mergeTracks(), "fuzz");
    discard(copy.splitByChannel(), "fuzz");
    discard(copy.writeToBytes(written), "fuzz");
    return 0;
}
