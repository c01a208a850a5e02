/*
 * Brackets the core's song load with a flag, so that code re-entered while the load runs can see
 * it.
 */
#include "app/STYUiLogicLoad.h"

#include "engine/VelbrookCore.h"

namespace tess {

namespace {
bool g_loading = false; // GUI thread
} // namespace

uint32_t STYUiLogic_LoadSmf(VelbrookCore& core, const std::u16string& path)
{
    g_loading = true;
    const uint32_t code = core.loadSmf(path).code;
    g_loading = false;
    return code;
}

bool STYUiLogic_IsLoading()
{
    return g_loading;
}

} // namespace tess
