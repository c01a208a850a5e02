// Unpacks arbitrary bytes as a compressed project or snapshot and parses the
// text, as opening a compressed project does.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "document/CXmlTree.h"
#include "model/CSmfUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text;
    // A smaller cap than the program's keeps each run quick; the code path is the same.
    tess::CSmfUtil::inflateString(std::span<const uint8_t>(data, size), text, size_t{16} << 20);
    tess::CXmlTree tree;
    discard(tree.parse(std::move(text)), "fuzz");
    return 0;
}
