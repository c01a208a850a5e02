/*
 * Checks that a label with its member list behaves as a plain value: it starts zeroed, and copying
 * or assigning it gives an independent member list, also when labels are held in a vector.
 */
#include "document/CNoteAlncLabel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tess::CNoteAlncLabel;
using tess::tAlncMember;

CNoteAlncLabel threeMembers()
{
    CNoteAlncLabel l;
    l.label = 4;
    l.subLabel = -2;
    l.pattern = 0x80000011u;
    l.members = {{9, 36, 0, 0}, {9, 42, 1, 3}, {2, 60, 7, -1}};
    return l;
}

TEST(NoteAlncLabel, StartsEmpty)
{
    const CNoteAlncLabel l;
    EXPECT_EQ(l.label, 0);
    EXPECT_EQ(l.subLabel, 0);
    EXPECT_EQ(l.pattern, 0u);
    EXPECT_TRUE(l.members.empty());
}

TEST(NoteAlncLabel, CopyOwnsItsMembers)
{
    CNoteAlncLabel source = threeMembers();
    const CNoteAlncLabel copy(source);
    // This snapshot is taken before the source changes, so a member list shared between the two
    // objects would show up as a difference below.
    const std::vector<tAlncMember> before = copy.members;
    ASSERT_EQ(copy.members.size(), 3u);
    EXPECT_EQ(copy.label, 4);
    EXPECT_EQ(copy.subLabel, -2);
    EXPECT_EQ(copy.pattern, 0x80000011u);

    // One change inside an element, one to the length and one to a plain field: each could leak
    // into the copy separately.
    source.members[1].label = 99;
    source.members.pop_back();
    source.pattern = 0;
    EXPECT_EQ(copy.members, before);
    EXPECT_EQ(copy.pattern, 0x80000011u);
}

TEST(NoteAlncLabel, AssignmentReplacesTheMemberList)
{
    CNoteAlncLabel target;
    target.members = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    target.label = 1;
    const CNoteAlncLabel empty;
    // Assigning an empty label must drop the two old members, not keep or merge them.
    target = empty;
    EXPECT_TRUE(target.members.empty());
    EXPECT_EQ(target.label, 0);

    CNoteAlncLabel source = threeMembers();
    target = source;
    source.members[0].note = 0;
    EXPECT_EQ(target.members, threeMembers().members);
    EXPECT_EQ(target.subLabel, -2);

    // A list of labels grows and copies through the same operations.
    std::vector<CNoteAlncLabel> list(2, threeMembers());
    list.push_back(empty);
    std::vector<CNoteAlncLabel> other = list;
    list[0].members.clear();
    EXPECT_EQ(other[0].members.size(), 3u);
    EXPECT_TRUE(other[2].members.empty());
}

} // namespace
