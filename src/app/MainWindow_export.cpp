// Writing the style file to disk (current format, or two Mains through the
// section chooser), saving the project and the recent-files menu.
#include "app/MainWindow.h"

#include "app/BusyScope.h"
#include "app/FileDialogNames.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicExport.h"
#include "devices/sequencer/SongTransport.h"
#include "editing/SectionChecker.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

namespace tess {

namespace {

constexpr int kRecentFileCount = 10;

const QString kNoMainText =
    QStringLiteral("The current data cannot be saved to a Style file, since it does not contain any Main sections.");
const QString kFillRhythmText =
    QStringLiteral("This Part cannot be assigned. \nFor this selected format mode, Rhythm Parts of Fill Sections and "
                   "non-Rhythm Parts of Main Sections cannot be assigned to the same Channel.");

// While the chooser's loop runs, a close of the window ends the chooser as
// Cancel and is repeated once the command has returned.
class ChooserCloseWatcher : public QObject {
public:
    ChooserCloseWatcher(SelectSectionDialog* chooser, bool& closeLater) : m_chooser(chooser), m_closeLater(closeLater)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        m_closeLater = true;
        event->ignore();
        m_chooser->onTapCancel();
        return true;
    }

private:
    SelectSectionDialog* m_chooser;
    bool& m_closeLater;
};

} // namespace

void MainWindow::storeFileFolder(const QString& path)
{
    OrvathSettings settings;
    (void)settings.setString(QStringLiteral("file_path"), QFileInfo(path).path()); // a lost folder costs nothing
}

QString MainWindow::chooseSaveFile(const QString& title, const QString& filter, const QString& start)
{
    const QString folder = start.isEmpty() ? startFolder() : start;
    if (m_fileChooser)
        return withFilterSuffix(m_fileChooser(title, folder, filter), filter);
    QFileDialog dialog(this, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the extension itself, so that it also asks before
    // replacing a file of the full name.
    const QStringList suffixes = filterSuffixes(filter);
    if (!suffixes.isEmpty())
        dialog.setDefaultSuffix(suffixes.first());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
        const QStringList own = filterSuffixes(chosen);
        dialog.setDefaultSuffix(own.isEmpty() ? QString() : own.first());
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withFilterSuffix(dialog.selectedFiles().first(), dialog.selectedNameFilter());
}

// ---- Style export ----

void MainWindow::releasedBtnExportSTY()
{
    if (busy())
        return;
    exportStyleFile(nullptr);
}

void MainWindow::releasedBtnExportStyAsSff1_0(std::vector<tVariPair>& pairs)
{
    exportStyleFile(&pairs);
}

void MainWindow::exportStyleFile(std::vector<tVariPair>* pairs)
{
    const BusyScope running(m_screenArrangement);
    // Neither player may read the song or style image while the engine builds.
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const SectionChecker checker(m_core);
    if (!checker.hasMainSection()) {
        showMessage(QMLDialog::kError, kNoMainText);
        return;
    }
    // The two-Main form always writes the lower family's format, so its
    // chosen sections take the lower family's check whatever the mode.
    const bool conflict = pairs ? STYUiLogic_PairsHaveFillRhythmConflict(*m_core, *pairs)
                                : ModelModeList::instance().isLidwenMode() && checker.hasFillRhythmConflict();
    if (conflict) {
        showMessage(QMLDialog::kError, kFillRhythmText);
        return;
    }
    const QString song = QString::fromStdU16String(m_core->getFileName());
    const QString path = chooseSaveFile(pairs ? QStringLiteral("Save STY as SFF") : QStringLiteral("Save STY"),
                                        QStringLiteral("Style File (*.sty)"),
                                        writableSaveStart(startFolder(), song.isEmpty() ? QString() : song + ".sty"));
    if (path.isEmpty() || !checkPathLength(path))
        return;
    const uint32_t code = pairs ? STYUiLogic_ExportStyAs(*m_core, path.toStdU16String(), *pairs)
                                : STYUiLogic_ExportSty(*m_core, path.toStdU16String());
    if (code != 0) {
        showMessage(QMLDialog::kError, messageWithFileName(QString::fromStdString(m_core->getErrorString()), path));
        return;
    }
    storeFileFolder(path);
    showMessage(QMLDialog::kNotice, QStringLiteral("Save to Computer completed."));
    LF_Log_EventKeyValue("style_file_export_to_computer", "Method",
                         pairs ? "MainWindow call releasedBtnExportStyAsSff1_0" : "MainWindow call releasedBtnExportSTY");
}

void MainWindow::onActionSaveStyAsSff1_0()
{
    if (busy())
        return;
    CVariConvert record;
    m_core->getVariationInfo(record);
    if (runSectionChooser(record) != SelectSectionDialog::kOK)
        return;
    // The choice stays in the engine (and in the project) even when the
    // save dialog is then cancelled.
    std::vector<tVariPair>& pairs = m_core->getVariConvertInfo();
    record.toPairs(pairs);
    releasedBtnExportStyAsSff1_0(pairs);
}

int MainWindow::runSectionChooser(CVariConvert& record)
{
    SelectSectionDialog chooser(&record);
    QQmlContext* context = quickWidget->engine()->rootContext();
    context->setContextProperty(QStringLiteral("selectSectionDialog"), &chooser);
    m_sectionChooser = &chooser;
    // Busy meanwhile: drops, pending opens and shortcuts wait for the answer.
    m_screenArrangement.setUiStatus(1);
    ChooserCloseWatcher watcher(&chooser, m_closeAfterChooser);
    installEventFilter(&watcher);
    const int result = chooser.exec();
    removeEventFilter(&watcher);
    m_screenArrangement.setUiStatus(0);
    m_sectionChooser = nullptr;
    // The page must not keep a pointer to the object about to die.
    context->setContextProperty(QStringLiteral("selectSectionDialog"), QVariant::fromValue<QObject*>(nullptr));
    if (m_closeAfterChooser) {
        m_closeAfterChooser = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return result;
}

// ---- Projects ----

bool MainWindow::saveXmlZlibProject()
{
    const BusyScope running(m_screenArrangement);
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const QString path = chooseSaveFile(QStringLiteral("Save Project"),
                                        ModelModeList::instance().isLidwenMode()
                                            ? QStringLiteral("Tessaline Project File (*.zqpl)")
                                            : QStringLiteral("Tessaline Project File (*.zqp)"));
    if (path.isEmpty() || !checkPathLength(path))
        return false;
    if (m_core->saveXmlZlibProject(path.toStdU16String()).code != 0) {
        showMessage(QMLDialog::kError, messageWithFileName(QString::fromStdString(m_core->getErrorString()), path));
        return false;
    }
    storeFileFolder(path);
    addRecentFile(path);
    showMessage(QMLDialog::kNotice, QStringLiteral("Save Project completed."));
    return true;
}

void MainWindow::onActionSaveXmlZlibProject()
{
    if (busy())
        return;
    (void)saveXmlZlibProject(); // the event is sent whatever happened
    LF_Log_EventKeyValue("project_save", "Method", "MainWindow::onActionSaveXmlZlibProject");
}

bool MainWindow::saveDeveloperProject(const QString& title, const QString& filter, bool plainXml)
{
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const QString path = chooseSaveFile(title, filter);
    if (path.isEmpty()) {
        showMessage(QMLDialog::kError, QStringLiteral("file not found!"));
        return false;
    }
    if (!checkPathLength(path))
        return false;
    const std::u16string wide = path.toStdU16String();
    const Result r = plainXml ? m_core->saveXmlProject(wide) : m_core->saveProject(wide);
    if (r.code != 0) {
        showMessage(QMLDialog::kError, QString::fromStdString(m_core->getErrorString()));
        return false;
    }
    storeFileFolder(path);
    return true;
}

void MainWindow::onActionSaveXmlProject()
{
    (void)saveDeveloperProject(QStringLiteral("Save Project"),
                               QStringLiteral("Orvath project file (*.xml);;All Files (*)"), true); // shown
}

void MainWindow::onActionSaveProject()
{
    (void)saveDeveloperProject(QStringLiteral("Save old Project"),
                               QStringLiteral("Orvath old project file (*.zqp);;All Files (*)"), false); // shown
}

// ---- Recent files ----

void MainWindow::updateRecentFileMenu()
{
    if (!m_recentFileActions) {
        m_recentFileActions = new QActionGroup(this);
        m_recentFileActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        for (int i = 0; i < kRecentFileCount; ++i) {
            auto* entry = new QAction(QStringLiteral("filepath"), m_recentFileActions);
            entry->setObjectName(QString::number(i));
            entry->setVisible(false);
            menuRecent_Files->addAction(entry);
        }
        connect(m_recentFileActions, &QActionGroup::triggered, this, &MainWindow::onActionRecentlyFileGroupTriggered);
    } else {
        for (QAction* entry : m_recentFileActions->actions())
            entry->setVisible(false);
    }
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
    const QList<QAction*> entries = m_recentFileActions->actions();
    for (qsizetype i = 0; i < m_recentFiles.size(); ++i) {
        entries[i]->setText(QFileInfo(m_recentFiles[i]).fileName());
        entries[i]->setVisible(true);
    }
    // A submenu popped up while it had no entry keeps an empty native window
    // that is never mapped again, so it would stay off the screen when the
    // first files arrive: it cannot open until it has one.
    menuRecent_Files->setEnabled(!m_recentFiles.isEmpty());
}

} // namespace tess
