// The all-sequence and per-track quantize dialogs.
#include "devui/dialogs/dlgConfigAll.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Gives null for an unknown name or another widget type, and the tests use the result without a
// check, so names must match the form's object names.
template <class W = QComboBox>
W* child(QWidget& w, const char* name)
{
    return w.findChild<W*>(QString::fromLatin1(name));
}

TEST(AllSequenceDialog, OkStoresQuantizeNeverTheKey)
{
    tConfigAll rec;
    rec.qntData = {1, 7, 0, 2};
    rec.keySig = 21;
    dlgConfigAll dlg(&rec);
    EXPECT_EQ(child(dlg, "cmbKeySig")->currentText(), "A min");
    EXPECT_FALSE(child(dlg, "cmbKeySig")->isEnabled());
    EXPECT_EQ(child(dlg, "cmbQntLen")->currentText(), "4th");
    // Disabling a box blocks the user but not code, so the index really changes to 3. The stored
    // key staying 21 shows that accept() leaves it out.
    child(dlg, "cmbKeySig")->setCurrentIndex(3);
    child<QCheckBox>(dlg, "chkQnt")->setChecked(false);
    dlg.accept();
    EXPECT_EQ(rec.keySig, 21);
    EXPECT_EQ(rec.qntData, (tQntData{0, 7, 0, 2}));

    // Values past the lists show no entry and come back unchanged.
    tConfigAll odd;
    odd.qntData = {1, 12, 2, 3};
    dlgConfigAll oddDlg(&odd);
    oddDlg.accept();
    EXPECT_EQ(odd.qntData, (tQntData{1, 12, 2, 3}));
}

TEST(TrackDialog, EditsStayPerChannel)
{
    // The second argument is a zero-based channel, so 1 opens on the entry "2".
    tTrkCfgPrm recs[16];
    recs[0] = {6, 1, 7, 0, 2};
    recs[1] = {13, 0, 4, 1, 1}; // attribute past the list
    dlgConfigTrk dlg(recs, 1);
    EXPECT_EQ(child(dlg, "cmbTrk")->currentText(), "2");
    EXPECT_EQ(child(dlg, "cmbAtri")->currentIndex(), -1);
    child(dlg, "cmbTrk")->setCurrentIndex(0);
    EXPECT_EQ(child(dlg, "cmbAtri")->currentText(), "Bass");
    // Edits reach the records at once, with no accept() in this test. Going to the other channel
    // and back shows that length 2 stayed with the first record while the ratio change went to the
    // second.
    child(dlg, "cmbQntLen")->setCurrentIndex(2);
    child(dlg, "cmbTrk")->setCurrentIndex(1);
    child(dlg, "cmbQntSlitRatio")->setCurrentIndex(0);
    child(dlg, "cmbTrk")->setCurrentIndex(0);
    EXPECT_EQ(child(dlg, "cmbQntLen")->currentText(), "16th dot");
    EXPECT_EQ(recs[0].qntLen, 2);
    EXPECT_EQ(recs[1].atri, 13); // a box showing nothing never writes
    EXPECT_EQ(recs[1].qntSlitRatio, 0);
    child<QCheckBox>(dlg, "chkQnt")->click();
    EXPECT_EQ(recs[0].qntEnable, 0);

    // A channel the caller left at the defaults.
    child(dlg, "cmbTrk")->setCurrentIndex(9);
    EXPECT_EQ(child(dlg, "cmbAtri")->currentText(), "-");
    EXPECT_FALSE(child<QCheckBox>(dlg, "chkQnt")->isChecked());
    EXPECT_EQ(child(dlg, "cmbQntLen")->currentText(), "8th");
    EXPECT_EQ(child(dlg, "cmbQntSlitRatio")->currentText(), "hard");
    EXPECT_EQ(child(dlg, "cmbQntOffsetRatio")->currentText(), "backward");
}

} // namespace
} // namespace tess
