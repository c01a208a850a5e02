// Small file commands: the developers' sequence export and import, the
// marker template and the voice-list import.
#include "app/MainWindow.h"

#include "app/FileDialogNames.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "editing/DetailEditWindow.h"
#include "devices/sequencer/SongTransport.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace tess {

namespace {

const QString kSequenceFilter = QStringLiteral("SMF (*.mid);;All Files (*)");
const QString kNoFileText = QStringLiteral("file not Found! or canceled.");
// A voice list is a short text; anything larger is not one.
constexpr qint64 kMaxVoiceListBytes = 8 * 1024 * 1024;

// Copies the list into the data folder through a temporary file renamed
// over the old copy, so a failed copy keeps the old list. Empty on success.
QString storeVoiceList(const QString& source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    if (in.size() > kMaxVoiceListBytes)
        return QStringLiteral("the file is too large");
    const QByteArray bytes = in.read(kMaxVoiceListBytes);
    const QString target = OrvathSettings::getVoiceListPath();
    if (!QDir().mkpath(QFileInfo(target).path()))
        return QStringLiteral("the data folder cannot be made");
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return out.errorString();
    return {};
}

} // namespace

// ---- Sequence export and import (developer interface) ----

void MainWindow::releasedBtnExportSEQ()
{
    // The build reads the song image the players use.
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const QString path = chooseSaveFile(QStringLiteral("Export SMF"), kSequenceFilter);
    if (path.isEmpty()) {
        showMessage(QMLDialog::kError, kNoFileText);
        return;
    }
    if (m_core->exportSequence(path.toStdU16String()).code != 0) {
        showMessage(QMLDialog::kError, QString::fromStdString(m_core->getErrorString()));
        return;
    }
    storeFileFolder(path);
}

void MainWindow::releasedBtnImportSEQ()
{
    (void)LF_Smf_Stop(); // always 0
    m_playerController.stylePlayStop();
    const QString path = chooseOpenFile(QStringLiteral("Import SMF"), kSequenceFilter);
    if (path.isEmpty()) {
        showMessage(QMLDialog::kError, kNoFileText);
        return;
    }
    if (m_core->importSequence(path.toStdU16String()).code != 0) {
        showMessage(QMLDialog::kError, QString::fromStdString(m_core->getErrorString()));
        return;
    }
    storeFileFolder(path);
    // A new document, as after an open: no undo step may lead back across it.
    m_undoStack->clear();
    resetAfterLoad();
}

// ---- Marker template ----

void MainWindow::onActionExportMarkerTemplate()
{
    QFile resource(QStringLiteral(":/mid/MarkerTemplate.mid"));
    if (!resource.open(QIODevice::ReadOnly)) {
        showMessage(QMLDialog::kError, QStringLiteral("Template file not found."));
        return;
    }
    const QString path = chooseSaveFile(QStringLiteral("Save File As"), QStringLiteral("MIDI Files (*.mid);"),
                                        writableSaveStart(startFolder(), QStringLiteral("MarkerTemplate.mid")));
    if (path.isEmpty())
        return;
    const QByteArray bytes = resource.readAll();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug("Cannot open new file for writing: %s", qUtf8Printable(out.errorString()));
        return;
    }
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        showMessage(QMLDialog::kError, QStringLiteral("Export Marker Template failed: ") + out.errorString());
        return;
    }
    showMessage(QMLDialog::kNotice, QStringLiteral("Export Marker Template completed."));
    LF_Log_EventKeyValue("marker_template_export", "Method", "MainWindow::onActionSaveMarkerTemplate");
}

// ---- Voice list ----

void MainWindow::onActionImportVoiceList()
{
    VoiceListImporter importer = m_voiceListImporter;
    if (!importer && m_detailEditWindow)
        importer = [this](const QString& list) { return m_detailEditWindow->importVoiceList(list); };
    if (!importer)
        return; // no detail-edit window to take the list
    const QString path = chooseOpenFile(QStringLiteral("Import Voice List"), QStringLiteral("VoiceList (*.txt)"));
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        showMessage(QMLDialog::kError, QStringLiteral("File not found!."));
        return;
    }
    if (QFileInfo(path).size() > kMaxVoiceListBytes || importer(path) != 0) {
        showMessage(QMLDialog::kError, QStringLiteral("voice list format is incorrect"));
        return;
    }
    if (const QString failure = storeVoiceList(path); !failure.isEmpty()) {
        // The list is in use until the program ends; the next start uses the old copy.
        showMessage(QMLDialog::kError, QStringLiteral("The voice list could not be stored: ") + failure);
        return;
    }
    showMessage(QMLDialog::kNotice, QStringLiteral("Import Voice List completed."));
    LF_Log_Event("voice_list_update", {"Method", "TextName"},
                 {"MainWindow::onActionImportVoiceList", QFileInfo(path).fileName().toStdString()});
}

} // namespace tess
