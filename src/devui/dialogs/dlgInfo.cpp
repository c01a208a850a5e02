/*
 * Shows the caller's lines in a text box, appending each as its own paragraph; a null list leaves
 * the text as the form has it.
 */
#include "devui/dialogs/dlgInfo.h"

#include "devui/DevUi.h"
#include "ui_dlgInfo.h"

namespace tess {

dlgInfo::dlgInfo(const std::vector<std::string>* lines, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgInfo>())
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->textEdit});
    if (lines)
        for (const std::string& line : *lines)
            ui->textEdit->append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    // Moves the cursor back to the top so that the first line is in view.
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    ui->textEdit->setTextCursor(cursor);
}

dlgInfo::~dlgInfo() = default;

QTextEdit* dlgInfo::textEdit() const
{
    return ui->textEdit;
}

void dlgInfo::accept()
{
    QDialog::accept();
}

void dlgInfo::reject()
{
    QDialog::reject();
}

} // namespace tess
