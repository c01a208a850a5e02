/*
 * Builds section lists by hand and reads finished channel tables back in a form that is easy to
 * compare. A test makes a section, puts part assignments on its channels, runs a builder into a
 * SectionList and reads the resulting tables through the small readers at the end.
 */
#pragma once
// Section lists built by hand for the CASM building tests.
#include "document/CFabricateSec.h"
#include "engine/CSection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

inline CSecInfo casmSection(const char* name, uint8_t keyEst = 0, int32_t channels = 16)
{
    CSecInfo s;
    s.name = name;
    // With mode 1 the estimated key below is the one that counts.
    s.keySigMode = 1;
    s.keySigEst = keyEst;
    s.trkInfo.resize(static_cast<size_t>(channels));
    return s;
}

// Sets the main range only; the low and high ranges keep their defaults.
inline tTrkAssign assign(uint8_t part, uint8_t ctab, uint8_t conv = 0)
{
    tTrkAssign a;
    a.part = part;
    a.prmMain.ctab = ctab;
    a.prmMain.conv = conv;
    return a;
}

// The channel must lie within the section's track list, as the index isn't checked. The low-note
// flag is overwritten on each call.
inline void put(CSecInfo& s, uint8_t ch, const tTrkAssign& a, bool lowNote = false)
{
    s.trkInfo[ch].asgn = a;
    s.trkInfo[ch].agregate.hasLowNote = lowNote ? 1 : 0;
}

// Owns a built list.
struct SectionList {
    std::vector<CSection*> list;
    SectionList() = default;
    // A copy would hold the same pointers and delete them a second time.
    SectionList(const SectionList&) = delete;
    SectionList& operator=(const SectionList&) = delete;
    ~SectionList() { discard(CSection::deleteEntries(list), "cleanup"); }
};

inline uint8_t byteOf(Result (CCtabData::*get)(uint8_t*) const, const CCtabData& t)
{
    // Filled with 0xEE, so a getter that reports success without writing shows up as a wrong
    // value.
    uint8_t v = 0xEE;
    EXPECT_EQ((t.*get)(&v), tess::kOk);
    return v;
}

inline std::vector<uint8_t> rangeOf(const CCtabData& t, uint32_t r)
{
    std::vector<uint8_t> v(6, 0xEE);
    EXPECT_EQ(t.getTransRule(r, &v[0]), tess::kOk);
    EXPECT_EQ(t.getTransTable(r, &v[1]), tess::kOk);
    EXPECT_EQ(t.getHiKey(r, &v[2]), tess::kOk);
    EXPECT_EQ(t.getLoLim(r, &v[3]), tess::kOk);
    EXPECT_EQ(t.getHiLim(r, &v[4]), tess::kOk);
    EXPECT_EQ(t.getRetrigRule(r, &v[5]), tess::kOk);
    return v;
}

inline std::string idOf(const CCtabData& t)
{
    uint8_t b[4] = {};
    uint32_t n = 4;
    EXPECT_EQ(t.getChunkId(b, &n), tess::kOk);
    // Built from exactly four bytes, as the ID has no terminating zero.
    return std::string(b, b + 4);
}

inline std::string nameOf(const CCtabData& t)
{
    uint8_t b[8] = {};
    uint32_t n = 8;
    EXPECT_EQ(t.getName(b, &n), tess::kOk);
    return std::string(b, b + 8);
}

} // namespace tess::test
