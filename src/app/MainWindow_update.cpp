// The once-per-run check for a published version and the Help menu's two
// pages: the build's addresses in the desktop's browser, or with none set
// the manual that ships inside the program and the privacy statement.
#include "app/MainWindow.h"

#include "app/MidiDeviceConnectionDialog.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "services/ServiceEndpoints.h"
#include "services/UsageLog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace tess {

namespace {

// The program's own version, the one "app_start" reports.
constexpr int kMajor = 1;
// Together with kMajor and kPatch this makes 1.2.0, which checkForUpdate() compares with the
// published version and the update dialog shows as the current one. All three have to change
// together with a release.
constexpr int kMinor = 2;
constexpr int kPatch = 0;

// The ":/" prefix names a Qt resource built into the program, so the manual opens without any
// installed file.
const QString kManualResource = QStringLiteral(":/help/README.md");

// The phrase for an empty address is worded to complete the sentences in privacyStatementText()
// that end in "go to:" and "asks:".
QString addressOrNone(const QString& address)
{
    return address.isEmpty() ? QStringLiteral("nowhere (this build has no address for it, so nothing is sent)")
                             : address;
}

} // namespace

// True means the desktop accepted the address, not that the page loaded. On false the user has
// already been shown the address, so callers need no message of their own.
bool MainWindow::openWebPage(const QString& address)
{
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        return true;
    showMessage(QMLDialog::kError, QStringLiteral("No web browser could be opened for this page:\n") + address);
    return false;
}

// Both addresses go into a single arg() call, which fills the two places in one pass. With two
// chained calls, a "%2F" inside the first address would be taken for the second place. The text
// names the values a usage record carries, so a new kind of value needs a matching change here.
QString MainWindow::privacyStatementText()
{
    return QStringLiteral(
               "Privacy Statement\n\n"
               "While \"Send anonymous usage data\" is on in the settings (it is on from the first start), Tessaline "
               "sends "
               "one short record for each thing you do: its name (for example \"smf_load\" or "
               "\"style_play_start\"), the time, the id made at the first start from its date and time, and "
               "the few values of that record: the name of a file you open, the program's version, the data "
               "format mode, the names of the chosen MIDI devices and of a connected instrument, the section, "
               "part and channel you edit, and at the first start the operating system and its language. "
               "No song, style or project content is sent.\n\n"
               "Usage reports go to: %1\n"
               "The check for a new version asks: %2\n\n"
               "Turn \"Send anonymous usage data\" off in the settings to send no usage reports.")
        .arg(addressOrNone(services::usageEventBaseUrl()), addressOrNone(services::latestVersionDocumentUrl()));
}

void MainWindow::showBuiltInManual()
{
    QFile manual(kManualResource);
    if (!manual.open(QIODevice::ReadOnly)) {
        showMessage(QMLDialog::kError, QStringLiteral("The manual could not be found."));
        return;
    }
    // Made on the heap because show() returns at once and the viewer has to outlive this method.
    // The window is its parent, and the browser and layout belong to the viewer in turn.
    auto* viewer = new QDialog(this);
    viewer->setObjectName(QStringLiteral("manualViewer"));
    // Closing would otherwise only hide the dialog, and each opening of the manual would leave one
    // more behind until the main window goes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Tessaline Manual"));
    auto* text = new QTextBrowser(viewer);
    text->setMarkdown(QString::fromUtf8(manual.readAll()));
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(text);
    viewer->resize(720, 800);
    viewer->show();
}

void MainWindow::checkForUpdate()
{
    LatestVersionInfo info;
    int code = 0;
    // A query that has been set replaces the network getter completely; both report success as 0
    // and fill the same info.
    if (m_versionQuery) {
        code = m_versionQuery(info);
    } else {
        LatestVersionGetter getter;
        code = getter.getLatestVersion(info);
    }
    // A failed check stays silent for the user, since it was started by the program and not asked
    // for.
    if (code != 0) {
        qDebug("Failed to get the latest version.");
        return;
    }
    // Any other published number counts, older ones too; the build is ignored.
    if (info.major == kMajor && info.minor == kMinor && info.patch == kPatch)
        return;
    // The setting holds the id of a single version, so opting out silences that one only: with 7
    // stored, id 7 is skipped and id 8 is announced. With nothing stored the value is 0, so an id
    // of 0 is not announced either.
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
    // The lambda needs the connection that connect() returns only after the lambda has been made.
    // Both therefore share this heap object, which is filled in afterwards and lives as long as
    // the lambda.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_midiConnectionDialog.get(), &MidiDeviceConnectionDialog::finishMIDIConnection, this,
                          [this, connection] {
        // The dialog sends its signal at the start of every device check, so without this each
        // later check would ask for the version again.
        disconnect(*connection);
        checkForUpdate();
    });
}

void MainWindow::slotUpdateNotification(int id, int major, int minor, int patch)
{
    // The dialog is opened without arguments, so the model has to be filled first. The id is the
    // value checkForUpdate() compares with the stored opt-out.
    m_updateNotificationDialogModel.setNewVersionId(id);
    m_updateNotificationDialogModel.setCurrentVersion(kMajor, kMinor, kPatch);
    m_updateNotificationDialogModel.setNewVersion(major, minor, patch);
    QMLDialog::ShowUpdateNotificationDialog();
}

// Without an address the built-in manual is shown. With one, the usage record is written only if
// the browser could be opened.
void MainWindow::onActionOpenManual()
{
    const QString address = services::manualPageUrl();
    if (address.isEmpty())
        showBuiltInManual();
    else if (!openWebPage(address))
        return;
    LF_Log_EventKeyValue("manual_open", "Method", "MainWindow::onActionOpenManual");
}

void MainWindow::onActionOpenPrivacyStatement()
{
    // Makes the same choice as the manual, except that the built-in text appears in a message box
    // and no usage record is written.
    const QString address = services::privacyStatementUrl();
    if (address.isEmpty())
        showMessage(QMLDialog::kNotice, privacyStatementText());
    else
        (void)openWebPage(address); // a failure was shown
}

} // namespace tess
