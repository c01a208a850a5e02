// The once-per-run check for a published version and the Help menu's two
// web pages.
#include "app/MainWindow.h"

#include "app/MidiDeviceConnectionDialog.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "services/UsageLog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

#include <memory>

namespace tess {

namespace {

// The program's own version, the one "app_start" reports.
constexpr int kMajor = 1;
constexpr int kMinor = 2;
constexpr int kPatch = 0;

// The maker's pages, opened in the desktop's browser.
constexpr char kManualUrl[] = "https://korvane.com/tessaline/manual/";
constexpr char kPrivacyStatementUrl[] = "https://korvane.com/tessaline/privacy/";

void openPage(const char* address)
{
    (void)QDesktopServices::openUrl(QUrl(QString::fromLatin1(address), QUrl::TolerantMode)); // not reported
}

} // namespace

void MainWindow::checkForUpdate()
{
    LatestVersionInfo info;
    int code = 0;
    if (m_versionQuery) {
        code = m_versionQuery(info);
    } else {
        LatestVersionGetter getter;
        code = getter.getLatestVersion(info);
    }
    if (code != 0) {
        qDebug("Failed to get the latest version.");
        return;
    }
    // Any other published number counts, older ones too; the build is ignored.
    if (info.major == kMajor && info.minor == kMinor && info.patch == kPatch)
        return;
    int optedOut = 0;
    {
        OrvathSettings settings;
        (void)settings.getInt(UpdateNotificationDialogModel::kOptOutKey, &optedOut); // missing: 0
    }
    if (optedOut == info.id)
        return;
    slotUpdateNotification(info.id, info.major, info.minor, info.patch);
}

void MainWindow::connectUpdateCheck()
{
    // One shot: the connection removes itself before the check runs.
    if (!m_midiConnectionDialog)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_midiConnectionDialog.get(), &MidiDeviceConnectionDialog::finishMIDIConnection, this,
                          [this, connection] {
        disconnect(*connection);
        checkForUpdate();
    });
}

void MainWindow::slotUpdateNotification(int id, int major, int minor, int patch)
{
    m_updateNotificationDialogModel.setNewVersionId(id);
    m_updateNotificationDialogModel.setCurrentVersion(kMajor, kMinor, kPatch);
    m_updateNotificationDialogModel.setNewVersion(major, minor, patch);
    QMLDialog::ShowUpdateNotificationDialog();
}

void MainWindow::onActionOpenManual()
{
    openPage(kManualUrl);
    LF_Log_EventKeyValue("manual_open", "Method", "MainWindow::onActionOpenManual");
}

void MainWindow::onActionOpenPrivacyStatement()
{
    openPage(kPrivacyStatementUrl);
}

} // namespace tess
