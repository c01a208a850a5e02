/*
 * Builds the numbered spin boxes, dials and sliders of a mixer form, connects them to numbered
 * slots and turns stored channel settings into values. Connections are made by method name at run
 * time, so the names that link puts together must match slots of the receiver. fieldOf and
 * messageValues share one numbering of kinds: 1 to 5 pick a single level, and messageValues takes
 * 0 for msb, lsb and pro together.
 */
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
    // 2 and 1 are the codes that Qt's SIGNAL and SLOT macros put before a method name.
    const QByteArray sig = QByteArray("2") + signal;
    const QByteArray method = QByteArray("1") + slot;
    if (!QObject::connect(sender, sig.constData(), receiver, method.constData()))
        qWarning() << "mixer form: cannot connect" << signal << "to" << slot;
}

void link(QObject* sender, const char* signal, QObject* receiver, const char* stem, int n, const char* args)
{
    // The stem valueChangedSpnPan with 3 and (int) gives valueChangedSpnPan3(int).
    const QByteArray slot = QByteArray(stem) + QByteArray::number(n) + args;
    link(sender, signal, receiver, slot.constData());
}

void linkLevels(const LevelControls& c, QObject* receiver, int n)
{
    link(c.chorus, "valueChanged(int)", receiver, "valueChangedSpnChoSend", n, "(int)");
    link(c.reverb, "valueChanged(int)", receiver, "valueChangedSpnRevSend", n, "(int)");
    link(c.variation, "valueChanged(int)", receiver, "valueChangedSpnVarSend", n, "(int)");
    link(c.panSpin, "valueChanged(int)", receiver, "valueChangedSpnPan", n, "(int)");
    link(c.volumeSpin, "valueChanged(int)", receiver, "valueChangedSpnVolume", n, "(int)");
    link(c.panDial, "valueChanged(int)", receiver, "valueChangedDialPan", n, "(int)");
    link(c.volumeSlider, "valueChanged(int)", receiver, "valueChangedSliderVolume", n, "(int)");
}

// Any kind other than 1 to 4 gives varSend, which is how 5 is served.
uint8_t mixerChSetting::*fieldOf(int kind)
{
    switch (kind) {
    case 1: return &mixerChSetting::volume;
    case 2: return &mixerChSetting::pan;
    case 3: return &mixerChSetting::revSend;
    case 4: return &mixerChSetting::choSend;
    default: return &mixerChSetting::varSend;
    }
}

std::array<char, 3> messageValues(const mixerChSetting& r, int kind, uint8_t msbDefault)
{
    auto val = [](uint8_t v, uint8_t dflt) { return static_cast<char>(v == kMixUnset ? dflt : v); };
    static constexpr uint8_t kLevelDefaults[] = {0, 100, 64, 40, 0, 0};
    if (kind == 0)
        return {val(r.msb, msbDefault), val(r.lsb, 0), val(r.pro, 0)};
    // Entry 0 only keeps the indexes equal to the kinds, as kind 0 has returned above. An unset
    // pan, kind 2, gives 64; an unset value of a kind past the table gives 0.
    const uint8_t dflt = kind > 0 && kind < 6 ? kLevelDefaults[kind] : 0;
    return {val(r.*fieldOf(kind), dflt), 0, 0};
}

void setValue(QWidget* w, int value)
{
    // Dials and sliders are both QAbstractSlider; a null pointer or another widget is passed over.
    // A changed value emits valueChanged and so runs the linked slots.
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
    else if (auto* a = qobject_cast<QAbstractSlider*>(w))
        a->setValue(value);
}

QString textColour(bool edited)
{
    // Ends in a semicolon and a space, so the text from background can follow it in one style
    // sheet.
    return edited ? QStringLiteral("color: rgb(255,0,0); ") : QStringLiteral("color: rgb(0,0,0); ");
}

QString background(bool varies)
{
    return varies ? QStringLiteral("background-color: yellow") : QStringLiteral("background-color: white");
}

} // namespace tess::mixerform
