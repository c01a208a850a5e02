#pragma once
// What the page shows of the section audition: playing and next section,
// loop, tempo and the pulse of a reserved section. The window writes the
// fields and emits the change signals. GUI thread.
#include <QObject>

namespace tess {

class SectionPlayInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int playSectionNo MEMBER playSectionNo NOTIFY playSectionNoChanged)
    Q_PROPERTY(int nextSectionNo MEMBER nextSectionNo NOTIFY nextSectionNoChanged)
    Q_PROPERTY(bool isPlaying MEMBER isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool loopMode MEMBER loopMode NOTIFY loopModeChanged)
    Q_PROPERTY(int tempo MEMBER tempo NOTIFY tempoChanged)
    Q_PROPERTY(double styleOpacity MEMBER styleOpacity NOTIFY styleOpacityChanged)

public:
    explicit SectionPlayInfo(QObject* parent = nullptr) : QObject(parent) {}

    int playSectionNo = -1;
    int nextSectionNo = -1;
    bool isPlaying = false;
    bool loopMode = true;
    int tempo = 120; // beats per minute
    double styleOpacity = 0.0;

    // Each writes its field and emits its signal only when the value changes.
    void setPlaySectionNo(int v) { assign(playSectionNo, v, &SectionPlayInfo::playSectionNoChanged); }
    void setNextSectionNo(int v) { assign(nextSectionNo, v, &SectionPlayInfo::nextSectionNoChanged); }
    void setIsPlaying(bool v) { assign(isPlaying, v, &SectionPlayInfo::isPlayingChanged); }
    void setLoopMode(bool v) { assign(loopMode, v, &SectionPlayInfo::loopModeChanged); }
    void setStyleOpacity(double v) { assign(styleOpacity, v, &SectionPlayInfo::styleOpacityChanged); }

signals:
    void playSectionNoChanged();
    void nextSectionNoChanged();
    void isPlayingChanged();
    void loopModeChanged();
    void tempoChanged();
    void styleOpacityChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (SectionPlayInfo::*signal)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*signal)();
    }
};

} // namespace tess
