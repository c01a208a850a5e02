/*
 * Keeps the edit page's view state and signals the page when it changes: scroll position,
 * selection, side views, tool tip, status and the geometry of two separate windows. The scroll
 * position is a fraction of the roll width beyond one view, and storePageRange turns it into the
 * pixel range that the page lock and the edge scrolling test against. Each window operation is
 * written once and works on a WindowGeometry, which points at one window's fields, setting keys
 * and display. The displays are process-wide and must be set, by setAllCurrentDisplays or
 * screenChanged, before a window is fitted or its maximum width computed.
 */
#include "viewmodels/ScreenArrangement.h"

#include "viewmodels/PositionConverter.h"
#include "viewmodels/SectionViewModel.h"
#include "viewmodels/ViewModelLog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tess {

namespace {

// One of each in the program: the page's root object, and per separate
// window the display it is on and the point last reported by the page.
struct ProcessWide {
    // A QPointer turns null when the page's root is destroyed, so rootObject() never returns a
    // dangling pointer.
    QPointer<QObject> root;
    QRect chordPaletteDisplay;
    QRect detailEditDisplay;
    QPoint chordPaletteScreenPoint;
    QPoint detailEditScreenPoint;
};

// Built on first use, so it does not depend on the order of static initialisation. Every
// ScreenArrangement shares the one instance.
ProcessWide& processWide()
{
    static ProcessWide values;
    return values;
}

// DBL_EPSILON: a smaller move is no move.
constexpr double kScrollEpsilon = 2.220446049250313e-16;

} // namespace

// The aspect is height over width, as fitGeometry uses it: 516 / 436 = 1.1834862. A change to a
// design size needs a matching aspect.
const ScreenArrangement::WindowShape ScreenArrangement::kChordPaletteShape{436, 516, 327, 654, 1.1834862f, 327, 387};
const ScreenArrangement::WindowShape ScreenArrangement::kDetailEditShape{1180, 720, 550, 2200, 0.6101695f, 550, 335};

ScreenArrangement::ScreenArrangement(PositionConverter* converter, SectionViewModel* sections,
                                     Notification* receiver, QObject* parent)
    : QObject(parent), m_converter(converter), m_sections(sections), m_receiver(receiver)
{
}

#define TESS_PLAIN_SETTER(Name, Type, member, signal) \
    void ScreenArrangement::Name(Type v)              \
    {                                                 \
        if (member == v)                              \
            return;                                   \
        member = v;                                   \
        emit signal();                                \
    }
TESS_PLAIN_SETTER(setEasyPageNo, int, m_easyPageNo, easyPageNoChanged)
TESS_PLAIN_SETTER(setShowEditViewProgress, bool, m_showEditViewProgress, showEditViewProgressChanged)
TESS_PLAIN_SETTER(setEasyScale, double, m_easyScale, easyScaleChanged)
TESS_PLAIN_SETTER(setEditScale, double, m_editScale, editScaleChanged)
TESS_PLAIN_SETTER(setTitlebarHeight, int, m_titlebarHeight, titlebarHeightChanged)
TESS_PLAIN_SETTER(setPageLockOn, bool, m_pageLockOn, pageLockOnChanged)
TESS_PLAIN_SETTER(setVariMode, int, m_variMode, variationModeChanged)
TESS_PLAIN_SETTER(setModelName, const QString&, m_modelName, modelNameChanged)
#undef TESS_PLAIN_SETTER

void ScreenArrangement::setSelection(int begTime, int endTime)
{
    // The two ends are stored and signalled one after the other, so a slot on the start's signal
    // still reads the old end. An end that stays the same sends nothing.
    if (m_selectBegTime != begTime) {
        m_selectBegTime = begTime;
        emit selectBegTimeChanged();
    }
    if (m_selectEndTime != endTime) {
        m_selectEndTime = endTime;
        emit selectEndTimeChanged();
    }
}

void ScreenArrangement::setFtMode(int val)
{
    if (val != m_ftMode) {
        m_ftMode = val;
        emit ftModeChanged();
    }
    // Logged on every call, even when the mode was already set; the hook is optional.
    if (m_services.logEvent)
        m_services.logEvent(val != 0 ? QStringLiteral("change_mode_edit") : QStringLiteral("change_mode_easy"),
                            QStringLiteral("Method"), QStringLiteral("ScreenArrangement::setFtMode"));
}

// Zero when the roll is exactly one base width, as at zoom level 0, so callers that divide by it
// must check first.
int ScreenArrangement::scrollableWidth() const
{
    return m_converter->pianoRollWidth() - m_converter->baseWidth();
}

// Stores the value as given and sends no signal; callers clamp it beforehand and decide whether to
// signal.
void ScreenArrangement::storeScroll(double value)
{
    m_scrollPosition = value;
    storePageRange();
}

// The page range of the position shown (the view clamps a position past
// either end): a drag that scrolls at the page's edges must know where the
// view is after a wheel or a page step too.
void ScreenArrangement::storePageRange()
{
    // Only the derived range is clamped, m_scrollPosition itself is left alone. With 1252
    // scrollable pixels and a base width of 1252, position 0.5 shows 626 to 1878.
    const double shown = std::clamp(m_scrollPosition, 0.0, 1.0);
    m_pageBegX = static_cast<int>(std::trunc(static_cast<double>(scrollableWidth()) * shown));
    m_pageEndX = m_pageBegX + m_converter->baseWidth();
}

void ScreenArrangement::setBaseTick(int inBaseTick)
{
    // The span is the part of the song beyond what one view shows, so inBaseTick becomes the tick
    // at the left edge: length 10000 with a visible end of 2500 puts tick 3750 at 3750 / 7500 =
    // 0.5. A zero span means the whole song is in view.
    const int64_t span = int64_t{m_converter->songLength()} - m_converter->visibleEndTick();
    setScrollPosition(span == 0 ? 0.0 : static_cast<double>(inBaseTick) / static_cast<double>(span));
}

void ScreenArrangement::setPositionFromTick(int inTick)
{
    const int length = m_converter->songLength();
    // Divides by the full song length, unlike setBaseTick, so only the song's last tick maps to
    // 1.0: tick 3750 of 10000 gives 0.375.
    const double value = length == 0 ? 0.0 : std::clamp(static_cast<double>(inTick) / length, 0.0, 1.0);
    const double previous = m_scrollPosition;
    storeScroll(value);
    if (std::fabs(previous - value) >= kScrollEpsilon)
        emit scrollPositionChanged();
}

int ScreenArrangement::limitPosition(int inXPos) const
{
    if (!m_pageLockOn)
        return inXPos;
    // While the page is locked, x is held to the visible range. The max keeps the bounds in the
    // order std::clamp requires.
    return std::clamp(inXPos, m_pageBegX, std::max(m_pageBegX, m_pageEndX));
}

void ScreenArrangement::setScrollPosition(double inScrollPosition)
{
    const double previous = m_scrollPosition;
    // NaN from a page dividing by a zero width counts as the start.
    const double value = std::isnan(inScrollPosition) ? 0.0 : std::clamp(inScrollPosition, 0.0, 1.0);
    storeScroll(value);
    // Compares against the raw request, not the clamped value, so a request past either end
    // signals even if the stored position stays put. The negated test is also true for NaN, where
    // a plain >= would be false.
    if (!(std::fabs(previous - inScrollPosition) < kScrollEpsilon))
        emit scrollPositionChanged();
}

void ScreenArrangement::moveScrollPosition(double inMoveOffset)
{
    // Adding NaN would leave the position undefined for every later move, so such an offset is
    // dropped. The signal is sent either way.
    if (!std::isnan(inMoveOffset))
        m_scrollPosition += inMoveOffset;
    storePageRange();
    emit scrollPositionChanged();
}

// With no scrollable width one page is the whole roll: up lands at the end,
// down at the start, never at an infinite or undefined position.
void ScreenArrangement::pageUp(double rate)
{
    // A page is one base width expressed as a fraction of the scrollable width: 1252 of 5008
    // pixels at rate 1 adds 0.25. Up means towards the end of the song. rate is a double, so the
    // division is not done in integers.
    const int scrollable = scrollableWidth();
    if (scrollable <= 0)
        m_scrollPosition = rate > 0 ? 1.0 : std::min(m_scrollPosition, 1.0);
    else
        m_scrollPosition = std::min(m_scrollPosition + rate * m_converter->baseWidth() / scrollable, 1.0);
    storePageRange();
    emit scrollPositionChanged();
}

void ScreenArrangement::pageDown(double rate)
{
    // The mirror of pageUp: the same step is subtracted and the result stops at 0.
    const int scrollable = scrollableWidth();
    if (scrollable <= 0)
        m_scrollPosition = rate > 0 ? 0.0 : std::max(m_scrollPosition, 0.0);
    else
        m_scrollPosition = std::max(m_scrollPosition - rate * m_converter->baseWidth() / scrollable, 0.0);
    storePageRange();
    emit scrollPositionChanged();
}

void ScreenArrangement::pageScrollIfNeeded(int inXPos, double rate)
{
    if (m_pageLockOn)
        return;
    // Takes at most one step per call, so an x far outside the page may need several calls to come
    // into view.
    if (inXPos > m_pageEndX)
        pageUp(rate);
    else if (inXPos < m_pageBegX)
        pageDown(rate);
}

void ScreenArrangement::followPlayPosition(int tick)
{
    if (m_pageLockOn)
        return;
    int x = m_converter->timeToX(tick);
    // While the play position is on the page the view stays still, so it jumps page by page and
    // does not creep with each tick.
    if (m_pageBegX <= x && x <= m_pageEndX)
        return;
    x -= m_converter->measureToX(1) / 2;
    const int scrollable = scrollableWidth();
    m_scrollPosition = scrollable <= 0 ? 0.0 : std::max(static_cast<double>(std::max(x, 0)) / scrollable, 0.0);
    emit scrollPositionChanged();
}

void ScreenArrangement::openToolTip(int inXPos, int inYPos, int /*inID*/)
{
    m_toolTipVisible = true;
    m_toolTipX = inXPos;
    m_toolTipY = inYPos;
    // The coordinates are signalled before the visibility, so the page has the new place by the
    // time it shows the tip.
    emit toolTipXChanged();
    emit toolTipYChanged();
    emit toolTipVisibleChanged();
}

void ScreenArrangement::closeToolTip()
{
    m_toolTipVisible = false;
    emit toolTipVisibleChanged();
}

void ScreenArrangement::hideSideView()
{
    // Types 1 and 2 share the left stack and type 3 uses the right one. The ID is cleared only
    // after the signal, so a slot can still read which view is closing.
    if (m_modalViewID == 1 || m_modalViewID == 2) {
        m_leftStackViewVisible = false;
        emit leftStackViewVisibleChanged();
    } else if (m_modalViewID == 3) {
        m_rightStackViewVisible = false;
        emit rightStackViewVisibleChanged();
    }
    m_modalViewID = 0;
}

void ScreenArrangement::openStyModalView(int inViewType, int inOptiopn)
{
    // Closing whatever is open first keeps at most one side view visible. Type 0 therefore just
    // closes.
    hideSideView();
    if (inViewType == 0)
        return;
    // The page reads modalViewID when the visibility signal arrives.
    m_modalViewID = inViewType;
    m_modalOption = inOptiopn;
    if (inViewType == 1 || inViewType == 2) {
        m_leftStackViewVisible = true;
        emit leftStackViewVisibleChanged();
    } else if (inViewType == 3) {
        m_rightStackViewVisible = true;
        emit rightStackViewVisibleChanged();
    }
}

void ScreenArrangement::closeStyModalView()
{
    hideSideView();
}

void ScreenArrangement::updateSelection()
{
    // Signals without a change, which makes bound items read the selection again.
    emit selectBegTimeChanged();
    emit selectEndTimeChanged();
}

void ScreenArrangement::openSectionPannel()
{
    m_setctionSelectPanelVisible = true;
    emit setctionSelectPanelVisibleChanged();
}

void ScreenArrangement::closeSectionPannel()
{
    m_setctionSelectPanelVisible = false;
    emit setctionSelectPanelVisibleChanged();
}

void ScreenArrangement::setUiStatus(int uiStatus)
{
    // A nonzero status is pushed and 0 returns to the one before: 2, 5, 0 ends at 2. A status
    // pushed twice needs two zeros to leave, and a 0 on an empty stack leaves the status at 0.
    if (uiStatus != 0)
        m_uiStatusStack.push_back(uiStatus);
    else if (!m_uiStatusStack.empty())
        m_uiStatusStack.pop_back();
    m_uiStatus = m_uiStatusStack.empty() ? 0 : m_uiStatusStack.back();
    emit uiStatusChanged();
    if (m_receiver)
        m_receiver->uiStatusChanged(m_uiStatus);
}

void ScreenArrangement::updateForSection()
{
    // With no section at all the selection shows the empty range at the start.
    const SectionViewModel::Slot* s = m_sections->slot(m_sections->selectedSectionId());
    m_selectBegTime = s ? s->start : 0;
    m_selectEndTime = s ? s->end : 0;
    emit selectBegTimeChanged();
    emit selectEndTimeChanged();
    // Passing the position back to itself brings it into 0 to 1 and recomputes the page range for
    // the present roll width. As that counts as no move, setScrollPosition stays silent, hence the
    // signal on the next line.
    setScrollPosition(m_scrollPosition);
    emit scrollPositionChanged();
}

void ScreenArrangement::setRootObject(QObject* root)
{
    processWide().root = root;
}

QObject* ScreenArrangement::rootObject()
{
    return processWide().root.data();
}

void ScreenArrangement::raiseChordPaletteWindow()
{
    // The page function is looked up by its name at run time, so renaming it on one side still
    // builds but the call no longer reaches it. Without a root object nothing happens.
    if (QObject* root = rootObject())
        QMetaObject::invokeMethod(root, "raiseChordPaletteWindow");
}

void ScreenArrangement::raiseDetailEditWindow()
{
    if (QObject* root = rootObject())
        QMetaObject::invokeMethod(root, "raiseDetailEditWindow");
}

void ScreenArrangement::setAllCurrentDisplays(const QRect& rect)
{
    // Both windows start on the same display; refreshDisplay later sets each one separately.
    processWide().chordPaletteDisplay = rect;
    processWide().detailEditDisplay = rect;
}

QRect ScreenArrangement::chordPaletteDisplay()
{
    return processWide().chordPaletteDisplay;
}

QRect ScreenArrangement::detailEditDisplay()
{
    return processWide().detailEditDisplay;
}

// ---- The two separate windows ----

ScreenArrangement::WindowGeometry ScreenArrangement::chordPalette()
{
    // Filled by position, so the order must match the fields of WindowGeometry. The pointers lead
    // into this object and the process-wide values, so the result must not outlive the object. The
    // X, Y and Width strings are the keys for loading and saving; under a changed key, values
    // saved earlier are no longer found.
    return {&kChordPaletteShape,
            &m_chordPaletteWindowX,
            &m_chordPaletteWindowY,
            &m_chordPaletteWindowWidth,
            &m_chordPaletteWindowMaxWidth,
            "chordPaletteWindowX",
            "chordPaletteWindowY",
            "chordPaletteWindowWidth",
            "setChordPaletteGeometry",
            &processWide().chordPaletteDisplay,
            &processWide().chordPaletteScreenPoint,
            &ScreenArrangement::chordPaletteWindowMaxWidthChanged};
}

ScreenArrangement::WindowGeometry ScreenArrangement::detailEdit()
{
    return {&kDetailEditShape,
            &m_detailEditWindowX,
            &m_detailEditWindowY,
            &m_detailEditWindowWidth,
            &m_detailEditWindowMaxWidth,
            "detailEditWindowX",
            "detailEditWindowY",
            "detailEditWindowWidth",
            "setDetailEditGeometry",
            &processWide().detailEditDisplay,
            &processWide().detailEditScreenPoint,
            &ScreenArrangement::detailEditWindowMaxWidthChanged};
}

// Finds the widest window of the design's proportions that fits below the title bar. For 1180 x
// 720 on a 1920 x 1040 display with a 40 pixel title bar, 720 * 1920 exceeds 1000 * 1180, so the
// height decides: 1180 * 1000 / 720 = 1638. An empty display ends at minWidth through the clamp.
// The products are compared in 64 bits, which avoids both overflow and rounding.
int ScreenArrangement::fittedMaxWidth(const WindowShape& shape, const QRect& display, int titlebarHeight)
{
    const int64_t availW = display.width();
    const int64_t availH = int64_t{display.height()} - titlebarHeight;
    int64_t width = availW;
    // Limited by the height when the design is taller than the space's aspect.
    if (int64_t{shape.designHeight} * availW > availH * shape.designWidth)
        width = int64_t{shape.designWidth} * availH / shape.designHeight;
    return static_cast<int>(std::clamp<int64_t>(width, shape.minWidth, shape.maxWidth));
}

void ScreenArrangement::updateMaxWidth(const WindowGeometry& w)
{
    *w.maxWidth = fittedMaxWidth(*w.shape, *w.display, m_titlebarHeight);
    // Calls the window's own signal through a member pointer, whether or not the width changed.
    emit(this->*w.maxWidthChanged)();
    qCDebug(lcViewModels) << "maxWidth" << w.shape->designWidth << w.shape->designHeight;
}

void ScreenArrangement::updateChordPaletteMaxWidth()
{
    updateMaxWidth(chordPalette());
}

void ScreenArrangement::updateDetailEditMaxWidth()
{
    updateMaxWidth(detailEdit());
}

void ScreenArrangement::fitGeometry(const WindowGeometry& w)
{
    // Works on copies: the result goes to the page function, and the stored fields are not touched
    // here.
    int x = *w.x;
    int y = *w.y;
    int width = *w.width;
    // The height always follows from the width: 550 * 0.6101695 truncates to 335.
    const auto heightOf = [&](int wd) { return static_cast<int>(std::trunc(static_cast<float>(wd) * w.shape->aspect)); };
    QRect allowed = *w.display;
    // setTop moves only the top edge, so the area shrinks by the title bar and its bottom stays. A
    // window placed at the top of this area leaves room for its title bar.
    allowed.setTop(allowed.top() + m_titlebarHeight);
    const bool inside = allowed.contains(QRect(x, y, width, heightOf(width)));
    // The window is first moved to the top left corner at its own size, and only if it still does
    // not fit does it take the fallback width.
    if (!inside) {
        x = allowed.left();
        y = allowed.top();
        if (!allowed.contains(QRect(x, y, width, heightOf(width))))
            width = w.shape->fallbackWidth;
    }
    qCDebug(lcViewModels) << (w.shape == &kChordPaletteShape ? "fitChordPalette" : "fitDetailEdit")
                          << (inside ? "true" : "false") << x << y << width << heightOf(width);
    // Called even when the window already fits, so the page gets the geometry each time. Functions
    // written in QML take their arguments as QVariant, hence the wrapping.
    if (QObject* root = rootObject())
        QMetaObject::invokeMethod(root, w.pageFunction, Q_ARG(QVariant, QVariant(x)), Q_ARG(QVariant, QVariant(y)),
                                  Q_ARG(QVariant, QVariant(width)));
}

void ScreenArrangement::fitChordPaletteGeometryToDesctop()
{
    fitGeometry(chordPalette());
}

void ScreenArrangement::fitDetailEditGeometryToDesctop()
{
    fitGeometry(detailEdit());
}

void ScreenArrangement::loadGeometry(const WindowGeometry& w)
{
    // Without the service the fields keep the values they have.
    if (m_services.getInt) {
        m_services.getInt(QString::fromLatin1(w.keyX), *w.x);
        m_services.getInt(QString::fromLatin1(w.keyY), *w.y);
        m_services.getInt(QString::fromLatin1(w.keyWidth), *w.width);
    }
    qCDebug(lcViewModels) << (w.shape == &kChordPaletteShape ? "loadChordPaletteGeometry" : "loadDetailEditGeometry")
                          << *w.x << *w.y << *w.width;
}

void ScreenArrangement::saveGeometry(const WindowGeometry& w)
{
    if (!m_services.setInt)
        return;
    m_services.setInt(QString::fromLatin1(w.keyX), *w.x);
    m_services.setInt(QString::fromLatin1(w.keyY), *w.y);
    m_services.setInt(QString::fromLatin1(w.keyWidth), *w.width);
}

void ScreenArrangement::loadChordPaletteGeometry()
{
    loadGeometry(chordPalette());
}

void ScreenArrangement::loadDetailEditGeometry()
{
    loadGeometry(detailEdit());
}

void ScreenArrangement::saveChordPaletteGeometry()
{
    saveGeometry(chordPalette());
}

void ScreenArrangement::saveDetailEditGeometry()
{
    saveGeometry(detailEdit());
}

void ScreenArrangement::saveWindowGeometry()
{
    saveChordPaletteGeometry();
    saveDetailEditGeometry();
}

void ScreenArrangement::setChordPaletteCurrentDisplay(int x, int y)
{
    // Only records the point; the display itself changes when screenChanged runs, so this has to
    // be called before it.
    processWide().chordPaletteScreenPoint = QPoint(x, y);
    qCDebug(lcViewModels) << "setChordPaletteCurrentDisplay" << x << y;
}

void ScreenArrangement::setDetailEditCurrentDisplay(int x, int y)
{
    processWide().detailEditScreenPoint = QPoint(x, y);
    qCDebug(lcViewModels) << "setDetailEditCurrentDisplay" << x << y;
}

void ScreenArrangement::refreshDisplay(const WindowGeometry& w)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    qCDebug(lcViewModels) << "screenList:size " << screens.size();
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen is the fallback when no screen contains the point, and an empty rectangle
    // when there is no primary screen either.
    QRect display = primary ? primary->availableGeometry() : QRect();
    for (QScreen* screen : screens) {
        // The point is matched against the full screen, but the available area is kept, which
        // leaves out space reserved by the system such as task bars.
        if (screen->geometry().contains(*w.screenPoint)) {
            display = screen->availableGeometry();
            qCDebug(lcViewModels) << "hitDisplay " << screen->name() << *w.screenPoint;
            break;
        }
        qCDebug(lcViewModels) << "NO hitDisplay " << screen->name() << *w.screenPoint;
    }
    qCDebug(lcViewModels) << "availableGeometry " << display;
    *w.display = display;
    // The display must be stored by now, because updateMaxWidth reads it through the same pointer.
    // The saved position and width are read again on each screen change.
    loadGeometry(w);
    updateMaxWidth(w);
}

void ScreenArrangement::screenChanged(int inWindowID)
{
    // ID 0 refreshes both windows, 1 the chord palette and 2 the detail edit window; other IDs do
    // nothing.
    if (inWindowID == 0 || inWindowID == 1)
        refreshDisplay(chordPalette());
    if (inWindowID == 0 || inWindowID == 2)
        refreshDisplay(detailEdit());
}

} // namespace tess
