// Reads arbitrary bytes as a style file and writes back what was read. The
// "CASM" part must be stable: what the writer produced reads back without
// error and writes the same bytes again.
#include "engine/CSmfStyle.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    std::vector<uint8_t> bytes(data, data + size);
    CSmfStyle style;
    discard(style.readFromBytes(bytes), "fuzz");

    std::vector<uint8_t> written;
    discard(style.writeToBytes(written), "fuzz");
    CSmfStyle again;
    if (!written.empty())
        discard(again.readFromBytes(written), "fuzz");

    std::vector<uint8_t> casm;
    if (CSmfStyle::writeCasmChunk(casm, style.getSections()) != kOk)
        std::abort(); // sections that were read always have a writable form
    // Nothing or an empty "CASM" (every section nameless): nothing to re-read.
    if (casm.size() <= 8)
        return 0;
    std::vector<CSection*> sections;
    uint32_t pos = 4;
    if (CSmfStyle::readCasmChunk(casm.data(), uint32_t(casm.size()), &pos, &sections) != kOk)
        std::abort();
    std::vector<uint8_t> casm2;
    discard(CSmfStyle::writeCasmChunk(casm2, sections), "fuzz");
    discard(CSection::deleteEntries(sections), "fuzz");
    if (casm2 != casm)
        std::abort();
    return 0;
}
