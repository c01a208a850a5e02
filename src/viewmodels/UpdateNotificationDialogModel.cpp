/*
 * Keeps the state of the update popup and stores the opt-out. Both buttons pass the id from
 * setNewVersionId to saveOptOut, which writes it only while the box is ticked, so the id has to be
 * set before a button is pressed. Neither button changes the visible flag.
 */
#include "viewmodels/UpdateNotificationDialogModel.h"

#include <QDesktopServices>
#include <QQmlContext>
#include <QUrl>

#include "app/OrvathSettings.h"
#include "services/LatestVersionGetter.h"

namespace tess {

namespace {

// Each arg call fills the lowest-numbered placeholder left, so the call order matters: 2, 0, 13
// gives "v2.0.13".
QString versionText(int major, int minor, int patch)
{
    return QStringLiteral("v%1.%2.%3").arg(major).arg(minor).arg(patch);
}

} // namespace

void UpdateNotificationDialogModel::registerContextProperty(QQmlContext* context)
{
    // The context does not take ownership, so this object must outlive its use by the pages.
    context->setContextProperty(QStringLiteral("updateNotificationDialogModel"), this);
}

void UpdateNotificationDialogModel::setCurrentVersion(int major, int minor, int patch)
{
    m_currentVersionStr = versionText(major, minor, patch);
    emit currentVersionStrChanged();
}

void UpdateNotificationDialogModel::setNewVersion(int major, int minor, int patch)
{
    m_newVersionStr = versionText(major, minor, patch);
    emit newVersionStrChanged();
}

void UpdateNotificationDialogModel::saveOptOut(int id)
{
    if (!m_isNotShowUpdateNotification)
        return;
    OrvathSettings settings;
    (void)settings.setInt(kOptOutKey, &id); // a lost opt-out only shows the notice again
}

void UpdateNotificationDialogModel::pushLater()
{
    // A negative id means there is no version to opt out of; id 0 is still stored.
    if (m_newVersionId >= 0)
        saveOptOut(m_newVersionId);
}

void UpdateNotificationDialogModel::pushGoToDownloadPage()
{
    // An empty address (a build without one) opens nothing.
    const QString address = QString::fromUtf8(downloadPageUrl());
    if (!address.isEmpty())
        (void)QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)); // a browser that does not open is not reported
    // Runs whether or not a page was opened, so the opt-out does not depend on the browser.
    if (m_newVersionId >= 0)
        saveOptOut(m_newVersionId);
}

void UpdateNotificationDialogModel::setVisible(bool v)
{
    if (m_visible == v)
        return;
    m_visible = v;
    emit visibleChanged();
}

void UpdateNotificationDialogModel::setIsNotShowUpdateNotification(bool v)
{
    if (m_isNotShowUpdateNotification == v)
        return;
    m_isNotShowUpdateNotification = v;
    emit isNotShowUpdateNotificationChanged();
}

// Unlike setCurrentVersion, this emits only when the text differs, so writing the same value back
// from a binding ends there.
void UpdateNotificationDialogModel::setCurrentVersionStr(const QString& v)
{
    if (m_currentVersionStr == v)
        return;
    m_currentVersionStr = v;
    emit currentVersionStrChanged();
}

void UpdateNotificationDialogModel::setNewVersionStr(const QString& v)
{
    if (m_newVersionStr == v)
        return;
    m_newVersionStr = v;
    emit newVersionStrChanged();
}

} // namespace tess
