// Parses arbitrary text as a project document, then copies and clears the tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/CXmlTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CXmlTree tree;
    discard(tree.parse(std::string(reinterpret_cast<const char*>(data), size)), "fuzz");
    tess::CXmlTree copy;
    copy = tree;
    copy.clear();
    return 0;
}
