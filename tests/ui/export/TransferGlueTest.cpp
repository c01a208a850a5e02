// The window's calls into the transfer: the result texts, the instrument
// file-name rules in their order, connecting with the model-name check, and a
// send to the simulated instrument under the checked name.
#include "app/transfer/STYUiLogicTransfer.h"
#include "services/UsageEventClient.h"
#include "services/UsageLog.h"
#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/support/SimInstrument.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using test::SimInstrument;

// The Yen sign is spelled as its two UTF-8 bytes, C2 A5, so the comparison doesn't depend on the
// encoding this source is saved in. The space after \xA5 also ends the escape: a hex digit right
// behind it would be read as part of the number.
const std::string kForbidden = "/, \\, :, *, ?, <, >, |, \xC2\xA5 are forbidden for file name";

TEST(TransferGlue, ResultTextsByCode)
{
    EXPECT_EQ(STYUiLogic_ResultMessages(0), "");
    EXPECT_EQ(STYUiLogic_ResultMessages(4), kForbidden) << "the Yen sign as UTF-8";
    EXPECT_EQ(STYUiLogic_ResultMessages(12),
              "A file with the same name already exists.\nAre you sure you want to overwrite?");
    // The text is cut in the middle of a word, and the count has to equal the length of the
    // literal: 51 characters up to "bus". Change both together.
    EXPECT_EQ(STYUiLogic_ResultMessages(20).substr(0, 51), "Data transfer failed because your instrument is bus");
    EXPECT_EQ(STYUiLogic_ResultMessages(21).substr(0, 48), "instrument path error: the style folder on the i");
    // Codes on either side of the table give the same empty text as code 0, so an empty result
    // alone doesn't tell success from an unknown code.
    EXPECT_EQ(STYUiLogic_ResultMessages(22), "");
    EXPECT_EQ(STYUiLogic_ResultMessages(-1), "");
    EXPECT_TRUE(STYUiLogic_IsNoError(""));
    EXPECT_FALSE(STYUiLogic_IsNoError("send error"));
    // By content: a copy made elsewhere still counts.
    const std::string copy(STYUiLogic_ResultMessages(12).c_str());
    EXPECT_TRUE(STYUiLogic_IsSameFileError(copy));
    EXPECT_FALSE(STYUiLogic_IsSameFileError(copy + " "));
}

// No simulator is attached here, and the data is null with size 0, yet each case gets the code of
// its name. The cases also pin the order of the rules: "a.sty/name" holds a forbidden slash but
// returns 5 for its ending, not 4.
TEST(TransferGlue, NameRulesRefuseBeforeTheInstrumentIsAsked)
{
    struct Case {
        QString name;
        int32_t code;
    };
    // 251 letters plus the four of ".sty" make 255 characters, which is refused with code 2.
    const QString long251 = QString(251, QLatin1Char('n')) + QStringLiteral(".sty");
    const Case cases[] = {
        {QStringLiteral("your_style_name.STY"), 5},
        {QStringLiteral("your_style_name"), 5},
        {QStringLiteral("a.sty/name"), 5},
        {long251, 2},
        {QStringLiteral("\u0416ar.sty"), 3},         // Cyrillic
        {QStringLiteral("\u65e5\u672c.sty"), 3},     // Japanese
        {QStringLiteral("say\"hi\".sty"), 4},
        {QStringLiteral("yen\u00a5.sty"), 4},
        {QStringLiteral("a<b.sty"), 4},
        {QStringLiteral("a|b.sty"), 4},
        {QStringLiteral("a:b.sty"), 4},
        {QStringLiteral(".hidden.sty"), 6},
        {QStringLiteral(" blank.sty"), 6},
        {QStringLiteral("\t.tab.sty"), 6},          // the tab goes first, then the dot leads
    };
    for (const Case& c : cases)
        EXPECT_EQ(STYUiLogic_SendStyToInstrument(nullptr, 0, c.name, false), c.code) << c.name.toStdString();
}

TEST(TransferGlue, NamesThatPassTheRules)
{
    struct Case {
        QString name;
        std::string latin1;
    };
    const QString long250 = QString(250, QLatin1Char('n')) + QStringLiteral(".sty");
    const Case cases[] = {
        {QStringLiteral("your_style_name.sty"), "your_style_name.sty"},
        {long250, long250.toStdString()},
        {QStringLiteral("M\u00fcller.sty"), "M\xFCller.sty"},
        {QStringLiteral("my\tstyle.sty"), "mystyle.sty"},
        {QStringLiteral("a\u0085b.sty"), "ab.sty"}, // NEL is a control character too
    };
    for (const Case& c : cases) {
        std::string latin1;
        EXPECT_EQ(STYUiLogic_ToLatin1Name(STYUiLogic_StripControlCharacters(c.name), latin1), 0);
        EXPECT_EQ(latin1, c.latin1);
        EXPECT_FALSE(STYUiLogic_HasForbiddenCharacter(latin1)) << c.name.toStdString();
    }
}

class TransferGlueSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsageEventClient::getInstance()->setEnabled(true); // the events are recorded only when allowed
        // The record is shared by the tests, so it is emptied here for the counts to start from
        // zero.
        clearRecordedUsageEvents();
        sim.addFolder("1:\\STYLE");
        sim.attach();
        STYUiLogic_RegisterSysExSender();
        resetTransferStateForTesting();
        (void)STYUiLogic_SetHoxleyDrive(); // always 0
    }
    void TearDown() override
    {
        // The drive kind and the transfer state outlive the fixture object, so they are put back
        // for the next test. The simulator is detached while it still exists.
        FileTransfer_SetDriveKind(0);
        resetTransferStateForTesting();
        sim.detach();
    }
    static int events(const std::string& name)
    {
        int n = 0;
        for (const UsageEvent& e : recordedUsageEvents())
            n += e.name == name ? 1 : 0;
        return n;
    }
    SimInstrument sim;
};

TEST_F(TransferGlueSim, ConnectSendAndDisconnect)
{
    EXPECT_EQ(STYUiLogic_ConnectInstrument(), "");
    ASSERT_EQ(events("model_name"), 1);
    const std::vector<uint8_t> style(700, 0x42);
    EXPECT_EQ(STYUiLogic_ExportStyToInstrument(style.data(), 700, QStringLiteral("my\tstyle.sty")), "");
    const auto stored = sim.file("1:\\STYLE\\mystyle.sty");
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(stored.has_value()) << "sent under the name without its tab";
    EXPECT_TRUE(*stored == style);
    // A second send of the same name: the same-file text, and the overwrite.
    const std::string again = STYUiLogic_ExportStyToInstrument(style.data(), 700, QStringLiteral("mystyle.sty"));
    EXPECT_TRUE(STYUiLogic_IsSameFileError(again));
    EXPECT_EQ(STYUiLogic_ExportStyToInstrumentOverwrite(style.data(), 700, QStringLiteral("mystyle.sty")), "");
    // The two are the first send and the refused second one: an export is counted even when it
    // ends in the same-file text.
    EXPECT_EQ(events("style_file_export_to_insrument"), 2) << "the overwrite sends none";
    EXPECT_EQ(STYUiLogic_DisconnectInstrument(), "");
}

TEST_F(TransferGlueSim, AFailedModelNameIsAnUnsupportedInstrument)
{
    sim.modelName.reset();
    // With no model name there is no reply to wait for, so a short timeout keeps the failing
    // connect from holding up the run.
    setReplyTimeoutForTesting(100);
    EXPECT_EQ(STYUiLogic_ConnectInstrument(), "This instrument is not supported.");
    EXPECT_EQ(events("model_name"), 0);
}

} // namespace
} // namespace tess
