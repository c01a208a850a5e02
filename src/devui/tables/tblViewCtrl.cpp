/*
 * Fills table models from the song and the core, and turns clicks and check marks into signals.
 * The base class puts its model on the view; each derived constructor then calls setUpView to
 * install its delegate and column widths. Double clicks travel from the delegate through
 * onDoubleClicked to signalDoubleClicked, while check marks and candidate buttons have slots of
 * their own. An update reuses the items already in the model. The view may be null or die first,
 * so it is tested before use, whereas the model is there for the controller's whole life.
 */
#include "devui/tables/tblViewCtrl.h"

#include "devui/DevUi.h"
#include "devui/tables/ComboBoxItemDelegate.h"
#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilChordNames.h"
#include "model/CSmfUtilTimePos.h"
#include "model/NameTables.h"

#include <QComboBox>
#include <QHeaderView>

#include <algorithm>

namespace tess {

namespace {

const QString kError = QStringLiteral("Error");
const QString kDash = QStringLiteral("-");

// Clamps before narrowing to 16 bits: 70000 becomes 65535, where a bare cast would wrap it to
// 4464, and -1 becomes 0.
uint16_t songDivision(const CInfoSmf& info)
{
    return static_cast<uint16_t>(std::clamp(info.division, 0, 0xFFFF));
}

// The format must hold exactly three int conversions, for bar, beat and tick within the beat,
// because the compiler cannot check a format passed in. With "%d : %d : %03d", the values 2, 1 and
// 30 read "2 : 1 : 030".
QString barBeatTick(uint32_t tick, const CInfoSmf& info, const char* format)
{
    int32_t bar = 0;
    uint16_t beat = 0;
    uint16_t inBeat = 0;
    discard(CSmfUtilTimePos::tickToBarBeatTick(tick, info.TS, songDivision(info), bar, beat, inBeat), "infallible");
    return QString::asprintf(format, bar, int{beat}, int{inBeat});
}

} // namespace

// The model gets no parent, so the destructor has to delete it. It goes on the view at once
// because setUpView can size only columns that exist.
tblViewCtrl::tblViewCtrl(int rows, int columns, QTableView* view)
    : m_view(view), m_model(new QStandardItemModel(rows, columns))
{
    if (m_view)
        m_view->setModel(m_model);
}

tblViewCtrl::~tblViewCtrl()
{
    // The delegate points back to this controller, so it must not outlive it. The view is made to
    // let go of delegate and model before each is deleted. If the view died first, the QPointer is
    // null and only the model is left to free.
    if (m_view) {
        QAbstractItemDelegate* d = m_view->itemDelegate();
        m_view->setItemDelegate(nullptr);
        delete d;
        m_view->setModel(nullptr);
    }
    delete m_model; // its items go with it
}

// Does nothing by default, so a controller that shows no data of its own need not override it.
void tblViewCtrl::updateTable() {}

void tblViewCtrl::setHeaderText(QStandardItemModel* model, int column, const QString& text)
{
    // Leaving an existing item alone lets every update call this without replacing headers.
    if (!model->horizontalHeaderItem(column))
        model->setHorizontalHeaderItem(column, new QStandardItem(text));
}

void tblViewCtrl::setCellText(QStandardItemModel* model, int row, int column, const QString& text,
                              Qt::Alignment alignment, int role)
{
    // An existing item is reused, so what else it carries, such as a background colour, survives a
    // refill. A new one is filled first and then given to the model, which owns it from then on
    // and grows if the cell lies outside its present size.
    QStandardItem* item = model->item(row, column);
    const bool fresh = item == nullptr;
    if (fresh)
        item = new QStandardItem;
    item->setTextAlignment(alignment);
    // QStandardItem keeps EditRole and DisplayRole as the same data, so either role sets the text
    // shown.
    item->setData(text, role);
    if (fresh)
        model->setItem(row, column, item);
}

void tblViewCtrl::setUpView(std::initializer_list<double> widths, ComboBoxItemDelegate* delegate)
{
    if (!m_view)
        return;
    int column = 0;
    // The width is measured once, so later resizing leaves the columns as they are. A fraction of
    // 0.4 in a view 500 wide gives 200. The fractions need not add up to 1: those of the track
    // table come to 1.2.
    const int viewWidth = m_view->width();
    for (double w : widths)
        m_view->setColumnWidth(column++, static_cast<int>(viewWidth * w));
    // Fetched before the replacement, because setItemDelegate does not delete the delegate it
    // displaces.
    QAbstractItemDelegate* old = m_view->itemDelegate();
    m_view->setItemDelegate(delegate);
    // The view's own default delegate is its child; ours replace it for good.
    if (old && old != delegate)
        delete old;
    connect(delegate, &ComboBoxItemDelegate::signalDoubleClicked, this, &tblViewCtrl::onDoubleClicked);
}

void tblViewCtrl::setRowHeights(int height)
{
    if (!m_view)
        return;
    // Only rows present now are sized, so a table whose row count changes must call this again
    // after setRowCount.
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_view->setRowHeight(r, height);
}

void tblViewCtrl::OnVerticalScrollBarChanged(int value)
{
    emit signalsVerticalScrollBar(value);
}

void tblViewCtrl::OnDoubleClicked(int row, int column)
{
    emit signalDoubleClicked(row, column);
}

// This is the slot setUpView connects; it differs from OnDoubleClicked only in the case of its
// first letter.
void tblViewCtrl::onDoubleClicked(int row, int column)
{
    emit signalDoubleClicked(row, column);
}

// Track table ----------------------------------------------------------------

tblViewCtrl_Trk::tblViewCtrl_Trk(int rows, QTableView* view, CInfoSmf* info) : tblViewCtrl(rows, 5, view), m_info(info)
{
    // The height is divided by two more than the row count: 16 rows in a view 360 high get 360 /
    // 18 = 20 each.
    setUpView({0.1, 0.1, 0.4, 0.3, 0.3}, new ComboBoxItemDelegateTrk(this, view));
    if (m_view)
        setRowHeights(m_view->height() / (rows + 2));
    connect(m_model, &QStandardItemModel::itemChanged, this, &tblViewCtrl_Trk::onItemChanged);
}

void tblViewCtrl_Trk::updateTable()
{
    // Filling the cells is no edit: nobody hears of it.
    disconnect(m_model, &QStandardItemModel::itemChanged, this, &tblViewCtrl_Trk::onItemChanged);
    // Without song information no cell is touched, and only the headers are set.
    const int n = m_info ? m_info->getTrkInfoCount() : 0;
    for (int i = 0; i < n; ++i) {
        const bool flags[2] = {m_info->isTrkEnable(i), m_info->isTrkMelo(i)};
        for (int c = 0; c < 2; ++c) {
            setCellText(m_model, i, c, QString(), kRight, Qt::EditRole);
            // setCellText has just made sure that the item exists, so this is not null.
            QStandardItem* item = m_model->item(i, c);
            item->setCheckable(true);
            item->setCheckState(flags[c] ? Qt::Checked : Qt::Unchecked);
        }
        uint8_t msb = 0, lsb = 0, program = 0;
        m_info->getTrkProgram(i, msb, lsb, program);
        // The program is shown counted from 1: bank bytes 0 and 0 with program 0 read "( 0 - 0 - 1
        // )". The sum is an int, so 255 shows as 256 and does not wrap.
        setCellText(m_model, i, 2, QStringLiteral("( %1 - %2 - %3 )").arg(msb).arg(lsb).arg(program + 1), kLeft);
        setCellText(m_model, i, 3, devui::nameOf(kAtriNames, m_info->getTrkAtri(i), kError), kLeft);
        setCellText(m_model, i, 4, devui::nameOf(kRoleNames, m_info->getTrkRole(i), kError), kLeft);
        for (int c = 2; c < 5; ++c)
            m_model->item(i, c)->setCheckable(false);
    }
    // Pairs with the disconnect at the top. A return added between the two would leave the table
    // silent to the user's check marks.
    connect(m_model, &QStandardItemModel::itemChanged, this, &tblViewCtrl_Trk::onItemChanged);
    const char* headers[] = {"A", "M", "Prog.", "Atri.", "Role"};
    for (int c = 0; c < 5; ++c)
        setHeaderText(m_model, c, QString::fromLatin1(headers[c]));
}

// Hears of a change to any cell, not just the check boxes in columns 0 and 1. A cell without a
// check mark reports false, so a listener has to look at the column too.
void tblViewCtrl_Trk::onItemChanged(QStandardItem* item)
{
    if (item)
        emit signalItemChanged(item->row(), item->column(), item->checkState() == Qt::Checked);
}

// Section table --------------------------------------------------------------

tblViewCtrl_Sec::tblViewCtrl_Sec(int rows, QTableView* view, VelbrookCore* core, QComboBox* sectionCombo)
    : tblViewCtrl(rows, 3, view), m_core(core), m_sectionCombo(sectionCombo)
{
    setUpView({0.2, 0.3, 0.3}, new ComboBoxItemDelegateSection(this, view));
    if (m_view)
        setRowHeights(m_view->height() / (rows + 2));
}

void tblViewCtrl_Sec::updateTable()
{
    if (!m_core)
        return;
    // This is a copy, so the search and all the rows work on one state of the sections.
    const CFabricateSec secs = m_core->getAnadInfo()->fabriSec;
    const std::string name = m_sectionCombo ? m_sectionCombo->currentText().toStdString() : std::string();
    const int n = m_core->getSmfInfo()->getTrkInfoCount();
    int32_t found = -1;
    // compareSecName returns zero on a match, hence the negation. The first match wins; with none,
    // found stays -1 and every row shows dashes.
    for (int32_t i = 0; i < static_cast<int32_t>(secs.sections.size()); ++i)
        if (!secs.compareSecName(i, name)) {
            found = i;
            break;
        }
    for (int j = 0; j < n; ++j) {
        // found is tested first, so -1 never reaches the section's methods. A section with 10
        // tracks in a song of 16 fills rows 0 to 9 and puts dashes in 10 to 15.
        if (found < 0 || j >= secs.getTrkInfoCount(found)) {
            setCellText(m_model, j, 0, kDash, kRight, Qt::EditRole);
            setCellText(m_model, j, 1, kDash, kLeft);
            setCellText(m_model, j, 2, kDash, kLeft);
            continue;
        }
        const auto ch = static_cast<uint8_t>(j);
        setCellText(m_model, j, 0, devui::nameOf(kAtriNames, secs.getTrkAtri(found, ch), kError), kRight,
                    Qt::EditRole);
        setCellText(m_model, j, 1, devui::nameOf(kStylePartNames, secs.getTrkPart(found, ch), kDash), kLeft);
        const tSecKind kind = secs.getSecKind(found);
        constexpr uint8_t kMainZone = 1;
        // The section is asked only for kinds below 20; from 20 up, the fixed value 13 is looked
        // up instead.
        const uint8_t ctab = kind >= 20 ? 13 : secs.getTrkCtab(kind, ch, kMainZone);
        setCellText(m_model, j, 2, devui::nameOf(kCtabNames, ctab, QString()), kLeft);
    }
    const char* headers[] = {"Atri.", "StylePart", "CTab"};
    for (int c = 0; c < 3; ++c)
        setHeaderText(m_model, c, QString::fromLatin1(headers[c]));
}

// Candidate table ------------------------------------------------------------

tblViewCtrl_SecCandi::tblViewCtrl_SecCandi(QTableView* view, VelbrookCore* core)
    : tblViewCtrl(0, 7, view), m_core(core)
{
    auto* delegate = new ComboBoxItemDelegateSecCandi(this, view);
    setUpView({0.18, 0.18, 0.08, 0.1, 0.08, 0.13, 0.17}, delegate);
    // setUpView connects double clicks only, so the button signal of this delegate needs its own
    // link.
    connect(delegate, &ComboBoxItemDelegateSecCandi::signalsButtonClicked, this, &tblViewCtrl_SecCandi::onButtonClicked);
}

namespace {

// Only the low byte decides, so a kind of 0x109 counts as 9, and with rule 2 gives "<Main>2". A
// kind outside 0 to 10 gives an empty text.
QString candidateKind(const tSecCandidate& c)
{
    switch (c.kind & 0xFF) { // the low byte is the kind
    case 0:
    case 3: return QStringLiteral("Inst");
    case 1:
    case 4: return QStringLiteral("Main");
    case 2:
    case 5: return QStringLiteral("Fill");
    case 6: return QStringLiteral("(Inst)");
    case 7: return QStringLiteral("(Main)");
    case 8: return QStringLiteral("(Fill)");
    case 9: return QStringLiteral("<Main>%1").arg(c.rule);
    case 10: return QStringLiteral("<Fill>%1").arg(c.rule);
    default: return {};
    }
}

} // namespace

void tblViewCtrl_SecCandi::updateTable()
{
    if (!m_core)
        return;
    const std::vector<tSecCandidate>& list = *m_core->getSectionCandidates();
    const CInfoSmf& info = *m_core->getSmfInfo();
    mixerMngr* mixer = m_core->getMixer();
    const tTimeSig song = timeSigMngr(mixer->getSections(), &mixer->getSetup()).getSongTimeSignature();
    // A meter without a length counts no bars.
    const uint32_t barLen = CSmfUtilTimePos::barLength(songDivision(info), song.numerator, song.denominator);
    const int rows = static_cast<int>(list.size());
    // Row i shows candidate i of the list; onButtonClicked relies on this to get from a row back
    // to its candidate.
    m_model->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const tSecCandidate& c = list[static_cast<size_t>(i)];
        setCellText(m_model, i, 0, barBeatTick(c.timeS, info, "%d : %d : %03d"), kLeft);
        setCellText(m_model, i, 1, barBeatTick(c.timeE, info, "%d : %d : %03d"), kLeft);
        // Widened to signed 64 bits so that an end before its start gives a negative span and does
        // not wrap. Only whole bars count: 5000 ticks with bars of 1920 show 2.
        const int64_t span = int64_t{c.timeE} - int64_t{c.timeS};
        setCellText(m_model, i, 2, QString::number(barLen == 0 ? 0 : span / barLen), kLeft);
        setCellText(m_model, i, 3, candidateKind(c), kLeft);
        // The empty text creates the item that onChangeIndicate_SecCandi colours later; it skips
        // cells that have none.
        setCellText(m_model, i, 4, QString(), kLeft);
        setCellText(m_model, i, 6, QString::fromStdString(c.name), kLeft);
    }
    setRowHeights(25);
    const char* headers[] = {"start", "end", "bars", "kind", "play", "assign", "assigned"};
    for (int c = 0; c < 7; ++c)
        setHeaderText(m_model, c, QString::fromLatin1(headers[c]));
}

void tblViewCtrl_SecCandi::onButtonClicked(int row, int column)
{
    // A click in a column other than these two maps to -1 and is dropped.
    const int action = column == kPlayColumn ? Play : column == kAssignColumn ? Assign : -1;
    if (action < 0 || !m_core)
        return;
    const std::vector<tSecCandidate>& list = *m_core->getSectionCandidates();
    // The row comes from the table as last filled but the list is read now, so it may have become
    // shorter.
    if (row < 0 || row >= static_cast<int>(list.size()))
        return;
    const tSecCandidate& c = list[static_cast<size_t>(row)];
    emit signalsButtonClicked(c.timeS, c.timeE, action, row);
}

void tblViewCtrl_SecCandi::onChangeIndicate_SecCandi(int row, int column, bool on)
{
    QColor colour;
    // Only the kind and play columns take a colour, and switching off paints white; other columns
    // are ignored.
    if (column == 3)
        colour = on ? QColor(Qt::lightGray) : QColor(Qt::white);
    else if (column == kPlayColumn)
        colour = on ? QColor(Qt::cyan) : QColor(Qt::white);
    else
        return;
    const int rows = m_core ? static_cast<int>(m_core->getSectionCandidates()->size()) : 0;
    // With three candidates, -1 covers rows 0 to 2. Without a core rows is 0, so last is -1 and
    // the loop does not run.
    const int first = row == -1 ? 0 : row;
    const int last = row == -1 ? rows - 1 : row;
    for (int r = std::max(first, 0); r <= last && r < m_model->rowCount(); ++r)
        if (QStandardItem* item = m_model->item(r, column))
            item->setBackground(colour);
}

// Chord table ----------------------------------------------------------------

tblViewCtrl_ChordInfo::tblViewCtrl_ChordInfo(QTableView* view, CInfoSmf* info, uint32_t sectionStart,
                                             std::vector<tChordInfo>* chords)
    : tblViewCtrl(0, 4, view), m_info(info), m_sectionStart(sectionStart), m_chords(chords)
{
    setUpView({0.7, 1.0, 0.7, 0.7}, new ComboBoxItemDelegateChordInfo(this, view));
}

void tblViewCtrl_ChordInfo::updateTable()
{
    const int rows = m_chords ? static_cast<int>(m_chords->size()) : 0;
    m_model->setRowCount(rows);
    for (int i = 0; i < rows && m_info; ++i) {
        const tChordInfo& c = (*m_chords)[static_cast<size_t>(i)];
        // Adding the section start makes the position one in the whole song: a chord at 480 in a
        // section starting at 3840 is shown for tick 4320.
        setCellText(m_model, i, 0, barBeatTick(m_sectionStart + c.time, *m_info, "%d/%d/%d"), kRight);
        std::string name;
        // The result is ignored, so the cell shows whatever name holds afterwards, which is empty
        // if nothing was written.
        discard(CSmfUtilChordNames::getChordName(c, name), "best-effort");
        setCellText(m_model, i, 1, QString::fromStdString(name), kRight);
    }
    setRowHeights(25);
    const char* headers[] = {"M/B/T", "Chord", "remove", "add"};
    for (int c = 0; c < 4; ++c)
        setHeaderText(m_model, c, QString::fromLatin1(headers[c]));
}

tblViewCtrl_MixerInfo::tblViewCtrl_MixerInfo(int rows, int columns, QTableView* view)
    : tblViewCtrl(rows, columns, view)
{
    // The empty list leaves the column widths alone; only the delegate is installed.
    setUpView({}, new ComboBoxItemDelegateMixerInfo(this, view));
}

} // namespace tess
