/*
 * Turns the record's kind numbers into names the page can list, and on OK turns the chosen names
 * back into kind numbers. exec shows the popup, fills the lists and waits in a nested event loop;
 * a tap handler stores the result and close ends the loop, which lets exec return. The page works
 * with list positions, and "-" stands for no section. Of the taps, only OK writes choices to the
 * record.
 */
#include "viewmodels/SelectSectionDialog.h"

#include "document/CVariConvert.h"
#include "model/NameTables.h"
#include "viewmodels/AppSeams.h"

#include <vector>

namespace tess {

namespace {

constexpr int kNamedKinds = static_cast<int>(kSecSlotNames.size()); // 18

// The table is indexed unchecked, so callers first make sure that kind lies in 0 to kNamedKinds -
// 1. The length is passed along because a string_view need not end in a zero.
QString kindName(int kind)
{
    const std::string_view name = kSecSlotNames[static_cast<size_t>(kind)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The first kind of [first, last] named `name`; -1 for none (and for "-").
int kindOfName(const QString& name, int first, int last)
{
    // Both limits must be named kinds, since every step calls kindName. The empty test keeps an
    // empty name from matching an empty table entry.
    for (int kind = first; kind <= last; ++kind)
        if (kindName(kind) == name && !name.isEmpty())
            return kind;
    return -1;
}

// The page can write any position through the property setters, so positions are tested before
// they index a list.
bool validIndex(const QStringList& list, int index)
{
    return index >= 0 && index < list.size();
}

// Appends the listed kinds' names and the trailing "-"; *selected becomes
// the position of `choice`, else of the "-".
void fillList(const std::vector<int32_t>& kinds, int32_t choice, QStringList& list, int& selected)
{
    // Starts at the place the trailing "-" will take: with three named kinds that is 3, and a
    // choice found at i = 1 changes it to 1.
    selected = static_cast<int>(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int kind = kinds[i];
        if (kind >= 0 && kind < kNamedKinds)
            list.append(kindName(kind));
        if (kind == choice)
            selected = static_cast<int>(i);
    }
    list.append(SelectSectionDialog::kNone);
}

} // namespace

SelectSectionDialog::SelectSectionDialog(CVariConvert* record, QObject* parent) : QObject(parent), m_record(record)
{
}

void SelectSectionDialog::updateLists()
{
    fillList(m_record->intros, m_record->intro, m_introList, m_secNoIntro);
    m_secNoMainA = static_cast<int>(m_record->mains.size());
    m_secNoMainB = m_secNoMainA;
    // One pass serves both Main lists: they offer the same names but each has its own preselected
    // position.
    for (size_t i = 0; i < m_record->mains.size(); ++i) {
        const int kind = m_record->mains[i];
        if (kind >= 0 && kind < kNamedKinds) {
            m_mainAList.append(kindName(kind));
            m_mainBList.append(kindName(kind));
        }
        if (kind == m_record->firstMain)
            m_secNoMainA = static_cast<int>(i);
        if (kind == m_record->secondMain)
            m_secNoMainB = static_cast<int>(i);
    }
    m_mainAList.append(kNone);
    m_mainBList.append(kNone);
    fillList(m_record->endings, m_record->ending, m_endingList, m_secNoEnding);
    // The fills are looked up from the Main lists and positions, so this has to wait until both
    // are complete.
    setFill(4);
    m_fillB = validIndex(m_mainBList, m_secNoMainB) ? fillNameOfMain(m_mainBList[m_secNoMainB]) : kNone;
    emit fillBChanged();
    // Lists are announced before positions, so the page has the new entries by the time it is told
    // which one to show.
    emit introListChanged();
    emit mainAListChanged();
    emit mainBListChanged();
    emit endingListChanged();
    emit secNoIntroChanged();
    emit secNoMainAChanged();
    emit secNoMainBChanged();
    emit secNoEndingChanged();
    emit fillAChanged();
    emit fillBChanged();
}

// Goes from the Main's name to its kind, asks the record for the fill's kind and turns that back
// into a name. An answer outside the named kinds becomes "-".
QString SelectSectionDialog::fillNameOfMain(const QString& mainName) const
{
    const int fill = m_record->findFillOfMain(kindOfName(mainName, 0, kNamedKinds - 1));
    return fill >= 0 && fill < kNamedKinds ? kindName(fill) : kNone;
}

// The tap handlers run inside the nested loop while the caller is still waiting here.
int SelectSectionDialog::exec()
{
    m_dialogVisible = true;
    emit dialogVisibleChanged();
    updateLists();
    (void)m_loop.exec(); // the loop's own code says nothing; the taps set the result
    return m_result;
}

void SelectSectionDialog::open()
{
    (void)exec(); // a page caller reads result() afterwards
}

void SelectSectionDialog::close()
{
    m_dialogVisible = false;
    emit dialogVisibleChanged();
    // The code 0 carries no meaning, as exec drops it.
    m_loop.exit(0);
}

// The result is stored before the loop is told to end, because exec returns m_result right after
// it.
void SelectSectionDialog::closeWith(int result)
{
    m_result = result;
    close();
}

void SelectSectionDialog::onTapCancel()
{
    closeWith(kCancel);
}

void SelectSectionDialog::onTapSaveToComputer()
{
    closeWith(kSaveToComputer);
}

void SelectSectionDialog::onTapSaveToInstrument()
{
    closeWith(kSaveToInstrument);
}

void SelectSectionDialog::onTapOK()
{
    // Either Main position being off its list leaves the popup open and the record untouched.
    if (!validIndex(m_mainAList, m_secNoMainA) || !validIndex(m_mainBList, m_secNoMainB))
        return;
    // One Main is enough. With "-" in both, the message appears and the popup stays open for
    // another choice.
    if (m_mainAList[m_secNoMainA] == kNone && m_mainBList[m_secNoMainB] == kNone) {
        showErrorMessage(QStringLiteral(
            "The current Style data cannot be converted, since it does not contain any Main sections."));
        return;
    }
    m_result = kOK;
    // Each name is searched only within its group: intros are kinds 8 to 10, Mains 0 to 3, endings
    // 12 to 14. A name not found there, "-" included, is stored as -1.
    m_record->intro = validIndex(m_introList, m_secNoIntro) ? kindOfName(m_introList[m_secNoIntro], 8, 10) : -1;
    m_record->firstMain = kindOfName(m_mainAList[m_secNoMainA], 0, 3);
    m_record->secondMain = kindOfName(m_mainBList[m_secNoMainB], 0, 3);
    m_record->ending =
        validIndex(m_endingList, m_secNoEnding) ? kindOfName(m_endingList[m_secNoEnding], 12, 14) : -1;
    close();
}

// The setters of the Main positions do not refresh the fills, so this must be called after a
// position changes. Other values of `which` do nothing.
void SelectSectionDialog::setFill(int which)
{
    if (which == 4) {
        m_fillA = validIndex(m_mainAList, m_secNoMainA) ? fillNameOfMain(m_mainAList[m_secNoMainA]) : kNone;
        emit fillAChanged();
    } else if (which == 5) {
        m_fillB = validIndex(m_mainBList, m_secNoMainB) ? fillNameOfMain(m_mainBList[m_secNoMainB]) : kNone;
        emit fillBChanged();
    }
}

#define TESS_SETTER(Name, member, Type, signal) \
    void SelectSectionDialog::Name(Type v)      \
    {                                           \
        if (member == v)                        \
            return;                             \
        member = v;                             \
        emit signal();                          \
    }

TESS_SETTER(setIntroList, m_introList, const QStringList&, introListChanged)
TESS_SETTER(setMainAList, m_mainAList, const QStringList&, mainAListChanged)
TESS_SETTER(setMainBList, m_mainBList, const QStringList&, mainBListChanged)
TESS_SETTER(setEndingList, m_endingList, const QStringList&, endingListChanged)
TESS_SETTER(setSecNoIntro, m_secNoIntro, int, secNoIntroChanged)
TESS_SETTER(setSecNoMainA, m_secNoMainA, int, secNoMainAChanged)
TESS_SETTER(setSecNoMainB, m_secNoMainB, int, secNoMainBChanged)
TESS_SETTER(setSecNoEnding, m_secNoEnding, int, secNoEndingChanged)
TESS_SETTER(setFillA, m_fillA, const QString&, fillAChanged)
TESS_SETTER(setFillB, m_fillB, const QString&, fillBChanged)
TESS_SETTER(setDialogVisible, m_dialogVisible, bool, dialogVisibleChanged)

#undef TESS_SETTER

} // namespace tess
