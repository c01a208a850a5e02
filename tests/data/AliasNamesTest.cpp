// Other parts of the program call some operations by a second name; each
// name must reach the same operation.
#include "document/CFabricateSec.h"
#include "document/CTrkInfo.h"
#include "model/CSmfUtil.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace tess::test {
namespace {

TEST(AliasNames, ChangedChorusParamsAreTheInsertionWriter)
{
    // Only target receives the chorus parameter, so ref and target differ in one value and the
    // writer has exactly one event to emit.
    CSetupData ref(true);
    CSetupData target(true);
    CTrk scratch;
    ASSERT_EQ(CSmfUtil::addXgParam(0x03, 0x00, 0x02, 0x22, 0, &scratch, target), kOk);
    CTrk a;
    CTrk b;
    CSetupData outA(true);
    CSetupData outB(true);
    uint32_t cursorA = 0;
    uint32_t cursorB = 0;
    EXPECT_EQ(CSmfUtil::addChangedXgChorusParams(ref, target, 1, &a, outA, cursorA), kOk);
    EXPECT_EQ(CSmfUtil::addChangedXgInsertionParams(ref, target, 1, &b, outB, cursorB), kOk);
    // A count of one rules out the case where the dumps below match merely because both tracks are
    // empty.
    EXPECT_EQ(a.getCount(), 1u);
    EXPECT_EQ(dump(a), dump(b));
    EXPECT_EQ(cursorA, cursorB);
}

TEST(AliasNames, ScaleTableDumpIsTheScaleTest)
{
    // Type 0 on this root lies in the scale and type 8 does not, so the two names are compared on
    // a true and on a false result.
    for (const tChordInfo chord : {tChordInfo{0, 0x31, 0, 127, 127}, tChordInfo{0, 0x31, 8, 127, 127}})
        EXPECT_EQ(CSmfUtil::dumpScaleTable(kMajorScaleTable, 0, chord),
                  CSmfUtil::isChordInScale(kMajorScaleTable, 0, chord));
}

TEST(AliasNames, SetupClearsAndTrackRecordRemovals)
{
    CSetupData s(true);
    CTrk scratch;
    ASSERT_EQ(CSmfUtil::addXgParam(0x02, 0x01, 0x22, 0x40, 0, &scratch, s), kOk);
    ASSERT_EQ(CSmfUtil::addXgParam(0x02, 0x01, 0x02, 0x40, 0, &scratch, s), kOk);
    // Both clear the effect's parameters 1..16.
    s.clearChorusParams();
    // The low address bytes 0x22 and 0x02 belong to different effects: the first clear must leave
    // 0x40 at 0x02 for the second clear to remove.
    EXPECT_EQ(s.getXgParam(0x02, 0x01, 0x22), CSetupData::kUnset);
    EXPECT_EQ(s.getXgParam(0x02, 0x01, 0x02), 0x40);
    s.clearReverbParams();
    EXPECT_EQ(s.getXgParam(0x02, 0x01, 0x02), CSetupData::kUnset);

    CTrkInfo a;
    a.agregate.DBC = {{49, 0}, {57, 2}};
    // The copy is taken before any removal, so both records start from the same two pairs and each
    // loses {49, 0} through a different name.
    CTrkInfo b = a;
    a.removeCountNotes({{49, 0}});
    b.removeDbcPairs({{49, 0}});
    EXPECT_EQ(a.agregate.DBC, b.agregate.DBC);

    // Section kind, channel, which record, value.
    static_assert(std::is_same_v<decltype(&CFabricateSec::setTrkCtab),
                                 void (CFabricateSec::*)(uint32_t, uint8_t, uint8_t, uint8_t)>);
}

} // namespace
} // namespace tess::test
