/*
 * Runs five CASM builders over small hand-made section lists and compares the channel tables they
 * produce. One large table of cases covers the rules for a single channel: splits, source types,
 * placeholder tables and fills that look at their Main. Separate tests check table order, the
 * choice of combiner by number, a failing combine, and tables copied from a reference style. Lists
 * are filled first, then built into a SectionList that owns the result, and the tables are looked
 * up there by source channel.
 */
#include "CasmBuildFixtures.h"
#include "engine/CasmCombiner.h"
#include "engine/CasmCombinerV1_0ForExportV1_0.h"
#include "engine/CasmSectionBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tess {
namespace {

using namespace tess::test;
using Bytes = std::vector<uint8_t>;

enum class Builder { V2, Audition, Export, Free, Reference };

const char* builderName(Builder b)
{
    switch (b) {
    case Builder::V2:
        return "V2";
    case Builder::Audition:
        return "audition";
    case Builder::Export:
        return "export";
    case Builder::Free:
        return "createCasmSections";
    case Builder::Reference:
        return "byReference";
    }
    return "?";
}

// Gives the three combiner classes and the two free functions one call shape, so that a case can
// name its builder as data. The by-reference builder gets an empty reference list here, so its
// cases must not ask for a table that has to be copied from one.
Result build(Builder b, const CFabricateSec& f, SectionList& out)
{
    switch (b) {
    case Builder::V2:
        return CasmCombinerV2_0ForV2_0().createSections(f, out.list);
    case Builder::Audition:
        return CasmCombinerV2_0ForAuditionV1_0().createSections(f, out.list);
    case Builder::Export:
        return CasmCombinerV1_0ForExportV1_0().createSections(f, out.list);
    case Builder::Free:
        return createCasmSections(f, out.list);
    case Builder::Reference:
        return createCasmSectionsByReference({}, f, out.list);
    }
    // Reached only by a value outside the enum.
    return fail(0xF);
}

// What one channel's table must hold; unset fields are not checked.
struct Want {
    // When false, the test requires that the channel has no table and looks at no other field.
    // When true, the ID and the name are compared even if left empty; only the optional fields can
    // be skipped.
    bool present = true;
    std::string id;
    std::string name;
    std::optional<uint8_t> dstCh, srcType, midLow, midHigh;
    std::optional<Bytes> low, mid, high;
};

Want absent()
{
    Want w;
    w.present = false;
    return w;
}

// Wants a table but leaves its split and its ranges unchecked. Passing nullopt skips the source
// type too.
Want ident(const char* id, const char* name, std::optional<uint8_t> dstCh, std::optional<uint8_t> srcType)
{
    Want w;
    w.id = id;
    w.name = name;
    w.dstCh = dstCh;
    w.srcType = srcType;
    return w;
}

struct Case {
    const char* what;
    Builder builder;
    // Receives an empty list and fills or replaces it, so each case starts afresh.
    std::function<void(CFabricateSec&)> make;
    int32_t section; // index in the list
    uint8_t channel;
    Want want;
};

// Makes a list of one section in which a single channel has an assignment. The other channels keep
// their defaults.
CFabricateSec one(const char* name, uint8_t ch, const tTrkAssign& a, uint8_t key = 0, bool lowNote = false)
{
    CFabricateSec f;
    CSecInfo s = casmSection(name, key);
    put(s, ch, a, lowNote);
    f.addSecInfo(s);
    return f;
}

// A bass part split at note 40, with key and limits of its own on each side. The argument decides
// whether the low side counts. With 0 its limits are ignored and the V2 case expects a low range
// of 24 to 40; with 3 they are used, giving high key 4 and limits 20 to 39. In both cases the
// middle range starts at 40 and keeps its own limits of 30 to 100.
tTrkAssign splitBass(uint8_t lowConv)
{
    tTrkAssign a = assign(10, 0);
    a.prmMain.HiKey = 5;
    a.prmMain.LoLim = 30;
    a.prmMain.HiLim = 100;
    a.split = 40;
    a.prmLo.ctab = 0;
    a.prmLo.conv = lowConv;
    a.prmLo.HiKey = 4;
    a.prmLo.LoLim = 20;
    a.prmLo.HiLim = 39;
    return a;
}

// Adds a high range whose lower limit is 96. The V2 case expects the middle range to end at 95,
// one note below it, while the audition case expects a middle range that runs up to 127 and a high
// range without these values.
tTrkAssign highRange()
{
    tTrkAssign a = assign(14, 3);
    a.prmHi.ctab = 1;
    a.prmHi.HiKey = 6;
    a.prmHi.LoLim = 96;
    a.prmHi.HiLim = 120;
    return a;
}

// Main A has no part on channel 5; Main B and Main C put R1 on it.
void rhythmStays(CFabricateSec& f)
{
    CSecInfo a = casmSection("Main A");
    // Part 16 with table 13 gives a channel no table of its own, so a table found here can only be
    // a placeholder made because of the later sections.
    put(a, 5, assign(16, 13));
    CSecInfo b = casmSection("Main B");
    put(b, 5, assign(8, 6));
    CSecInfo c = casmSection("Main C");
    put(c, 5, assign(8, 6));
    f.addSecInfo(a);
    f.addSecInfo(b);
    f.addSecInfo(c);
}

// Main A and Fill In AA with C1 on channel 2 and R2 on channel 9.
void mainAndFill(CFabricateSec& f)
{
    // Both sections get the same assignments, so a difference between their tables can come only
    // from the section's name.
    for (const char* name : {"Main A", "Fill In AA"}) {
        CSecInfo s = casmSection(name);
        put(s, 2, assign(11, 2));
        put(s, 9, assign(9, 7));
        f.addSecInfo(s);
    }
}

// Main A with low notes on channel 3 (Stable min11 Low cut), then a fill.
void lowNoteInMain(CFabricateSec& f, const char* fill, const char* mainName)
{
    CSecInfo m = casmSection(mainName);
    // Only the Main has the low-note flag; the fill below is put with false. A source type of 14
    // in the fill's table therefore proves that the flag was taken from the Main, and 2 that it
    // wasn't.
    put(m, 3, assign(11, 2, 15), true);
    CSecInfo s = casmSection(fill);
    put(s, 3, assign(11, 2, 15), false);
    f.addSecInfo(m);
    f.addSecInfo(s);
}

// With false the first section is named "Main B", so "Fill In AA" finds no Main of its own letter.
// A string literal as third argument still picks the overload above, since its conversion to a
// character pointer is preferred to the one to bool.
void lowNoteInMain(CFabricateSec& f, const char* fill, bool mainExists)
{
    lowNoteInMain(f, fill, mainExists ? "Main A" : "Main B");
}

// The wanted fields stand in the order of Want: present, ID, name, destination channel, source
// type, lowest and highest note of the middle range, then the low, middle and high ranges. The six
// bytes of a range are rule, table, high key, low limit, high limit and retrigger rule, so {0,
// 0x81, 5, 30, 100, 2} has high key 5 and limits 30 to 100. Empty braces leave a field unchecked.
// Several builders get the same input in neighbouring rows to show where they differ, so a changed
// rule may need more than one row changed.
const Case kCases[] = {
    {"bass split, low conv none", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 1, splitBass(0)); }, 0, 1,
     {true, "Ctb2", "BassMain", 10, 2, 40, 127, Bytes{0, 0x81, 3, 24, 40, 2}, Bytes{0, 0x81, 5, 30, 100, 2},
      Bytes{0, 0x81, 3, 28, 127, 2}}},
    {"bass split, low conv takes the low limits", Builder::V2,
     [](CFabricateSec& f) { f = one("Main A", 1, splitBass(3)); }, 0, 1,
     {true, "Ctb2", "BassMain", 10, 2, 40, 127, Bytes{0, 0x81, 4, 20, 39, 2}, Bytes{0, 0x81, 5, 30, 100, 2}, {}}},
    {"free builder makes the same split", Builder::Free, [](CFabricateSec& f) { f = one("Main A", 1, splitBass(3)); },
     0, 1, {true, "Ctb2", "BassMain", 10, 2, 40, 127, Bytes{0, 0x81, 4, 20, 39, 2}, Bytes{0, 0x81, 5, 30, 100, 2}, {}}},
    {"reference builder splits at the note", Builder::Reference,
     [](CFabricateSec& f) { f = one("Main A", 1, splitBass(3)); }, 0, 1,
     {true, "Ctb2", "BassMain", 10, 2, 40, 127, Bytes{0, 0x81, 3, 24, 39, 2}, Bytes{0, 0x81, 3, 40, 127, 2}, {}}},
    {"audition makes no split", Builder::Audition, [](CFabricateSec& f) { f = one("Main A", 1, splitBass(3)); }, 0, 1,
     {true, "Ctb2", "BassMain", 10, 2, 0, 127, Bytes{0, 0x81, 3, 28, 127, 2}, Bytes{0, 0x81, 5, 30, 100, 2}, {}}},
    {"export is one Ctab range", Builder::Export, [](CFabricateSec& f) { f = one("Main A", 1, splitBass(3)); }, 0, 1,
     {true, "Ctab", "BassMain", 10, 2, 0, 127, {}, Bytes{0, 3, 5, 30, 100, 2}, {}}},
    {"high channel-table rule", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 4, highRange()); }, 0, 4,
     {true, "Ctb2", "PhrsMain", 14, 2, 0, 95, {}, Bytes{0, 1, 7, 0, 127, 1}, Bytes{1, 0, 6, 96, 120, 1}}},
    {"no high range in audition", Builder::Audition, [](CFabricateSec& f) { f = one("Main A", 4, highRange()); }, 0, 4,
     {true, "Ctb2", "PhrsMain", 14, 2, 0, 127, {}, {}, Bytes{0, 1, 7, 0, 127, 1}}},
    {"intro bass, minor key", Builder::V2, [](CFabricateSec& f) { f = one("Intro A", 1, assign(10, 1), 14); }, 0, 1,
     {true, "Ctb2", "BassIntr", 10, 8, {}, {}, {}, {}, {}}},
    {"intro bass, major key", Builder::V2, [](CFabricateSec& f) { f = one("Intro A", 1, assign(10, 1), 3); }, 0, 1,
     {true, "Ctb2", "BassIntr", 10, 0, {}, {}, {}, {}, {}}},
    {"intro bass, major key, Major minor", Builder::V2,
     [](CFabricateSec& f) { f = one("Intro A", 1, assign(10, 1, 12), 3); }, 0, 1,
     {true, "Ctb2", "BassIntr", 10, 8, {}, {}, {}, {}, {}}},
    {"free builder, Major minor", Builder::Free, [](CFabricateSec& f) { f = one("Intro A", 1, assign(10, 1, 12), 3); },
     0, 1, {true, "Ctb2", "BassIntr", 10, 8, {}, {}, {}, {}, {}}},
    {"reference builder, Major minor", Builder::Reference,
     [](CFabricateSec& f) { f = one("Intro A", 1, assign(10, 1, 12), 3); }, 0, 1,
     {true, "Ctb2", "BassIntr", 10, 0, {}, {}, {}, {}, {}}},
    {"reference builder, minor key", Builder::Reference,
     [](CFabricateSec& f) { f = one("Intro A", 1, assign(10, 4), 20); }, 0, 1,
     {true, "Ctb2", "Maj-min ", 10, 8, {}, {}, {}, {}, {}}},
    {"export major-minor, manual key", Builder::Export,
     [](CFabricateSec& f) {
         f = one("Intro A", 1, assign(12, 4), 3);
         // Mode 2 makes the manual key 13 count instead of the estimated 3. The intro rows above
         // give source type 0 for key 3 and 8 for a minor key, so the wanted 8 shows which key was
         // read.
         f.sections[0].keySigMode = 2;
         f.sections[0].keySigMan = 13;
     },
     0, 1, {true, "Ctab", "Maj-min ", 12, 8, {}, {}, {}, Bytes{0, 5, 7, 0, 127, 1}, {}}},
    {"Chord Min11 table", Builder::Audition, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 9, 3)); }, 0, 2,
     {true, "Ctb2", "ChrdMn11", 11, 14, {}, {}, {}, {}, {}}},
    {"Low cut with low notes", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 2, 15), 0, true); },
     0, 2, {true, "Ctb2", "ChrdMain", 11, 14, {}, {}, {}, {}, {}}},
    {"Low cut without low notes", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 2, 15)); }, 0, 2,
     {true, "Ctb2", "ChrdMain", 11, 2, {}, {}, {}, {}, {}}},
    {"reference Low cut ignores the flag", Builder::Reference,
     [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 2, 15)); }, 0, 2,
     {true, "Ctb2", "ChrdMain", 11, 14, {}, {}, {}, {}, {}}},
    {"snapMin", Builder::Export, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 3, 6)); }, 0, 2,
     {true, "Ctab", "PhrsMain", 11, 8, {}, {}, {}, {}, {}}},
    {"Root only", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 3, 7)); }, 0, 2,
     {true, "Ctb2", "PhrsMain", 11, 0, {}, {}, {}, {}, {}}},
    {"Active for Main", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 9, 5)); }, 0, 2,
     {true, "Ctb2", "ChrdMn11", 11, 14, {}, {}, {}, {}, {}}},
    {"Root & 5th keeps the preset", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 2, assign(11, 9, 4)); }, 0,
     2, {true, "Ctb2", "ChrdMn11", 11, 14, {}, {}, {}, {}, {}}},
    {"Dummy where a rhythm part stays", Builder::V2, rhythmStays, 0, 5,
     {true, "Ctb2", "Dummy   ", 8, 2, 0, 127, {}, Bytes{1, 0, 7, 0, 127, 1}, {}}},
    {"older Dummy", Builder::Export, rhythmStays, 0, 5,
     {true, "Ctab", "Dummy   ", 8, 2, 0, 127, {}, Bytes{1, 0, 0, 0, 127, 1}, {}}},
    {"no Dummy without a staying rhythm part", Builder::V2,
     [](CFabricateSec& f) {
         rhythmStays(f);
         // Main C loses its rhythm part to part 11, so only Main B still has one on channel 5.
         // That isn't enough for a placeholder in Main A.
         put(f.sections[2], 5, assign(11, 2));
     },
     0, 5, absent()},
    {"reference builder makes no Dummy", Builder::Reference, rhythmStays, 0, 5, absent()},
    {"export: C1 in a fill has no table", Builder::Export, mainAndFill, 1, 2, absent()},
    {"export: R2 in a fill has one", Builder::Export, mainAndFill, 1, 9, ident("Ctab", "Drum    ", 9, 2)},
    {"export: C1 in the Main", Builder::Export, mainAndFill, 0, 2, ident("Ctab", "ChrdMain", 11, 2)},
    {"export: R2 in the Main", Builder::Export, mainAndFill, 0, 9, ident("Ctab", "Drum    ", 9, 2)},
    {"audition: C1 in a fill has a table", Builder::Audition, mainAndFill, 1, 2,
     ident("Ctb2", "ChrdMain", 11, std::nullopt)},
    {"export: song channel part has none", Builder::Export,
     [](CFabricateSec& f) { f = one("Main A", 2, assign(3, 2)); }, 0, 2, absent()},
    {"V2: song channel part has one", Builder::V2, [](CFabricateSec& f) { f = one("Main A", 2, assign(3, 2)); }, 0, 2,
     ident("Ctb2", "ChrdMain", 3, std::nullopt)},
    {"audition fill takes the Main's low notes", Builder::Audition,
     [](CFabricateSec& f) { lowNoteInMain(f, "Fill In AA", true); }, 1, 3, ident("Ctb2", "ChrdMain", 11, 14)},
    {"audition fill without its Main", Builder::Audition,
     [](CFabricateSec& f) { lowNoteInMain(f, "Fill In AA", false); }, 1, 3, ident("Ctb2", "ChrdMain", 11, 2)},
    {"audition Fill In BA has no Main", Builder::Audition,
     [](CFabricateSec& f) { lowNoteInMain(f, "Fill In BA", true); }, 1, 3, ident("Ctb2", "ChrdMain", 11, 2)},
    {"audition Fill In DD takes Main D's low notes", Builder::Audition,
     [](CFabricateSec& f) { lowNoteInMain(f, "Fill In DD", "Main D"); }, 1, 3, ident("Ctb2", "ChrdMain", 11, 14)},
    {"audition Fill In CD has no Main", Builder::Audition,
     [](CFabricateSec& f) { lowNoteInMain(f, "Fill In CD", "Main D"); }, 1, 3, ident("Ctb2", "ChrdMain", 11, 2)},
    {"audition Fill In DC has no Main", Builder::Audition,
     [](CFabricateSec& f) { lowNoteInMain(f, "Fill In DC", "Main C"); }, 1, 3, ident("Ctb2", "ChrdMain", 11, 2)},
    {"export fill reads its own flag", Builder::Export, [](CFabricateSec& f) { lowNoteInMain(f, "Main B", true); }, 1,
     3, ident("Ctab", "ChrdMain", 11, 2)},
};

// Builds each case's list, then finds one section by index and one table by source channel. The
// trace names the case and its builder, since many rows share the same input.
TEST(CasmCombiner, Cases)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + " / " + builderName(c.builder));
        CFabricateSec f;
        c.make(f);
        SectionList out;
        ASSERT_EQ(build(c.builder, f, out), kOk);
        // Each input section gives one output section, even if it has no tables. It's an ASSERT
        // because the index below relies on it.
        ASSERT_EQ(out.list.size(), f.sections.size());
        const CSection& s = *out.list[static_cast<size_t>(c.section)];
        EXPECT_EQ(s.names(), std::vector<std::string>{f.getSecName(c.section)});
        const CCtabData* t = s.findCtabBySrcCh(c.channel);
        // An absent table ends the case here, as the checks further down would use a null pointer.
        if (!c.want.present) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        const Want& w = c.want;
        EXPECT_EQ(idOf(*t), w.id);
        EXPECT_EQ(nameOf(*t), w.name);
        if (w.dstCh) {
            EXPECT_EQ(byteOf(&CCtabData::getDstCh, *t), *w.dstCh);
        }
        if (w.srcType) {
            EXPECT_EQ(byteOf(&CCtabData::getSrcType, *t), *w.srcType);
        }
        if (w.midLow) {
            EXPECT_EQ(byteOf(&CCtabData::getMidLow, *t), *w.midLow);
        }
        if (w.midHigh) {
            EXPECT_EQ(byteOf(&CCtabData::getMidHigh, *t), *w.midHigh);
        }
        // Ranges are numbered from the bottom: 0 is low, 1 is middle and 2 is high.
        if (w.low) {
            EXPECT_EQ(rangeOf(*t, 0), *w.low);
        }
        if (w.mid) {
            EXPECT_EQ(rangeOf(*t, 1), *w.mid);
        }
        if (w.high) {
            EXPECT_EQ(rangeOf(*t, 2), *w.high);
        }
    }
}

// Eight channels with parts 8..15 give one table each, in channel order.
TEST(CasmCombiner, OneTablePerPartInChannelOrder)
{
    CFabricateSec f;
    CSecInfo s = casmSection("Main B");
    const uint8_t ctabs[8] = {6, 7, 0, 2, 2, 5, 3, 10};
    // Parts rise while channels fall: part 8 goes to channel 15 and part 15 to channel 8. Input in
    // which both rose together couldn't tell whether the tables are sorted by channel or by part.
    for (uint8_t i = 0; i < 8; ++i)
        put(s, static_cast<uint8_t>(15 - i), assign(static_cast<uint8_t>(8 + i), ctabs[i]));
    // Channel 0 has an assignment that makes no table, so the count stays at eight.
    put(s, 0, assign(16, 13));
    f.addSecInfo(s);
    for (Builder b : {Builder::V2, Builder::Audition, Builder::Export, Builder::Free, Builder::Reference}) {
        SCOPED_TRACE(builderName(b));
        SectionList out;
        ASSERT_EQ(build(b, f, out), kOk);
        const auto& tables = out.list.at(0)->getCtabList();
        ASSERT_EQ(tables.size(), 8u);
        for (uint8_t i = 0; i < 8; ++i) {
            // The first table must come from channel 8 and lead to 15, the part put there last.
            EXPECT_EQ(byteOf(&CCtabData::getSrcCh, *tables[i]), 8 + i);
            EXPECT_EQ(byteOf(&CCtabData::getDstCh, *tables[i]), 15 - i);
        }
    }
}

// Selector 0 gives the format with "Ctab", and 1 and 2 give "Ctb2". Numbers outside that range,
// such as -1 and 7, behave like 2 and are not refused.
TEST(CasmCombiner, FactoryPicksTheFormat)
{
    CFabricateSec f = one("Main A", 1, assign(10, 0));
    const struct {
        int32_t selector;
        const char* id;
    } cases[] = {{0, "Ctab"}, {1, "Ctb2"}, {2, "Ctb2"}, {-1, "Ctb2"}, {7, "Ctb2"}};
    for (const auto& c : cases) {
        auto combiner = CasmCombiner::create(c.selector);
        ASSERT_NE(combiner, nullptr);
        // Every combiner the factory returns here passes as the V2 class, so this cast only gives
        // access to createSections. The format is told apart by the chunk ID and by the second
        // cast below.
        auto* v2 = dynamic_cast<CasmCombinerV2_0ForV2_0*>(combiner.get());
        ASSERT_NE(v2, nullptr);
        SectionList out;
        ASSERT_EQ(v2->createSections(f, out.list), kOk);
        EXPECT_EQ(idOf(*out.list.at(0)->getCtabList().at(0)), c.id) << c.selector;
        // The combiner for selector 0 also passes as the audition class, so this cast alone
        // doesn't separate 0 from 1.
        const bool audition = dynamic_cast<CasmCombinerV2_0ForAuditionV1_0*>(combiner.get()) != nullptr;
        EXPECT_EQ(audition, c.selector == 0 || c.selector == 1) << c.selector;
    }
}

TEST(CasmCombiner, CombineFailureSetsTheMessageAndEmptiesTheBytes)
{
    const CFabricateSec f = one("Main A", 1, assign(10, 0));
    for (int32_t selector : {0, 1, 2}) {
        auto combiner = CasmCombiner::create(selector);
        // Eleven letters that are no style file. On failure the caller's buffer is emptied and
        // does not keep its old content, so a caller that still needs the input has to hold its
        // own copy.
        Bytes bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'y', 'l', 'e'};
        EXPECT_FALSE(combiner->combine(f, bytes));
        EXPECT_EQ(combiner->getMessage(), "combine CASM failed!");
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(CasmReference, StyOriginatedCopiesTheReferenceTable)
{
    // Reference: "Main A" with a table of channel 3 and one of channel 4.
    SectionList ref;
    ref.list.push_back(new CSection);
    // The wanted name stands second in the list, so the search must look at all the names of a
    // section, not just the first.
    EXPECT_EQ(ref.list[0]->setNames({"Intro A", "Main A"}), tess::kOk);
    auto* t3 = new CCtabData;
    EXPECT_EQ(t3->loadCtabPreset(2), tess::kOk);
    // Channel, destination and source type are changed from the preset, so a table that was
    // freshly made from the preset wouldn't compare equal to this one.
    EXPECT_EQ(t3->setSrcCh(3), tess::kOk);
    EXPECT_EQ(t3->setDstCh(12), tess::kOk);
    EXPECT_EQ(t3->setSrcType(9), tess::kOk);
    EXPECT_EQ(ref.list[0]->addCtab(t3), tess::kOk);
    // A second table on another channel, so the search has to go by source channel and can't
    // simply take the first or the last.
    auto* t4 = new CCtabData;
    EXPECT_EQ(t4->loadCtb2Preset(0), tess::kOk);
    EXPECT_EQ(t4->setSrcCh(4), tess::kOk);
    EXPECT_EQ(ref.list[0]->addCtab(t4), tess::kOk);

    // The two errors tell the causes apart: 0x80000036 when no reference section has the name,
    // 0x80000026 when the section is found but has no table for the channel.
    const struct {
        const char* section;
        uint8_t channel;
        Result code;
    } cases[] = {
        {"Main A", 3, kOk},
        {"Main A", 5, 0x80000026},
        {"Main", 3, 0x80000036}, // whole names only
        {"Main B", 3, 0x80000036},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " ch " + std::to_string(c.channel));
        // Table number 14 asks for a copy from the reference. Channel 1 below uses an ordinary
        // table, so both kinds meet in one section.
        CFabricateSec f = one(c.section, c.channel, assign(12, 14));
        put(f.sections[0], 1, assign(10, 0));
        put(f.sections[0], 2, assign(11, 13)); // "-": no table
        SectionList out;
        EXPECT_EQ(createCasmSectionsByReference(ref.list, f, out.list), c.code);
        if (c.code != kOk) {
            // Channel 1 alone could have been built, but after an error the caller gets no partial
            // list.
            EXPECT_TRUE(out.list.empty());
            continue;
        }
        ASSERT_EQ(out.list.size(), 1u);
        const auto& tables = out.list[0]->getCtabList();
        // Channel 1 comes first with its preset, then channel 3 with the copy; channel 2 adds
        // nothing.
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_EQ(idOf(*tables[0]), "Ctb2");
        // The reference table is a "Ctab" and stays one, next to a "Ctb2" in the same section: a
        // copied table isn't converted.
        EXPECT_TRUE(*tables[1] == *t3); // chunk id included
    }
}

TEST(CasmReference, NamelessSectionNeedsNoReference)
{
    CFabricateSec f = one("Main A", 3, assign(12, 14));
    // With a name, this assignment would need a reference, and the list passed is empty. Without
    // one the section is still put into the result, but no table is looked up or made for it, so
    // the build succeeds.
    f.sections[0].name.clear();
    SectionList out;
    ASSERT_EQ(createCasmSectionsByReference({}, f, out.list), kOk);
    ASSERT_EQ(out.list.size(), 1u);
    EXPECT_TRUE(out.list[0]->getCtabList().empty());
}

} // namespace
} // namespace tess
