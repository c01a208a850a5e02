#pragma once
// The free CASM builders used when a style is auditioned: the newer format's
// tables straight from the sections, or tables copied from a reference
// style for channels marked "StyOriginated".
#include "document/CFabricateSec.h"
#include "engine/CSection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tess {

// A new section named `name` in `out`: 0x80000001 no section,
// (e << 4) | 0x80000002 naming.
Result newNamedSection(const std::string& name, std::unique_ptr<CSection>& out);

// The newer format's tables for each section, in order, appended to `out`
// (the caller owns and deletes them, also after a failure). Stops at the
// first failure: 0x80000001 no section, (e << 4) | 0x80000002 naming,
// 0x80000003 / 0x80000004 no preset / Dummy table, (e << 4) | 0x80000005
// adding a table.
Result createCasmSections(const CFabricateSec& sections, std::vector<CSection*>& out);

// Like createCasmSections without Dummy tables, but a "StyOriginated"
// channel takes its table from `reference` (the sections of a style read
// back). 0x80000001, (e << 4) | 0x80000002, 0x80000003 as above,
// 0x80000005 no reference table, (e << 4) | 0x80000006 the reference has no
// such table, (e << 4) | 0x80000007 adding a table.
Result createCasmSectionsByReference(const std::vector<CSection*>& reference, const CFabricateSec& sections,
                                     std::vector<CSection*>& out);

// Copies the first table of `channel` from the first reference section whose
// names include `name` (whole names). 0, 0x80000002 that section has no such
// table, 0x80000003 no reference section has the name.
Result copyCtabFromReference(const std::vector<CSection*>& reference, const std::string& name, uint8_t channel,
                             CCtabData& table);

} // namespace tess
