// Reads arbitrary bytes as a binary project file. Whatever reads must write
// again and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/prjMngr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> song, block;
    tess::CAnadInfo anad;
    tess::prjMngr reader(song, anad, block);
    if (reader.readBytes(std::span<const uint8_t>(data, size)) != tess::kOk)
        return 0;
    std::vector<uint8_t> file;
    if (reader.writeBytes(file) != tess::kOk)
        std::abort();
    std::vector<uint8_t> song2, block2;
    tess::CAnadInfo anad2;
    tess::prjMngr again(song2, anad2, block2);
    if (again.readBytes(file) != tess::kOk)
        std::abort();
    std::vector<uint8_t> file2;
    if (again.writeBytes(file2) != tess::kOk || file2 != file)
        std::abort();
    return 0;
}
