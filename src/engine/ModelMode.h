#pragma once
// The model modes: one per instrument family. A mode states the style
// environment the engine uses for its family and whether the user chooses the
// style size limit or the family fixes it.
#include "engine/StyleEnvPrm.h"

#include <cstdint>
#include <string>

namespace tess {

class ModelMode {
public:
    ModelMode() = default;
    ModelMode(const ModelMode&) = delete;
    ModelMode& operator=(const ModelMode&) = delete;
    // The list owns its modes through the base.
    virtual ~ModelMode() = default;

    virtual std::string getName() const { return m_name; }
    virtual tess::StyleEnvPrm getStyleEnvPrm() const { return m_env; }
    // True when the size limit is the user's setting.
    virtual bool isStyleFileMaxSizeMutable() const { return false; }
    // Kilobytes; -1 when the family fixes none.
    virtual int32_t getStyleFileMaxSize() const { return kNoFixedLimit; }

    static constexpr int32_t kNoFixedLimit = -1;

private:
    std::string m_name;
    tess::StyleEnvPrm m_env{1, 1, 0, 0};
};

// The lower family: two main sections, the older style format, small fills.
class LidwenModelMode : public ModelMode {
public:
    std::string getName() const override { return m_name; }
    tess::StyleEnvPrm getStyleEnvPrm() const override { return m_env; }
    bool isStyleFileMaxSizeMutable() const override { return false; }
    int32_t getStyleFileMaxSize() const override { return kFixedLimitKB; }

    static constexpr int32_t kFixedLimitKB = 50;

private:
    std::string m_name = "Lidwen";
    tess::StyleEnvPrm m_env{0, 0, 1, 1};
};

// The upper family: four main sections, the newer style format.
class HoxleyModelMode : public ModelMode {
public:
    std::string getName() const override { return m_name; }
    tess::StyleEnvPrm getStyleEnvPrm() const override { return m_env; }
    bool isStyleFileMaxSizeMutable() const override { return true; }
    int32_t getStyleFileMaxSize() const override { return kNoFixedLimit; }

private:
    std::string m_name = "Hoxley";
    tess::StyleEnvPrm m_env{1, 1, 0, 0};
};

} // namespace tess
