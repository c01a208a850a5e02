/*
 * Runs the settings dialog for one section and one of its channels. The constructor fills the form
 * from the caller's records; after that the section and channel selectors decide which record
 * section() and track() hand to the change handlers, which write straight into the caller's list.
 * Neither accept() nor reject() copies or restores records, so dropping the edits is up to the
 * owner of that list. Code that fills controls raises m_updating first, because a selector reports
 * changes made by code just as it reports the user's, and then puts the former value back so that
 * such fills can nest. The play button works through signals: it asks for a stop, or hands out a
 * copy of the records to start an audition.
 */
#include "devui/dialogs/dlgConfigSecTrk.h"

#include "devices/sequencer/CMidiAccessor.h"
#include "devui/ChordPalette.h"
#include "devui/DevUi.h"
#include "devui/dialogs/SecTrkForm.h"
#include "document/CInfoSmf.h"
#include "engine/OrvathConfig.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QMetaObject>

namespace tess {

namespace {

QWidget* makePalette(QWidget* parent)
{
    return new ChordPalette(parent);
}

// Shared by the whole program and read once in each constructor, so a new factory affects dialogs
// built afterwards, not one that is already open.
dlgConfigSecTrk::PaletteFactory g_paletteFactory = &makePalette;

// "%d (%s%d)" for every note number, made once: the dialog holds about a
// thousand such entries.
const QStringList& noteTexts()
{
    // The octave is n / 12 - 2 in whole numbers: note 0 gets octave -2, note 60 gets 60 / 12 - 2 =
    // 3 and note 127 gets 8. The text at position n belongs to note n, so a selector filled from
    // this list has the note number as its index.
    static const QStringList k = [] {
        QStringList out;
        for (int n = 0; n < 128; ++n)
            out << QStringLiteral("%1 (%2%3)").arg(n).arg(devui::text(kNoteNames[static_cast<size_t>(n % 12)])).arg(n / 12 - 2);
        return out;
    }();
    return k;
}

QStringList names(const std::string_view* table, size_t count)
{
    QStringList out;
    for (size_t i = 0; i < count; ++i)
        out << devui::text(table[i]);
    return out;
}

template <size_t N>
QStringList names(const std::array<std::string_view, N>& table)
{
    return names(table.data(), N);
}

// Both ends are included: numbers(1, 16) gives sixteen texts, with channel index 0 shown as "1".
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

void dlgConfigSecTrk::setPaletteFactory(PaletteFactory factory)
{
    g_paletteFactory = factory ? factory : &makePalette;
}

// The order matters here. The records are brought to full size before anything indexes them, the
// lists are filled before values are selected in them, and m_updating stays set to the end because
// the handlers are already connected while the lists fill.
dlgConfigSecTrk::dlgConfigSecTrk(VelbrookCore* core, CInfoSmf* info, tOrvathOptions* flags, int* sectionSlot,
                                 uint8_t* firstChannel, std::vector<CSecInfo>* sections, AuditionLink link,
                                 uint8_t* chordRoot, uint8_t* chordType, uint8_t* /*bassRoot*/,
                                 uint8_t* /*bassType*/, QWidget* parent)
    : QDialog(parent), m_core(core), m_info(info), m_flags(flags), m_sectionSlot(sectionSlot),
      m_firstChannel(firstChannel), m_sections(sections), m_link(std::move(link)), m_chordRoot(chordRoot),
      m_chordType(chordType), ui(std::make_unique<SecTrkForm>())
{
    // Made ahead of the findChildren() loop below, so a palette that is a child of the dialog gets
    // the pixel font too.
    m_palette = g_paletteFactory(this);
    m_updating = true;
    // Every record is indexed by kind and channel below: a short list gets
    // default records, as for a kind the style lacks.
    if (m_sections) {
        // Growing the vector may move its elements, so the caller must not hold pointers or
        // references to single records across this constructor. A list longer than twenty is left
        // as it is.
        if (m_sections->size() < kSlots)
            m_sections->resize(kSlots);
        for (CSecInfo& s : *m_sections)
            if (s.trkInfo.size() < kChannels)
                s.trkInfo.resize(kChannels);
    }

    ui->setupUi(this);
    // The dialog filters its own events: eventFilter() sees what reaches the dialog itself, not
    // what its child controls receive directly.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        devui::applyPixelFont({w});
    ui->btnPlay->setStyleSheet(QStringLiteral("QPushButton:checked { background-color: cyan }"));
    SecTrkForm& f = *ui;
    // An exclusive group of one: a click never clears Flarenote.
    (new QButtonGroup(this))->addButton(f.radioFlarenote);
    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &dlgConfigSecTrk::accept);
    connect(f.buttonBox, &QDialogButtonBox::rejected, this, &dlgConfigSecTrk::reject);
    // Pairs each selector with its handler, so a new selector needs one row here instead of a
    // connect() of its own.
    const struct {
        QComboBox* combo;
        void (dlgConfigSecTrk::*slot)(int);
    } combos[] = {
        {f.cmbSec, &dlgConfigSecTrk::currentIndexChangedCmbSec},
        {f.cmbTrk, &dlgConfigSecTrk::currentIndexChangedCmbTrk},
        {f.cmbAtri, &dlgConfigSecTrk::currentIndexChangedCmbAtri},
        {f.cmbSplit, &dlgConfigSecTrk::currentIndexChangedCmbSplit},
        {f.cmbPart, &dlgConfigSecTrk::currentIndexChangedCmbPart},
        {f.cmbCtabMain, &dlgConfigSecTrk::currentIndexChangedCmbCtabMain},
        {f.cmbConvMain, &dlgConfigSecTrk::currentIndexChangedCmbConvMain},
        {f.cmbConvLo, &dlgConfigSecTrk::currentIndexChangedCmbConvLo},
        {f.cmbQntLen, &dlgConfigSecTrk::currentIndexChangedCmbQntLen},
        {f.cmbQntSlitRatio, &dlgConfigSecTrk::currentIndexChangedCmbQntSlitRatio},
        {f.cmbQntOffsetRatio, &dlgConfigSecTrk::currentIndexChangedCmbQntOffsetRatio},
        {f.cmbKeySigSmf, &dlgConfigSecTrk::currentIndexChangedCmbKeySigSmf},
        {f.cmbKeySigEst, &dlgConfigSecTrk::currentIndexChangedCmbKeySigEst},
        {f.cmbKeySigMan, &dlgConfigSecTrk::currentIndexChangedCmbKeySigMan},
        {f.cmbKeySigSec, &dlgConfigSecTrk::currentIndexChangedCmbKeySigSec},
        {f.cmbHiKeyLo, &dlgConfigSecTrk::currentIndexChangedCmbHiKeyLo},
        {f.cmbHiKeyMain, &dlgConfigSecTrk::currentIndexChangedCmbHiKeyMain},
        {f.cmbLoLimLo, &dlgConfigSecTrk::currentIndexChangedCmbLoLimLo},
        {f.cmbLoLimMain, &dlgConfigSecTrk::currentIndexChangedCmbLoLimMain},
        {f.cmbHiLimLo, &dlgConfigSecTrk::currentIndexChangedCmbHiLimLo},
        {f.cmbHiLimMain, &dlgConfigSecTrk::currentIndexChangedCmbHiLimMain},
        {f.cmbPartADrum, &dlgConfigSecTrk::currentIndexChangedCmbPartADrum},
        {f.cmbPartMDrum, &dlgConfigSecTrk::currentIndexChangedCmbPartMDrum},
        {f.cmbPartBass, &dlgConfigSecTrk::currentIndexChangedCmbPartBass},
        {f.cmbPartC1, &dlgConfigSecTrk::currentIndexChangedCmbPartC1},
        {f.cmbPartC2, &dlgConfigSecTrk::currentIndexChangedCmbPartC2},
        {f.cmbPartPad, &dlgConfigSecTrk::currentIndexChangedCmbPartPad},
        {f.cmbPartP1, &dlgConfigSecTrk::currentIndexChangedCmbPartP1},
        {f.cmbPartP2, &dlgConfigSecTrk::currentIndexChangedCmbPartP2},
    };
    // currentIndexChanged also fires when code fills or sets a selector, hence the m_updating
    // tests in the handlers.
    for (const auto& c : combos)
        connect(c.combo, &QComboBox::currentIndexChanged, this, c.slot);
    // The check boxes and the radio button use clicked, which setChecked() does not emit, so
    // showing a record cannot trigger their handlers.
    connect(f.chkQnt, &QCheckBox::clicked, this, &dlgConfigSecTrk::checkedChkQnt);
    connect(f.chkKeySigSmf, &QCheckBox::clicked, this, &dlgConfigSecTrk::clickedChkKeySigSmf);
    connect(f.chkKeySigEst, &QCheckBox::clicked, this, &dlgConfigSecTrk::clickedChkKeySigEst);
    connect(f.chkKeySigMan, &QCheckBox::clicked, this, &dlgConfigSecTrk::clickedChkKeySigMan);
    connect(f.chkKeySigAffect, &QCheckBox::clicked, this, &dlgConfigSecTrk::clickedChkKeySigAffect);
    connect(f.spinAdjustMain, &QSpinBox::valueChanged, this, &dlgConfigSecTrk::valueChangedSpinAdjustMain);
    connect(f.spinAdjustLo, &QSpinBox::valueChanged, this, &dlgConfigSecTrk::valueChangedSpinAdjustLo);
    connect(f.radioFlarenote, &QRadioButton::clicked, this, &dlgConfigSecTrk::checkedRadioFlarenote);
    connect(f.btnChordInfo, &QPushButton::released, this, &dlgConfigSecTrk::releasedBtnChordInfo);
    connect(f.editMeter, &QLineEdit::editingFinished, this, &dlgConfigSecTrk::editingFinishedEditMeter);
    connect(f.btnSftPreStart, &QPushButton::released, this, &dlgConfigSecTrk::releasedBtnSftPreStart);
    connect(f.btnSftNextStart, &QPushButton::released, this, &dlgConfigSecTrk::releasedBtnSftNextStart);
    connect(f.btnSftPreEnd, &QPushButton::released, this, &dlgConfigSecTrk::releasedBtnSftPreEnd);
    connect(f.btnSftNextEnd, &QPushButton::released, this, &dlgConfigSecTrk::releasedBtnSftNextEnd);
    connect(f.btnPlay, &QPushButton::toggled, this, &dlgConfigSecTrk::toggledBtnPlay);
    connect(f.btnShowAll, &QPushButton::toggled, this, &dlgConfigSecTrk::toggledBtnShowAll);

    // Filling the selector writes slot 0 through the pointer on the way.
    const int slot = m_sectionSlot ? *m_sectionSlot : 0;
    f.cmbSec->addItems(names(kSecKindNames));
    f.cmbSec->setCurrentIndex(slot >= 0 && slot < kSlots ? slot : 0);
    // The handler stores the index even while m_updating is set, so the caller's number is put
    // back as it was read, also when it lay outside 0..19 and entry 0 is shown in its place.
    if (m_sectionSlot)
        *m_sectionSlot = slot;

    f.cmbTrk->addItems(numbers(1, kChannels));
    const uint8_t first = m_firstChannel ? *m_firstChannel : 0;
    // Must follow the addItems() above: the first entry becomes current there, and the handler
    // sets m_ch to 0. A first channel of 16 or more falls back to 0.
    m_ch = first < kChannels ? first : 0;
    f.cmbTrk->setCurrentIndex(m_ch);

    f.cmbAtri->addItems(names(kAtriNames));
    // Entry 0 reads "-" in place of note 0, so a split of 0 means none, and the other notes keep
    // their number as index, such as note 60 at entry 60.
    f.cmbSplit->addItem(QStringLiteral("-"));
    f.cmbSplit->addItems(noteTexts().mid(1));
    // These names come in the core's own order, so a position in this selector is not a table
    // code; mainCtabIndexOf() and mainCtabCodeAt() translate by name. Without a core the list
    // stays empty.
    std::vector<std::string> ctabs;
    if (m_core)
        m_core->getPartNameList(ctabs);
    for (const std::string& n : ctabs)
        f.cmbCtabMain->addItem(QString::fromStdString(n));
    f.cmbCtabLo->addItems(names(kCtabLoNames));
    QStringList keys;
    for (size_t i = 0; i < kNoteNames.size(); ++i)
        keys << QStringLiteral("%1 (%2)").arg(i).arg(devui::text(kNoteNames[i]));
    for (QComboBox* c : {f.cmbHiKeyLo, f.cmbHiKeyMain})
        c->addItems(keys);
    for (QComboBox* c : {f.cmbLoLimLo, f.cmbHiLimLo, f.cmbLoLimMain, f.cmbHiLimMain})
        c->addItems(noteTexts());
    f.cmbQntLen->addItems(names(kQntLenNames));
    f.cmbQntSlitRatio->addItems(names(kQntStrengthNames));
    f.cmbQntOffsetRatio->addItems(names(kQntOffsetNames));
    f.cmbPart->addItems(names(kStylePartNames));
    // Showing a channel can already change the records: a conversion that is not allowed is
    // replaced by a default, and with keySigAffect set the core applies the key to the section.
    showTrack(true);

    for (QComboBox* c : {f.cmbKeySigSmf, f.cmbKeySigEst, f.cmbKeySigMan, f.cmbKeySigSec})
        c->addItems(names(kKeyNames));
    f.chkKeySigAffect->setChecked(m_flags && m_flags->keySigAffect != 0);
    // Comes after the key lists are filled, since select() shows no entry for a code that the list
    // does not reach.
    showKeys();

    // Seventeen entries: index 0 to 15 is the channel, and index 16 is "-". assignPartToChannel()
    // relies on 16 meaning that the part is taken off its channel.
    QStringList channels = numbers(1, kChannels);
    channels << QStringLiteral("-");
    for (QComboBox* c : {f.cmbPartADrum, f.cmbPartMDrum, f.cmbPartBass, f.cmbPartC1, f.cmbPartC2, f.cmbPartPad,
                         f.cmbPartP1, f.cmbPartP2})
        c->addItems(channels);
    showPartChannels();
    showSectionRange();

    wirePalette();
    // toggled fires only on a real change, so the button is switched on first to make switching it
    // off run toggledBtnShowAll(false). The dialog thus opens in the compact view.
    f.btnShowAll->setChecked(true);
    f.btnShowAll->setChecked(false);
    m_updating = false;
}

// Defined here, where SecTrkForm is a complete type, as the unique_ptr needs to delete it.
// Deleting the palette by hand also takes it out of the dialog's children, so the base class does
// not delete it again.
dlgConfigSecTrk::~dlgConfigSecTrk()
{
    emit signalStopAudition();
    delete m_palette;
}

// Follows the section selector. Returns null without a list or a selected entry, so callers test
// the result before use. The pointer goes stale if the list is resized.
CSecInfo* dlgConfigSecTrk::section() const
{
    const int slot = ui->cmbSec->currentIndex();
    if (!m_sections || slot < 0 || static_cast<size_t>(slot) >= m_sections->size())
        return nullptr;
    return &(*m_sections)[static_cast<size_t>(slot)];
}

CTrkInfo* dlgConfigSecTrk::track() const
{
    CSecInfo* s = section();
    return s && m_ch < s->trkInfo.size() ? &s->trkInfo[m_ch] : nullptr;
}

void dlgConfigSecTrk::select(QComboBox* combo, int code) const
{
    // A code of 200 in a list of 128 entries gives -1 and an empty selector; the record keeps its
    // 200, because the handlers ignore negative indexes.
    combo->setCurrentIndex(code >= 0 && code < combo->count() ? code : -1);
}

void dlgConfigSecTrk::currentIndexChangedCmbSec(int index)
{
    const bool was = m_updating;
    // The stop has just gone out, so toggledBtnPlay() would take the unchecking below as a request
    // to start a new audition. The raised flag makes it return at once.
    m_updating = true;
    emit signalStopAudition();
    ui->btnPlay->setChecked(false);
    m_updating = was;
    // Clearing the list reports no entry: the window keeps its slot.
    if (m_sectionSlot && index >= 0)
        *m_sectionSlot = index;
    // Skipped during construction, where the other lists are not filled yet.
    if (!m_updating)
        refreshSectionTrack();
}

void dlgConfigSecTrk::currentIndexChangedCmbTrk(int index)
{
    // Runs even while m_updating is set, so m_ch stays in step with the selector whoever changes
    // it.
    if (index >= 0 && index < kChannels)
        m_ch = static_cast<uint8_t>(index);
    if (!m_updating)
        refreshSectionTrack();
}

void dlgConfigSecTrk::refreshSectionTrack()
{
    const bool was = m_updating;
    m_updating = true;
    showTrack(false);
    showKeys();
    showPartChannels();
    showSectionRange();
    m_updating = was;
}

void dlgConfigSecTrk::toggledBtnShowAll(bool checked)
{
    SecTrkForm& f = *ui;
    // These controls belong to the full view alone. A control added to the form shows in both
    // views unless it is listed here.
    QWidget* const full[] = {
        f.editStart,     f.editEnd,       f.label1,          f.editMeter,      f.labelMeter,     f.btnSftPreStart,
        f.btnSftNextStart, f.btnSftPreEnd, f.btnSftNextEnd,  f.editBars,       f.label2,         f.labelAdjustMain,
        f.spinAdjustMain, f.labelAdjustLo, f.spinAdjustLo,   f.cmbHiKeyHi,     f.cmbLoLimHi,     f.cmbHiLimHi,
        f.labelHiKeyHi,  f.labelLoLimHi,  f.labelHiLimHi,    f.grpQnt,         f.chkKeySigSmf,   f.chkKeySigEst,
        f.chkKeySigMan,  f.chkKeySigAffect, f.cmbKeySigSmf,  f.cmbKeySigEst,   f.cmbKeySigMan,   f.btnAnalyze,
        f.btnChordInfo,  f.cmbPartADrum,  f.cmbPartMDrum,    f.cmbPartBass,    f.cmbPartC1,      f.cmbPartC2,
        f.cmbPartPad,    f.cmbPartP1,     f.cmbPartP2,       f.labelPartADrum, f.labelPartMDrum, f.labelPartBass,
        f.labelPartC1,   f.labelParC2,    f.labelPartPad,    f.labelPartP1,    f.labelPartP2,
    };
    for (QWidget* w : full)
        w->setVisible(checked);
    f.cmbAtri->setEnabled(checked);
    // In the compact view this one selector stands in for the three key sources, which are hidden
    // there.
    f.cmbKeySigSec->setVisible(!checked);
}

bool dlgConfigSecTrk::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    // Left and Right step through the channels; every shortcut is kept from
    // the rest of the dialog.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Setting the index runs currentIndexChangedCmbTrk(), which loads the new channel. At the
    // first and last channel the arrow does nothing, without wrapping round.
    QComboBox* trk = ui->cmbTrk;
    if (key->key() == Qt::Key_Left && trk->currentIndex() > 0)
        trk->setCurrentIndex(trk->currentIndex() - 1);
    else if (key->key() == Qt::Key_Right && trk->currentIndex() < trk->count() - 1)
        trk->setCurrentIndex(trk->currentIndex() + 1);
    return true;
}

// QDialog turns Escape into reject(), so leaving that way stops the audition too.
void dlgConfigSecTrk::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
}

// Audition and palette ----------------------------------------------------------

void dlgConfigSecTrk::wirePalette()
{
    if (!m_palette)
        return;
    // By name, and only where both ends exist: the main window offers no
    // handlers for this palette, so its choices stay inside the palette.
    auto linkByName = [](QObject* from, const char* signal, QObject* to, const char* slot) {
        const QByteArray sig = QMetaObject::normalizedSignature(signal);
        const QByteArray sl = QMetaObject::normalizedSignature(slot);
        // Checking both names first avoids the runtime warning that connect() prints for an
        // unknown signal or slot.
        if (from->metaObject()->indexOfSignal(sig.constData()) < 0 || to->metaObject()->indexOfSlot(sl.constData()) < 0)
            return;
        // "2" and "1" are the prefixes that Qt's SIGNAL() and SLOT() macros put before a
        // signature; connect() by text expects them.
        QObject::connect(from, (QByteArray("2") + sig).constData(), to, (QByteArray("1") + sl).constData());
    };
    if (QWidget* owner = parentWidget()) {
        linkByName(m_palette, "signalsChordRootSelected(int)", owner, "onChordRootSelected(int)");
        linkByName(m_palette, "signalsChordTypeSelected(int)", owner, "onChordTypeSelected(int)");
        linkByName(m_palette, "signalsClose()", owner, "onCloseChordPalette()");
    }
    linkByName(this, "signalsChordRoot(int)", m_palette, "slotChordRoot(int)");
    linkByName(this, "signalsChordType(int)", m_palette, "slotChordType(int)");
    // Emitted only now, after the links are made, or the palette would miss the starting chord.
    if (m_chordRoot)
        emit signalsChordRoot(*m_chordRoot);
    if (m_chordType)
        emit signalsChordType(*m_chordType);
}

// Never returns null: without a section list the copy is empty.
std::unique_ptr<std::vector<CSecInfo>> dlgConfigSecTrk::buildAuditionSections() const
{
    auto list = std::make_unique<std::vector<CSecInfo>>();
    if (m_sections)
        *list = *m_sections;
    return list;
}

void dlgConfigSecTrk::toggledBtnPlay(bool)
{
    if (m_updating)
        return;
    // The conditional covers the whole rest of the line: a set isRunning decides alone, and
    // otherwise the accessor is asked if there is one.
    const bool running = m_link.isRunning ? m_link.isRunning() : m_link.midi && m_link.midi->isSequencerRunning() != 0;
    // Any mode above 1 counts as external, where the button only asks for a stop and never starts
    // an audition.
    const bool external = m_link.sequenceMode && *m_link.sequenceMode > 1;
    if (running || external) {
        if (m_palette)
            m_palette->hide();
        emit signalStopAudition();
        return;
    }
    // The copy dies when this handler returns. A receiver must therefore be connected directly and
    // take what it needs during the emission; a queued one would get a dangling pointer.
    const auto list = buildAuditionSections();
    if (m_palette)
        m_palette->show();
    // The receiver builds and starts the audition during the emission.
    emit signalPrepareAudition(list.get());
}

// The destructor emits the stop signal again, so a receiver has to cope with a stop when nothing
// plays.
void dlgConfigSecTrk::accept()
{
    emit signalStopAudition();
    QDialog::accept();
}

void dlgConfigSecTrk::reject()
{
    emit signalStopAudition();
    QDialog::reject();
}

} // namespace tess
