/*
 * Ties each control of the form to one option byte through three tables, so that `load` and
 * `accept` are plain walks over the same rows in opposite directions. The constructor fills the
 * combos, loads the bytes and only then connects the handlers. These keep the fill length within
 * its limit and the two snap boxes opposite to each other, with `m_updating` muting them while
 * code moves a control. `editOptions` wraps it all: it copies the options to bytes, runs the
 * dialog on the copy and writes back on OK.
 */
#include "devui/dialogs/dlgConfigSys.h"

#include "devui/DevUi.h"
#include "model/NameTables.h"
#include "ui_dlgConfigSys.h"

#include <cstddef>
#include <span>
#include <vector>

namespace tess {

namespace {

// Byte of each option in the block.
#define TESS_BYTE(field) offsetof(tOrvathOptions, field)

// `box` is a pointer to a member of the form class, so a row names a control without a form
// instance; `ui.get()->*b.box` resolves it for one dialog. `byte` is a struct offset used directly
// as an index into `Bytes`, which relies on both having the same layout.
struct CheckBinding {
    QCheckBox* Ui::dlgConfigSys::*box;
    size_t byte;
};

struct ComboBinding {
    QComboBox* Ui::dlgConfigSys::*combo;
    size_t byte;
    // A view, not a copy: the name table it points to must live as long as the static table.
    std::span<const std::string_view> items;
};

struct SpinBinding {
    QSpinBox* Ui::dlgConfigSys::*spin;
    size_t byte;
};

// Built on the first call and shared by later dialogs. With 18 rows here, 5 combos and 5 spin
// boxes, the tables cover the 28 bytes; an option without a row would be neither shown nor stored.
const std::vector<CheckBinding>& checks()
{
    using F = Ui::dlgConfigSys;
    static const std::vector<CheckBinding> k = {
        {&F::chkQnt, TESS_BYTE(qnt)},
        {&F::chkAsgnInterlude, TESS_BYTE(asgnInterlude)},
        {&F::chkProgSfx, TESS_BYTE(progSfx)},
        {&F::chkProgSynthDrum, TESS_BYTE(progSynthDrum)},
        {&F::chkAllowCrossAsgn, TESS_BYTE(allowCrossAsgn)},
        {&F::chkAllowSubMelody, TESS_BYTE(allowSubMelody)},
        {&F::chkNotTranspose, TESS_BYTE(notTranspose)},
        {&F::chkVariableMeter, TESS_BYTE(variableMeter)},
        {&F::chkAutoScroll, TESS_BYTE(autoScroll)},
        {&F::chkSnapBarLineStart, TESS_BYTE(snapBarLineStart)},
        {&F::chkSnapBarLineEnd, TESS_BYTE(snapBarLineEnd)},
        {&F::chkKeySigAffect, TESS_BYTE(keySigAffect)},
        {&F::chkConsolidateChordDetect, TESS_BYTE(consolidateChordDetect)},
        {&F::chkIntroTest, TESS_BYTE(introTest)},
        {&F::chkConvSelFree, TESS_BYTE(convSelFree)},
        {&F::chkInhibitHasPbForPart, TESS_BYTE(inhibitHasPbForPart)},
        {&F::chkAsgnSoloMelody, TESS_BYTE(asgnSoloMelody)},
        {&F::chkXgonAsSmfPlay, TESS_BYTE(xgonAsSmfPlay)},
    };
    return k;
}

const std::vector<ComboBinding>& combos()
{
    using F = Ui::dlgConfigSys;
    // The position of a name in its list is the value stored in the byte, so reordering a name
    // table changes the meaning of saved options.
    static const std::vector<ComboBinding> k = {
        {&F::cmbEstimateSplit, TESS_BYTE(estimateSplit), kEstimateSplitNames},
        {&F::cmbAtrb, TESS_BYTE(atrb), kAtrbModeNames},
        {&F::cmbForceConvMode, TESS_BYTE(forceConvMode), kForceConvModeNames},
        {&F::cmbDefaultConvMode, TESS_BYTE(defaultConvMode), kDefaultConvModeNames},
        {&F::cmbNextLocationMode, TESS_BYTE(nextLocationMode), kNextLocationModeNames},
    };
    return k;
}

const std::vector<SpinBinding>& spins()
{
    using F = Ui::dlgConfigSys;
    static const std::vector<SpinBinding> k = {
        {&F::spinMaxLenMain, TESS_BYTE(maxLenMain)},     {&F::spinMaxLenFill, TESS_BYTE(maxLenFill)},
        {&F::spinMaxLenIntro, TESS_BYTE(maxLenIntro)},   {&F::spinMaxLenEnding, TESS_BYTE(maxLenEnding)},
        {&F::spinLimitLenFill, TESS_BYTE(limitLenFill)},
    };
    return k;
}

#undef TESS_BYTE

} // namespace

dlgConfigSys::dlgConfigSys(tOrvathOptions::Bytes* flags, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgConfigSys>()), m_flags(flags)
{
    ui->setupUi(this);
    // Visits direct children only; the button box and this one label are left out and keep the
    // font of the form.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != ui->buttonBox && w != ui->labelDefaultConvMode_2)
            devui::applyPixelFont({w});
    // Must come before `load`, which can select only entries that already exist.
    for (const ComboBinding& b : combos())
        devui::addItems(ui.get()->*b.combo, b.items.data(), b.items.size());
    load();
    connect(ui->spinMaxLenFill, &QSpinBox::valueChanged, this, &dlgConfigSys::valueChangedSpinMaxLenFill);
    connect(ui->spinLimitLenFill, &QSpinBox::valueChanged, this, &dlgConfigSys::valueChangedSpinLimitLenFill);
    // `clicked` comes from the user and not from `setChecked`, so one box setting the other starts
    // no chain.
    connect(ui->chkSnapBarLineStart, &QCheckBox::clicked, this, &dlgConfigSys::clickedChkSnapBarLineStart);
    connect(ui->chkSnapBarLineEnd, &QCheckBox::clicked, this, &dlgConfigSys::clickedChkSnapBarLineEnd);
}

dlgConfigSys::~dlgConfigSys() = default;

// Example: with 3 names, byte 7 gives index -1, an empty combo, and `accept` then leaves the 7
// alone. A check byte of 5 shows as checked and comes back as 1.
void dlgConfigSys::load()
{
    m_updating = true;
    if (m_flags) {
        const tOrvathOptions::Bytes& f = *m_flags;
        for (const CheckBinding& b : checks())
            (ui.get()->*b.box)->setChecked(f[b.byte] != 0);
        // An index past the list shows no entry.
        for (const ComboBinding& b : combos())
            (ui.get()->*b.combo)->setCurrentIndex(f[b.byte] < b.items.size() ? f[b.byte] : -1);
        // The spin boxes clamp a stored value into 1..64.
        for (const SpinBinding& b : spins())
            (ui.get()->*b.spin)->setValue(f[b.byte]);
    }
    m_updating = false;
}

void dlgConfigSys::accept()
{
    if (m_flags) {
        tOrvathOptions::Bytes& f = *m_flags;
        for (const CheckBinding& b : checks())
            f[b.byte] = (ui.get()->*b.box)->isChecked() ? 1 : 0;
        // A combo showing no entry keeps the byte it was loaded from.
        for (const ComboBinding& b : combos()) {
            const int index = (ui.get()->*b.combo)->currentIndex();
            if (index >= 0)
                f[b.byte] = static_cast<uint8_t>(index);
        }
        for (const SpinBinding& b : spins())
            f[b.byte] = static_cast<uint8_t>((ui.get()->*b.spin)->value());
    }
    QDialog::accept();
}

// Pulls a fill length above the limit back to it: with a limit of 8, entering 12 ends at 8. The
// flag makes the nested `valueChanged` return at once.
void dlgConfigSys::valueChangedSpinMaxLenFill(int value)
{
    if (m_updating)
        return;
    const int limit = ui->spinLimitLenFill->value();
    if (value > limit) {
        m_updating = true;
        ui->spinMaxLenFill->setValue(limit);
        m_updating = false;
    }
}

// The other side of the same rule: lowering the limit from 8 to 6 takes a fill length of 8 down to
// 6, while raising it changes nothing.
void dlgConfigSys::valueChangedSpinLimitLenFill(int value)
{
    if (m_updating)
        return;
    if (ui->spinMaxLenFill->value() > value) {
        m_updating = true;
        ui->spinMaxLenFill->setValue(value);
        m_updating = false;
    }
}

// After a click exactly one of the two boxes is checked, since unchecking this one checks the
// other. The partner's byte is written right away, this box's own byte only in `accept`.
void dlgConfigSys::clickedChkSnapBarLineStart(bool checked)
{
    if (m_updating)
        return;
    m_updating = true;
    if (m_flags)
        (*m_flags)[offsetof(tOrvathOptions, snapBarLineEnd)] = checked ? 0 : 1;
    ui->chkSnapBarLineEnd->setChecked(!checked);
    m_updating = false;
}

void dlgConfigSys::clickedChkSnapBarLineEnd(bool checked)
{
    if (m_updating)
        return;
    m_updating = true;
    if (m_flags)
        (*m_flags)[offsetof(tOrvathOptions, snapBarLineStart)] = checked ? 0 : 1;
    ui->chkSnapBarLineStart->setChecked(!checked);
    m_updating = false;
}

bool dlgConfigSys::editOptions(tOrvathOptions& live, QWidget* parent)
{
    // Declared before the dialog, so it outlives the pointer the dialog holds. After a cancel it
    // is simply dropped, along with bytes the snap handlers already wrote.
    tOrvathOptions::Bytes copy = live.toBytes();
    dlgConfigSys dlg(&copy, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    live.fromBytes(copy);
    return true;
}

} // namespace tess
