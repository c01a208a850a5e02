// The open road: every way of bringing a song or a project in (menu, recent
// file, drop, desktop, command line) asks before throwing work away, stops
// the players, shows progress, picks one existing file with an accepted
// suffix, loads and analyses it, and refreshes the page in one fixed order.
#include "app/MainWindow.h"

#include "app/BusyScope.h"
#include "app/DeveloperDialogs.h"
#include "app/FileDialogNames.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicLoad.h"
#include "viewmodels/LiveChord.h"
#include "devices/sequencer/SongTransport.h"
#include "devui/dialogs/dlgConfigAll.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace tess {

Q_LOGGING_CATEGORY(lcOpen, "tess.open", QtWarningMsg)

namespace {

constexpr uint32_t kMarkerOptions = 0x600; // sections (0x200) and parts (0x400) from the song's markers

const std::string kTitle = "Tessaline";

bool acceptedSuffix(const QString& path)
{
    const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    static const QStringList accepted{QStringLiteral("mid"), QStringLiteral("midi"), QStringLiteral("zqp"),
                                      QStringLiteral("zqpl"), QStringLiteral("xml")};
    return path.contains(QLatin1Char('.')) && accepted.contains(suffix);
}

const QString kUnplacedText = QStringLiteral("This file cannot be opened. Tessaline opens songs (.mid, .midi) and "
                                             "projects (.zqp, .zqpl, .xml).");

// The paths of a request that can be opened, in request order; when none
// can, `refusal` says why, naming the first file.
QStringList openablePaths(const QList<QUrl>& urls, QString& refusal)
{
    QStringList kept;
    refusal.clear();
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo(path).isFile() && acceptedSuffix(path)) {
            kept.append(path);
        } else if (refusal.isEmpty()) {
            const bool missing = path.isEmpty() || !QFileInfo(path).isFile();
            refusal = messageWithFileName(missing ? QStringLiteral("File not found!.") : kUnplacedText,
                                          path.isEmpty() ? url.fileName() : path);
        }
    }
    return kept;
}

std::string decodedFileName(const QString& path)
{
    return QUrl::fromLocalFile(path).fileName(QUrl::FullyDecoded).toStdString();
}

// Keeps the window's "an open runs" flag for the length of a request.
class OpenGuard {
public:
    explicit OpenGuard(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~OpenGuard() { m_flag = m_was; }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

void MainWindow::connectTimeAxisModels()
{
    ScreenArrangement::Services services;
    services.getInt = [](const QString& key, int& value) { return OrvathSettings().getInt(key, &value); };
    services.setInt = [](const QString& key, int value) { (void)OrvathSettings().setInt(key, &value); };
    services.logEvent = [](const QString& event, const QString& key, const QString& value) {
        LF_Log_EventKeyValue(event.toStdString(), key.toStdString(), value.toStdString());
    };
    m_screenArrangement.setServices(std::move(services));
    m_partPanelViewModel.setPartAssigner(
        [this](int sectionID, int trackNo, int partID) { m_sectionEditor.assignPart(sectionID, trackNo, partID); });
}

// ---- Entry points ----

QString MainWindow::startFolder() const
{
    QString folder;
    OrvathSettings settings;
    (void)settings.getString(QStringLiteral("file_path"), &folder); // missing: the fallbacks below
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

QString MainWindow::chooseOpenFile(const QString& title, const QString& filter)
{
    QString path;
    if (m_fileChooser) {
        path = m_fileChooser(title, startFolder(), filter);
    } else {
        QFileDialog dialog(this, title, startFolder(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Not in existing-file mode: that mode refuses a name typed without
        // its extension before the lookup below can find the file it means.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // A name typed without its extension means the file the filter shows.
    return existingWithFilterSuffix(path, filter);
}

void MainWindow::showMessage(int kind, const QString& text)
{
    show();
    raise();
    activateWindow();
    (void)QMLDialog::ShowMessageDialog(static_cast<unsigned>(kind), kTitle, text.toStdString(), "OK",
                                       "OK"); // only a question's answer matters
}

int MainWindow::ask(const QString& text, const QString& first, const QString& second)
{
    const BusyScope waiting(m_screenArrangement);
    show();
    raise();
    activateWindow();
    return static_cast<int>(QMLDialog::ShowMessageDialog(QMLDialog::kQuestion, kTitle, text.toStdString(),
                                                         first.toStdString(), second.toStdString()));
}

void MainWindow::openFromMenu(const QString& title, const QString& filter, const QString& cancelText)
{
    if (busy())
        return;
    OpenGuard guard(m_openInProgress);
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const QString path = chooseOpenFile(title, filter);
    if (path.isEmpty()) {
        if (!cancelText.isEmpty())
            showMessage(QMLDialog::kError, cancelText);
        return;
    }
    if (!QFileInfo::exists(path)) {
        showMessage(QMLDialog::kError, messageWithFileName(QStringLiteral("File not found!."), path));
        return;
    }
    (void)processOpenFiles(0, {QUrl::fromLocalFile(path)}); // the road reports its own failures
    m_auditionStyleOutdated = true;
}

void MainWindow::onActionOpenSMF()
{
    openFromMenu(QStringLiteral("Open SMF"), QStringLiteral("SMF (*.mid *.midi)"), {});
}

void MainWindow::onActionOpenXmlZlibProject()
{
    openFromMenu(QStringLiteral("Open Project"),
                 ModelModeList::instance().isLidwenMode()
                     ? QStringLiteral("Tessaline Project File (*.zqpl);;All Files (*)")
                     : QStringLiteral("Tessaline Project File (*.zqp);;All Files (*)"),
                 {});
}

void MainWindow::onActionOpenXmlProject()
{
    openFromMenu(QStringLiteral("Open Project"), QStringLiteral("Project File (*.xml);;All Files (*)"),
                 QStringLiteral("file not Found! or canceled."));
}

void MainWindow::onActionOpenProject()
{
    if (busy())
        return;
    OpenGuard guard(m_openInProgress);
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const QString path = chooseOpenFile(QStringLiteral("Open old Project"),
                                        QStringLiteral("old Project File (*.zqp);;All Files (*)"));
    if (path.isEmpty()) {
        showMessage(QMLDialog::kError, QStringLiteral("file not Found! or canceled."));
        return;
    }
    (void)openOldPrj(path); // failures were shown
    openedFiles = QStringList{path};
    m_auditionStyleOutdated = true;
}

void MainWindow::onActionRecentlyFileGroupTriggered(QAction* entry)
{
    bool ok = false;
    const int index = entry ? entry->objectName().toInt(&ok) : -1;
    if (!ok || index < 0 || index >= m_recentFiles.size() || busy())
        return;
    (void)processOpenFiles(0, {QUrl::fromLocalFile(m_recentFiles[index])}); // the road reports its own failures
}

void MainWindow::slotFileURLs(QVariant urls)
{
    qCDebug(lcOpen) << "slotFileURLs" << urls;
    if (busy())
        return; // the page's drop areas are off meanwhile; its progress is the running command's
    progressFileCount = 1;
    progressFileIndex = 0;
    QList<QUrl> list;
    for (const QVariant& item : urls.toList())
        list.append(item.toUrl());
    (void)processOpenFiles(1, list); // the road reports its own failures
}

void MainWindow::slotRefuseFileURLs(QVariant urls)
{
    for (const QVariant& item : urls.toList())
        LF_Log_Event("any_file_load", {"Method", "FileName"},
                     {"MainWindow::slotRefuseFileURLs", item.toUrl().fileName(QUrl::FullyDecoded).toStdString()});
}

// ---- The road ----

bool MainWindow::processOpenFiles(int kind, const QList<QUrl>& urls)
{
    OpenGuard guard(m_openInProgress);
    emit signalOpenFiles(kind, urls);
    const QList<QUrl> request =
        kind == 1 ? urls : (urls.isEmpty() ? QList<QUrl>() : QList<QUrl>{urls.first()});
    // A request of which nothing can be opened costs nothing: no question,
    // and the song, its edits and its undo steps stay.
    QString refusal;
    if (openablePaths(request, refusal).isEmpty()) {
        if (m_core->isSmfLoaded())
            undoPageProgress();
        else
            finishOpen(kind, false); // nothing to keep: the import page
        if (!refusal.isEmpty())
            showMessage(QMLDialog::kError, refusal);
        return false;
    }
    if ((kind == 0 || kind == 1) && m_core->isSmfLoaded()) {
        const int answer = ask(QStringLiteral("The current editing data will be lost by this operation. Are you "
                                              "sure you want to continue?"),
                               QStringLiteral("YES"), QStringLiteral("NO"));
        if (answer != 0) {
            undoPageProgress();
            return false;
        }
    }
    // What the page shows, to go back to when the song stays.
    const int shownPosition = m_playerController.transportInfo()->position();
    m_playerController.resetTransport();
    activateWindow();
    m_screenArrangement.setUiStatus(1);
    showAnalysisProgress(kind);
    if (kind != 1) {
        progressFileCount = 1;
        progressFileIndex = 0;
    }
    const bool opened = openFileList(request);
    finishOpen(kind, opened);
    if (!opened && m_core->isSmfLoaded())
        m_playerController.returnTransportTo(static_cast<unsigned>(std::max(shownPosition, 0)));
    m_screenArrangement.setUiStatus(0);
    return opened;
}

void MainWindow::undoPageProgress()
{
    // The page put up its progress for its drop.
    if (m_screenArrangement.ftMode() == 1)
        m_screenArrangement.setShowEditViewProgress(false);
    else
        m_screenArrangement.setEasyPageNo(m_core->isSmfLoaded() ? 3 : 1);
}

bool MainWindow::openFileList(const QList<QUrl>& urls)
{
    QString refusal;
    const QStringList kept = openablePaths(urls, refusal);
    if (kept.isEmpty())
        return false;
    openedFiles = kept;
    showFileNames(openedFiles);
    const QString path = kept.first();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The document in the engine is held aside, not dropped: a file that
    // fails to read, to check or to analyse gives it back unchanged.
    orvath::ProjectOpenGuard held(m_core->engine);
    uint32_t code = 0;
    if (suffix == QLatin1String("zqp") || suffix == QLatin1String("zqpl"))
        code = openXmlZlibPrj(path);
    else if (suffix == QLatin1String("xml"))
        code = openXmlPrj(path);
    else
        code = openSmf(path);
    if (code != 0)
        return false;
    held.disarm();
    refreshForDocument(QFileInfo(path).fileName(), static_cast<unsigned>(std::max(m_core->getSongLength(), 0)));
    addRecentFile(path);
    return true;
}

uint32_t MainWindow::openSmf(const QString& path)
{
    // A song is "SMF originated" (the developer combo's item 0).
    cmbOrientedMode->setCurrentIndex(0);
    uint32_t code = STYUiLogic_LoadSmf(*m_core, path.toStdU16String());
    if (code != 0) {
        hideAnalysisProgress();
        showMessage(QMLDialog::kError, messageWithFileName(QString::fromStdString(m_core->getErrorString()), path));
        return code;
    }
    file1Info->setText(path);
    {
        OrvathSettings settings;
        (void)settings.setString(QStringLiteral("file_path"), QFileInfo(path).path()); // a lost folder costs nothing
    }
    uint32_t options = 0;
    const bool sectionMarkers = m_core->hasSectionMarkers();
    const bool partMarkers = m_core->hasPartMarkers();
    if (m_appPreference.getUseSectionPartMarker() && (sectionMarkers || partMarkers)) {
        const int answer = ask(QStringLiteral("Do you use MIDI Song Information\nto assign Section/Part?"),
                               QStringLiteral("Yes"), QStringLiteral("No"));
        if (answer == 0) {
            options = kMarkerOptions;
            LF_Log_Event("section_part_marker", {"Method", "SectionMarker", "PartMarker"},
                         {"MainWindow::openSmf", sectionMarkers ? "Yes" : "No", partMarkers ? "Yes" : "No"});
        }
    }
    if (chkOpenAndAnalyze->isChecked()) {
        code = (m_songAnalyzer ? m_songAnalyzer(options) : m_core->analyze(options, true)).code;
        if (code != 0) {
            showMessage(QMLDialog::kError, messageWithFileName(QStringLiteral("error in analyzing process"), path));
            return code;
        }
    }
    resetAfterLoad();
    LF_Log_Event("smf_load", {"Method", "FileName"}, {"MainWindow::openSmf", decodedFileName(path)});
    return 0;
}

uint32_t MainWindow::openProjectFile(const QString& path, ProjectKind kind)
{
    if (path.isEmpty()) {
        showMessage(QMLDialog::kError, QStringLiteral("file not found!"));
        return 0x80000001u;
    }
    int mode = -1;
    ModelModeList& modes = ModelModeList::instance();
    const std::u16string wide = path.toStdU16String();
    uint32_t code = 0;
    switch (kind) {
    case ProjectKind::XmlZlib: code = modes.openXmlZlibProject(wide, mode).code; break;
    case ProjectKind::Xml: code = modes.openXmlProject(wide, mode).code; break;
    case ProjectKind::Binary:
        code = modes.openProject(wide).code;
        mode = modes.current; // the binary form keeps the mode in force
        break;
    }
    if (code != 0 || mode < 0) {
        hideAnalysisProgress();
        showMessage(QMLDialog::kError, messageWithFileName(QString::fromStdString(m_core->getErrorString()), path));
        return code != 0 ? code : 0x80000002u;
    }
    updateActionModelMode(modes.current);
    openedFiles.clear();
    file1Info->setText(path + QStringLiteral(" (") + QString::fromStdU16String(m_core->getFileName()) +
                       QStringLiteral(")"));
    {
        OrvathSettings settings;
        (void)settings.setString(QStringLiteral("file_path"), QFileInfo(path).path()); // a lost folder costs nothing
    }
    if (kind == ProjectKind::XmlZlib)
        LF_Log_Event("project_load", {"Method", "FileName", "ModelMode"},
                     {"MainWindow::openXmlZlibPrj", decodedFileName(path),
                      modes.current != 0 ? "Hoxley" : "Lidwen"});
    return 0;
}

uint32_t MainWindow::openXmlZlibPrj(const QString& path)
{
    return openProjectFile(path, ProjectKind::XmlZlib);
}

uint32_t MainWindow::openXmlPrj(const QString& path)
{
    return openProjectFile(path, ProjectKind::Xml);
}

uint32_t MainWindow::openOldPrj(const QString& path)
{
    return openProjectFile(path, ProjectKind::Binary);
}

void MainWindow::resetAfterLoad()
{
    applySeqMode(); // first: a rebuild for a pending mode change must not count as up to date
    m_outputOwner = 0; // no player owns the output
    m_auditionStyleOutdated = true;
    (void)LiveChord_SetFromSectionKey(); // a song without sections keeps the chord
    onChordChanged();
}

void MainWindow::addRecentFile(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    updateRecentFileMenu();
    OrvathSettings settings;
    (void)settings.setStringArray(QStringLiteral("recent_filepath_array"), m_recentFiles); // a lost list costs nothing
}

void MainWindow::refreshForDocument(const QString& fileName, unsigned songLength)
{
    m_positionConverter.updateForSmf();
    m_pianoRollViewModel.updateForSmf(m_core->getSmf());
    const int first = m_core->findFirstSection();
    m_sectionViewModel.updateForSmf(first);
    m_sectionLabelViewModel.updateForSmf(first);
    m_markerViewModel.updateForSmf();
    m_playerController.updateForSmf(fileName, songLength);
    const int tempo = static_cast<int16_t>(m_core->getTempoMainA());
    if (tempo != m_sectionPlayInfo.tempo) {
        m_sectionPlayInfo.tempo = tempo;
        emit m_sectionPlayInfo.tempoChanged();
    }
    AreaSelectorViewModel& area = m_areaSelectorViewModel;
    area.begTime = area.endTime = area.orgBegTime = area.orgEndTime = 0;
    area.sectionEditLabelVisible = false;
    emit area.begTimeChanged();
    emit area.endTimeChanged();
    emit area.orgBegTimeChanged();
    emit area.orgEndTimeChanged();
    emit area.sectionEditLabelVisibleChanged();
    m_screenArrangement.closeSectionPannel();
    (void)LF_Smf_SetEndTime(songLength); // always 0
    (void)LF_Smf_SetPlayPosition(0);     // always 0
}

void MainWindow::finishOpen(int kind, bool opened)
{
    // A failed open over a song gave that song back: the page returns to
    // it with its edits and undo steps; only a failure over nothing ends on
    // the import page.
    const bool kept = !opened && m_core->isSmfLoaded();
    if (!opened && !kept)
        refreshForDocument(QStringLiteral("---"), 0);
    if (m_screenArrangement.ftMode() == 1) {
        m_screenArrangement.setShowEditViewProgress(false);
        if (!opened && !kept) {
            m_screenArrangement.setEasyPageNo(1);
            m_screenArrangement.setFtMode(0);
        }
    } else {
        m_screenArrangement.setEasyPageNo(opened || kept ? 3 : 1);
    }
    const bool loaded = m_core->isSmfLoaded();
    for (QAction* a : {actionSaveXmlZlibProject, actionSave_Style_File, actionSave_Style_File_as_SFFGE,
                       actionSave_Style_File_as_SFF, actionOpen_Detail_Edit_Window})
        a->setEnabled(loaded);
    if (kept)
        return;
    refreshDetailWindows();
    if (kind != 2)
        m_undoStack->clear();
}

void MainWindow::onLocation(const unsigned long tick)
{
    if (LF_Smf_IsFinished())
        return;
    m_screenArrangement.followPlayPosition(static_cast<int>(tick));
    m_playerController.updateCurSeqPlayTime(static_cast<uint32_t>(tick));
}

void MainWindow::showFileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    file1Info->setText(names.join(QStringLiteral(", ")));
}

void MainWindow::setFile1Path(const QMimeData* dropped)
{
    // A drop on the developer field replaces the document like a drop on the
    // page: the same question, busy guard and cleared history, or the old
    // song's undo steps would act on the new one.
    if (!dropped || busy())
        return;
    showAnalysisProgress(0); // what the page shows for its own drop
    progressFileCount = 1;
    progressFileIndex = 0;
    (void)processOpenFiles(1, dropped->urls()); // the road reports its own failures
}

void MainWindow::receiveFile1DoubleClicked()
{
    if (!m_developer)
        return;
    OrvathConfig& config = m_core->engine.config;
    tConfigAll record;
    record.qntData = config.qntData;
    record.keySig = config.songKey;
    if (!m_developer->configAll(record))
        return;
    config.qntData = record.qntData;
    config.songKey = record.keySig;
}

} // namespace tess
