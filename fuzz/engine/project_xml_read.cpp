// Reads arbitrary bytes as an XML project file, plain (first byte even) or
// compressed (odd), into the engine, clearing first or not; the document
// written afterwards must parse and restore again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/orvath.h"
#include "engine/xmlPrjMngr.h"
#include "engine/xmlZlibPrjMngr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static tess::orvath engine;
    engine.clear();
    const bool compressed = (data[0] & 1) != 0;
    const bool clearFirst = (data[0] & 2) != 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    tess::CXmlTree tree;
    const tess::Result parsed = compressed ? tess::xmlZlibPrjMngr(engine).parseFileBytes(bytes, tree)
                                           : tess::xmlPrjMngr(engine).parseFileBytes(bytes, tree);
    if (parsed != tess::kOk)
        return 0;
    tess::StyleEnvPrm env;
    if (tess::orvath::readSnapshotStyleEnvPrm(tree, env) != tess::kOk)
        std::abort();
    if (engine.restoreSnapshot(tree, clearFirst) != tess::kOk)
        return 0;
    tess::CXmlTree snap;
    if (engine.saveSnapshot(snap) != tess::kOk)
        std::abort();
    if (engine.restoreSnapshot(snap, true) != tess::kOk)
        std::abort();
    return 0;
}
