#include "engine/VelbrookCore.h"

#include <utility>

namespace tess {

namespace {

// Plain process-wide values: the engine and its hook run on the GUI thread only.
VelbrookCore::ProgressCallback g_progressCallback = nullptr;
int32_t g_progressCounter = 0;

} // namespace

VelbrookCore::~VelbrookCore() = default;

VelbrookCore& VelbrookCore::instance()
{
    static VelbrookCore core;
    return core;
}

Result VelbrookCore::loadSmf(std::u16string path)
{
    resetProgress();
    return engine.openSmf(path);
}

Result VelbrookCore::loadSmfBytes(std::vector<uint8_t> bytes, std::u16string name)
{
    resetProgress();
    return engine.loadSmfBytes(std::move(bytes), name);
}

Result VelbrookCore::clearSection(uint32_t slot)
{
    styleDirty = true;
    return engine.clearSection(slot);
}

void VelbrookCore::setStyleEnvPrm(const StyleEnvPrm& env)
{
    styleDirty = true;
    engine.setStyleEnvPrm(env);
}

int32_t VelbrookCore::findFirstSection() const
{
    for (uint32_t slot = 0; slot < orvath::kSectionSlots; ++slot) {
        uint32_t start = 0, end = 0;
        if (engine.getSectionRange(slot, start, end))
            return static_cast<int32_t>(slot);
    }
    return -1;
}

void VelbrookCore::setEditTempo(uint16_t tempo, bool fix)
{
    styleDirty = true;
    engine.editTempo = tempo;
    engine.fixTempo = fix;
}

void VelbrookCore::setFixTempo(bool fix)
{
    styleDirty = true;
    engine.fixTempo = fix;
}

void VelbrookCore::setStyleSizeLimit(uint32_t bytes)
{
    styleDirty = true;
    engine.styleSizeLimit = bytes;
}

void VelbrookCore::setMaxSumDeltaTime(int32_t ticks)
{
    styleDirty = true;
    engine.config.MaxSumDeltaTime = ticks;
}

void VelbrookCore::setProgressCallback(ProgressCallback callback)
{
    g_progressCallback = callback;
}

void VelbrookCore::resetProgress()
{
    g_progressCounter = 0;
}

void VelbrookCore::reportProgress()
{
    if (!g_progressCallback)
        return;
    g_progressCallback(g_progressCounter, kProgressTotal);
    ++g_progressCounter;
}

} // namespace tess
