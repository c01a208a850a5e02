#pragma once
// The update notice the page binds to: the program's and the published
// version as text and the opt-out box. The update check fills it and asks
// the page to open the popup; either button stores the opt-out when the box
// is ticked. GUI thread.
#include <QObject>
#include <QString>

class QQmlContext;

namespace tess {

class UpdateNotificationDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool isNotShowUpdateNotification READ isNotShowUpdateNotification WRITE
                   setIsNotShowUpdateNotification NOTIFY isNotShowUpdateNotificationChanged)
    Q_PROPERTY(QString currentVersionStr READ currentVersionStr WRITE setCurrentVersionStr NOTIFY
                   currentVersionStrChanged)
    Q_PROPERTY(QString newVersionStr READ newVersionStr WRITE setNewVersionStr NOTIFY newVersionStrChanged)

public:
    // The settings key of the published id the user asked not to hear of again.
    static inline const QString kOptOutKey = QStringLiteral("not_show_update_notification");

    explicit UpdateNotificationDialogModel(QObject* parent = nullptr) : QObject(parent) {}

    void registerContextProperty(QQmlContext* context);
    // -1: nothing on offer; no signal.
    void setNewVersionId(int id) { m_newVersionId = id; }
    int newVersionId() const { return m_newVersionId; }
    // "v<major>.<minor>.<patch>"; the signal is always emitted.
    void setCurrentVersion(int major, int minor, int patch);
    void setNewVersion(int major, int minor, int patch);
    // Stores the id as the opt-out, only while the box is ticked.
    void saveOptOut(int id);

    Q_INVOKABLE void pushLater();
    Q_INVOKABLE void pushGoToDownloadPage();

    bool visible() const { return m_visible; }
    bool isNotShowUpdateNotification() const { return m_isNotShowUpdateNotification; }
    QString currentVersionStr() const { return m_currentVersionStr; }
    QString newVersionStr() const { return m_newVersionStr; }
    void setVisible(bool v);
    void setIsNotShowUpdateNotification(bool v);
    void setCurrentVersionStr(const QString& v);
    void setNewVersionStr(const QString& v);

signals:
    void visibleChanged();
    void isNotShowUpdateNotificationChanged();
    void currentVersionStrChanged();
    void newVersionStrChanged();

private:
    bool m_visible = false;
    bool m_isNotShowUpdateNotification = false;
    QString m_currentVersionStr;
    QString m_newVersionStr;
    int m_newVersionId = -1;
};

} // namespace tess
