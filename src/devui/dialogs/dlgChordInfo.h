#pragma once
// The developers' chord list of one section: change a chord's time or name,
// remove one or add one, typed as "bar/beat/tick" and "C#M6/G#". It edits
// the caller's list in place; the caller hands it a copy and keeps the copy
// only after OK.
#include "model/SongTypes.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QDialogButtonBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tess {

class CInfoSmf;
class tblViewCtrl_ChordInfo;

class dlgChordInfo : public QDialog {
    Q_OBJECT
public:
    enum Mode : uint8_t { None = 0, EditTime = 1, EditChord = 2, Remove = 3, Add = 4 };

    // The list and the song information stay the caller's; chord times are
    // relative to `timeS`.
    dlgChordInfo(std::vector<tChordInfo>* chords, CInfoSmf* info, int32_t timeS, QWidget* parent = nullptr);
    ~dlgChordInfo() override;
    // The section's end (absolute ticks): a time at or after it is refused
    // like one before the start. Without it only the start bounds a time.
    void setSectionEnd(int32_t timeE) { m_timeE = timeE; }

    uint8_t mode() const { return m_mode; }
    int selectedRow() const { return m_row; }

    // Sorted by the times read as unsigned, so a chord before the section's
    // start (a negative time) comes last; equal times keep their order.
    static void sortChords(std::vector<tChordInfo>& chords);

public slots:
    void accept() override { QDialog::accept(); }
    void reject() override { QDialog::reject(); }
    virtual void releasedBtnDo();
    void onDoubleClicked(const int row, const int column);

private:
    void setMode(uint8_t mode);
    void finishAction(bool sort);
    bool rowInList() const;
    void showError();
    bool insideSection(uint32_t tick) const;

    std::vector<tChordInfo>* m_chords;
    CInfoSmf* m_info;
    int32_t m_timeS;
    int64_t m_timeE = INT64_MAX;
    uint8_t m_mode = None;
    int m_row = -1;
    tChordInfo m_current{0, 0x31, 127, 127, 127};

    QTableView* m_table;
    QFrame* m_frame;
    QLineEdit* m_editTime;
    QLineEdit* m_editChord;
    QPushButton* m_btnDo;
    QDialogButtonBox* m_buttonBox;
    tblViewCtrl_ChordInfo* m_ctrl; // owned through the object tree
};

} // namespace tess
