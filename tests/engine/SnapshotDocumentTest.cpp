// The document text that the undo history packs and the project files hold,
// and the packed bytes themselves, stay what they are however the writers
// build them: digests on every real-like song after the window's analysis,
// recorded once. A change of the document's content on purpose records them
// again (a failure prints the new values).
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilPacking.h"
#include "support/RealLikeSongs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tess {
namespace {

// The xor comes before the multiplication and the product wraps at 64 bits. Both are part of the
// recorded values, so changing either makes all digests differ. Empty input returns the start
// value.
uint64_t fnv1a(const void* data, std::size_t n)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<const uint8_t*>(data)[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

// The field order is shared by the recorded table, by shown() and by the initializer of got;
// reordering the fields means changing all three.
struct Digests {
    std::size_t snapshotBytes;
    uint64_t snapshot;
    std::size_t packedBytes;
    uint64_t packed;
    std::size_t projectBytes;
    uint64_t project;
    bool operator==(const Digests&) const = default;
};

std::string shown(const Digests& d)
{
    // Three 20 digit sizes, three hashes of 21 characters and 12 for braces and separators make
    // 135, so 160 holds the longest text and its end.
    char s[160];
    std::snprintf(s, sizeof s, "{%zu, 0x%016llXull, %zu, 0x%016llXull, %zu, 0x%016llXull}", d.snapshotBytes,
                  static_cast<unsigned long long>(d.snapshot), d.packedBytes,
                  static_cast<unsigned long long>(d.packed), d.projectBytes,
                  static_cast<unsigned long long>(d.project));
    return s;
}

TEST(SnapshotDocument, TextAndPackedBytesOfTheRealLikeSongsAreAsRecorded)
{
    // typical-26k and format-0 share their snapshot and packed values and differ only in the
    // project text.
    const std::map<std::string, Digests> recorded = {
        {"typical-26k", {2758965, 0xCA57B7EC0B58BA48ull, 76471, 0x3A193F567D0D990Eull, 2795053, 0xC7B2A9363DBF102Full}},
        {"typical-185k", {3920432, 0x0D772355CA7DD571ull, 97556, 0xB5C0FA0A5777F179ull, 4172576, 0x5A5013949FE290F1ull}},
        {"sixteen-channels", {1381291, 0x1F849C9B321E8122ull, 53608, 0x13598FF65ECF4BC7ull, 1404087, 0x63FBB1DA1C5439FBull}},
        {"empty-channels", {865968, 0x36753E6FD61E11E3ull, 27479, 0xD5664D1BE1C00EDCull, 873240, 0x83615529E3E44A54ull}},
        {"overlapping-notes", {1221604, 0x7C8C1C8BA0B8D9D8ull, 38678, 0x589390A18F7EE649ull, 1231908, 0x5CB78BE2BBABED7Aull}},
        {"format-0", {2758965, 0xCA57B7EC0B58BA48ull, 76471, 0x3A193F567D0D990Eull, 2798417, 0xDE3BF866E965ED38ull}},
        {"near-600k", {7890769, 0x3483878AD0F74001ull, 181503, 0x8C36D29621C22866ull, 8694033, 0xD7B46AB9A9B75A56ull}},
        {"dense-26k", {921262, 0x0DA03FEA0E6C4B2Full, 27299, 0xB7409BD8EE214A40ull, 957330, 0x288DEEB1346A71BCull}},
        {"dense-190k", {6167813, 0xA35C01C798ADB293ull, 164004, 0xD84132DF85C446C5ull, 6430113, 0x3E413753390640DDull}},
        {"start-at-zero", {939166, 0xE02C0B91895E9606ull, 30964, 0x73E93879DD228829ull, 948534, 0xFF2015E7969AA3ABull}},
        {"start-at-zero-twice", {937800, 0xF08944F1B50C0337ull, 31093, 0x1F85FC73BC5D3356ull, 947268, 0x5D9B3BBC85D6A81Eull}},
    };
    for (const test::RealLikeSong& song : test::realLikeSongs()) {
        // A new core for each song keeps anything left by the one before out of the digests.
        VelbrookCore core;
        ASSERT_EQ(core.loadSmfBytes(song.smf, u"song.mid"), kOk) << song.name;
        ASSERT_EQ(core.analyze(0, true), kOk) << song.name;
        CXmlTree tree;
        ASSERT_EQ(core.saveSnapshot(tree), kOk) << song.name;
        std::string text; // the form an edit packs
        ASSERT_EQ(core.saveSnapshotText(text), kOk) << song.name;
        // The tree and the direct text writer must agree to the byte, so the digests below, taken
        // from the tree, hold for both.
        EXPECT_EQ(text, tree.text) << song.name;
        std::vector<uint8_t> packed; // as the undo history packs it
        // These bytes also depend on the compression, so the packed digest can change while the
        // snapshot digest stays.
        CSmfUtilPacking::deflateString(tree.text, packed);
        tXmlLines lines;
        ASSERT_EQ(core.engine.writeProjectXml(false, lines), kOk) << song.name;
        std::string project;
        // The lines are joined with nothing between them, so the digest covers just what the
        // writer put into them.
        for (const std::string& l : lines)
            project += l;
        const Digests got{tree.text.size(), fnv1a(tree.text.data(), tree.text.size()),
                          packed.size(),    fnv1a(packed.data(), packed.size()),
                          project.size(),   fnv1a(project.data(), project.size())};
        const auto it = recorded.find(song.name);
        // A song without a record fails as well, and the end check keeps its iterator from being
        // read. As an EXPECT it lets the loop go on, so one run prints a row ready for the table
        // for each song that differs.
        EXPECT_TRUE(it != recorded.end() && it->second == got) << "{\"" << song.name << "\", " << shown(got) << "},";
    }
}

} // namespace
} // namespace tess
