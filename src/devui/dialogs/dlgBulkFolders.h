#pragma once
// The two batch dialogs. Only their folder choosers work: the batch buttons
// do nothing, and no control is read back. The callers ignore the result.
#include "engine/StyleEnvPrm.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
namespace Ui {
class dlgBulkDevelopInfo;
class dlgBulkCompareLidwenExport;
}

namespace tess {

// The folder chooser behind both dialogs (tests replace it); empty on cancel.
using FolderChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;
void setFolderChooser(FolderChooser chooser);

class BulkFolderDialog : public QDialog {
    Q_OBJECT
public:
    const QString& folderPath() const { return m_folderPath; }

public slots:
    virtual void closed();
    void pressedBtnInputFolder();
    void pressedBtnOutputFolder();
    void releasedBtnProc();
    void releasedBtnAbort();

protected:
    BulkFolderDialog(QString folderPath, QWidget* parent);
    // Both folder buttons show the start folder; the status is empty.
    void setUpButtons(QPushButton* input, QPushButton* output, QLabel* status);

private:
    void choose(QPushButton* button, const char* caption);

    QString m_folderPath; // start folder of both choosers, never changed
    QPushButton* m_input = nullptr;
    QPushButton* m_output = nullptr;
};

class dlgBulkDevelopInfo : public BulkFolderDialog {
    Q_OBJECT
public:
    dlgBulkDevelopInfo(QString folderPath, const StyleEnvPrm* styleEnv, QWidget* parent = nullptr);
    ~dlgBulkDevelopInfo() override;

private:
    std::unique_ptr<Ui::dlgBulkDevelopInfo> ui;
    StyleEnvPrm m_styleEnv{}; // kept as it was given
};

class dlgBulkCompareLidwenExport : public BulkFolderDialog {
    Q_OBJECT
public:
    explicit dlgBulkCompareLidwenExport(QString folderPath, QWidget* parent = nullptr);
    ~dlgBulkCompareLidwenExport() override;

private:
    std::unique_ptr<Ui::dlgBulkCompareLidwenExport> ui;
};

} // namespace tess
