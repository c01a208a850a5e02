#pragma once
// Picker of one section kind, or two, for the time line's section commands.
// It writes nothing; the caller reads the combo boxes after exec().
#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
namespace Ui {
class dlgUpdateSec;
}

namespace tess {

class dlgUpdateSec : public QDialog {
    Q_OBJECT
public:
    explicit dlgUpdateSec(QWidget* parent = nullptr);
    ~dlgUpdateSec() override;

    // Item index = section kind 0..19.
    QComboBox* cmbSec1() const;
    QComboBox* cmbSec2() const;
    QLabel* label() const;

public slots:
    void accept() override;
    void reject() override;

private:
    std::unique_ptr<Ui::dlgUpdateSec> ui;
};

} // namespace tess
