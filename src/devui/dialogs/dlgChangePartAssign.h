#pragma once
// Picker of a style part, or of two channel numbers, for the time line's
// part-assignment commands. It writes nothing; the caller reads the combo
// boxes after exec().
#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
namespace Ui {
class dlgChangePartAssign;
}

namespace tess {

class dlgChangePartAssign : public QDialog {
    Q_OBJECT
public:
    // Item of "AddDrum" in the part list; item i stands for part code i - 1.
    static constexpr int kAddDrumItem = 9;

    explicit dlgChangePartAssign(QWidget* parent = nullptr);
    ~dlgChangePartAssign() override;

    // "-", "ch1".."ch8", the eight style parts; "AddDrum" selected.
    void fillPartList();
    // "1".."16" in both combo boxes, each showing "1".
    void fillChannelNumbers();

    QComboBox* cmbPart1() const;
    QComboBox* cmbPart2() const;
    QLabel* label() const;
    QLineEdit* edit1() const;
    QLineEdit* edit2() const;

public slots:
    void accept() override;
    void reject() override;

private:
    std::unique_ptr<Ui::dlgChangePartAssign> ui;
};

} // namespace tess
