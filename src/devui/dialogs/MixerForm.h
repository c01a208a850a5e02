#pragma once
// What the style and song mixer dialogs share: placing controls of their
// fixed-geometry forms, connecting numbered slots by name, the red and
// yellow marks of edited and varying values, and the six edit flags of a
// part or channel in the order the messages go out.
#include "document/mixerChSetting.h"

#include <QDial>
#include <QSlider>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tess::mixerform {

template <class W>
W* at(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// A numbered control ("spinBoxVol3").
template <class W>
W* at(W* w, const char* stem, int n, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(stem) + QString::number(n));
    w->setGeometry(x, y, width, height);
    return w;
}

QSpinBox* spin(QWidget* parent, const char* stem, int n, int x, int y, int min, int max, int width = 71);
QDial* dial(QWidget* parent, const char* stem, int n, int x, int y);
QSlider* slider(QWidget* parent, const char* stem, int n, int x, int y);

// Connects by signature; a name that does not resolve is a programming
// error that Qt reports on the debug log.
void link(QObject* sender, const char* signal, QObject* receiver, const char* slot);
void link(QObject* sender, const char* signal, QObject* receiver, const char* stem, int n, const char* args);

// The level controls of one part or channel, numbered n in the slot names.
struct LevelControls {
    QSpinBox* chorus;
    QSpinBox* reverb;
    QSpinBox* variation;
    QSpinBox* panSpin;
    QSpinBox* volumeSpin;
    QDial* panDial;
    QSlider* volumeSlider;
};
// Connects them to the numbered slots both mixers share
// (valueChangedSpnChoSend<n> ... valueChangedSliderVolume<n>).
void linkLevels(const LevelControls& c, QObject* receiver, int n);

// The record byte of a level message kind (1 volume .. 5 variation).
uint8_t mixerChSetting::*fieldOf(int kind);

// The three values a message of that kind carries for a stored record, a
// value that is not set replaced by its default (`msbDefault` for the bank
// MSB, LSB 0, program 0, volume 100, pan 64, reverb 40, chorus and
// variation 0).
std::array<char, 3> messageValues(const mixerChSetting& r, int kind, uint8_t msbDefault);

// Sets a spin box, dial or slider.
void setValue(QWidget* w, int value);

QString textColour(bool edited);
QString background(bool varies);

// Voice, volume, pan, reverb, chorus, variation.
template <class Editor>
std::array<bool, 6> editFlags(const Editor& ed, std::size_t i)
{
    return {ed.editedPro[i] != 0,    ed.editedVolume[i] != 0, ed.editedPan[i] != 0,
            ed.editedRevSend[i] != 0, ed.editedChoSend[i] != 0, ed.editedVarSend[i] != 0};
}

} // namespace tess::mixerform
