#pragma once
// The developers' all-sequence quantize dialog, and the per-track dialog
// over the channels' attribute and quantize settings. Both edit records the
// caller owns; the caller stores them only after OK.
#include "model/SongTypes.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QComboBox;
namespace Ui {
class dlgConfigAll;
class dlgConfigTrk;
}

namespace tess {

struct tConfigAll {
    tQntData qntData;
    uint8_t keySig = 0; // 0..23, shown only
};

// One channel's record of the per-track dialog.
struct tTrkCfgPrm {
    uint8_t atri = 0;
    uint8_t qntEnable = 0;
    int32_t qntLen = 4;         // "8th"
    uint8_t qntSlitRatio = 1;   // "hard"
    uint8_t qntOffsetRatio = 1; // "backward"
};

// The length, split-ratio and offset-ratio items, index = stored value.
void fillQuantizeCombos(QComboBox* length, QComboBox* splitRatio, QComboBox* offsetRatio);

class dlgConfigAll : public QDialog {
    Q_OBJECT
public:
    explicit dlgConfigAll(tConfigAll* record, QWidget* parent = nullptr);
    ~dlgConfigAll() override;

public slots:
    // Stores the four quantize values (never the key) and closes with 1.
    void accept() override;
    void reject() override;

private:
    std::unique_ptr<Ui::dlgConfigAll> ui;
    tConfigAll* m_record;
};

class dlgConfigTrk : public QDialog {
    Q_OBJECT
public:
    static constexpr int kChannels = 16;

    // `records` are the caller's 16; `channel`'s low byte is shown first.
    dlgConfigTrk(tTrkCfgPrm* records, int channel, QWidget* parent = nullptr);
    ~dlgConfigTrk() override;

    int currentChannel() const { return m_channel; }

public slots:
    void accept() override;
    void reject() override;
    void currentIndexChangedCmbTrk(int index);
    void currentIndexChangedCmbAtri(int index);
    void currentIndexChangedCmbQntLen(int index);
    void currentIndexChangedCmbQntSlitRatio(int index);
    void currentIndexChangedCmbQntOffsetRatio(int index);
    void checkedChkQnt(bool checked);

private:
    void showRecord();
    tTrkCfgPrm* current() const { return m_records ? &m_records[m_channel] : nullptr; }

    std::unique_ptr<Ui::dlgConfigTrk> ui;
    tTrkCfgPrm* m_records;
    int m_channel = 0; // 0..15
    bool m_updating = true;
};

} // namespace tess
