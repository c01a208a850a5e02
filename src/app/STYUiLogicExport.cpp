#include "app/STYUiLogicExport.h"

#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"

namespace tess {

uint32_t STYUiLogic_ExportSty(VelbrookCore& core, const std::u16string& path)
{
    return core.exportStyle(path).code;
}

int32_t STYUiLogic_TwoMainStyleLimitBytes()
{
    return ModelModeList::instance().styleSizeLimitKB(ModelModeList::kLidwen) * 1024;
}

uint32_t STYUiLogic_ExportStyAs(VelbrookCore& core, const std::u16string& path, const std::vector<tVariPair>& pairs)
{
    return core.exportStyleAs(path, pairs, STYUiLogic_TwoMainStyleLimitBytes()).code;
}

bool STYUiLogic_PairsHaveFillRhythmConflict(VelbrookCore& core, const std::vector<tVariPair>& pairs)
{
    CFabricateSec chosen = core.getAnadInfo()->fabriSec;
    applyVariConvertInfo(pairs, chosen);
    return chosen.hasFillRhythmConflict();
}

} // namespace tess
