/*
 * Edits a section's chord list through one table, two text fields and one button whose meaning
 * changes. A double click in the table picks the row, copies its chord into the fields and sets
 * the mode from the column; the button then carries out that mode on the list. Typed times are
 * absolute, while stored times count from the section's start, so they are converted in both
 * directions. After each successful action the table is refreshed and the selection dropped.
 */
#include "devui/dialogs/dlgChordInfo.h"

#include "app/QMLDialog.h"
#include "devui/DevUi.h"
#include "devui/dialogs/ChordTextParser.h"
#include "devui/tables/tblViewCtrl.h"
#include "document/CInfoSmf.h"
#include "model/CSmfUtil.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace tess {

namespace {

// Root an entry holds before parseChord() fills it in; m_current starts with the same value.
constexpr uint8_t kRootC = 0x31;
constexpr uint8_t kNone = tChordInfo::kUnset;

// Yields 0 for a missing song or a division outside 1 to 65535. The check comes before the
// narrowing cast: 70000 gives 0, where the bare cast would give 4464.
uint16_t divisionOf(const CInfoSmf* info)
{
    return info && info->division > 0 && info->division <= 0xFFFF ? static_cast<uint16_t>(info->division) : 0;
}

} // namespace

dlgChordInfo::dlgChordInfo(std::vector<tChordInfo>* chords, CInfoSmf* info, int32_t timeS, QWidget* parent)
    : QDialog(parent), m_chords(chords), m_info(info), m_timeS(timeS)
{
    setObjectName(QStringLiteral("dlgChordInfo"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Dialog"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblChordList"));
    grid->addWidget(m_table, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setMinimumHeight(25);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    grid->addWidget(m_frame, 1, 0);
    auto* row = new QHBoxLayout(m_frame);
    row->setContentsMargins(2, 2, 2, 2);
    m_editTime = new QLineEdit(m_frame);
    m_editTime->setObjectName(QStringLiteral("editTime"));
    m_editTime->setFixedWidth(61);
    m_editTime->setToolTip(QStringLiteral("format example .. 10/2/240"));
    m_editChord = new QLineEdit(m_frame);
    m_editChord->setObjectName(QStringLiteral("editChord"));
    m_editChord->setFixedWidth(61);
    m_editChord->setToolTip(ChordTextParser::chordToolTip());
    m_btnDo = new QPushButton(QStringLiteral("do"), m_frame);
    m_btnDo->setObjectName(QStringLiteral("btnDo"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_frame);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(m_editTime);
    row->addWidget(m_editChord);
    row->addWidget(m_btnDo);
    row->addWidget(m_buttonBox);
    devui::applyPixelFont({m_table, m_editTime, m_editChord, m_btnDo});

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &dlgChordInfo::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &dlgChordInfo::reject);
    connect(m_btnDo, &QPushButton::released, this, &dlgChordInfo::releasedBtnDo);

    // Needs m_btnDo, whose text and state it sets. With an empty list the dialog opens in Add
    // mode.
    setMode(None);
    m_ctrl = new tblViewCtrl_ChordInfo(m_table, info, static_cast<uint32_t>(timeS), chords);
    m_ctrl->setParent(this);
    m_ctrl->updateTable();
    connect(m_ctrl, &tblViewCtrl::signalDoubleClicked, this, &dlgChordInfo::onDoubleClicked);
}

dlgChordInfo::~dlgChordInfo() = default;

void dlgChordInfo::sortChords(std::vector<tChordInfo>& chords)
{
    std::stable_sort(chords.begin(), chords.end(),
                     [](const tChordInfo& a, const tChordInfo& b) { return a.time < b.time; });
}

// Any value outside EditTime to Add, None included, means "no action" and disables the button,
// unless the list is missing or empty; then the mode becomes Add.
void dlgChordInfo::setMode(uint8_t mode)
{
    // Indexed by the Mode value, so the order must follow the enum.
    static const char* const kTexts[] = {"do", "editTime", "editChord", "remove", "add"};
    if (mode < EditTime || mode > Add) {
        if (m_chords && !m_chords->empty()) {
            m_mode = None;
            m_btnDo->setText(QStringLiteral("do"));
            m_btnDo->setEnabled(false);
            return;
        }
        // Nothing to pick in an empty list: adding is the one action.
        mode = Add;
    }
    m_mode = mode;
    m_btnDo->setText(QString::fromLatin1(kTexts[mode]));
    m_btnDo->setEnabled(true);
}

bool dlgChordInfo::rowInList() const
{
    return m_chords && m_row >= 0 && static_cast<size_t>(m_row) < m_chords->size();
}

void dlgChordInfo::onDoubleClicked(const int row, const int column)
{
    // Columns 0 to 3 map to EditTime, EditChord, Remove and Add, so a double click on column 2
    // arms Remove. Another column changes the row but keeps the mode.
    if (column >= 0 && column <= 3)
        setMode(static_cast<uint8_t>(column + 1));
    m_row = row;
    if (!rowInList())
        return;
    // A copy, so the fields show the chord as it was when picked, and Add can use it after the
    // selection is dropped.
    m_current = (*m_chords)[static_cast<size_t>(row)];
    if (m_info) {
        int32_t bar = 0;
        uint16_t beat = 0;
        uint16_t tick = 0;
        // Back to absolute ticks for display. The unsigned sum also works for a chord before the
        // section: with a start of 1920, a stored -120 wraps round to 1800.
        discard(CSmfUtil::tickToBarBeatTick(static_cast<uint32_t>(m_timeS) + m_current.time, m_info->TS,
                                            divisionOf(m_info), bar, beat, tick),
                "always-ok");
        m_editTime->setText(QStringLiteral("%1/%2/%3").arg(bar).arg(beat).arg(tick));
    }
    std::string name;
    discard(CSmfUtil::getChordName(m_current, name), "best-effort");
    m_editChord->setText(QString::fromStdString(name));
}

// The start is included and the end is not: for a section from 1920 to 3840, ticks 1920 to 3839
// pass. Comparing in 64 bits avoids mixing signed and unsigned values and lets the default end,
// INT64_MAX, mean no upper limit.
bool dlgChordInfo::insideSection(uint32_t tick) const
{
    // A chord is the section's only between its start and its end; stored
    // outside, it would break the style built from the section.
    return int64_t{tick} >= m_timeS && int64_t{tick} < m_timeE;
}

void dlgChordInfo::showError()
{
    QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "ilegal format", "OK", "OK");
}

// Runs after the list has changed. setMode(None) looks at the list as it is now, so removing the
// last chord switches to Add. The row is cleared because sorting or erasing may have put another
// chord at that index.
void dlgChordInfo::finishAction(bool sort)
{
    if (sort && m_chords)
        sortChords(*m_chords);
    m_ctrl->updateTable();
    setMode(None);
    m_row = -1;
}

// Carries out the current mode. Bad input shows the error and returns before finishAction(), so
// the mode, the row and the typed text stay for another try.
void dlgChordInfo::releasedBtnDo()
{
    // Gives sigs something to refer to when there is no song information; it must live as long as
    // sigs does.
    const std::vector<tTimeSig> noSigs;
    const std::vector<tTimeSig>& sigs = m_info ? m_info->TS : noSigs;
    switch (m_mode) {
    case EditTime: {
        // If the row is no longer in the list nothing is edited, but finishAction() still resets
        // the mode and the selection.
        if (rowInList()) {
            uint32_t tick = 0;
            if (ChordTextParser::parseTime(m_editTime->text(), sigs, divisionOf(m_info), tick) != kOk ||
                !insideSection(tick)) {
                showError();
                return;
            }
            (*m_chords)[static_cast<size_t>(m_row)].time = tick - static_cast<uint32_t>(m_timeS);
        }
        // A new time can move the chord, so the list is sorted again. Changing a name or removing
        // a chord keeps the time order and needs no sort.
        finishAction(true);
        return;
    }
    case EditChord: {
        if (rowInList()) {
            // Parsed into a temporary, so a failed parse leaves the listed chord untouched. Its
            // time of 0 is never copied; the chord keeps its own.
            tChordInfo parsed{0, kRootC, kNone, kNone, kNone};
            if (ChordTextParser::parseChord(m_editChord->text().toStdString(), parsed) != kOk) {
                showError();
                return;
            }
            tChordInfo& c = (*m_chords)[static_cast<size_t>(m_row)];
            c.root = parsed.root;
            c.type = parsed.type;
            c.bassRoot = parsed.bassRoot;
            c.bassType = parsed.bassType;
        }
        finishAction(false);
        return;
    }
    case Remove:
        if (rowInList())
            m_chords->erase(m_chords->begin() + m_row);
        finishAction(false);
        return;
    case Add: {
        if (!m_chords)
            return;
        // The time here is only a placeholder, replaced below once the typed time has passed.
        tChordInfo entry{m_current.time, kRootC, kNone, kNone, kNone};
        uint32_t tick = 0;
        if (ChordTextParser::parseTime(m_editTime->text(), sigs, divisionOf(m_info), tick) != kOk
            || !insideSection(tick) || ChordTextParser::parseChord(m_editChord->text().toStdString(), entry) != kOk) {
            showError();
            return;
        }
        // Stored relative to the section: with a start of 1920, tick 2400 becomes 480.
        entry.time = tick - static_cast<uint32_t>(m_timeS);
        // Appended first, then sorted stably, so a chord added at an occupied time ends up after
        // those already there.
        m_chords->push_back(entry);
        finishAction(true);
        return;
    }
    default: return;
    }
}

} // namespace tess
