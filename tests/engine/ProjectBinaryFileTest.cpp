// The binary project file ("QVRT"): its layout as written, the round trip,
// the older versions' record layouts and conversions, and refused input.
#include "ProjectFixtures.h"

#include "engine/CtabPresetTables.h"
#include "engine/prjMngr.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace tess {
namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, the order of every number in the file. There is no bounds check, so
// the caller must know that at + 3 lies inside the buffer.
uint32_t be32(const Bytes& b, std::size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The shift runs 24, 16, 8, 0, so 1920 (0x780) is appended as 00 00 07 80. The counter has to be
// signed, as the loop ends by going below zero.
void put32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

void set32(Bytes& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Positions of the three block lengths in the 32-byte file header. Each follows the 4-byte offset
// of its block, which therefore stands at 8, 16 and 24.
constexpr std::size_t kL1 = 12, kL2 = 20, kL3 = 28;

// A whole file around given song bytes, sections part and byte block.
Bytes fileOf(const std::string& version, const Bytes& song, const Bytes& sectionsPart, const Bytes& block)
{
    // Seven zero words make 28 bytes, which puts the pairs part at 52 and the sections part at 56
    // within the analysis block.
    Bytes values; // every list empty, the two single values zero
    for (int i = 0; i < 4; ++i)
        put32(values, 0);
    put32(values, 0);
    put32(values, 0);
    put32(values, 0);
    Bytes pairs;
    put32(pairs, 0);
    // The analysis block has its own 24-byte header of three offset and length pairs. These
    // offsets count from the start of that block and are exact, unlike those of the outer header.
    Bytes anad;
    put32(anad, 24);
    put32(anad, static_cast<uint32_t>(values.size()));
    put32(anad, static_cast<uint32_t>(24 + values.size()));
    put32(anad, static_cast<uint32_t>(pairs.size()));
    put32(anad, static_cast<uint32_t>(24 + values.size() + pairs.size()));
    put32(anad, static_cast<uint32_t>(sectionsPart.size()));
    anad.insert(anad.end(), values.begin(), values.end());
    anad.insert(anad.end(), pairs.begin(), pairs.end());
    anad.insert(anad.end(), sectionsPart.begin(), sectionsPart.end());
    // The version must be four characters long, or every header field after it moves away from the
    // positions in kL1, kL2 and kL3.
    Bytes f = {'Q', 'V', 'R', 'T'};
    f.insert(f.end(), version.begin(), version.end());
    // The outer offsets start at 40 although the header is 32 bytes long. With 8 song bytes the
    // analysis offset reads 48 while that block begins at byte 40.
    put32(f, 40);
    put32(f, static_cast<uint32_t>(song.size()));
    put32(f, static_cast<uint32_t>(40 + song.size()));
    put32(f, static_cast<uint32_t>(anad.size()));
    put32(f, static_cast<uint32_t>(40 + song.size() + anad.size()));
    put32(f, static_cast<uint32_t>(block.size()));
    f.insert(f.end(), song.begin(), song.end());
    f.insert(f.end(), anad.begin(), anad.end());
    f.insert(f.end(), block.begin(), block.end());
    return f;
}

// One section record with the given track records and optional chord list.
void appendSection(Bytes& part, const std::string& name, const std::vector<Bytes>& tracks, bool chords)
{
    put32(part, 1920);
    put32(part, 3840);
    // The name is stored with its length in front and no terminator.
    put32(part, static_cast<uint32_t>(name.size()));
    part.insert(part.end(), name.begin(), name.end());
    // Fifteen single-byte fields of fixed order. The 5 at the end is what the conversion test
    // reads back as keySigMan.
    part.insert(part.end(), {2, 1, 0, 0, 0, 0, 0x31, 0x7F, 0x7F, 0x7F, 0, 2, 3, 4, 5});
    // Only the number of tracks is stored, not the size of a record, so the reader has to know the
    // size from the file version.
    put32(part, static_cast<uint32_t>(tracks.size()));
    for (const Bytes& t : tracks)
        part.insert(part.end(), t.begin(), t.end());
    // One chord takes 12 bytes: the count, a 4-byte 960 and four single bytes. Without chords not
    // even a zero count is written, so the next section begins right after the last track.
    if (chords) {
        put32(part, 1);
        put32(part, 960);
        part.insert(part.end(), {7, 1, 0x7F, 0x7F});
    }
}

Bytes sectionsOf(const std::vector<Bytes>& tracks, bool chords, int count = 1)
{
    Bytes part;
    put32(part, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        appendSection(part, i == 0 ? "Main A" : "Main B", tracks, chords);
    return part;
}

// Target of one read. The manager works on these members directly, so they hold the result once
// read returns. The block starts as 9, 9 to tell a replaced block from one left alone.
struct Decoded {
    Bytes song;
    CAnadInfo anad;
    Bytes block{9, 9};
    Result read(const Bytes& file)
    {
        prjMngr m(song, anad, block);
        return m.readBytes(file);
    }
};

TEST(ProjectBinaryFile, WrittenLayoutAndRoundTrip)
{
    orvath engine;
    test::loadAnalysed(engine, test::smallSong());
    engine.prjBlock = {1, 2, 3};
    // The values reach the edges of their widths: a full 16-bit number, an empty list between
    // filled ones, and a 64-bit number with both its top and its lowest bit set, which is lost if
    // either half is dropped or swapped.
    engine.anadInfo.anadValues.values16 = {1, 0xFFFF};
    engine.anadInfo.anadValues.valueLists64 = {{1, 2}, {}, {0x8000000000000001ull}};
    engine.anadInfo.anadValues.value32 = 0xDEADBEEF;
    engine.anadInfo.anadValues.values64b = {5};
    engine.anadInfo.anadValues.value64 = 42;
    engine.anadInfo.valuePairs = {{1, 2}, {3, 4}};
    Bytes file;
    ASSERT_EQ(prjMngr(engine.SmfBuf, engine.anadInfo, engine.prjBlock).writeBytes(file), kOk);

    // The be32 calls below read up to byte 31, so a shorter file has to end the test here.
    ASSERT_GE(file.size(), 32u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "QVRTT006");
    EXPECT_EQ(be32(file, 8), 0x28u);
    const uint32_t l1 = be32(file, kL1), l2 = be32(file, kL2), l3 = be32(file, kL3);
    EXPECT_EQ(l1, engine.SmfBuf.size());
    // The offsets are 8 more than where the blocks really start.
    EXPECT_EQ(be32(file, 16), 32 + l1 + 8);
    EXPECT_EQ(be32(file, 24), 32 + l1 + l2 + 8);
    // The last block is a 4-byte count followed by the bytes themselves, so three bytes give a
    // length of 7.
    EXPECT_EQ(l3, 4u + 3u);
    EXPECT_EQ(file.size(), 32u + l1 + l2 + l3);
    EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 32 + l1), engine.SmfBuf);
    EXPECT_EQ(be32(file, 32 + l1), 24u);
    EXPECT_EQ(Bytes(file.end() - 7, file.end()), (Bytes{0, 0, 0, 3, 1, 2, 3}));

    Decoded d;
    ASSERT_EQ(d.read(file), kOk);
    EXPECT_EQ(d.song, engine.SmfBuf);
    EXPECT_EQ(d.block, engine.prjBlock);
    EXPECT_EQ(d.anad.anadValues, engine.anadInfo.anadValues);
    EXPECT_EQ(d.anad.valuePairs, engine.anadInfo.valuePairs);
    ASSERT_EQ(d.anad.fabriSec.sections.size(), engine.anadInfo.fabriSec.sections.size());
    for (std::size_t s = 0; s < d.anad.fabriSec.sections.size(); ++s) {
        const CSecInfo& a = d.anad.fabriSec.sections[s];
        const CSecInfo& b = engine.anadInfo.fabriSec.sections[s];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.timeS, b.timeS);
        EXPECT_EQ(a.timeE, b.timeE);
        EXPECT_EQ(a.chord, b.chord);
        ASSERT_EQ(a.trkInfo.size(), b.trkInfo.size());
        // Only some track fields are compared one by one, with prmMain standing for the three
        // blocks. The byte comparison of the second writing covers the other fields that reach the
        // file.
        for (std::size_t t = 0; t < a.trkInfo.size(); ++t) {
            EXPECT_EQ(a.trkInfo[t].asgn.part, b.trkInfo[t].asgn.part);
            EXPECT_EQ(a.trkInfo[t].asgn.qntData, b.trkInfo[t].asgn.qntData);
            EXPECT_TRUE(a.trkInfo[t].asgn.prmMain.sameFields(b.trkInfo[t].asgn.prmMain));
        }
    }
    // Written again, the file is the same.
    Bytes again;
    ASSERT_EQ(prjMngr(d.song, d.anad, d.block).writeBytes(again), kOk);
    EXPECT_EQ(again, file);
}

TEST(ProjectBinaryFile, RefusedInput)
{
    const Bytes song = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const Bytes good = fileOf("T006", song, sectionsOf({}, true), {0, 0, 0, 1, 0xAB});
    // The unedited file must read well first, so that each failure below is due to its edit.
    ASSERT_EQ(Decoded().read(good), kOk);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> edit;
        Result code;
    };
    // The byte block is the last 5 bytes of the file: a count of 1 and the byte 0xAB.
    const std::size_t blockAt = good.size() - 5;
    // Each edit is meant to reach one particular check. The block of 3 is cut from the file as
    // well, so it still fits and fails for being shorter than its own count. The count 0xFFFFFFFC
    // plus its 4 bytes wraps to 0 in 32 bits, so a plain sum would let it pass. The analysis
    // header is edited in the low byte of its first word, at 32 + 8 + 3 = 43, and its code comes
    // back wrapped by the outer reader.
    const std::vector<Case> cases = {
        {"header length 32", [](Bytes& f) { set32(f, 8, 32); }, fail(5)},
        {"no magic", [](Bytes& f) { f[0] = 'X'; }, fail(2)},
        {"version T007", [](Bytes& f) { f[7] = '7'; }, fail(3)},
        {"version T001", [](Bytes& f) { f[7] = '1'; }, fail(3)},
        {"cut in the header", [](Bytes& f) { f.resize(20); }, fail(4)},
        {"song block past the end", [](Bytes& f) { set32(f, kL1, 0xFFFFFFFF); }, fail(4)},
        {"analysis block past the end", [](Bytes& f) { set32(f, kL2, 0xFFFFFF00); }, fail(4)},
        {"byte block of 3", [blockAt](Bytes& f) { set32(f, kL3, 3); f.resize(blockAt + 3); }, fail(0x1a)},
        {"byte count too large", [blockAt](Bytes& f) { set32(f, blockAt, 2); }, fail(0x2a)},
        {"byte count wraps", [blockAt](Bytes& f) { set32(f, blockAt, 0xFFFFFFFC); }, fail(0x2a)},
        {"analysis header not 24", [&song](Bytes& f) { f[32 + song.size() + 3] = 23; }, nest(fail(1), 8)},
    };
    for (const Case& c : cases) {
        Bytes f = good;
        c.edit(f);
        EXPECT_EQ(Decoded().read(f), c.code) << c.what;
    }

    // More than sixteen track records per section.
    const Bytes record(34, 0);
    const Bytes tooMany = fileOf("T006", song, sectionsOf(std::vector<Bytes>(17, record), true), {});
    // The code is wrapped twice on its way out, first with 9 and then with 8, so it names the path
    // down to the section reader as well as the reason.
    EXPECT_EQ(Decoded().read(tooMany), nest(nest(fail(8), 9), 8));
    const Bytes sixteen = fileOf("T006", song, sectionsOf(std::vector<Bytes>(16, record), true), {});
    EXPECT_EQ(Decoded().read(sixteen), kOk);
    // A chord list that does not fit.
    Bytes part = sectionsOf({record}, true);
    // Of the 12 chord bytes 9 remain: the count of 1 and five of the eight bytes it promises. The
    // part is cut before fileOf measures it, so all block lengths agree and only the section
    // reader can object.
    part.resize(part.size() - 3);
    EXPECT_EQ(Decoded().read(fileOf("T006", song, part, {})), nest(nest(fail(0xb), 9), 8));
}

TEST(ProjectBinaryFile, EmptyByteBlockKeepsTheEnginesBlock)
{
    // A block length of 0 is accepted and means no bytes to load, whereas a length of 3 is
    // refused. An empty song block, by contrast, is simply read as an empty song.
    Decoded d;
    d.block = {7, 7, 7};
    ASSERT_EQ(d.read(fileOf("T006", {}, sectionsOf({}, true), {})), kOk);
    EXPECT_EQ(d.block, (Bytes{7, 7, 7}));
    EXPECT_TRUE(d.song.empty());
}

// Fields of a track record in the 34-byte layout.
Bytes record34(uint8_t ctabMain, uint8_t ctabLo, uint8_t ctabHi, uint8_t conv)
{
    // Bytes 5 to 7 are the table codes for main, low and high, 8 to 10 the conv values, 11 to 13
    // convAdjust (0xFE reads as -2) and 14 the split. Bytes 15 to 23 hold HiKey, LoLim and HiLim,
    // three of each in the same block order, and the last ten bytes are qntData.
    Bytes r = {1, 2, 3, 4, 10, ctabMain, ctabLo, ctabHi, conv, 9, 5, 0xFE, 1, 2, 60,
               7, 8, 9, 20, 21, 22, 100, 101, 102};
    put32(r, 1);
    put32(r, 6);
    r.push_back(2);
    r.push_back(0);
    return r;
}

// The same record in the older layouts: without convAdjust (31 bytes), and
// also without the key ranges (22 bytes).
Bytes olderRecord(const Bytes& r34, bool keyRanges)
{
    // Bytes 0 to 10 are shared. Leaving out 11 to 13 moves the split from 14 to 11, and the sizes
    // come to 11 + 1 + 9 + 10 = 31 or, without the key ranges, 22.
    Bytes r(r34.begin(), r34.begin() + 11);
    r.push_back(r34[14]);
    if (keyRanges)
        r.insert(r.end(), r34.begin() + 15, r34.begin() + 24);
    r.insert(r.end(), r34.begin() + 24, r34.end());
    return r;
}

TEST(ProjectBinaryFile, OlderVersionsConvertAsTabled)
{
    const Bytes song = {'M', 'T', 'h', 'd'};
    const Bytes r34 = record34(0, 1, 16, 12);
    struct Case {
        const char* version;
        Bytes record;
        bool chords;
        std::array<uint8_t, 3> ctab;  // main, lo, hi
        std::array<uint8_t, 3> conv;
        std::array<int8_t, 3> convAdjust;
    };
    // The steps add up going back. Up to T004 the table codes are converted (0 to 6, 1 to 0, 16 to
    // 13) and convAdjust is zero; up to T003 the conv values are converted too (12 to 4, 9 to 1,
    // while 5 stays). The chord list does not follow this order: T002 and T006 have one, the
    // versions between them do not.
    const std::vector<Case> cases = {
        {"T006", r34, true, {0, 1, 16}, {12, 9, 5}, {-2, 1, 2}},
        {"T005", r34, false, {0, 1, 16}, {12, 9, 5}, {-2, 1, 2}},
        {"T004", olderRecord(r34, true), false, {6, 0, 13}, {12, 9, 5}, {0, 0, 0}},
        {"T003", olderRecord(r34, true), false, {6, 0, 13}, {4, 1, 5}, {0, 0, 0}},
        {"T002", olderRecord(r34, false), true, {6, 0, 13}, {4, 1, 5}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Two sections: without a chord list they follow each other directly.
        Decoded d;
        ASSERT_EQ(d.read(fileOf(c.version, song, sectionsOf({c.record}, c.chords, 2), {})), kOk) << c.version;
        ASSERT_EQ(d.anad.fabriSec.sections.size(), 2u) << c.version;
        for (const CSecInfo& sec : d.anad.fabriSec.sections) {
            EXPECT_EQ(sec.chord.size(), c.chords ? 1u : 0u) << c.version;
            EXPECT_EQ(sec.keyRoot, 2);
            EXPECT_EQ(sec.keySigMan, 5);
            ASSERT_EQ(sec.trkInfo.size(), 1u);
            const tTrkAssign& a = sec.trkInfo[0].asgn;
            EXPECT_EQ(a.pro, (std::array<uint8_t, 3>{1, 2, 3}));
            EXPECT_EQ(a.part, 10);
            EXPECT_EQ(a.split, 60) << c.version;
            const std::array<const tCTabPrm*, 3> blocks{&a.prmMain, &a.prmLo, &a.prmHi};
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(blocks[i]->ctab, c.ctab[i]) << c.version << " block " << i;
                EXPECT_EQ(blocks[i]->conv, c.conv[i]) << c.version << " block " << i;
                EXPECT_EQ(blocks[i]->convAdjust, c.convAdjust[i]) << c.version << " block " << i;
            }
            // A T002 record carries no key ranges, so the values of record34 cannot be expected
            // there.
            if (std::string(c.version) != "T002") {
                EXPECT_EQ(a.prmLo.HiKey, 8);
                EXPECT_EQ(a.prmHi.LoLim, 22);
                EXPECT_EQ(a.prmMain.HiLim, 100);
            }
            EXPECT_EQ(a.qntData, (tQntData{1, 6, 2, 0})) << c.version;
        }
    }

    // "T002" key ranges come from the presets by the converted code; 14 and
    // above take the full range.
    const Bytes r2 = olderRecord(record34(3, 1, 15, 0), false);
    Decoded d;
    ASSERT_EQ(d.read(fileOf("T002", song, sectionsOf({r2}, true), {})), kOk);
    const tTrkAssign& a = d.anad.fabriSec.sections[0].trkInfo[0].asgn;
    const tCtabPresetRecord* main = findCtabPreset(tCtabPresetForm::Ctb2, 2);
    const tCtabPresetRecord* low = findCtabPreset(tCtabPresetForm::Ctb2, 0);
    // Both records are dereferenced below, so a missing preset has to stop the test here.
    ASSERT_TRUE(main && low);
    EXPECT_EQ(a.prmMain.ctab, 2);
    // The range sits in different places of the preset for each block: bytes 38 to 40 for main, 32
    // to 34 for low.
    EXPECT_EQ((std::array<uint8_t, 3>{a.prmMain.HiKey, a.prmMain.LoLim, a.prmMain.HiLim}),
              (std::array<uint8_t, 3>{(*main)[38], (*main)[39], (*main)[40]}));
    EXPECT_EQ((std::array<uint8_t, 3>{a.prmLo.HiKey, a.prmLo.LoLim, a.prmLo.HiLim}),
              (std::array<uint8_t, 3>{(*low)[32], (*low)[33], (*low)[34]}));
    EXPECT_EQ(a.prmHi.ctab, 14);
    EXPECT_EQ((std::array<uint8_t, 3>{a.prmHi.HiKey, a.prmHi.LoLim, a.prmHi.HiLim}),
              (std::array<uint8_t, 3>{7, 0, 127}));
}

} // namespace
} // namespace tess
