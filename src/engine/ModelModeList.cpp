#include "engine/ModelModeList.h"

#include <algorithm>
#include <array>

namespace tess {

ModelModeList::ModelModeList(VelbrookCore* owner) : core(owner)
{
    modes.push_back(std::make_unique<LidwenModelMode>());
    modes.push_back(std::make_unique<HoxleyModelMode>());
}

ModelModeList::~ModelModeList() = default;

ModelModeList& ModelModeList::instance()
{
    static ModelModeList list(&VelbrookCore::instance());
    return list;
}

Result ModelModeList::select(int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= modes.size())
        return fail(1);
    const ModelMode* mode = modes[static_cast<std::size_t>(index)].get();
    if (!mode)
        return fail(2);
    if (core)
        core->setStyleEnvPrm(mode->getStyleEnvPrm());
    current = index;
    return kOk;
}

const ModelMode* ModelModeList::familyMode(int32_t index) const
{
    if (index != kLidwen && index != kHoxley)
        return nullptr;
    if (static_cast<std::size_t>(index) >= modes.size())
        return nullptr;
    return modes[static_cast<std::size_t>(index)].get();
}

int32_t ModelModeList::styleSizeLimitKB(int32_t index) const
{
    const ModelMode* mode = familyMode(index);
    if (!mode || mode->isStyleFileMaxSizeMutable())
        return ModelMode::kNoFixedLimit;
    return mode->getStyleFileMaxSize();
}

bool ModelModeList::isStyleSizeMutable() const
{
    const ModelMode* mode = familyMode(current);
    return mode && mode->isStyleFileMaxSizeMutable();
}

Result ModelModeList::findMatchingMode(const StyleEnvPrm& wanted, int32_t& index) const
{
    index = -1;
    if (modes.empty())
        return fail(1);
    if (modes.size() == 1) {
        index = 0;
        return kOk;
    }
    std::vector<int32_t> candidates(modes.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        candidates[i] = static_cast<int32_t>(i);
    // The bytes in the order they decide.
    using Field = uint8_t StyleEnvPrm::*;
    constexpr std::array<Field, 4> kOrder = {&StyleEnvPrm::SffVersion, &StyleEnvPrm::FillAcmp,
                                             &StyleEnvPrm::indivTS, &StyleEnvPrm::VariCount};
    for (const Field f : kOrder) {
        const auto matches = [&](int32_t i) {
            const ModelMode* m = familyMode(i);
            return m && m->getStyleEnvPrm().*f == wanted.*f;
        };
        if (std::none_of(candidates.begin(), candidates.end(), matches))
            continue;
        std::erase_if(candidates, [&](int32_t i) { return !matches(i); });
        if (candidates.size() == 1) {
            index = candidates.front();
            return kOk;
        }
    }
    index = candidates.front();
    return kOk;
}

} // namespace tess
