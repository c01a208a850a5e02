#pragma once
// The detail windows over the editing tests' real core and composed song:
// the detail-edit window, the parameter popup and the re-analysis window,
// refreshing recording views, with recording seams and scripted answers.
#include <QSignalSpy>

#include <memory>

#include "../editing/EditFixture.h"
#include "app/BuiltInResources.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterWindow.h"
#include "editing/ReanalyzeSettingWindow.h"

namespace tess::test {

class DetailFixture : public EditFixture {
protected:
    void SetUp() override
    {
        registerBuiltInResources();
        EditFixture::SetUp();
        detail = std::make_shared<DetailEdit::DetailEditWindow>(nullptr, &stack, &player, &views, &core);
        parameter = std::make_unique<DetailEdit::DetailParameterWindow>(nullptr, &views, detail, &stack, &player,
                                                                        &core);
        reanalysis = std::make_unique<DetailEdit::ReanalyzeSettingWindow>(nullptr, &stack, &player, &core);
    }
    void TearDown() override
    {
        reanalysis.reset();
        parameter.reset();
        detail.reset();
    }
    // The song's track record of a channel in the first section of a kind.
    CTrkInfo& track(int kind, int channel)
    {
        return *core.getAnadInfo()->fabriSec.findTrkInfo(static_cast<uint32_t>(kind), static_cast<uint8_t>(channel));
    }
    int partOf(int kind, int channel) { return track(kind, channel).asgn.part; }

    std::shared_ptr<DetailEdit::DetailEditWindow> detail;
    std::unique_ptr<DetailEdit::DetailParameterWindow> parameter;
    std::unique_ptr<DetailEdit::ReanalyzeSettingWindow> reanalysis;
};

// One signalEdit as five numbers (the chars taken as unsigned bytes).
inline std::array<int, 5> editOf(const QList<QVariant>& args)
{
    std::array<int, 5> out{};
    for (size_t i = 0; i < 5; ++i)
        out[i] = static_cast<uint8_t>(args.at(static_cast<qsizetype>(i)).value<char>());
    return out;
}

} // namespace tess::test
