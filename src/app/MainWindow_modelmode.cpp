// The instrument family: the two menu commands with their question and the
// section chooser, and how the window follows a switch, an undo or redo of
// one, or an opened project.
#include "app/MainWindow.h"

#include "app/OrvathSettings.h"
#include "app/UiUpdateGuard.h"
#include "editing/DetailEditWindow.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

void logModeChange(const char* mode)
{
    LF_Log_Event("model_mode_change", {"Method", "Mode"}, {"ChangeByMenu", mode});
}

} // namespace

void MainWindow::onActionHoxleyMode()
{
    // Returns early when the window itself is setting the check mark, or when this family is
    // already in force.
    if (m_uiUpdateGuard || ModelModeList::instance().isHoxleyMode())
        return;
    if (!setModelMode(ModelModeList::kHoxley)) {
        // The switch was refused, so the check mark goes back to the other family; the guard keeps
        // that change from being taken for a new command.
        const UiUpdateGuard guard(m_uiUpdateGuard);
        actionLidwenMode->setChecked(true);
    }
    logModeChange("Hoxley");
}

void MainWindow::onActionLidwenMode()
{
    if (m_uiUpdateGuard || ModelModeList::instance().isLidwenMode())
        return;
    // The save question is asked only when a song is loaded, and a refusal there skips
    // setModelMode() altogether.
    const bool go = !m_core->isSmfLoaded() || askSaveBeforeModelModeChange();
    if (!go || !setModelMode(ModelModeList::kLidwen)) {
        const UiUpdateGuard guard(m_uiUpdateGuard);
        actionHoxleyMode->setChecked(true);
    }
    logModeChange("Lidwen");
}

// Returns false when the switch did not happen, which the menu commands use to restore their check
// mark. Only a change from Hoxley to Lidwen with a song loaded needs the section chooser; other
// changes pass an empty target list.
bool MainWindow::setModelMode(int in_mode)
{
    ModelModeList& modes = ModelModeList::instance();
    if (m_core->isSmfLoaded() && modes.isChangeFromHoxleyToLidwen(in_mode)) {
        CVariConvert record;
        m_core->getVariationInfo(record);
        // Leaving the chooser without OK returns before changeModelMode() is called, so the mode
        // stays as it was.
        if (runSectionChooser(record) != SelectSectionDialog::kOK)
            return false;
        variConverterInfoLst targets;
        record.toPairs(targets);
        return m_modelModeEditor.changeModelMode(in_mode, targets);
    }
    variConverterInfoLst none;
    return m_modelModeEditor.changeModelMode(in_mode, none);
}

void MainWindow::updateActionModelMode(int mode)
{
    {
        // The inner block limits the guard to the menu updates, so it is released before the
        // follow-up work below.
        const UiUpdateGuard guard(m_uiUpdateGuard);
        // -1 (a document that matched no mode) counts as the upper family.
        const bool upper = mode != ModelModeList::kLidwen;
        (upper ? actionHoxleyMode : actionLidwenMode)->setChecked(true);
        actionSave_Style_File_as_SFF->setVisible(upper);
        actionSave_Style_File_as_SFFGE->setVisible(upper);
        actionSave_Style_File->setVisible(!upper);
        actionOpen_Detail_Edit_Window->setVisible(upper);
        actionImport_Voice_List->setVisible(upper);
        if (!upper && m_detailEditWindow)
            m_detailEditWindow->setIsOpen(false); // the lower family has no detail editing
    }
    // From here on the mode list's current mode counts, not the argument, which may be -1.
    const int current = ModelModeList::instance().current;
    postProcSetModelMode(current);
    // Runs after postProcSetModelMode(), which sets the same value by a narrower test, so this
    // result stands: any mode other than kLidwen gives 1.
    m_screenArrangement.setVariMode(current != ModelModeList::kLidwen ? 1 : 0);
}

void MainWindow::postProcSetModelMode(int mode)
{
    {
        OrvathSettings settings;
        (void)settings.setString(QStringLiteral("model_mode"), mode != ModelModeList::kLidwen
                                                                   ? QStringLiteral("Hoxley")
                                                                   : QStringLiteral("Lidwen")); // lost: upper family next start
    }
    m_screenArrangement.setVariMode(mode == ModelModeList::kHoxley ? 1 : 0);
    m_appPreference.updateStyleFileMaxSize();
    // Ends with the same reset as a song load, which marks the audition style outdated, leaves no
    // player owning the output and refreshes the chord.
    resetAfterLoad();
}

} // namespace tess
