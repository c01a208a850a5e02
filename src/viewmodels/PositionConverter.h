#pragma once
// The one mapping between song ticks and pixels of the edit page, at every
// zoom level: the ruler, markers, section labels, note lanes and play lines
// all place themselves through it. Also snaps dragged times to bar lines and
// spaces the ruler's labels. GUI thread; published as "positionConveter".
#include <QFontMetrics>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

namespace tess {

class VelbrookCore;

class PositionConverter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int zoom READ zoom WRITE setZoomProperty NOTIFY zoomChanged)
    Q_PROPERTY(int measureCount READ measureCount WRITE setMeasureCount NOTIFY measureCountChanged)
    Q_PROPERTY(int measureStep READ measureStep WRITE setMeasureStep NOTIFY measureStepChanged)
    Q_PROPERTY(int maxZoom READ maxZoom WRITE setMaxZoom NOTIFY maxZoomChanged)
    Q_PROPERTY(int pianoRollWidth READ pianoRollWidth WRITE setPianoRollWidth NOTIFY pianoRollWidthChanged)
    Q_PROPERTY(int contentPianoRollWidth READ contentPianoRollWidth WRITE setContentPianoRollWidth NOTIFY
                   contentPianoRollWidthChanged)
    Q_PROPERTY(int maxXPosition READ maxXPosition WRITE setMaxXPosition NOTIFY maxXPositionChanged)

public:
    static constexpr int kViewWidth = 1252;
    // The level at which one bar of the first meter fills the view.
    static constexpr int kFitZoom = 8;
    // First-bar length when the song has no second bar line.
    static constexpr int kDefaultFirstBar = 480;

    explicit PositionConverter(VelbrookCore* core, QObject* parent = nullptr);

    int zoom() const { return m_zoom; }
    int measureCount() const { return m_measureCount; }
    int measureStep() const { return m_measureStep; }
    int maxZoom() const { return m_maxZoom; }
    int pianoRollWidth() const { return m_pianoRollWidth; }
    int contentPianoRollWidth() const { return m_contentPianoRollWidth; }
    int maxXPosition() const { return m_maxXPosition; }
    // Plain QML writes: store and signal, recompute nothing.
    void setZoomProperty(int v);
    void setMeasureCount(int v);
    void setMeasureStep(int v);
    void setMaxZoom(int v);
    void setPianoRollWidth(int v);
    void setContentPianoRollWidth(int v);
    void setMaxXPosition(int v);

    Q_INVOKABLE int timeToX(int time) const { return tickToX(time); }
    Q_INVOKABLE int xToTime(int x) const;
    Q_INVOKABLE int getMaxTick() const { return m_songLength; }
    Q_INVOKABLE int getMaxXPos() const { return tickToX(m_songLength); }
    Q_INVOKABLE void setZoom(int inZoom);
    Q_INVOKABLE int timeToMeasure(int inTime) const;
    Q_INVOKABLE int measureToX(int inMeasure) const;
    Q_INVOKABLE double scrollContentCoef() const;
    Q_INVOKABLE int getSnapTime(int inSrcTime, int direction, int mode) const;
    Q_INVOKABLE int getSnapTimeNear(int inSrcTime) const;
    Q_INVOKABLE int getDragUpdateSnapTime(int inSectionID, int timeS, int inDestTime, int direction,
                                          int specBars) const;
    Q_INVOKABLE int getDragUpdateSnapTimeNear(int inSectionID, int timeS, int inDestTime, int direction,
                                              int specBars) const;
    // A section boundary at fromTime dragged dx pixels: moved by the whole
    // bars nearest to the distance, whatever x the pointer started at.
    Q_INVOKABLE int dragBoundary(int inSectionID, int fromTime, int dx) const;
    Q_INVOKABLE void selectSection(int inSectionID);
    Q_INVOKABLE QList<int> getList();

    // Formula 1 at the current factor, and at any factor (the piano roll
    // builds every level). Clamped to the int range.
    int tickToX(int64_t time) const { return tickToX(time, m_zoomFactor); }
    int tickToX(int64_t time, double factor) const;
    // The factor of a zoom level: 2^level, the fit factor at the fit level.
    double factorOfLevel(int level) const;

    void updateForSmf();
    void setSongLength(int length);
    void updateMeasureStep();
    QString timeToBarBeatText(int tick) const;
    int sectionLabelMinWidth() const;

    int songLength() const { return m_songLength; }
    int visibleEndTick() const { return m_visibleEndTick; }
    int viewWidth() const { return m_viewWidth; }
    int baseWidth() const { return m_baseWidth; }
    int ticksPerPixel() const { return m_ticksPerPixel; }
    double zoomFactor() const { return m_zoomFactor; }
    double fitFactor() const { return m_fitFactor; }

signals:
    void measureCountChanged();
    void measureStepChanged();
    void zoomChanged();
    void maxZoomChanged();
    void pianoRollWidthChanged();
    void contentPianoRollWidthChanged();
    void maxXPositionChanged();

private:
    // Steps 1..8 of a zoom change.
    void applyZoom(int inZoom);
    // 1-based bar of a tick over the song's meters (4/4 before a song).
    int barOfTick(uint32_t tick) const;
    int clampToSong(int64_t tick) const;

    QList<int> m_list;
    int m_zoom = 0;
    int m_ticksPerPixel = 100;
    int m_viewWidth = kViewWidth;
    int m_measureCount = 1;
    int m_measureStep = 1;
    int m_songLength = 0;
    int m_visibleEndTick = 0;
    int m_baseWidth = kViewWidth;
    int m_pianoRollWidth = kViewWidth;
    int m_contentPianoRollWidth = 0;
    double m_zoomFactor = 1.0;
    double m_fitFactor = 1.0;
    int m_maxZoom = kFitZoom;
    int m_maxXPosition = 0;
    VelbrookCore* m_core;
    QFontMetrics m_labelFontMetrics;
};

// Keeps a zoom level for the developer views; nothing on the page uses it.
class TrackInfoViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    explicit TrackInfoViewModel(QObject* parent = nullptr) : QObject(parent) {}
    int zoom() const { return m_zoom; }
    void setZoom(int v);
    int zoomScale() const { return m_zoomScale; }

public slots:
    void onZoomChanged(int zoom);

signals:
    void zoomChanged();

private:
    int m_zoom = 3;
    int m_zoomScale = 3;
};

} // namespace tess
