#pragma once
// Sixteen single-shot timers that put a song channel's activity lamp out
// 1000 ms after its last note-on. Lives on the GUI thread; other threads reach
// it through startSignal and stopSignal (queued).
#include <QList>
#include <QObject>
#include <QTimer>

namespace tess {

class TrackOffTimer : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimerCount = 16;
    static constexpr int kLampMs = 1000;

    explicit TrackOffTimer(QObject* parent = nullptr);

signals:
    void trackOffSignal(int trkNo);
    void startSignal(int trkNo);
    void stopSignal(int trkNo);

public slots:
    void startTimerSlot(int trkNo);
    void stopTimerSlot(int trkNo);

private:
    QList<QTimer*> m_timers;
};

} // namespace tess
