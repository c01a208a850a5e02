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
    song.readFromBytes(bytes);

    std::vector<uint8_t> written;
    if (song.writeToBytes(written) != kOk)
        return 0;
    if (written.size() < 14 || !CChunkBase::isChunkId(written.data(), uint32_t(written.size()), 1))
        std::abort();
    CSmf again;
    again.readFromBytes(written);
    std::vector<uint8_t> rewritten;
    again.writeToBytes(rewritten);

    CSmf copy;
    CSmfWrapper wrapper(&copy);
    wrapper.copyFrom(song);
    wrapper.clampDivision();
    for (CTrk* track : copy.getTracks())
        track->removeZeroLengthNotes();
    // Flattening adds one filler per 240 ticks: keep long songs out so that
    // a run spends its time on parsing, not on allocating fillers.
    uint32_t last = 0;
    for (const CTrk* track : copy.getTracks()) {
        uint32_t t = 0;
        track->getLastTime(&t);
        last = t > last ? t : last;
    }
    if (last < CSmfWrapper::kFillerStep * 4096) {
        CSmf flat;
        wrapper.toSingleTrack(flat);
    }
    copy.mergeTracks();
    copy.splitByChannel();
    copy.writeToBytes(written);
    return 0;
}
