#pragma once
// Small stand-ins for the channel conversion and the mixer manager that answer
// the queries the setup-measure writers and the XG rewriting make, with the
// same names and argument forms.
#include "model/CSetupData.h"

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace tess::test {

struct FakeConv {
    std::array<std::vector<uint8_t>, 16> partAssgn;
    std::map<uint8_t, uint8_t> ins;        // source block -> target block
    std::vector<uint8_t> uniqueTargets;    // blocks that map onto one style part

    bool hasPartAssgn(uint32_t ch) const { return ch < 16 && !partAssgn[ch].empty(); }
    bool getUniquePartAssgn(uint32_t ch, uint8_t& part) const
    {
        part = 16;
        if (ch >= 16 || partAssgn[ch].size() != 1 || partAssgn[ch][0] >= 16)
            return false;
        for (uint32_t other = 0; other < 16; ++other)
            for (uint8_t p : partAssgn[other])
                if (other != ch && p == partAssgn[ch][0])
                    return false;
        part = partAssgn[ch][0];
        return true;
    }
    uint8_t getInsTarget(uint32_t source) const
    {
        auto it = ins.find(uint8_t(source));
        return it == ins.end() ? 255 : it->second;
    }
    uint8_t getInsByCh(uint32_t source) const { return getInsTarget(source); }
    bool isInsPartUniquelyAssigned(uint32_t target) const
    {
        for (uint8_t t : uniqueTargets)
            if (t == target)
                return true;
        return false;
    }
};

struct FakeMixer {
    CSetupData setup{true};
    FakeConv conv;
    // (section kind, part, status, controller) -> (kind, value); for the
    // whole song the channel stands in the part's place.
    std::map<std::tuple<uint32_t, uint8_t, uint8_t, uint8_t>, std::pair<uint8_t, uint32_t>> overrides;
    int sectionSetupCalls = 0;

    const CSetupData& getSetup() const { return setup; }
    const FakeConv& getChConv() const { return conv; }
    CSetupData& buildSmfSetup(CSetupData& out) const
    {
        out.copyFrom(setup);
        return out;
    }
    CSetupData& buildSectionSetup(CSetupData& out, const CSetupData& base, uint32_t)
    {
        ++sectionSetupCalls;
        out.copyFrom(base);
        return out;
    }
    bool answer(uint32_t kind, uint8_t key, uint8_t status, uint8_t cc, uint8_t& outKind, uint32_t& value) const
    {
        outKind = 0;
        value = 0;
        auto it = overrides.find({kind, key, status, cc});
        if (it == overrides.end())
            return false;
        outKind = it->second.first;
        value = it->second.second;
        return true;
    }
    bool getSmfOverride(uint8_t ch, uint8_t status, uint8_t cc, bool, uint8_t& kind, uint32_t& value) const
    {
        return answer(20, ch, status, cc, kind, value);
    }
    bool getEventOverride(uint32_t sec, uint8_t part, uint8_t status, uint8_t cc, bool, uint8_t& kind,
                          uint32_t& value) const
    {
        return answer(sec, part, status, cc, kind, value);
    }
};

} // namespace tess::test
