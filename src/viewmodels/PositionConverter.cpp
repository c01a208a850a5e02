/*
 * Converts song ticks to pixels and back using a whole number of ticks per pixel and a zoom factor
 * on top of it. updateForSmf is the entry point for a new song: it calls setSongLength, which
 * fixes the ticks per pixel and resets the zoom through applyZoom, and then derives the fit factor
 * from that result. applyZoom recomputes the widths, the visible end and the label step that
 * depend on the factor. The snapping methods hand the time to the LF_Smf calls and cap the answer
 * at the song end.
 */
#include "viewmodels/PositionConverter.h"

#include "devices/sequencer/SongTransport.h"
#include "document/CInfoSmf.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilTimePos.h"
#include "viewmodels/LabelFont.h"
#include "viewmodels/ViewModelLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tess {

namespace {

constexpr int kLabelPixelSize = 13;
constexpr int kLabelPadding = 16;

// Casting NaN or an out-of-range double to int is undefined in C++, so those cases are settled
// before the cast.
int clampToInt(double v)
{
    if (!(v == v)) // NaN
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v); // truncates toward zero
}

} // namespace

// QFontMetrics needs a QGuiApplication, so that must exist before a converter is built.
PositionConverter::PositionConverter(VelbrookCore* core, QObject* parent)
    : QObject(parent), m_core(core), m_labelFontMetrics(boldLabelFont(kLabelPixelSize))
{
}

// The equality test stops a QML binding that writes the same value back from signalling in a loop.
// setZoomProperty changes the level number alone; the factor behind tickToX moves only through
// applyZoom.
#define TESS_PLAIN_SETTER(Name, member, signal) \
    void PositionConverter::Name(int v)         \
    {                                           \
        if (member == v)                        \
            return;                             \
        member = v;                             \
        emit signal();                          \
    }
TESS_PLAIN_SETTER(setZoomProperty, m_zoom, zoomChanged)
TESS_PLAIN_SETTER(setMeasureCount, m_measureCount, measureCountChanged)
TESS_PLAIN_SETTER(setMeasureStep, m_measureStep, measureStepChanged)
TESS_PLAIN_SETTER(setMaxZoom, m_maxZoom, maxZoomChanged)
TESS_PLAIN_SETTER(setPianoRollWidth, m_pianoRollWidth, pianoRollWidthChanged)
TESS_PLAIN_SETTER(setContentPianoRollWidth, m_contentPianoRollWidth, contentPianoRollWidthChanged)
TESS_PLAIN_SETTER(setMaxXPosition, m_maxXPosition, maxXPositionChanged)
#undef TESS_PLAIN_SETTER

int PositionConverter::tickToX(int64_t time, double factor) const
{
    // At 100 ticks per pixel and a factor of 2, tick 4800 lands at 4800 * 2 / 100 = 96.
    return clampToInt(static_cast<double>(time) * factor / m_ticksPerPixel);
}

double PositionConverter::factorOfLevel(int level) const
{
    return level == kFitZoom ? m_fitFactor : std::ldexp(1.0, level);
}

int PositionConverter::clampToSong(int64_t tick) const
{
    // std::clamp needs its upper bound at or above the lower one, hence the inner max.
    return static_cast<int>(std::clamp<int64_t>(tick, 0, std::max(m_songLength, 0)));
}

int PositionConverter::xToTime(int x) const
{
    if (x < 0)
        return 0;
    // The product in 64 bits: ticks per pixel times a wide x passes 2^31.
    const int64_t product = int64_t{m_ticksPerPixel} * x;
    // The inverse of tickToX: x = 100 at 100 ticks per pixel and a factor of 4 gives 10000 / 4 =
    // 2500. The cap of 9.0e18 lies just under the int64 limit, so a very large quotient can still
    // be cast before clampToSong cuts it.
    const double t = std::trunc(static_cast<double>(product) / m_zoomFactor);
    return clampToSong(static_cast<int64_t>(std::min(t, 9.0e18)));
}

// The factor comes first because each later value reads it. All fields are stored before the first
// signal, so a slot that reads several of them sees one consistent zoom.
void PositionConverter::applyZoom(int inZoom)
{
    m_zoom = inZoom > m_maxZoom ? m_maxZoom : std::max(inZoom, 0);
    m_zoomFactor = m_zoom == kFitZoom ? m_fitFactor : std::ldexp(1.0, m_zoom);
    updateMeasureStep();
    m_visibleEndTick = xToTime(m_viewWidth);
    m_maxXPosition = tickToX(m_songLength);
    m_pianoRollWidth = clampToInt(m_baseWidth * m_zoomFactor);
    // At level 0 this is the whole roll; above it, only the part beyond one view. Level 1 gives
    // 2504 - 1252 = 1252.
    m_contentPianoRollWidth = m_zoom != 0 ? m_pianoRollWidth - m_baseWidth : m_pianoRollWidth;
    emit zoomChanged();
    emit measureCountChanged();
    emit pianoRollWidthChanged();
    emit maxXPositionChanged();
}

void PositionConverter::setZoom(int inZoom)
{
    applyZoom(inZoom);
}

void PositionConverter::setSongLength(int length)
{
    m_songLength = std::max(length, 0);
    // The added 1 makes the whole song fit the view at level 0: 125200 / 1252 + 1 = 101 ticks per
    // pixel, which puts the song end at x = 1239.
    m_ticksPerPixel = m_viewWidth == 0 ? 1 : std::max(m_songLength / m_viewWidth + 1, 1);
    applyZoom(0);
}

void PositionConverter::updateForSmf()
{
    // Must run before the fit factor is computed, which uses the new ticks per pixel. It also
    // leaves the zoom at level 0, so no stale fit factor is in use.
    setSongLength(m_core->getSongLength());
    const std::vector<uint32_t>& bars = m_core->getSmfInfo()->BarLine;
    m_measureCount = static_cast<int>(std::min<size_t>(bars.size(), std::numeric_limits<int>::max()));
    // A second bar line at 0 would divide by zero: count it as missing.
    const double firstBar = bars.size() >= 2 && bars[1] > 0 ? static_cast<double>(bars[1]) : kDefaultFirstBar;
    // Stretches the first bar to the view width: with 101 ticks per pixel and a bar of 1920 ticks
    // the factor is 1252 * 101 / 1920, about 65.9.
    m_fitFactor = static_cast<double>(m_viewWidth) * m_ticksPerPixel / firstBar;
    updateMeasureStep();
    emit measureCountChanged();
}

int PositionConverter::barOfTick(uint32_t tick) const
{
    int32_t bar = 1;
    uint16_t beat = 1;
    uint16_t inBeat = 0;
    const CInfoSmf* info = m_core->getSmfInfo();
    (void)CSmfUtilTimePos::tickToBarBeatTick(tick, info->TS, static_cast<uint16_t>(info->division), bar, beat,
                                             inBeat); // always 0
    return bar;
}

void PositionConverter::updateMeasureStep()
{
    // Works out the tick at the right edge itself, because applyZoom calls this before it has
    // refreshed m_visibleEndTick.
    const double end = std::trunc(static_cast<double>(int64_t{m_ticksPerPixel} * m_viewWidth) / m_zoomFactor);
    const int visibleEnd = clampToSong(static_cast<int64_t>(std::min(end, 9.0e18)));
    const int bar = std::max(barOfTick(static_cast<uint32_t>(visibleEnd)), 1);
    // One label per step keeps the first view to about 16 labels: bar 40 at the right edge gives n
    // = 55 / 16 = 3, and the next power of two is a step of 4, so about ten labels.
    const int n = (bar + 15) / 16;
    int step = 1;
    while (step < n)
        step *= 2;
    m_measureStep = step;
}

int PositionConverter::timeToMeasure(int inTime) const
{
    return barOfTick(static_cast<uint32_t>(std::max(inTime, 0)));
}

int PositionConverter::measureToX(int inMeasure) const
{
    // inMeasure indexes the bar lines from 0, whereas timeToMeasure counts bars from 1. An index
    // outside the list gives the x of tick 0.
    const std::vector<uint32_t>& bars = m_core->getSmfInfo()->BarLine;
    if (inMeasure < 0 || static_cast<size_t>(inMeasure) >= bars.size())
        return tickToX(0);
    return tickToX(bars[static_cast<size_t>(inMeasure)]);
}

double PositionConverter::scrollContentCoef() const
{
    if (m_pianoRollWidth == 0)
        return 0.0;
    // The share of the roll that lies outside the view: (2504 - 1252) / 2504 = 0.5 at level 1.
    return static_cast<double>(m_pianoRollWidth - m_viewWidth) / m_pianoRollWidth;
}

namespace {
// Snapped times never lie past the song end (compared unsigned).
int limitToSong(uint32_t t, int songLength)
{
    // setSongLength never stores a negative length, so the cast keeps its value.
    const auto end = static_cast<uint32_t>(songLength);
    return static_cast<int>(t > end ? end : t);
}
} // namespace

// Any nonzero direction counts the same, and mode has no effect.
int PositionConverter::getSnapTime(int inSrcTime, int direction, int /*mode*/) const
{
    auto t = static_cast<uint32_t>(inSrcTime);
    (void)LF_Smf_GetSnapTime(&t, direction != 0); // failure leaves the time as it was
    return limitToSong(t, m_songLength);
}

int PositionConverter::getSnapTimeNear(int inSrcTime) const
{
    auto t = static_cast<uint32_t>(inSrcTime);
    (void)LF_Smf_GetSnapTimeNear(&t); // failure leaves the time as it was
    return limitToSong(t, m_songLength);
}

int PositionConverter::getDragUpdateSnapTime(int inSectionID, int timeS, int inDestTime, int direction,
                                             int specBars) const
{
    uint32_t t = 0;
    (void)LF_Smf_GetDragUpdateSnapTime(inSectionID, &t, static_cast<uint32_t>(inDestTime),
                                       static_cast<uint32_t>(timeS), direction != 0,
                                       static_cast<uint32_t>(std::max(specBars, 0))); // fails only on a null out
    return limitToSong(t, m_songLength);
}

int PositionConverter::getDragUpdateSnapTimeNear(int inSectionID, int timeS, int inDestTime, int /*direction*/,
                                                 int specBars) const
{
    uint32_t t = 0;
    (void)LF_Smf_GetDragUpdateSnapTimeNear(inSectionID, &t, static_cast<uint32_t>(inDestTime),
                                           static_cast<uint32_t>(timeS),
                                           static_cast<uint32_t>(std::max(specBars, 0))); // fails only on a null out
    return limitToSong(t, m_songLength);
}

int PositionConverter::dragBoundary(int inSectionID, int fromTime, int dx) const
{
    // xToTime returns 0 for a negative x, so the distance is converted without its sign, which is
    // put back on the next line. At 100 ticks per pixel and a factor of 1, dx = -10 from tick 3840
    // aims at 2840 before snapping. Taking abs in 64 bits also covers INT_MIN.
    const int64_t ticks = xToTime(static_cast<int>(std::min<int64_t>(std::abs(int64_t{dx}), std::numeric_limits<int>::max())));
    const int64_t dest = std::clamp<int64_t>(int64_t{fromTime} + (dx < 0 ? -ticks : ticks), 0, m_songLength);
    return getDragUpdateSnapTimeNear(inSectionID, fromTime, static_cast<int>(dest), 0, 0);
}

void PositionConverter::selectSection(int inSectionID)
{
    qCDebug(lcViewModels) << "selectSection" << inSectionID;
}

QList<int> PositionConverter::getList()
{
    qCDebug(lcViewModels) << "getList";
    // Cleared first so that repeated calls return 0 to 99 and do not grow the list.
    m_list.clear();
    for (int i = 0; i < 100; ++i)
        m_list.append(i);
    return m_list;
}

QString PositionConverter::timeToBarBeatText(int tick) const
{
    int32_t bar = 1;
    uint16_t beat = 1;
    uint16_t inBeat = 0;
    // Negative ticks read as the song start.
    const CInfoSmf* info = m_core->getSmfInfo();
    (void)CSmfUtilTimePos::tickToBarBeatTick(static_cast<uint32_t>(std::max(tick, 0)), info->TS,
                                             static_cast<uint16_t>(info->division), bar, beat,
                                             inBeat); // always 0
    return QStringLiteral("%1.%2").arg(bar).arg(beat);
}

int PositionConverter::sectionLabelMinWidth() const
{
    // Measured on one fixed text, so the minimum is the same whatever a section's own label says.
    return m_labelFontMetrics.horizontalAdvance(QStringLiteral("Ending III")) + kLabelPadding;
}

void TrackInfoViewModel::setZoom(int v)
{
    if (m_zoom == v)
        return;
    m_zoom = v;
    emit zoomChanged();
}

void TrackInfoViewModel::onZoomChanged(int zoom)
{
    m_zoom = zoom;
    // Zoom 3 gives a scale of 8; a negative zoom truncates to 0.
    m_zoomScale = static_cast<int>(std::trunc(std::ldexp(1.0, zoom)));
    qCDebug(lcViewModels) << "ZOOM" << m_zoom << m_zoomScale;
}

} // namespace tess
