#pragma once
// The developers' meter and tempo dialogs. Both write every change at once
// into the caller's variable (not while they set themselves up); the caller
// passes a copy and keeps it only after OK.
#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class dlgEditMeter;
class dlgEditTempo;
}

namespace tess {

class dlgEditMeter : public QDialog {
    Q_OBJECT
public:
    // The denominator holds the note value 1, 2, 4, 8, 16 or 32.
    dlgEditMeter(uint8_t* numerator, uint8_t* denominator, QWidget* parent = nullptr);
    ~dlgEditMeter() override;

public slots:
    void accept() override;
    void reject() override;
    void valueChangedNumeric(int value);
    void currentIndexChangedDominator(int index);

private:
    std::unique_ptr<Ui::dlgEditMeter> ui;
    uint8_t* m_numerator;
    uint8_t* m_denominator;
    bool m_initialising = true;
};

class dlgEditTempo : public QDialog {
    Q_OBJECT
public:
    // Beats per minute.
    explicit dlgEditTempo(int16_t* tempo, QWidget* parent = nullptr);
    ~dlgEditTempo() override;

public slots:
    void accept() override;
    void reject() override;
    void valueChanged(int value);

private:
    std::unique_ptr<Ui::dlgEditTempo> ui;
    int16_t* m_tempo;
    bool m_initialising = true;
};

} // namespace tess
