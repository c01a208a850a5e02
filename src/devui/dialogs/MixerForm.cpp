#include "devui/dialogs/MixerForm.h"

#include <QDebug>

namespace tess::mixerform {

QSpinBox* spin(QWidget* parent, const char* stem, int n, int x, int y, int min, int max, int width)
{
    auto* s = at(new QSpinBox(parent), stem, n, x, y, width, 22);
    s->setRange(min, max);
    return s;
}

QDial* dial(QWidget* parent, const char* stem, int n, int x, int y)
{
    auto* d = at(new QDial(parent), stem, n, x, y, 50, 64);
    d->setRange(0, 127);
    d->setNotchesVisible(true);
    d->setNotchTarget(16);
    d->setWrapping(false);
    return d;
}

QSlider* slider(QWidget* parent, const char* stem, int n, int x, int y)
{
    auto* s = at(new QSlider(Qt::Vertical, parent), stem, n, x, y, 22, 71);
    s->setRange(0, 127);
    return s;
}

void link(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    const QByteArray sig = QByteArray("2") + signal;
    const QByteArray method = QByteArray("1") + slot;
    if (!QObject::connect(sender, sig.constData(), receiver, method.constData()))
        qWarning() << "mixer form: cannot connect" << signal << "to" << slot;
}

void link(QObject* sender, const char* signal, QObject* receiver, const char* stem, int n, const char* args)
{
    const QByteArray slot = QByteArray(stem) + QByteArray::number(n) + args;
    link(sender, signal, receiver, slot.constData());
}

void setValue(QWidget* w, int value)
{
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
    else if (auto* a = qobject_cast<QAbstractSlider*>(w))
        a->setValue(value);
}

QString textColour(bool edited)
{
    return edited ? QStringLiteral("color: rgb(255,0,0); ") : QStringLiteral("color: rgb(0,0,0); ");
}

QString background(bool varies)
{
    return varies ? QStringLiteral("background-color: yellow") : QStringLiteral("background-color: white");
}

} // namespace tess::mixerform
