/*
 * Builds a fixed-size tool window with a keyboard for the chord root and a grid of type buttons,
 * and passes presses on as signals. A root press travels from the keyboard through
 * slotChordRootSelected to signalsChordRootSelected; a type press travels from its button through
 * a numbered slot to signalsChordTypeSelected. In the other direction, slotChordRoot and
 * slotChordType take the values to show and store them in m_root and m_type. The position of a
 * button in typeButtons is its type number, and the slot table relies on that.
 */
#include "devui/ChordPalette.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QSignalMapper>

#include <array>

#include "app/framework/COnOffButton.h"
#include "devui/CKeyboardWidget.h"

namespace tess {

namespace {

constexpr int kFormWidth = 407;
constexpr int kFormHeight = 224;
constexpr std::array<int, 5> kColumnX{32, 117, 195, 273, 350};
constexpr int kRowsPerColumn = 8;
constexpr int kFirstRowY = 14;
constexpr int kButtonWidth = 57;
constexpr int kButtonHeight = 15;

} // namespace

void Ui_ChordPalette::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("ChordPalette"));
    form->setWindowTitle(QStringLiteral("ChordPalette"));
    form->setFixedSize(kFormWidth, kFormHeight);

    // Created first so that the sibling widgets made later lie on top of it.
    background = new QLabel(form);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, kFormWidth, kFormHeight);
    background->setPixmap(QPixmap(QStringLiteral(":/img/NewDesign/ChordPalette/background.png")));
    background->setText(QString());

    mKeyBoardWidget = new CKeyboardWidget(form);
    mKeyBoardWidget->setObjectName(QStringLiteral("mKeyBoardWidget"));
    // 299 x 70 is the size in which CKeyboardWidget draws and tests presses, so the two must
    // change together.
    mKeyBoardWidget->setGeometry(33, 145, 299, 70);

    // A button group is exclusive by default, so checking one type unchecks the one before.
    buttonGroup = new QButtonGroup(form);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    for (int k = 0; k < ChordPalette::kTypeCount; ++k) {
        auto* button = new DududaDezor::COnOffButton(form);
        const QString number = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        button->setObjectName(QStringLiteral("m_TypeButton_") + number);
        // Fills column by column: button 19 is column 2, row 3, so x is 195 and y is 14 + 45 = 59.
        button->setGeometry(kColumnX[static_cast<size_t>(k / kRowsPerColumn)],
                            kFirstRowY + kButtonHeight * (k % kRowsPerColumn), kButtonWidth, kButtonHeight);
        button->setCheckable(true);
        button->setFlat(false);
        button->setIconSize(QSize(kButtonWidth, kButtonHeight));
        button->setCombinedImage(QImage(QStringLiteral(":/img/NewDesign/ChordPalette/ChordType_") + number +
                                        QStringLiteral(".png")));
        buttonGroup->addButton(button);
        typeButtons.push_back(button);
    }
}

ChordPalette::ChordPalette(QWidget* parent) : QWidget(parent), m_mapper(new QSignalMapper(this))
{
    // Must come first: the connections below use the pointers it fills in.
    m_ui.setupUi(this);
    connect(m_ui.mKeyBoardWidget, &CKeyboardWidget::keyboardSelected, this, &ChordPalette::slotChordRootSelected);
    for (int k = 0; k < kTypeCount; ++k) {
        DududaDezor::COnOffButton* button = m_ui.typeButtons[static_cast<size_t>(k)];
        connect(button, &QAbstractButton::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(button, k);
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, &ChordPalette::tagButtonClicked);
    // Changing the window flags hides a widget, so this is done before it is first shown.
    setWindowFlags(windowFlags() | Qt::Tool);
    // Every press reports its type, also on a button already on.
    using Slot = void (ChordPalette::*)();
    // Indexed by type, so the order must be that of typeButtons. A new type needs an entry here, a
    // slot in the header, a TESS_TYPE_SLOT line and a larger kTypeCount.
    static constexpr Slot kTypeSlots[kTypeCount] = {
        &ChordPalette::slotChordTypeSelected_00, &ChordPalette::slotChordTypeSelected_01,
        &ChordPalette::slotChordTypeSelected_02, &ChordPalette::slotChordTypeSelected_03,
        &ChordPalette::slotChordTypeSelected_04, &ChordPalette::slotChordTypeSelected_05,
        &ChordPalette::slotChordTypeSelected_06, &ChordPalette::slotChordTypeSelected_07,
        &ChordPalette::slotChordTypeSelected_08, &ChordPalette::slotChordTypeSelected_09,
        &ChordPalette::slotChordTypeSelected_10, &ChordPalette::slotChordTypeSelected_11,
        &ChordPalette::slotChordTypeSelected_12, &ChordPalette::slotChordTypeSelected_13,
        &ChordPalette::slotChordTypeSelected_14, &ChordPalette::slotChordTypeSelected_15,
        &ChordPalette::slotChordTypeSelected_16, &ChordPalette::slotChordTypeSelected_17,
        &ChordPalette::slotChordTypeSelected_18, &ChordPalette::slotChordTypeSelected_19,
        &ChordPalette::slotChordTypeSelected_20, &ChordPalette::slotChordTypeSelected_21,
        &ChordPalette::slotChordTypeSelected_22, &ChordPalette::slotChordTypeSelected_23,
        &ChordPalette::slotChordTypeSelected_24, &ChordPalette::slotChordTypeSelected_25,
        &ChordPalette::slotChordTypeSelected_26, &ChordPalette::slotChordTypeSelected_27,
        &ChordPalette::slotChordTypeSelected_28, &ChordPalette::slotChordTypeSelected_29,
        &ChordPalette::slotChordTypeSelected_30, &ChordPalette::slotChordTypeSelected_31,
        &ChordPalette::slotChordTypeSelected_32, &ChordPalette::slotChordTypeSelected_33,
        &ChordPalette::slotChordTypeSelected_34,
    };
    for (int k = 0; k < kTypeCount; ++k)
        connect(m_ui.typeButtons[static_cast<size_t>(k)], &DududaDezor::COnOffButton::signalsOfTriggered, this,
                kTypeSlots[k]);
    // Brings the widgets in line with the starting values, before an owner can be connected.
    slotChordRoot(0);
    slotChordType(0);
}

// The widgets, the button group and the mapper are children of this widget and are deleted with
// it; m_ui only points at them.
ChordPalette::~ChordPalette() = default;

// Null for a type outside 0 to 34, which slotChordType relies on.
DududaDezor::COnOffButton* ChordPalette::typeButton(int type) const
{
    if (type < 0 || type >= kTypeCount)
        return nullptr;
    return m_ui.typeButtons[static_cast<size_t>(type)];
}

// Setting the key emits no signal from the keyboard, so an owner may answer
// signalsChordRootSelected by calling this without starting a loop.
void ChordPalette::slotChordRoot(int root)
{
    m_root = root;
    m_ui.mKeyBoardWidget->setKey(root);
    update();
}

void ChordPalette::slotChordType(int type)
{
    // Stored even without a matching button; the button checked before then stays checked.
    m_type = type;
    if (DududaDezor::COnOffButton* button = typeButton(type))
        button->setChecked(true);
}

void ChordPalette::slotChordRootSelected(int inChordRoot)
{
    // The keyboard already shows the pressed key, but m_root keeps its old value until
    // slotChordRoot is called.
    emit signalsChordRootSelected(inChordRoot);
}

// 1##n - 100 reads the two digits as decimal (08 and 09 are no octal numbers).
#define TESS_TYPE_SLOT(n)                                                                                              \
    void ChordPalette::slotChordTypeSelected_##n()                                                                     \
    {                                                                                                                  \
        emit signalsChordTypeSelected(1##n - 100);                                                                     \
    }
TESS_TYPE_SLOT(00)
TESS_TYPE_SLOT(01)
TESS_TYPE_SLOT(02)
TESS_TYPE_SLOT(03)
TESS_TYPE_SLOT(04)
TESS_TYPE_SLOT(05)
TESS_TYPE_SLOT(06)
TESS_TYPE_SLOT(07)
TESS_TYPE_SLOT(08)
TESS_TYPE_SLOT(09)
TESS_TYPE_SLOT(10)
TESS_TYPE_SLOT(11)
TESS_TYPE_SLOT(12)
TESS_TYPE_SLOT(13)
TESS_TYPE_SLOT(14)
TESS_TYPE_SLOT(15)
TESS_TYPE_SLOT(16)
TESS_TYPE_SLOT(17)
TESS_TYPE_SLOT(18)
TESS_TYPE_SLOT(19)
TESS_TYPE_SLOT(20)
TESS_TYPE_SLOT(21)
TESS_TYPE_SLOT(22)
TESS_TYPE_SLOT(23)
TESS_TYPE_SLOT(24)
TESS_TYPE_SLOT(25)
TESS_TYPE_SLOT(26)
TESS_TYPE_SLOT(27)
TESS_TYPE_SLOT(28)
TESS_TYPE_SLOT(29)
TESS_TYPE_SLOT(30)
TESS_TYPE_SLOT(31)
TESS_TYPE_SLOT(32)
TESS_TYPE_SLOT(33)
TESS_TYPE_SLOT(34)
#undef TESS_TYPE_SLOT

void ChordPalette::tagButtonClicked(int)
{
}

// Hides QWidget::close, which is not virtual: a C++ call through a QWidget pointer still reaches
// the base version and closeEvent.
bool ChordPalette::close()
{
    return true;
}

void ChordPalette::closeEvent(QCloseEvent* event)
{
    // Sent before the base class handles the event, so listeners hear it while the window is still
    // open.
    emit signalsClose();
    QWidget::closeEvent(event);
}

} // namespace tess
