#pragma once
// Turns the analysed sections into the "CASM" content of a style file. One
// concrete builder per target format; the engine makes one for a build,
// runs combine() once and reads the message when it fails.
#include "document/CFabricateSec.h"
#include "document/tTrkAssign.h"
#include "engine/CCtabData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tess {

class CasmCombiner {
public:
    CasmCombiner() = default;
    CasmCombiner(const CasmCombiner&) = delete;
    CasmCombiner& operator=(const CasmCombiner&) = delete;
    virtual ~CasmCombiner();

    // 0: the older format for export; 1: the older format for audition;
    // anything else: the newer format.
    static std::unique_ptr<CasmCombiner> create(int32_t selector);

    // Builds the sections and splices them into the style bytes. On false the
    // message says why and the bytes are empty. The base builds nothing.
    virtual bool combine(const CFabricateSec& sections, std::vector<uint8_t>& styleBytes);
    // Loads the table's preset from the assignment; the base does nothing.
    virtual void initTableKind(CCtabData& table, const tTrkAssign& asgn);

    const std::string& getMessage() const noexcept { return m_message; }

protected:
    std::string m_message;
};

} // namespace tess
