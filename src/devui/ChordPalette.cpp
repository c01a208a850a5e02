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

    background = new QLabel(form);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, kFormWidth, kFormHeight);
    background->setPixmap(QPixmap(QStringLiteral(":/img/NewDesign/ChordPalette/background.png")));
    background->setText(QString());

    mKeyBoardWidget = new CKeyboardWidget(form);
    mKeyBoardWidget->setObjectName(QStringLiteral("mKeyBoardWidget"));
    mKeyBoardWidget->setGeometry(33, 145, 299, 70);

    buttonGroup = new QButtonGroup(form);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    for (int k = 0; k < ChordPalette::kTypeCount; ++k) {
        auto* button = new DududaDezor::COnOffButton(form);
        const QString number = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        button->setObjectName(QStringLiteral("m_TypeButton_") + number);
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
    m_ui.setupUi(this);
    connect(m_ui.mKeyBoardWidget, &CKeyboardWidget::keyboardSelected, this, &ChordPalette::slotChordRootSelected);
    for (int k = 0; k < kTypeCount; ++k) {
        DududaDezor::COnOffButton* button = m_ui.typeButtons[static_cast<size_t>(k)];
        connect(button, &QAbstractButton::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(button, k);
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, &ChordPalette::tagButtonClicked);
    setWindowFlags(windowFlags() | Qt::Tool);
    // Every press reports its type, also on a button already on.
    for (int k = 0; k < kTypeCount; ++k)
        connect(m_ui.typeButtons[static_cast<size_t>(k)], &DududaDezor::COnOffButton::signalsOfTriggered, this,
                [this, k] { emit signalsChordTypeSelected(k); });
    slotChordRoot(0);
    slotChordType(0);
}

ChordPalette::~ChordPalette() = default;

DududaDezor::COnOffButton* ChordPalette::typeButton(int type) const
{
    if (type < 0 || type >= kTypeCount)
        return nullptr;
    return m_ui.typeButtons[static_cast<size_t>(type)];
}

void ChordPalette::slotChordRoot(int root)
{
    m_root = root;
    m_ui.mKeyBoardWidget->setKey(root);
    update();
}

void ChordPalette::slotChordType(int type)
{
    m_type = type;
    if (DududaDezor::COnOffButton* button = typeButton(type))
        button->setChecked(true);
}

void ChordPalette::slotChordRootSelected(int inChordRoot)
{
    emit signalsChordRootSelected(inChordRoot);
}

void ChordPalette::tagButtonClicked(int)
{
}

bool ChordPalette::close()
{
    return true;
}

void ChordPalette::closeEvent(QCloseEvent* event)
{
    emit signalsClose();
    QWidget::closeEvent(event);
}

} // namespace tess
