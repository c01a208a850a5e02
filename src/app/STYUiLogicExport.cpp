#include "app/STYUiLogicExport.h"

#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tess {

namespace {

constexpr char kWriteError[] = "write SMF error!";

// The style is written beside the target under a temporary name, read back
// through the style player's loader, and only then renamed over the target:
// a style that would not load never takes the place of a good file.
template <typename Write>
uint32_t exportVerified(VelbrookCore& core, const std::u16string& path, Write write)
{
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    temporary += u".new";
    std::error_code ignored;
    if (const uint32_t written = write(temporary.u16string()); written != 0) {
        std::filesystem::remove(temporary, ignored);
        return written;
    }
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(temporary, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int32_t loaded = acmpWrapper().checkStyle(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (bytes.empty() || loaded != 0) {
        std::filesystem::remove(temporary, ignored);
        core.engine.errorString = "The style was not saved: the style player does not load it (error " +
                                  std::to_string(bytes.empty() ? -2 : loaded) + ").";
        return fail(6).code;
    }
    std::error_code moved;
    std::filesystem::rename(temporary, target, moved);
    if (moved) {
        std::filesystem::remove(temporary, ignored);
        core.engine.errorString = kWriteError;
        return fail(7).code;
    }
    return 0;
}

} // namespace

uint32_t STYUiLogic_ExportSty(VelbrookCore& core, const std::u16string& path)
{
    return exportVerified(core, path, [&core](const std::u16string& to) { return core.exportStyle(to).code; });
}

int32_t STYUiLogic_TwoMainStyleLimitBytes()
{
    return ModelModeList::instance().styleSizeLimitKB(ModelModeList::kLidwen) * 1024;
}

uint32_t STYUiLogic_ExportStyAs(VelbrookCore& core, const std::u16string& path, const std::vector<tVariPair>& pairs)
{
    return exportVerified(core, path, [&core, &pairs](const std::u16string& to) {
        return core.exportStyleAs(to, pairs, STYUiLogic_TwoMainStyleLimitBytes()).code;
    });
}

bool STYUiLogic_PairsHaveFillRhythmConflict(VelbrookCore& core, const std::vector<tVariPair>& pairs)
{
    CFabricateSec chosen = core.getAnadInfo()->fabriSec;
    applyVariConvertInfo(pairs, chosen);
    return chosen.hasFillRhythmConflict();
}

} // namespace tess
