#pragma once
// Section lists built by hand for the CASM building tests.
#include "document/CFabricateSec.h"
#include "engine/CSection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

inline CSecInfo casmSection(const char* name, uint8_t keyEst = 0, int32_t channels = 16)
{
    CSecInfo s;
    s.name = name;
    s.keySigMode = 1;
    s.keySigEst = keyEst;
    s.trkInfo.resize(static_cast<size_t>(channels));
    return s;
}

inline tTrkAssign assign(uint8_t part, uint8_t ctab, uint8_t conv = 0)
{
    tTrkAssign a;
    a.part = part;
    a.prmMain.ctab = ctab;
    a.prmMain.conv = conv;
    return a;
}

inline void put(CSecInfo& s, uint8_t ch, const tTrkAssign& a, bool lowNote = false)
{
    s.trkInfo[ch].asgn = a;
    s.trkInfo[ch].agregate.hasLowNote = lowNote ? 1 : 0;
}

// Owns a built list.
struct SectionList {
    std::vector<CSection*> list;
    SectionList() = default;
    SectionList(const SectionList&) = delete;
    SectionList& operator=(const SectionList&) = delete;
    ~SectionList() { CSection::deleteEntries(list); }
};

inline uint8_t byteOf(Result (CCtabData::*get)(uint8_t*) const, const CCtabData& t)
{
    uint8_t v = 0xEE;
    (t.*get)(&v);
    return v;
}

inline std::vector<uint8_t> rangeOf(const CCtabData& t, uint32_t r)
{
    std::vector<uint8_t> v(6, 0xEE);
    t.getTransRule(r, &v[0]);
    t.getTransTable(r, &v[1]);
    t.getHiKey(r, &v[2]);
    t.getLoLim(r, &v[3]);
    t.getHiLim(r, &v[4]);
    t.getRetrigRule(r, &v[5]);
    return v;
}

inline std::string idOf(const CCtabData& t)
{
    uint8_t b[4] = {};
    uint32_t n = 4;
    t.getChunkId(b, &n);
    return std::string(b, b + 4);
}

inline std::string nameOf(const CCtabData& t)
{
    uint8_t b[8] = {};
    uint32_t n = 8;
    t.getName(b, &n);
    return std::string(b, b + 8);
}

} // namespace tess::test
