// The option-byte dialog: load and store, snap exclusivity, the Fill bound,
// clamping and out-of-range combo bytes.
#include "devui/dialogs/dlgConfigSys.h"

#include "DevuiFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace tess {
namespace {

using Bytes = tOrvathOptions::Bytes;

// Tests address these 28 bytes by position: 9 and 10 are the snap start and end boxes, 22 is the
// Fill length and 25 its limit.
const Bytes kDefaults = {1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 2, 1, 0, 2, 4, 1, 12, 8, 1, 0, 0};

// The form's controls by their object names.
struct Form {
    QWidget& dlg;
    // A wrong name or type is reported with the name, but the null pointer is still returned,
    // because EXPECT_NE does not stop the test.
    template <class W = QWidget>
    W* operator()(const char* name) const
    {
        auto* w = dlg.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The widget type cannot be deduced from the name, so the operator has to be called by its
    // full name to pass it.
    QCheckBox* chk(const char* name) const { return (*this).operator()<QCheckBox>(name); }
    QComboBox* cmb(const char* name) const { return (*this).operator()<QComboBox>(name); }
    QSpinBox* spin(const char* name) const { return (*this).operator()<QSpinBox>(name); }
};

// Taking the bytes by value gives the dialog a copy to write into, so kDefaults and the caller's
// array stay as they are. accept() stores without the dialog being shown.
Bytes acceptUnchanged(Bytes bytes)
{
    dlgConfigSys dlg(&bytes);
    dlg.accept();
    return bytes;
}

TEST(ConfigSysDialog, OkWithoutChangeGivesTheSameBytes)
{
    EXPECT_EQ(tOrvathOptions{}.toBytes(), kDefaults);
    EXPECT_EQ(acceptUnchanged(kDefaults), kDefaults);
    // Every byte is loaded from and stored to its own control.
    const Bytes other = {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 4, 64, 7, 3, 33, 9, 3, 1};
    // These bytes differ from the defaults at all 28 positions, so a control that kept a default
    // would show. They also obey the dialog's own rules: exactly one snap byte is set, and Fill 7
    // lies within its limit 9, so nothing is corrected on the way.
    EXPECT_EQ(acceptUnchanged(other), other);
}

TEST(ConfigSysDialog, ControlsShowTheBytes)
{
    Bytes bytes = kDefaults;
    dlgConfigSys dlg(&bytes);
    const Form f{dlg};
    EXPECT_EQ(dlg.windowTitle(), "configuration for system");
    EXPECT_TRUE(f.chk("chkQnt")->isChecked());
    EXPECT_FALSE(f.chk("chkProgSfx")->isChecked());
    EXPECT_EQ(f.cmb("cmbEstimateSplit")->currentText(), "fix C#2");
    EXPECT_EQ(f.cmb("cmbForceConvMode")->currentText(), "AreaSimple");
    EXPECT_EQ(f.cmb("cmbDefaultConvMode")->count(), 4);
    EXPECT_EQ(f.spin("spinMaxLenIntro")->value(), 12);
    EXPECT_FALSE(f.chk("chkCreateSimpleIntroEnding")->isChecked());
    EXPECT_FALSE(f.spin("spinMaxLenFill")->isEnabled());
    EXPECT_EQ(f.chk("chkQnt")->font().pixelSize(), 12);
}

TEST(ConfigSysDialog, SnapClicksKeepExactlyOneBoxChecked)
{
    struct Case {
        bool clickStart; // else the end box
        bool startAfter;
        bool endAfter;
    };
    // From the defaults (start on, end off), one click each.
    const Case cases[] = {{true, false, true}, {false, false, true}};
    // Both clicks end in the same state by different routes: switching start off turns end on, and
    // switching end on turns start off.
    for (const Case& c : cases) {
        Bytes bytes = kDefaults;
        dlgConfigSys dlg(&bytes);
        const Form f{dlg};
        // click() emits clicked as a user's click does; setChecked() would emit only toggled.
        f.chk(c.clickStart ? "chkSnapBarLineStart" : "chkSnapBarLineEnd")->click();
        EXPECT_EQ(f.chk("chkSnapBarLineStart")->isChecked(), c.startAfter) << c.clickStart;
        EXPECT_EQ(f.chk("chkSnapBarLineEnd")->isChecked(), c.endAfter) << c.clickStart;
        dlg.accept();
        EXPECT_EQ(bytes[9], c.startAfter ? 1 : 0);
        EXPECT_EQ(bytes[10], c.endAfter ? 1 : 0);
    }
    // Clicking the end box back off checks the start box again.
    Bytes bytes = kDefaults;
    dlgConfigSys dlg(&bytes);
    const Form f{dlg};
    f.chk("chkSnapBarLineEnd")->click();
    f.chk("chkSnapBarLineEnd")->click();
    EXPECT_TRUE(f.chk("chkSnapBarLineStart")->isChecked());
    EXPECT_FALSE(f.chk("chkSnapBarLineEnd")->isChecked());
}

TEST(ConfigSysDialog, CancelAfterSnapClicksChangesNothing)
{
    tOrvathOptions live;
    // The handler must be in place before editOptions, which does not return until the dialog has
    // ended.
    test::onNextModal([](QDialog& dlg) {
        const Form f{dlg};
        f.chk("chkSnapBarLineStart")->click();
        f.spin("spinMaxLenMain")->setValue(9);
        dlg.reject();
    });
    EXPECT_FALSE(dlgConfigSys::editOptions(live));
    // Comparing all the bytes also covers the length of 9 entered above, not just the snap pair.
    EXPECT_EQ(live.toBytes(), kDefaults);

    test::onNextModal([](QDialog& dlg) {
        Form{dlg}.chk("chkSnapBarLineStart")->click();
        dlg.accept();
    });
    // The cancelled run left live at the defaults, so the one click on start again moves the snap
    // from start to end.
    EXPECT_TRUE(dlgConfigSys::editOptions(live));
    EXPECT_EQ(live.snapBarLineStart, 0);
    EXPECT_EQ(live.snapBarLineEnd, 1);
}

TEST(ConfigSysDialog, FillLengthStaysWithinItsLimit)
{
    Bytes bytes = kDefaults;
    bytes[22] = 6; // Fill
    bytes[25] = 8; // limit
    dlgConfigSys dlg(&bytes);
    const Form f{dlg};
    // Lowering the limit from 8 to 3 pulls Fill down from 6 to 3, and a later 5 is held at 3. Once
    // the limit is 10, a Fill of 7 is accepted.
    f.spin("spinLimitLenFill")->setValue(3);
    EXPECT_EQ(f.spin("spinMaxLenFill")->value(), 3);
    f.spin("spinMaxLenFill")->setValue(5);
    EXPECT_EQ(f.spin("spinMaxLenFill")->value(), 3);
    f.spin("spinLimitLenFill")->setValue(10);
    f.spin("spinMaxLenFill")->setValue(7);
    EXPECT_EQ(f.spin("spinMaxLenFill")->value(), 7);
    dlg.accept();
    EXPECT_EQ(bytes[22], 7);
    EXPECT_EQ(bytes[25], 10);
}

TEST(ConfigSysDialog, OutOfRangeBytesComeBackSafe)
{
    struct Case {
        size_t byte;
        uint8_t stored;
        uint8_t back;
    };
    const Case cases[] = {
        {21, 0, 1},   // spin boxes clamp into 1..64
        {23, 99, 64},
        {24, 200, 64},
        {17, 7, 7},   // a combo showing no entry keeps its byte
        {20, 255, 255},
        {27, 2, 2},
    };
    for (const Case& c : cases) {
        Bytes bytes = kDefaults;
        // Just one byte leaves the defaults in each case, so the result depends on that byte's
        // control alone.
        bytes[c.byte] = c.stored;
        EXPECT_EQ(acceptUnchanged(bytes)[c.byte], c.back) << c.byte;
    }
}

} // namespace
} // namespace tess
