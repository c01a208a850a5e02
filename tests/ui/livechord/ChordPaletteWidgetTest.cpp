// The developers' Widgets chord palette: the keyboard's press map, the type
// buttons and what it reports.
#include <QButtonGroup>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/framework/COnOffButton.h"
#include "devui/CKeyboardWidget.h"
#include "devui/ChordPalette.h"

namespace tess {
namespace {

// Checks the Widgets chord palette from the inside out: the static map from a press to a key, the
// same map through mouse events, the pictures, and last the whole form with its type buttons.
// keyAt is given the current key and returns it when the press hits no key, so a press can leave
// the key as it was. Presses come out as signals, while setKey and slotChordType change the
// display without reporting.
TEST(ChordPaletteWidget, KeyboardPressMap)
{
    // Each row: the key before, the press, the key after.
    struct Case {
        int before, x, y, after;
    };
    // Down to y 31 the black-key band decides, below it the white keys: x 150 gives 6 at y 31 but
    // 5 at y 32. White keys have gaps between them, so x 40 at y 50 keeps the 5 it started with,
    // while x 41 at y 32 is already key 2.
    const Case cases[] = {
        {5, 30, 10, 1},  {5, 30, 50, 0},  {5, 40, 50, 5},  {5, 290, 50, 5}, {5, 2, 10, 5},
        {5, 3, 10, 0},   {5, 23, 10, 0},  {5, 24, 10, 1},  {5, 284, 10, 11}, {5, 285, 10, 5},
        {5, 38, 32, 0},  {5, 41, 32, 2},  {5, 246, 40, 11}, {5, 284, 69, 11}, {5, 285, 69, 5}, {5, 287, 69, 5},
        {0, 150, 31, 6}, {0, 150, 32, 5}, {0, 163, 40, 0}, {0, 164, 40, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKeyboardWidget::keyAt(c.x, c.y, c.before), c.after) << c.x << "," << c.y;
    // Every bound of the black-key band: its last pixel is the key's, the next the following key's.
    const int bounds[12] = {24, 53, 71, 100, 126, 147, 176, 192, 221, 237, 266, 285};
    for (int key = 0; key < 12; ++key) {
        EXPECT_EQ(CKeyboardWidget::keyAt(bounds[key] - 1, 0, 5), key) << bounds[key] - 1;
        // Key 11 has no follower, so pixel 285 falls outside and the key passed in, 5, comes back.
        EXPECT_EQ(CKeyboardWidget::keyAt(bounds[key], 0, 5), key < 11 ? key + 1 : 5) << bounds[key];
    }

    CKeyboardWidget keyboard;
    keyboard.resize(299, 70);
    QSignalSpy selected(&keyboard, &CKeyboardWidget::keyboardSelected);
    keyboard.setKey(5);
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(keyboard.key(), 1);
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, QPoint(40, 50));
    EXPECT_EQ(keyboard.key(), 1) << "the gap after C keeps the key";
    // Both presses are counted although the second left the key at 1; setKey(5), called while the
    // spy was already listening, added nothing.
    ASSERT_EQ(selected.count(), 2) << "reported changed or not";
    EXPECT_EQ(selected.at(1).at(0).toInt(), 1);
}

// Each key has its own picture; a key outside the octave (a dialog's "no
// chord") draws nothing.
TEST(ChordPaletteWidget, KeyboardPictures)
{
    CKeyboardWidget keyboard;
    keyboard.resize(299, 70);
    QList<QImage> shots;
    for (int key = 0; key < 12; ++key) {
        keyboard.setKey(key);
        shots << keyboard.grab().toImage();
    }
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            EXPECT_NE(shots[a], shots[b]) << a << " and " << b;
    keyboard.setKey(12);
    const QImage none = keyboard.grab().toImage();
    // A key without a picture of its own would look like the empty keyboard, and the pair check
    // alone would miss a single such key.
    EXPECT_FALSE(shots.contains(none));
    keyboard.setKey(-1);
    EXPECT_EQ(keyboard.grab().toImage(), none);
}

TEST(ChordPaletteWidget, FormAndTypeButtons)
{
    ChordPalette palette;
    EXPECT_EQ(palette.size(), QSize(407, 224));
    EXPECT_TRUE(palette.windowFlags() & Qt::Tool);
    EXPECT_EQ(palette.windowTitle(), QStringLiteral("ChordPalette"));
    ASSERT_NE(palette.findChild<QWidget*>(QStringLiteral("mKeyBoardWidget")), nullptr);
    EXPECT_EQ(palette.keyboard()->geometry(), QRect(33, 145, 299, 70));
    auto* b34 = palette.findChild<DududaDezor::COnOffButton*>(QStringLiteral("m_TypeButton_34"));
    ASSERT_EQ(b34, palette.typeButton(34));
    // Eight buttons fill a column, 15 pixels apart: 34 is 4 * 8 + 2, so row 2 at y 14 + 30 = 44,
    // and 9 is 8 + 1, so row 1 at y 29.
    EXPECT_EQ(b34->geometry(), QRect(350, 44, 57, 15)) << "third of the fifth column";
    EXPECT_EQ(palette.typeButton(9)->geometry(), QRect(117, 29, 57, 15));
    EXPECT_FALSE(b34->getCombinedImage().isNull()) << "our own picture";
    EXPECT_TRUE(palette.typeButton(0)->isChecked()) << "type 0 at start";

    QSignalSpy types(&palette, &ChordPalette::signalsChordTypeSelected);
    QSignalSpy roots(&palette, &ChordPalette::signalsChordRootSelected);
    QTest::mouseClick(palette.typeButton(12), Qt::LeftButton);
    EXPECT_TRUE(palette.typeButton(12)->isChecked());
    EXPECT_FALSE(palette.typeButton(0)->isChecked());
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(0).toInt(), 12);
    QTest::mousePress(palette.keyboard(), Qt::LeftButton, {}, QPoint(30, 50));
    ASSERT_EQ(roots.count(), 1);
    EXPECT_EQ(roots.at(0).at(0).toInt(), 0);

    // Every button reports its own type, pressed twice as well.
    types.clear();
    // The spy was emptied first, so report k in its list must carry type k.
    for (int k = 0; k < ChordPalette::kTypeCount; ++k)
        QTest::mouseClick(palette.typeButton(k), Qt::LeftButton);
    QTest::mouseClick(palette.typeButton(8), Qt::LeftButton);
    ASSERT_EQ(types.count(), ChordPalette::kTypeCount + 1);
    for (int k = 0; k < ChordPalette::kTypeCount; ++k)
        EXPECT_EQ(types.at(k).at(0).toInt(), k);
    EXPECT_EQ(types.at(ChordPalette::kTypeCount).at(0).toInt(), 8);
    EXPECT_TRUE(palette.typeButton(8)->isChecked());

    palette.slotChordType(34);
    EXPECT_TRUE(b34->isChecked());
    EXPECT_FALSE(palette.typeButton(12)->isChecked());
    EXPECT_EQ(palette.type(), 34);
    palette.slotChordRoot(7);
    EXPECT_EQ(palette.keyboard()->key(), 7);
    EXPECT_EQ(palette.root(), 7);
    EXPECT_EQ(types.count(), ChordPalette::kTypeCount + 1) << "shown, not reported";

    QSignalSpy closed(&palette, &ChordPalette::signalsClose);
    palette.show();
    // ChordPalette's own close hides the QWidget one, answers true and leaves the window up; the
    // qualified call further down reaches the base version, which does lead to signalsClose.
    EXPECT_TRUE(palette.close());
    EXPECT_TRUE(palette.isVisible()) << "its close does nothing";
    palette.QWidget::close();
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
} // namespace tess
