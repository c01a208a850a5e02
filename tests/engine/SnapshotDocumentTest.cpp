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

uint64_t fnv1a(const void* data, std::size_t n)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<const uint8_t*>(data)[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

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
    char s[160];
    std::snprintf(s, sizeof s, "{%zu, 0x%016llXull, %zu, 0x%016llXull, %zu, 0x%016llXull}", d.snapshotBytes,
                  static_cast<unsigned long long>(d.snapshot), d.packedBytes,
                  static_cast<unsigned long long>(d.packed), d.projectBytes,
                  static_cast<unsigned long long>(d.project));
    return s;
}

TEST(SnapshotDocument, TextAndPackedBytesOfTheRealLikeSongsAreAsRecorded)
{
    const std::map<std::string, Digests> recorded = {
        {"typical-26k", {2758968, 0x1EDC9751AFED5525ull, 76461, 0xCB2C696C1CFDB2D8ull, 2795056, 0x20B769B57476571Cull}},
        {"typical-185k", {3920442, 0x0C7C1B9ED27BB079ull, 97561, 0x9E3F77148FB5A7C4ull, 4172586, 0x56EFE3CE251C27F9ull}},
        {"sixteen-channels", {1381295, 0xF03944D74FE91FE4ull, 53592, 0xEC9C45D1E49D60A0ull, 1404091, 0x8DDD1206B0B2C28Dull}},
        {"empty-channels", {865969, 0xC51BF3346CE50224ull, 27475, 0x7E7AFB1AFA4B87BEull, 873241, 0x297C696F28B8CE05ull}},
        {"overlapping-notes", {1221606, 0x05AB9849744217F0ull, 38670, 0xFA493F9AEC3985ECull, 1231910, 0x3BB73E01A7AD935Aull}},
        {"format-0", {2758965, 0xCA57B7EC0B58BA48ull, 76471, 0x3A193F567D0D990Eull, 2798417, 0xDE3BF866E965ED38ull}},
        {"near-600k", {7890783, 0xD1F0550B40279255ull, 181508, 0xE9D936C8E5E13F10ull, 8694047, 0x02EEC6E98CD89B26ull}},
        {"dense-26k", {921263, 0x8E8A066A12EEF1C2ull, 27294, 0x37FCC670FB1DB8C4ull, 957331, 0xDB63398F940C0CBFull}},
        {"dense-190k", {6167827, 0xEAF8D0F415E05ADFull, 164009, 0x3338390F68E39834ull, 6430127, 0x3310330433FC0DB1ull}},
    };
    for (const test::RealLikeSong& song : test::realLikeSongs()) {
        VelbrookCore core;
        ASSERT_EQ(core.loadSmfBytes(song.smf, u"song.mid"), kOk) << song.name;
        ASSERT_EQ(core.analyze(0, true), kOk) << song.name;
        CXmlTree tree;
        ASSERT_EQ(core.saveSnapshot(tree), kOk) << song.name;
        std::string text; // the form an edit packs
        ASSERT_EQ(core.saveSnapshotText(text), kOk) << song.name;
        EXPECT_EQ(text, tree.text) << song.name;
        std::vector<uint8_t> packed; // as the undo history packs it
        CSmfUtilPacking::deflateString(tree.text, packed);
        tXmlLines lines;
        ASSERT_EQ(core.engine.writeProjectXml(false, lines), kOk) << song.name;
        std::string project;
        for (const std::string& l : lines)
            project += l;
        const Digests got{tree.text.size(), fnv1a(tree.text.data(), tree.text.size()),
                          packed.size(),    fnv1a(packed.data(), packed.size()),
                          project.size(),   fnv1a(project.data(), project.size())};
        const auto it = recorded.find(song.name);
        EXPECT_TRUE(it != recorded.end() && it->second == got) << "{\"" << song.name << "\", " << shown(got) << "},";
    }
}

} // namespace
} // namespace tess
