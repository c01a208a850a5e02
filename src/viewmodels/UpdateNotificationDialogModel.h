#pragma once
// The update notice the page binds to; publishes itself on the page.
#include <QObject>
#include <QQmlContext>

namespace tess {

class UpdateNotificationDialogModel : public QObject {
    Q_OBJECT
public:
    explicit UpdateNotificationDialogModel(QObject* parent = nullptr) : QObject(parent) {}

    void registerContextProperty(QQmlContext* context)
    {
        context->setContextProperty(QStringLiteral("updateNotificationDialogModel"), this);
    }
};

} // namespace tess
