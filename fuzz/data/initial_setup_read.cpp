// Reads arbitrary text as "InitialSetup" elements into setups, writes each
// setup back and reads the written text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/CXmlTree.h"
#include "model/CSetupData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CXmlTree tree;
    discard(tree.parse(std::string(reinterpret_cast<const char*>(data), size)), "fuzz");
    for (const tess::CXmlNode& node : tree.nodes) {
        tess::CSetupData setup(false);
        discard(setup.readXml(node.children), "fuzz");
        std::vector<std::string> lines;
        discard(setup.writeXml(lines), "fuzz");
        std::string text;
        for (const std::string& line : lines)
            text += line;
        tess::CXmlTree again;
        if (again.parse(text) != 0 || again.nodes.size() != 1)
            __builtin_trap(); // the writer's own text must parse
        tess::CSetupData back(true);
        if (back.readXml(again.nodes.front().children) != 0)
            __builtin_trap();
    }
    return 0;
}
