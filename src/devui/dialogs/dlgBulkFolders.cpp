/*
 * Lets the user pick an input and an output folder in two dialogs and shows each pick as the text
 * of the button pressed. A press goes from its slot to choose and on to chooseFolder, which asks
 * the installed chooser or, without one, Qt's directory dialog. The derived constructors build
 * their form first and then hand its buttons to setUpButtons.
 */
#include "devui/dialogs/dlgBulkFolders.h"

#include "devui/DevUi.h"
#include "ui_dlgBulkCompareLidwenExport.h"
#include "ui_dlgBulkDevelopInfo.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace tess {

namespace {

// A static inside a function is created on first use, so setting the chooser does not depend on
// the order in which globals are initialised.
FolderChooser& chooser()
{
    static FolderChooser c;
    return c;
}

QString chooseFolder(QWidget* parent, const QString& caption, const QString& start)
{
    if (chooser())
        return chooser()(parent, caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::HideNameFilterDetails |
                                                 QFileDialog::DontUseCustomDirectoryIcons);
}

} // namespace

// Takes effect for both dialogs at their next button press; an empty function brings back Qt's
// dialog.
void setFolderChooser(FolderChooser c)
{
    chooser() = std::move(c);
}

BulkFolderDialog::BulkFolderDialog(QString folderPath, QWidget* parent)
    : QDialog(parent), m_folderPath(std::move(folderPath))
{
}

// Call it after the form's setupUi, since the buttons must exist. The two pointers kept here are
// what choose writes to later.
void BulkFolderDialog::setUpButtons(QPushButton* input, QPushButton* output, QLabel* status)
{
    connect(input, &QPushButton::pressed, this, &BulkFolderDialog::pressedBtnInputFolder);
    connect(output, &QPushButton::pressed, this, &BulkFolderDialog::pressedBtnOutputFolder);
    m_input = input;
    m_output = output;
    input->setText(m_folderPath);
    output->setText(m_folderPath);
    status->setText(QString());
}

void BulkFolderDialog::closed()
{
    QDialog::reject();
}

// tr translates the caption at run time; the callers mark the literal with QT_TR_NOOP so that
// lupdate can find it.
void BulkFolderDialog::choose(QPushButton* button, const char* caption)
{
    if (button)
        button->setText(chooseFolder(this, tr(caption), m_folderPath));
}

void BulkFolderDialog::pressedBtnInputFolder()
{
    choose(m_input, QT_TR_NOOP("select input folder"));
}

void BulkFolderDialog::pressedBtnOutputFolder()
{
    choose(m_output, QT_TR_NOOP("select output folder"));
}

// No batch runs in this program.
void BulkFolderDialog::releasedBtnProc() {}

void BulkFolderDialog::releasedBtnAbort() {}

dlgBulkDevelopInfo::dlgBulkDevelopInfo(QString folderPath, const StyleEnvPrm* styleEnv, QWidget* parent)
    : BulkFolderDialog(std::move(folderPath), parent), ui(std::make_unique<Ui::dlgBulkDevelopInfo>())
{
    // The struct is copied and the pointer is not kept. Null leaves the value-initialised member.
    if (styleEnv)
        m_styleEnv = *styleEnv;
    ui->setupUi(this);
    devui::applyPixelFont({ui->labelInputFolder, ui->labelOutputFolder, ui->labelPrefix, ui->mBtnInputFolder,
                           ui->mBtnOutputFolder, ui->mEditPrefix, ui->mLabelStatus});
    setUpButtons(ui->mBtnInputFolder, ui->mBtnOutputFolder, ui->mLabelStatus);
    connect(ui->mBtnProc, &QPushButton::released, this, &BulkFolderDialog::releasedBtnProc);
    connect(ui->mBtnAbort, &QPushButton::released, this, &BulkFolderDialog::releasedBtnAbort);
    ui->mEditPrefix->setText(QStringLiteral("-new"));
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it.
dlgBulkDevelopInfo::~dlgBulkDevelopInfo() = default;

dlgBulkCompareLidwenExport::dlgBulkCompareLidwenExport(QString folderPath, QWidget* parent)
    : BulkFolderDialog(std::move(folderPath), parent), ui(std::make_unique<Ui::dlgBulkCompareLidwenExport>())
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->labelInputFolder, ui->labelOutputFolder, ui->mBtnInputFolder, ui->mBtnOutputFolder,
                           ui->mLabelStatus});
    setUpButtons(ui->mBtnInputFolder, ui->mBtnOutputFolder, ui->mLabelStatus);
    connect(ui->mBtnProc, &QPushButton::released, this, &BulkFolderDialog::releasedBtnProc);
    connect(ui->mBtnAbort, &QPushButton::released, this, &BulkFolderDialog::releasedBtnAbort);
}

dlgBulkCompareLidwenExport::~dlgBulkCompareLidwenExport() = default;

} // namespace tess
