/*
 * Keeps two things in step: the chosen mode index and the style environment held by the core. A
 * direct choice goes through select, while XML projects and snapshots first have their environment
 * read, then matched to a mode. For an XML project the mode is switched before the open, so the
 * engine already has the matching environment when it reads the content. A failed step returns a
 * Result that nest tags with step numbers.
 */
#include "engine/ModelModeList.h"

#include <algorithm>
#include <array>

namespace tess {

ModelModeList::ModelModeList(VelbrookCore* owner) : core(owner)
{
    // The push order must agree with kLidwen = 0 and kHoxley = 1. Nothing is sent to the core
    // here, although current already says Hoxley.
    modes.push_back(std::make_unique<LidwenModelMode>());
    modes.push_back(std::make_unique<HoxleyModelMode>());
}

ModelModeList::~ModelModeList() = default;

ModelModeList& ModelModeList::instance()
{
    // The core is finished before the list, so at exit the list is destroyed first and its pointer
    // stays valid for its whole life.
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
    // Both failures return above this point, so a refused index changes neither the core nor
    // current. Without a core only the index moves.
    if (core)
        core->setStyleEnvPrm(mode->getStyleEnvPrm());
    current = index;
    return kOk;
}

const ModelMode* ModelModeList::familyMode(int32_t index) const
{
    // Narrower than select: an index of 2 gives null here even if the list has grown to hold it.
    if (index != kLidwen && index != kHoxley)
        return nullptr;
    if (static_cast<std::size_t>(index) >= modes.size())
        return nullptr;
    return modes[static_cast<std::size_t>(index)].get();
}

int32_t ModelModeList::styleSizeLimitKB(int32_t index) const
{
    const ModelMode* mode = familyMode(index);
    // A Lidwen index gives 50. Hoxley gives -1 because the user sets its limit, and an unknown
    // index gives the same -1.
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
    // A lone mode wins without any comparison, even if its place is empty, so openXmlForm checks
    // the place again.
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
        // A byte that no remaining candidate matches is skipped, since filtering on it would empty
        // the list. With SffVersion 2 and FillAcmp 1, the first byte decides nothing and the
        // second leaves Lidwen, index 0.
        if (std::none_of(candidates.begin(), candidates.end(), matches))
            continue;
        std::erase_if(candidates, [&](int32_t i) { return !matches(i); });
        if (candidates.size() == 1) {
            index = candidates.front();
            return kOk;
        }
    }
    // Reached when the bytes leave a tie. The candidates keep ascending order, so the lowest index
    // wins.
    index = candidates.front();
    return kOk;
}

Result ModelModeList::openProject(const std::u16string& path)
{
    if (!core)
        return fail(2);
    if (const Result e = core->openProject(path))
        return nest(e, 2);
    return kOk;
}

Result ModelModeList::openXmlProject(const std::u16string& path, int32_t& index)
{
    return openXmlForm(path, index, &VelbrookCore::readXmlProjectStyleEnvPrm, &VelbrookCore::openXmlProject);
}

Result ModelModeList::openXmlZlibProject(const std::u16string& path, int32_t& index)
{
    return openXmlForm(path, index, &VelbrookCore::readXmlZlibProjectStyleEnvPrm,
                       &VelbrookCore::openXmlZlibProject);
}

Result ModelModeList::openXmlForm(const std::u16string& path, int32_t& index, EnvReader readEnv, Opener open)
{
    // Step 1 chooses the mode (its own steps 1-4), step 2 opens the project.
    index = -1;
    if (!core)
        return nest(fail(1), 1);
    // Remembered before the switch, because a failed open has to go back to it.
    const int32_t previous = current;
    StyleEnvPrm wanted; // 1, 1, 0, 0 until the project says otherwise
    if (const Result e = (core->*readEnv)(path, wanted))
        return nest(nest(e, 1), 1);
    int32_t found = -1;
    if (const Result e = findMatchingMode(wanted, found))
        return nest(nest(e, 2), 1);
    if (found < 0 || static_cast<std::size_t>(found) >= modes.size())
        return nest(fail(3), 1);
    const ModelMode* mode = modes[static_cast<std::size_t>(found)].get();
    if (!mode)
        return nest(fail(4), 1);
    core->setStyleEnvPrm(mode->getStyleEnvPrm());
    current = found;
    index = found;
    if (const Result e = (core->*open)(path)) {
        // The way back needs a mode in the previous place; otherwise the new mode stays. index
        // keeps the matched mode in either case.
        if (previous >= 0 && static_cast<std::size_t>(previous) < modes.size() &&
            modes[static_cast<std::size_t>(previous)]) {
            core->setStyleEnvPrm(modes[static_cast<std::size_t>(previous)]->getStyleEnvPrm());
            current = previous;
        }
        return nest(e, 2);
    }
    return kOk;
}

Result ModelModeList::restoreSnapshot(const CXmlTree& tree)
{
    if (!core)
        return fail(1);
    if (const Result e = core->restoreSnapshot(tree))
        return nest(e, 1);
    return kOk;
}

// Changes only the mode; the snapshot's content is loaded by restoreSnapshot. If the environment
// can't be read, index stays -1 and the mode is left alone.
Result ModelModeList::selectFromSnapshot(const CXmlTree& tree, int32_t& index)
{
    index = -1;
    if (!core)
        return fail(1);
    StyleEnvPrm wanted;
    if (const Result e = core->readSnapshotStyleEnvPrm(tree, wanted))
        return nest(e, 1);
    if (const Result e = findMatchingMode(wanted, index))
        return nest(e, 2);
    discard(select(index), "unexamined");
    return kOk;
}

} // namespace tess
