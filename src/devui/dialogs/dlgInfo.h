#pragma once
// Develop information: the caller's lines, one paragraph each.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QTextEdit;
namespace Ui {
class dlgInfo;
}

namespace tess {

class dlgInfo : public QDialog {
    Q_OBJECT
public:
    // UTF-8 lines, the caller's; read once here.
    explicit dlgInfo(const std::vector<std::string>* lines, QWidget* parent = nullptr);
    ~dlgInfo() override;

    QTextEdit* textEdit() const;

public slots:
    void accept() override;
    void reject() override;

private:
    std::unique_ptr<Ui::dlgInfo> ui;
};

} // namespace tess
