#pragma once
// Base of the time-line lanes: the mapping between song ticks and pixels,
// the magnification, the time scale and the play position. GUI thread only.
#include <QWidget>

#include <cstdint>

namespace tess {

class VelbrookCore;

// The unsigned 32-bit tick type of the lanes' signals.
using ulng = uint32_t;

class SmfView : public QWidget {
    Q_OBJECT
public:
    explicit SmfView(QWidget* parent = nullptr);

    // Not owned; the manager sets it before the lane is shown.
    void setCore(VelbrookCore* core) { m_core = core; }
    VelbrookCore* core() const { return m_core; }

    // At least 1; the caller refreshes.
    void setMagnification(int magnification);
    int magnification() const { return m_magnification; }
    // Stores the play position and schedules a repaint.
    void setLocation(uint32_t tick);
    uint32_t location() const { return m_location; }
    // Song length in ticks; the scale counts units of 480 ticks whatever the
    // song's division, at least 2 x margin. No repaint.
    void setTimeScale(uint32_t lengthTicks);
    int timeScale() const { return m_timeScale; }
    int margin() const { return m_margin; }

    int tickToX(uint32_t tick) const;
    uint32_t xToTick(int x) const;
    int contentWidth() const;
    int locationX() const { return tickToX(m_location); }

public slots:
    // Lanes repaint themselves at once; the base has nothing to draw.
    virtual void refresh();

signals:
    void signalUpdateMessage(QString text);

protected:
    // Division of the song information as the lanes use it (ticks per quarter note).
    uint16_t division() const;

    int m_margin = 2;          // pixels left of tick 0
    VelbrookCore* m_core = nullptr;
    int m_magnification = 1;
    int m_timeScale = 100;     // song length / 480, at least 2 x margin
    uint32_t m_location = 0;   // play position, ticks
};

} // namespace tess
