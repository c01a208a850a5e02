#pragma once
// Which main sections go into an exported style: two section boxes for
// Main A and Main B, each with the fill section that belongs with the
// chosen main section beside it.
#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tess {

class CVariConvert;

class dlgSelectSectionForExportSty : public QDialog {
    Q_OBJECT
public:
    // The record is not owned. Both boxes list the four main kinds.
    explicit dlgSelectSectionForExportSty(const CVariConvert* vari, QWidget* parent = nullptr);

    QComboBox* cmbMainA() const { return m_mainA; }
    QComboBox* cmbMainB() const { return m_mainB; }
    QLineEdit* editFillA() const { return m_fillA; }
    QLineEdit* editFillB() const { return m_fillB; }

public slots:
    void accept() override;
    void reject() override;
    void currentIndexChangedMainA(int index);
    void currentIndexChangedMainB(int index);

private:
    void showFill(const QComboBox* main, QLineEdit* fill) const;

    QComboBox* m_mainA;
    QComboBox* m_mainB;
    QLineEdit* m_fillA;
    QLineEdit* m_fillB;
    const CVariConvert* m_vari;
};

} // namespace tess
