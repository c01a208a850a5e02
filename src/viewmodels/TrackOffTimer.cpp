/*
 * Keeps one countdown per channel index: startSignal and stopSignal lead to the slots, and a
 * countdown that runs out emits trackOffSignal with its index.
 */
#include "viewmodels/TrackOffTimer.h"

namespace tess {

TrackOffTimer::TrackOffTimer(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < kTimerCount; ++i) {
        // Parented to this object, so the timers move between threads and are deleted together
        // with it.
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, i] { emit trackOffSignal(i); }, Qt::DirectConnection);
        m_timers.append(timer);
    }
    connect(this, &TrackOffTimer::startSignal, this, &TrackOffTimer::startTimerSlot);
    connect(this, &TrackOffTimer::stopSignal, this, &TrackOffTimer::stopTimerSlot);
}

void TrackOffTimer::startTimerSlot(int trkNo)
{
    // Index 15 is the last one accepted; -1 and 16 are ignored.
    if (trkNo < 0 || trkNo >= kTimerCount)
        return;
    m_timers[trkNo]->stop();
    m_timers[trkNo]->start(kLampMs);
}

void TrackOffTimer::stopTimerSlot(int trkNo)
{
    if (trkNo >= 0 && trkNo < kTimerCount)
        m_timers[trkNo]->stop();
}

} // namespace tess
