/*
 * Shows the song's sections on a time lane and turns mouse work into requests. rebuildItems copies
 * the sections into item lists and painting reads those copies, so it has to run again after the
 * sections change; refresh alone redraws the old ones. A press stores the start of a drag or the
 * target of the context menu, moves turn the drag into a snapped tick area, and the release
 * announces it. The menu slots read the stored target or area, ask through a dialog and emit a
 * signal; the song itself is not edited here.
 */
#include "devui/timeline/SectionAssignView.h"

#include "app/QMLDialog.h"
#include "devui/DevUi.h"
#include "devui/dialogs/dlgChangePartAssign.h"
#include "devui/dialogs/dlgUpdateSec.h"
#include "devui/timeline/LanePaint.h"
#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilTimePos.h"
#include "model/NameTables.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>

namespace tess {

namespace {

constexpr int kSectionSlots = 20;
// Pickers answer a kind 0..20 (20: no section).
constexpr int kMaxKindAnswer = 20;

bool isKindAnswer(int index)
{
    return index >= 0 && index <= kMaxKindAnswer;
}

QString kindName(int kind)
{
    return kind < 0 ? QString() : devui::nameOf(kSecKindNames, static_cast<size_t>(kind), QString());
}

} // namespace

SectionAssignView::SectionAssignView(QWidget* parent) : SmfView(parent)
{
    if (buildMenu() != 0)
        QMLDialog::ShowMessageDialog(QMLDialog::kError, "Viewer", "context menu creation error!", "OK", "OK");
}

// Creates the actions once, owned by the view, and returns 0 when all were stored. The entry order
// is fixed by contextMenuEvent, which finds Change, Remove and Swap Part Assign at positions 3, 4
// and 5; a new entry ahead of them has to move those constants too.
uint32_t SectionAssignView::buildMenu()
{
    struct Entry {
        const char* text;
        void (SectionAssignView::*slot)();
    };
    static constexpr Entry kEntries[] = {
        {QT_TR_NOOP("Change Section Area"), &SectionAssignView::onUpdateSection},
        {QT_TR_NOOP("Clear Section"), &SectionAssignView::onClearSection},
        {QT_TR_NOOP("Swap Section"), &SectionAssignView::onSwapSection},
        {QT_TR_NOOP("Change Part Assign"), &SectionAssignView::onChangePartAssign},
        {QT_TR_NOOP("Remove Part Assign"), &SectionAssignView::onRemovePartAssign},
        {QT_TR_NOOP("Swap Part Assign"), &SectionAssignView::onSwapPartAssign},
    };
    for (const Entry& e : kEntries) {
        auto* action = new QAction(tr(e.text), this);
        connect(action, &QAction::triggered, this, e.slot);
        m_menuActions.push_back(action);
    }
    return m_menuActions.size() == std::size(kEntries) ? 0u : 0x80000001u;
}

void SectionAssignView::setAreaSnap(bool snapStart, bool snapEnd)
{
    m_snapStart = snapStart;
    m_snapEnd = snapEnd;
}

void SectionAssignView::setSelectArea(int start, int end)
{
    m_areaStart = start;
    m_areaEnd = end;
    update();
}

void SectionAssignView::refresh()
{
    if (m_core)
        repaint();
}

void SectionAssignView::rebuildItems()
{
    m_sectionItems.clear();
    m_trackItems.clear();
    if (m_core) {
        const CFabricateSec& secs = m_core->getAnadInfo()->fabriSec;
        for (int32_t i = 0; i < static_cast<int32_t>(secs.sections.size()); ++i) {
            const auto timeS = static_cast<uint32_t>(secs.getSecTimeS(i));
            const auto timeE = static_cast<uint32_t>(secs.getSecTimeE(i));
            std::string name = secs.getSecName(i);
            const int32_t tracks = secs.getTrkInfoCount(i);
            for (int32_t j = 0; j < tracks; ++j)
                m_trackItems.push_back({timeS, timeE, j, secs.getTrkPart(i, static_cast<uint8_t>(j)), name});
            // The name is moved only here, after the loop above has copied it into the track
            // items.
            m_sectionItems.push_back({timeS, timeE, std::move(name)});
        }
    }
    repaint();
}

bool SectionAssignView::inside(QPoint at) const
{
    return at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
}

// Any button stores the start point; the right button also settles which section and channel row
// the menu will act on. A miss is stored as -1, and the part assign slots test for that.
void SectionAssignView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!inside(at))
        return;
    m_pressX = at.x();
    m_pressY = at.y();
    if (event->button() != Qt::RightButton)
        return;
    const uint32_t tick = xToTick(at.x());
    m_menuSection = -1;
    for (int slot = 0; m_core && slot < kSectionSlots; ++slot) {
        uint32_t s = 0;
        uint32_t e = 0;
        // The range is half open, so where one section ends at 1920 and the next begins there,
        // tick 1920 belongs to the later one.
        if (m_core->getSectionRange(static_cast<uint32_t>(slot), s, e) && s <= tick && tick < e) {
            m_menuSection = slot;
            break;
        }
    }
    // With rows 20 pixels high, y = 45 gives row 2, which the menu dialogs show as ch3. A row
    // height of 0 counts as row 0, avoiding a division by zero.
    const int row = m_rowHeight > 0 ? at.y() / m_rowHeight : 0;
    m_menuRow = row < channelRows() ? row : -1;
}

// Turns the pixel span of a drag into m_areaStart and m_areaEnd. One edge is rounded to a bar
// using the whole meter list and is then handed to stepBars, which places the other edge by the
// song's single meter, so the snapped edge has to be computed first. With both flags set the start
// is the snapped one. Without a core or a snap flag the area keeps its old value.
void SectionAssignView::areaFromDrag(int lo, int hi)
{
    if (!m_core || (!m_snapStart && !m_snapEnd))
        return;
    const uint16_t div = division();
    const std::vector<tTimeSig>& sigs = m_core->getSmfInfo()->TS;
    mixerMngr* mixer = m_core->getMixer();
    const tTimeSig song = timeSigMngr(mixer->getSections(), &mixer->getSetup()).getSongTimeSignature();
    // A meter without a bar length gives no grid: the area stays.
    if (CSmfUtilTimePos::barLength(div, song.numerator, song.denominator) == 0)
        return;
    constexpr uint8_t kDown = 1;
    constexpr uint8_t kUp = 0;
    constexpr uint8_t kBackward = 1;
    constexpr uint8_t kForward = 0;
    if (m_snapStart) {
        const uint32_t start = CSmfUtilTimePos::roundToBar(div, sigs, xToTick(lo), kDown);
        const uint32_t end = CSmfUtilTimePos::stepBars(div, song, xToTick(hi), start, kForward, 0);
        m_areaStart = static_cast<int>(start);
        m_areaEnd = static_cast<int>(end);
    } else {
        const uint32_t end = CSmfUtilTimePos::roundToBar(div, sigs, xToTick(hi), kUp);
        const uint32_t start = CSmfUtilTimePos::stepBars(div, song, xToTick(lo), end, kBackward, 0);
        m_areaStart = static_cast<int>(start);
        m_areaEnd = static_cast<int>(end);
    }
}

void SectionAssignView::reportArea(QPoint at)
{
    emit signalUpdateMessage(QStringLiteral("mouse moved [ %1 , %2 ] -> [ %3 - %4 ] %5")
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(m_areaStart)
                                 .arg(m_areaEnd)
                                 .arg(m_snapStart ? QStringLiteral("snapS") : QStringLiteral("snapE")));
    update();
}

void SectionAssignView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        emit signalUpdateMessage(QStringLiteral("mouse moved [ %1 , %2 ] out of window").arg(at.x()).arg(at.y()));
        return;
    }
    if (!inside(at))
        return;
    // The two are sorted, so a drag to the left works like one to the right: press at 300, pointer
    // at 120 gives 120 to 300.
    areaFromDrag(std::min(at.x(), m_pressX), std::max(at.x(), m_pressX));
    reportArea(at);
}

void SectionAssignView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !inside(at))
        return;
    // At most one pixel of sideways travel counts as a click: a press at 100 accepts 99 to 101.
    // With a snap flag set, the area then shrinks to one bar line, start and end being equal. A
    // longer drag keeps the area its last move set.
    if (m_pressX - 2 < at.x() && at.x() < m_pressX + 2) {
        const int p = std::min(at.x(), m_pressX);
        if (m_core && (m_snapStart || m_snapEnd)) {
            const uint8_t down = m_snapStart ? 1 : 0;
            const uint32_t t = CSmfUtilTimePos::roundToBar(division(), m_core->getSmfInfo()->TS, xToTick(p), down);
            m_areaStart = m_areaEnd = static_cast<int>(t);
        }
        reportArea(at);
    }
    emit signalsChangeArea(m_areaStart, m_areaEnd);
}

// The menu only borrows the actions, so they outlive it and the part assign entries are enabled
// afresh at each opening. exec blocks here until the menu closes.
void SectionAssignView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (QAction* a : m_menuActions)
        menu.addAction(a);
    // Change and Remove act on the channel under the press; Swap picks its two.
    constexpr size_t kChange = 3, kRemove = 4, kSwap = 5;
    if (m_menuActions.size() > kSwap) {
        m_menuActions[kChange]->setEnabled(m_menuSection >= 0 && m_menuRow >= 0);
        m_menuActions[kRemove]->setEnabled(m_menuSection >= 0 && m_menuRow >= 0);
        m_menuActions[kSwap]->setEnabled(m_menuSection >= 0);
    }
    menu.exec(event->globalPos());
}

QString SectionAssignView::menuTarget(const QString& what) const
{
    return QStringLiteral("%1 - %2 - ch%3").arg(what, kindName(m_menuSection)).arg(m_menuRow + 1);
}

void SectionAssignView::onUpdateSection()
{
    dlgUpdateSec dlg(this);
    dlg.setWindowTitle(QStringLiteral("Update Section"));
    dlg.label()->setText(QStringLiteral("Update section assign by selected area."));
    dlg.cmbSec2()->hide();
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int kind = dlg.cmbSec1()->currentIndex();
    if (isKindAnswer(kind))
        emit signalsUpdateSection(kind, static_cast<ulng>(m_areaStart), static_cast<ulng>(m_areaEnd));
}

void SectionAssignView::onClearSection()
{
    dlgUpdateSec dlg(this);
    if (m_menuSection >= 0)
        dlg.cmbSec1()->setCurrentIndex(m_menuSection);
    dlg.setWindowTitle(QStringLiteral("Clear Section"));
    dlg.label()->setText(QStringLiteral("Clear section assign."));
    dlg.cmbSec2()->hide();
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int kind = dlg.cmbSec1()->currentIndex();
    if (isKindAnswer(kind))
        emit signalsClearSection(kind);
}

void SectionAssignView::onSwapSection()
{
    dlgUpdateSec dlg(this);
    if (m_menuSection >= 0)
        dlg.cmbSec1()->setCurrentIndex(m_menuSection);
    // The second picker starts without a choice; accepting it like that gives -1, and the test at
    // the end sends nothing.
    dlg.cmbSec2()->setCurrentIndex(-1);
    dlg.cmbSec2()->show();
    dlg.setWindowTitle(QStringLiteral("Swap Section"));
    dlg.label()->setText(QStringLiteral("Swap section assign."));
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int first = dlg.cmbSec1()->currentIndex();
    const int second = dlg.cmbSec2()->currentIndex();
    if (isKindAnswer(first) && isKindAnswer(second))
        emit signalsSwapSection(first, second);
}

void SectionAssignView::onChangePartAssign()
{
    if (m_menuSection < 0 || m_menuRow < 0)
        return;
    dlgChangePartAssign dlg(this);
    dlg.fillPartList();
    dlg.cmbPart2()->hide();
    dlg.setWindowTitle(QStringLiteral("Change Part Assign"));
    dlg.label()->setText(menuTarget(QStringLiteral("Change Part Assign")));
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The list position is sent less one: the first entry sends -1, the fourth sends 2. No choice
    // at all also reads as -1 here and is filtered out before the subtraction.
    const int item = dlg.cmbPart1()->currentIndex();
    if (item >= 0)
        emit signalsChangePartAssign(m_menuSection, m_menuRow, item - 1);
}

// Removal goes out through the same signal as a change, with 16 in place of a part, so a receiver
// has to handle that value as well.
void SectionAssignView::onRemovePartAssign()
{
    if (m_menuSection < 0 || m_menuRow < 0)
        return;
    constexpr unsigned kOkButton = 1;
    constexpr int kNoPart = 16;
    const unsigned answer = QMLDialog::ShowMessageDialog(
        QMLDialog::kQuestion, "Remove Part Assign", menuTarget(QStringLiteral("Remove Part Assign")).toStdString(),
        "CANCEL", "OK");
    if (answer == kOkButton)
        emit signalsChangePartAssign(m_menuSection, m_menuRow, kNoPart);
}

void SectionAssignView::onSwapPartAssign()
{
    // The picker names both channels: the lane needs no row of its own.
    if (m_menuSection < 0)
        return;
    dlgChangePartAssign dlg(this);
    dlg.fillChannelNumbers();
    dlg.cmbPart2()->show();
    dlg.setWindowTitle(QStringLiteral("Swap Part Assign"));
    dlg.label()->setText(QStringLiteral("Swap Part Assign"));
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Positions go out as they are, without the one that Change Part Assign takes off; the first
    // entry sends 0.
    const int first = dlg.cmbPart1()->currentIndex();
    const int second = dlg.cmbPart2()->currentIndex();
    if (first >= 0 && second >= 0)
        emit signalsSwapPartAssign(m_menuSection, first, second);
}

// Compares names, not positions, so every section bearing the current name gets the highlight
// colour.
QColor SectionAssignView::sectionColour(const std::string& name) const
{
    return name == m_currentSectionName ? QColor(255, 156, 255) : QColor(255, 255, 64);
}

// Lines and name are drawn before their section's fill, which lies half transparent over them.
void SectionAssignView::drawSections(QPainter& p)
{
    const int h1 = height() - 1;
    for (const SectionItem& item : m_sectionItems) {
        const int xs = tickToX(item.timeS);
        p.drawLine(xs, 0, xs, h1);
        p.drawText(xs + 2, h1 - 2, QString::fromStdString(item.name));
        const int xe = tickToX(item.timeE);
        p.drawLine(xe, 0, xe, h1);
        // Left at half opacity for the rest of the paint: later names and
        // lines draw lighter, which is how the lane has always looked.
        p.setOpacity(0.5);
        // The fill stops 3 pixels short of the end line; a section from 100 to 102 gives a right
        // edge of 99 and gets no fill.
        fillCorners(p, xs, 0, xe - 3, h1 - 3, sectionColour(item.name));
    }
}

void SectionAssignView::drawLocation(QPainter& p)
{
    const QPen old = p.pen();
    p.setPen(QColor(255, 0, 0));
    const int x = tickToX(m_location);
    p.drawLine(x, 0, x, height() - 1);
    p.setPen(old);
}

void SectionAssignView::drawSelectStart(QPainter& p)
{
    const QPen old = p.pen();
    p.setPen(QColor(100, 100, 255));
    const int x = tickToX(static_cast<uint32_t>(m_areaStart));
    p.drawLine(x, 0, x, height() - 1);
    p.setPen(old);
}

// The sections come first so that their fills do not cover the red location line or the frame.
void SectionAssignView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawSections(p);
    drawLocation(p);
    drawOpenFrame(p, width() - 1, height() - 1);
}

} // namespace tess
