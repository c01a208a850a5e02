#pragma once
// A message dialog a page binds to: shown while visible_ is true.
#include <QObject>
#include <QString>

namespace tess {

class DialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message_ READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool visible_ READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    using QObject::QObject;

    const QString& message() const { return m_message; }
    bool visible() const { return m_visible; }
    // Always stores and signals.
    void setMessage(const QString& v)
    {
        m_message = v;
        emit messageChanged();
    }
    // Signals only on a change.
    void setVisible(bool v)
    {
        if (v == m_visible)
            return;
        m_visible = v;
        emit visibleChanged();
    }

signals:
    void messageChanged();
    void visibleChanged();

private:
    bool m_visible = false;
    QString m_message;
};

} // namespace tess
