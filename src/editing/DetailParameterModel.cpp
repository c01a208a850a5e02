/*
 * Fills the detail-parameter window's lists and indexes from an editor's working copy and passes
 * picks back to it. update creates the editor for one section and channel, and it must have
 * succeeded once before the other update methods act; until then they return at once. Changing
 * section or channel clears the indexes and reads them again, while other picks refresh just the
 * values that may follow from them. setInt and setList are the shared way to store a property and
 * emit its signal. The engine is not written here: picks stay in the editor until its
 * commitSections runs.
 */
#include "editing/DetailParameterModel.h"

#include <QMetaProperty>

#include "editing/DetailColumns.h"
#include "editing/DetailParameter.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "viewmodels/AppSeams.h"

namespace tess::DetailEdit {

namespace {
constexpr int kNotes = 128;
constexpr int kPitchClasses = 12;
// Bound for keySignaturesUpdate, which accepts 0 to 23.
constexpr int kKeys = 24;

// The size is passed on because a string_view need not end in a null character.
QString latin1(std::string_view v)
{
    return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}

// A template so that name tables of different types and lengths can share it. The table's order is
// kept, so a list index is also a table index.
template <typename Table>
QStringList listOf(const Table& table)
{
    QStringList out;
    for (std::string_view v : table)
        out.append(latin1(v));
    return out;
}

// Entry n is the text of note n, so a list index goes to and from the editor as the note number
// itself.
QStringList noteTexts()
{
    QStringList out;
    for (int n = 0; n < kNotes; ++n)
        out.append(DetailParameterModel::noteText(n));
    return out;
}

// Entry k is pitch class k without an octave: index 0 reads "0 (C)".
QStringList hiKeyTexts()
{
    QStringList out;
    for (int k = 0; k < kPitchClasses; ++k)
        out.append(QStringLiteral("%1 (%2)").arg(k).arg(latin1(kNoteNames[static_cast<size_t>(k)])));
    return out;
}

// A missing name gives 0, not -1, so the first entry is shown. An empty list gives 0 as well,
// which is why the convert-to updates test the index with within before they read the list.
int positionIn(const QStringList& list, const QString& name)
{
    const qsizetype at = list.indexOf(name);
    return at < 0 ? 0 : static_cast<int>(at);
}

bool within(int index, const QStringList& list)
{
    return index >= 0 && index < list.size();
}
} // namespace

// Integer division gives the octave and the remainder the name: note 0 is in octave 0 / 12 - 2 =
// -2, and note 127 in octave 10 - 2 = 8 with name 7. The note must not be negative, as its
// remainder is used as a table index.
QString DetailParameterModel::noteText(int note)
{
    return QStringLiteral("%1 (%2%3)")
        .arg(note)
        .arg(latin1(kNoteNames[static_cast<size_t>(note % kPitchClasses)]))
        .arg(note / kPitchClasses - 2);
}

// Builds the lists that are the same for every record. The main playing parameters and both
// convert-to lists depend on the record, so they stay empty until refreshSelection, and there is
// no editor until update.
DetailParameterModel::DetailParameterModel(VelbrookCore* core) : m_core(core)
{
    m_sectionNames = listOf(kStyleSecDisplayNames);
    m_keySignatures = listOf(kKeyNames);
    m_attributes = listOf(kAtriNames);
    m_styleParts = listOf(kPartAbbreviations);
    m_splits = noteTexts();
    // Split 0 is shown as a dash instead of a note. Only the text is replaced, so later entries
    // keep their note number as index: 60 is still "60 (C3)".
    m_splits[0] = QStringLiteral("-");
    m_loZone_stylePlayingParameters = listOf(kCtabLoNames);
    m_loZone_hiKeys = hiKeyTexts();
    m_mainZone_hiKeys = m_loZone_hiKeys;
    m_loZone_loLims = noteTexts();
    m_loZone_hiLims = m_loZone_loLims;
    m_mainZone_loLims = m_loZone_loLims;
    m_mainZone_hiLims = m_loZone_loLims;
}

// Defined here, where DetailParameter is a complete type; the unique_ptr in the header cannot
// delete a type that is only declared.
DetailParameterModel::~DetailParameterModel() = default;

// Looks the property up by name at run time. An unknown name gives an invalid QVariant and so 0,
// which cannot be told from a real index of 0.
int DetailParameterModel::intValue(const char* name) const
{
    return property(name).toInt();
}

void DetailParameterModel::setInt(int& member, int value, void (DetailParameterModel::*signal)(), bool always)
{
    if (member == value && !always)
        return;
    // Stored before the signal, so that a handler reading the property gets the new value.
    member = value;
    emit(this->*signal)();
}

// Signals without comparing, so an equal list also makes bound views read it again.
void DetailParameterModel::setList(QStringList& member, const QStringList& value,
                                   void (DetailParameterModel::*signal)())
{
    member = value;
    emit(this->*signal)();
}

// Sets the indexes and the flarenote state to -1, which matches no list entry, and signals even
// where -1 already stood. Callers must save what they still need from the indexes first.
void DetailParameterModel::reset()
{
    using M = DetailParameterModel;
    const std::pair<int*, void (M::*)()> all[] = {
        {&m_hiZone_flarenote, &M::hiZone_flarenoteChanged},
        {&m_sectionNamesIndex, &M::sectionNamesIndexChanged},
        {&m_keySignaturesIndex, &M::keySignaturesIndexChanged},
        {&m_trackIndex, &M::trackIndexChanged},
        {&m_attributesIndex, &M::attributesIndexChanged},
        {&m_stylePartsIndex, &M::stylePartsIndexChanged},
        {&m_splitsIndex, &M::splitsIndexChanged},
        {&m_loZone_stylePlayingParametersIndex, &M::loZone_stylePlayingParametersIndexChanged},
        {&m_loZone_convertToStyleParametersIndex, &M::loZone_convertToStyleParametersIndexChanged},
        {&m_loZone_hiKeysIndex, &M::loZone_hiKeysIndexChanged},
        {&m_loZone_loLimsIndex, &M::loZone_loLimsIndexChanged},
        {&m_loZone_hiLimsIndex, &M::loZone_hiLimsIndexChanged},
        {&m_mainZone_stylePlayingParametersIndex, &M::mainZone_stylePlayingParametersIndexChanged},
        {&m_mainZone_convertToStyleParametersIndex, &M::mainZone_convertToStyleParametersIndexChanged},
        {&m_mainZone_hiKeysIndex, &M::mainZone_hiKeysIndexChanged},
        {&m_mainZone_loLimsIndex, &M::mainZone_loLimsIndexChanged},
        {&m_mainZone_hiLimsIndex, &M::mainZone_hiLimsIndexChanged},
    };
    for (const auto& [member, signal] : all)
        setInt(*member, -1, signal, true);
}

// The list goes first because the position is searched in the member it replaces. getMainConvName
// can also write: it replaces an invalid rule in the copy by its default.
void DetailParameterModel::refreshMainConv()
{
    setList(m_mainZone_convertToStyleParameters, m_editor->getMainConvNames(),
            &DetailParameterModel::mainZone_convertToStyleParametersChanged);
    setInt(m_mainZone_convertToStyleParametersIndex,
           positionIn(m_mainZone_convertToStyleParameters, m_editor->getMainConvName()),
           &DetailParameterModel::mainZone_convertToStyleParametersIndexChanged, true);
}

// Works like refreshMainConv on the low zone: the new list first, then the position of the current
// rule in it, or 0 if its name is not listed.
void DetailParameterModel::refreshLoConv()
{
    setList(m_loZone_convertToStyleParameters, m_editor->getLoConvNames(),
            &DetailParameterModel::loZone_convertToStyleParametersChanged);
    setInt(m_loZone_convertToStyleParametersIndex,
           positionIn(m_loZone_convertToStyleParameters, m_editor->getLoConvName()),
           &DetailParameterModel::loZone_convertToStyleParametersIndexChanged, true);
}

// Signals even if a key is unchanged, unlike the single read-backs in the convert-to updates.
void DetailParameterModel::readHiKeys()
{
    setInt(m_mainZone_hiKeysIndex, m_editor->getMainHiKey(), &DetailParameterModel::mainZone_hiKeysIndexChanged, true);
    setInt(m_loZone_hiKeysIndex, m_editor->getLoHiKey(), &DetailParameterModel::loZone_hiKeysIndexChanged, true);
}

// Shows one record in full after reset. The indexes go out one at a time, so a handler that runs
// on an early signal still finds -1 in the later ones. kind and channel must be those the editor
// has selected, since its getters take no argument and answer for its own selection.
void DetailParameterModel::refreshSelection(int kind, int channel)
{
    using M = DetailParameterModel;
    DetailParameter& e = *m_editor;
    setInt(m_sectionNamesIndex, columnOfKind(kind), &M::sectionNamesIndexChanged, true);
    setInt(m_trackIndex, channel, &M::trackIndexChanged, true);
    setInt(m_attributesIndex, e.getAttribute(), &M::attributesIndexChanged, true);
    setInt(m_splitsIndex, e.getSplit(), &M::splitsIndexChanged, true);
    // Parts start at 8 in the editor and at 0 in the list: part 10 is index 2, and kNoPart, 16, is
    // index 8.
    setInt(m_stylePartsIndex, e.getPart() - 8, &M::stylePartsIndexChanged, true);
    setList(m_mainZone_stylePlayingParameters, e.getMainCtabNames(), &M::mainZone_stylePlayingParametersChanged);
    setInt(m_mainZone_stylePlayingParametersIndex, positionIn(m_mainZone_stylePlayingParameters, e.getMainCtabName()),
           &M::mainZone_stylePlayingParametersIndexChanged, true);
    setInt(m_loZone_stylePlayingParametersIndex, positionIn(m_loZone_stylePlayingParameters, e.getLoCtabName()),
           &M::loZone_stylePlayingParametersIndexChanged, true);
    setInt(m_hiZone_flarenote, e.isFlarenote() ? 1 : 0, &M::hiZone_flarenoteChanged, true);
    refreshMainConv();
    refreshLoConv();
    // Read after the two rules, since fetching a rule's name may have put a default into the copy.
    readHiKeys();
    setInt(m_mainZone_loLimsIndex, e.getMainLoLim(), &M::mainZone_loLimsIndexChanged, true);
    setInt(m_loZone_loLimsIndex, e.getLoLoLim(), &M::loZone_loLimsIndexChanged, true);
    setInt(m_mainZone_hiLimsIndex, e.getMainHiLim(), &M::mainZone_hiLimsIndexChanged, true);
    setInt(m_loZone_hiLimsIndex, e.getLoHiLim(), &M::loZone_hiLimsIndexChanged, true);
    setInt(m_keySignaturesIndex, e.getKeySignature(), &M::keySignaturesIndexChanged, true);
}

// Takes the part and channel from the indexes, so it must run after refreshSelection; straight
// after reset the channel would be logged as -1.
void DetailParameterModel::logSelection(const char* event, const char* method)
{
    logUsageEvent(QString::fromLatin1(event),
                  {QStringLiteral("Method"), QStringLiteral("Section"), QStringLiteral("Part"),
                   QStringLiteral("Channel")},
                  {QString::fromLatin1(method), usageSectionName(m_editor->getSection()),
                   usageStylePartName(m_stylePartsIndex + 8), QString::number(m_trackIndex)});
}

void DetailParameterModel::logMethod(const char* event, const char* method)
{
    logUsageEventKeyValue(QString::fromLatin1(event), QStringLiteral("Method"), QString::fromLatin1(method));
}

// A bad column or channel is turned away before anything is touched, so the current editor and the
// shown values stay as they were.
void DetailParameterModel::update(int sec, int trk)
{
    if (kindOfColumn(sec) < 0 || !isChannel(trk))
        return;
    reset();
    const int kind = kindOfColumn(sec);
    // The old editor goes before the new one is built, and picks not yet committed go with it.
    m_editor.reset();
    m_editor = std::make_unique<DetailParameter>(m_core, &m_core->engine.config.options(), kind, trk);
    refreshSelection(kind, trk);
    logSelection("detail_parameter_open", "DetailParameterWindow::update");
}

// Keeps the editor, so picks made in other sections remain in its copy.
void DetailParameterModel::sectionNamesUpdate(int index)
{
    if (!m_editor || kindOfColumn(index) < 0)
        return;
    const int kind = kindOfColumn(index);
    m_editor->currentIndexChangedCmbSec(kind);
    // Saved now because reset sets m_trackIndex to -1.
    const int channel = m_trackIndex;
    reset();
    refreshSelection(kind, channel);
    logSelection("detail_parameter_section_setting", "DetailParameterWindow::sectionNamesUpdate");
}

void DetailParameterModel::channelUpdate(int index)
{
    if (!m_editor || !isChannel(index))
        return;
    m_editor->currentIndexChangedCmbTrk(index);
    // Read before reset clears the section index; afterwards kindOfColumn would be asked about -1.
    const int kind = kindOfColumn(m_sectionNamesIndex);
    reset();
    refreshSelection(kind, index);
    logSelection("detail_parameter_channel_setting", "DetailParameterWindow::channelUpdate");
}

// The editor's answer, not the pick, becomes the index, so a part it answers differently is shown
// as such. Index 3 is sent as part 11, and an answer of 11 comes back as 3.
void DetailParameterModel::stylePartsUpdate(int index)
{
    if (!m_editor || index < 0 || index > m_styleParts.size())
        return;
    setInt(m_stylePartsIndex, m_editor->currentIndexChangedCmbPart(index + 8) - 8,
           &DetailParameterModel::stylePartsIndexChanged);
}

// Both high keys are read back after the change, so their combo boxes show what the editor now
// holds.
void DetailParameterModel::keySignaturesUpdate(int index)
{
    if (!m_editor || index < 0 || index >= kKeys)
        return;
    m_editor->currentIndexChangedCmbKeySigSec(index);
    readHiKeys();
    logMethod("detail_parameter_key_signatue", "DetailParameterWindow::keySignaturesUpdate");
}

// The low-zone rules are listed anew after the split changes, and the rule shown before is picked
// again by name, as its position may differ in the new list. If the name is gone, entry 0 is
// picked. That nested pick logs its own event ahead of the split's.
void DetailParameterModel::splitsUpdate(int index)
{
    if (!m_editor || !within(index, m_splits))
        return;
    m_editor->currentIndexChangedCmbSplit(index);
    if (within(m_loZone_convertToStyleParametersIndex, m_loZone_convertToStyleParameters)) {
        // A copy, taken before refreshLoConv replaces the list it comes from.
        const QString kept = m_loZone_convertToStyleParameters.at(m_loZone_convertToStyleParametersIndex);
        refreshLoConv();
        loZone_convertToStyleParametersUpdate(positionIn(m_loZone_convertToStyleParameters, kept));
    }
    logMethod("detail_parameter_split", "DetailParameterWindow::splitsUpdate");
}

// The editor takes the name by non-const reference, and whatever name it leaves there decides the
// index shown. The high key is read back too; both signal only on a change.
void DetailParameterModel::loZone_convertToStyleParametersUpdate(int index)
{
    if (!m_editor || !within(index, m_loZone_convertToStyleParameters))
        return;
    QString name = m_loZone_convertToStyleParameters.at(index);
    m_editor->currentIndexChangedCmbConvLo(name);
    setInt(m_loZone_convertToStyleParametersIndex, positionIn(m_loZone_convertToStyleParameters, name),
           &DetailParameterModel::loZone_convertToStyleParametersIndexChanged);
    setInt(m_loZone_hiKeysIndex, m_editor->getLoHiKey(), &DetailParameterModel::loZone_hiKeysIndexChanged);
    logMethod("detail_parameter_lo_conv", "DetailParameterWindow::loZone_convertToStyleParametersUpdate");
}

// Follows the steps of splitsUpdate for the main zone: the rule list is rebuilt for the new
// playing parameters, and the old rule is picked again by name or gives way to entry 0.
void DetailParameterModel::mainZone_stylePlayingParametersUpdate(int index)
{
    if (!m_editor || !within(index, m_mainZone_stylePlayingParameters))
        return;
    m_editor->currentIndexChangedCmbCtabMain(m_mainZone_stylePlayingParameters.at(index));
    if (within(m_mainZone_convertToStyleParametersIndex, m_mainZone_convertToStyleParameters)) {
        const QString kept = m_mainZone_convertToStyleParameters.at(m_mainZone_convertToStyleParametersIndex);
        refreshMainConv();
        mainZone_convertToStyleParametersUpdate(positionIn(m_mainZone_convertToStyleParameters, kept));
    }
    logMethod("detail_parameter_main_ctab", "DetailParameterWindow::mainZone_stylePlayingParametersUpdate");
}

// Main-zone twin of loZone_convertToStyleParametersUpdate, with getMainHiKey as the key read back.
void DetailParameterModel::mainZone_convertToStyleParametersUpdate(int index)
{
    if (!m_editor || !within(index, m_mainZone_convertToStyleParameters))
        return;
    QString name = m_mainZone_convertToStyleParameters.at(index);
    m_editor->currentIndexChangedCmbConvMain(name);
    setInt(m_mainZone_convertToStyleParametersIndex, positionIn(m_mainZone_convertToStyleParameters, name),
           &DetailParameterModel::mainZone_convertToStyleParametersIndexChanged);
    setInt(m_mainZone_hiKeysIndex, m_editor->getMainHiKey(), &DetailParameterModel::mainZone_hiKeysIndexChanged);
    logMethod("detail_parameter_main_conv", "DetailParameterWindow::mainZone_convertToStyleParametersUpdate");
}

namespace {
bool isNote(int v)
{
    return v >= 0 && v < kNotes;
}
bool isPitchClass(int v)
{
    return v >= 0 && v < kPitchClasses;
}
} // namespace

// Nothing is read back: this method leaves m_loZone_hiKeysIndex as it is, and the limit and main
// high-key updates below do the same with theirs.
void DetailParameterModel::loZone_hiKeysUpdate(int index)
{
    if (!m_editor || !isPitchClass(index))
        return;
    m_editor->currentIndexChangedCmbHiKeyLo(index);
    logMethod("detail_parameter_lo_hikey", "DetailParameterWindow::loZone_hiKeysUpdate");
}

// The index is the note number, so 60 goes to the editor as 60. It is not compared with the high
// limit here; the window asks checkZoneRanges at OK.
void DetailParameterModel::loZone_loLimsUpdate(int index)
{
    if (!m_editor || !isNote(index))
        return;
    m_editor->currentIndexChangedCmbLoLimLo(index);
    logMethod("detail_parameter_lo_lolim", "DetailParameterWindow::loZone_loLimsUpdate");
}

void DetailParameterModel::loZone_hiLimsUpdate(int index)
{
    if (!m_editor || !isNote(index))
        return;
    m_editor->currentIndexChangedCmbHiLimLo(index);
    logMethod("detail_parameter_lo_hilim", "DetailParameterWindow::loZone_hiLimsUpdate");
}

void DetailParameterModel::mainZone_hiKeysUpdate(int index)
{
    if (!m_editor || !isPitchClass(index))
        return;
    m_editor->currentIndexChangedCmbHiKeyMain(index);
    logMethod("detail_parameter_main_hikey", "DetailParameterWindow::mainZone_hiKeysUpdate");
}

// Taken without regard to the main zone's high limit, as in the low zone, so the user can move the
// two limits in either order.
void DetailParameterModel::mainZone_loLimsUpdate(int index)
{
    if (!m_editor || !isNote(index))
        return;
    m_editor->currentIndexChangedCmbLoLimMain(index);
    logMethod("detail_parameter_main_lolim", "DetailParameterWindow::mainZone_loLimsUpdate");
}

void DetailParameterModel::mainZone_hiLimsUpdate(int index)
{
    if (!m_editor || !isNote(index))
        return;
    m_editor->currentIndexChangedCmbHiLimMain(index);
    logMethod("detail_parameter_main_hilim", "DetailParameterWindow::mainZone_hiLimsUpdate");
}

// Takes a bool, while the property is an int that can also be -1. The limit tied to this choice is
// left to checkFlarenoteLimit at OK.
void DetailParameterModel::hiZone_flarenotesUpdate(bool on)
{
    if (!m_editor)
        return;
    m_editor->checkedRadioFlarenote(on);
    logMethod("detail_parameter_hi_flarenote", "DetailParameterWindow::hiZone_flarenotesUpdate");
}

} // namespace tess::DetailEdit
