#pragma once
// The two model modes with the current choice. Selecting a mode gives the
// engine that mode's style environment. GUI thread only.
#include "engine/ModelMode.h"
#include "engine/VelbrookCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tess {

class ModelModeList {
public:
    static constexpr int32_t kLidwen = 0;
    static constexpr int32_t kHoxley = 1;

    VelbrookCore* core;                            // not owned
    std::vector<std::unique_ptr<ModelMode>> modes; // may hold empty places
    int32_t current = kHoxley;

    // A list with the two family modes, Lidwen first.
    explicit ModelModeList(VelbrookCore* owner);
    ModelModeList(const ModelModeList&) = delete;
    ModelModeList& operator=(const ModelModeList&) = delete;
    virtual ~ModelModeList();

    // The process-wide list over the process-wide core.
    static ModelModeList& instance();

    // 0x80000001 for an index outside the list, 0x80000002 for an empty place.
    Result select(int32_t index);
    // Kilobytes, or -1 when there is no mode or the user chooses the limit.
    int32_t currentStyleSizeLimitKB() const { return styleSizeLimitKB(current); }
    int32_t styleSizeLimitKB(int32_t index) const;
    bool isStyleSizeMutable() const;
    bool isLidwenMode() const { return current == kLidwen; }
    bool isHoxleyMode() const { return current == kHoxley; }
    bool isChangeFromHoxleyToLidwen(int32_t requested) const
    {
        return current == kHoxley && requested == kLidwen;
    }
    // The mode whose environment matches best: the style format first, then
    // the fill form, the time-signature rule and the variation count.
    Result findMatchingMode(const StyleEnvPrm& wanted, int32_t& index) const;

    // Project opens through the core. The XML forms first switch to the mode
    // that matches the project's environment and switch back when the open
    // fails; `index` is the mode chosen.
    Result openProject(const std::u16string& path);
    Result openXmlProject(const std::u16string& path, int32_t& index);
    Result openXmlZlibProject(const std::u16string& path, int32_t& index);
    Result restoreSnapshot(const CXmlTree& tree);
    // Switches to the mode matching a snapshot's environment.
    Result selectFromSnapshot(const CXmlTree& tree, int32_t& index);

private:
    using EnvReader = Result (VelbrookCore::*)(const std::u16string&, StyleEnvPrm&);
    using Opener = Result (VelbrookCore::*)(const std::u16string&);
    Result openXmlForm(const std::u16string& path, int32_t& index, EnvReader readEnv, Opener open);

    // Modes 0 and 1 only, and only where a mode object is.
    const ModelMode* familyMode(int32_t index) const;
};

} // namespace tess
