#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace tess;

namespace {

template <typename Table>
std::string joined(const Table& table)
{
    std::string out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i)
            out += '|';
        out += table[i];
    }
    return out;
}

struct Golden {
    const char* table;
    std::string actual;
    std::size_t size;
    const char* expected; // rows joined by '|'
};

TEST(NameTables, EveryRowOfEveryTable)
{
    const Golden cases[] = {
        {"section kind", joined(kSecKindNames), kSecKindNames.size(),
         "Main A|Main B|Main C|Main D|Fill In AA|Fill In BB|Fill In CC|Fill In DD|Intro A|Intro B|"
         "Intro C|Intro D|Ending A|Ending B|Ending C|Ending D|Fill In AB|Fill In BA|Fill In CD|Fill In DC"},
        {"section slot", joined(kSecSlotNames), kSecSlotNames.size(),
         "Main A|Main B|Main C|Main D|Fill A|Fill B|Fill C|Fill D|Intro I|Intro II|Intro III||"
         "Ending I|Ending II|Ending III|||Break"},
        {"compact slot", joined(kSecSlotCompactNames), kSecSlotCompactNames.size(),
         "MainA|MainB|MainC|MainD|FillA|FillB|FillC|FillD|IntroI|IntroII|IntroIII||"
         "EndingI|EndingII|EndingIII|||Break"},
        {"style sections", joined(kStyleSecDisplayNames), kStyleSecDisplayNames.size(),
         "Intro A|Intro B|Intro C|Main A|Main B|Main C|Main D|Fill In AA|Fill In BB|Fill In CC|"
         "Fill In DD|Fill In BA|Ending A|Ending B|Ending C"},
        {"main and fill", joined(kMainFillNames), kMainFillNames.size(),
         "Main A|Main B|Main C|Main D|Fill In AA|Fill In BB|Fill In CC|Fill In DD"},
        {"key", joined(kKeyNames), kKeyNames.size(),
         "C Maj|C# Maj|D Maj|D# Maj|E Maj|F Maj|F# Maj|G Maj|G# Maj|A Maj|A# Maj|B Maj|"
         "C min|C# min|D min|D# min|E min|F min|F# min|G min|G# min|A min|A# min|B min"},
        {"note", joined(kNoteNames), kNoteNames.size(), "C|C#|D|D#|E|F|F#|G|G#|A|A#|B"},
        {"chord keyword", joined(kChordTypeKeywords), kChordTypeKeywords.size(),
         "Maj|Maj6|Maj7|Maj7#11|MajAdd9|Maj9|6_9|aug|min|min6|min7|min7b5|minAdd9|min9|min11|"
         "minMaj7|minMaj9|dim|dim7|7|7sus4|7b5|7_9|7#11|7_13|7b9|7b13|7#9|Maj7aug|7.Aug|1+8|1+5|"
         "sus4|1+2+5|cc|Maj7b5|Majb5|minMaj7b5|INHA2|INHA4|INHA5|INHA6|INHA7|1+b3|1+3|1+4|1+b5|"
         "1+b6|1+6|1+b7|1+7|1+2+5|1+b3+b7|1+b3+7|1+3+b7|1+3+7|1+b5+b7|1+5+b7|1+5+7"},
        {"attribute", joined(kAtriNames), kAtriNames.size(),
         "-|Drum|SFX|Pad|Chord|MeloChord|Bass|Arpeggio|Melody|VocalHarmony|Score|Other"},
        {"role", joined(kRoleNames), kRoleNames.size(), "BoneCh|MelodyCh|GraceCh|-"},
        {"style part", joined(kStylePartNames), kStylePartNames.size(),
         "ch1|ch2|ch3|ch4|ch5|ch6|ch7|ch8|R1|R2|Bass|C1|C2|PAD|P1|P2|-"},
        {"long part", joined(kLongPartNames), kLongPartNames.size(),
         "||||||||Rhythm1|Rhythm2|Bass|Chord1|Chord2|Pad|Phrase1|Phrase2||"},
        {"short part", joined(kShortPartNames), kShortPartNames.size(),
         "Rhy1|Rhy2|Bass|Chd1|Chd2|Pad|Phr1|Phr2|-"},
        {"part abbreviation", joined(kPartAbbreviations), kPartAbbreviations.size(),
         "R1|R2|Bs|C1|C2|Pd|P1|P2"},
        {"part kind", joined(kCtabNames), kCtabNames.size(),
         "Bass|Bass(Intro)|Chord|Phrase melodic|Maj-min(Intro)|Chromatic|Drum with cymbal|"
         "Drum no cymbal|SFX|Chord Min11|Phrase chordal|Guitar Stroke|Guitar Arpeggio|-|StyOriginated"},
        {"low kind", joined(kCtabLoNames), kCtabLoNames.size(), "bass"},
        {"high kind", joined(kCtabHiNames), kCtabHiNames.size(), "-|flarenote"},
        {"rule", joined(kConvNames), kConvNames.size(),
         "no change|Stable for Main|snapMin|Root only|Root & 5th|Active for Main|convMin|"
         "Active root only|Active root & 5th|Stable min11|Guitar Arpeggio|Guitar Stroke|"
         "Major minor|Semi-active Bass|Stable Low Root|Stable min11 Low cut"},
        {"note event kind", joined(kNoteEventKindNames), kNoteEventKindNames.size(),
         "None|OnOnly|OnOff|On_On|On_Off|OffOnly|OffOn|Off_On|Off_Off|Dur"},
        {"quantize length", joined(kQntLenNames), kQntLenNames.size(),
         "16th tri|16th|16th dot|8th tri|8th|8th dot|4th tri|4th|4th dot|2nd tri|2nd|2nd dot"},
        {"quantize direction", joined(kQntOffsetNames), kQntOffsetNames.size(), "center|backward|forward"},
        {"quantize strength", joined(kQntStrengthNames), kQntStrengthNames.size(), "soft|hard"},
        {"format version", joined(kSffVersionNames), kSffVersionNames.size(), "SFF1.0|SFF2.0"},
        {"variation count", joined(kVariCountNames), kVariCountNames.size(), "2vari|4vari"},
        {"fill accompaniment", joined(kFillAcmpNames), kFillAcmpNames.size(), "normal|smallSff"},
        {"time signature mode", joined(kIndivTsNames), kIndivTsNames.size(), "IndivTS_true|IndivTS_false"},
        {"song or section", joined(kAtrbModeNames), kAtrbModeNames.size(), "SMF|Section"},
        {"forced mode", joined(kForceConvModeNames), kForceConvModeNames.size(),
         "simple|KeyTrns|AreaSimple|AreaKeyTrns|AreaCRTrns"},
        {"default mode", joined(kDefaultConvModeNames), kDefaultConvModeNames.size(),
         "snap chord note|chord conversion|fix chord progression|snap chord note with low split"},
        {"next location", joined(kNextLocationModeNames), kNextLocationModeNames.size(),
         "same as previous|stopped location"},
        {"split estimation", joined(kEstimateSplitNames), kEstimateSplitNames.size(), "off|auto|fix C#2"},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.actual, c.expected);
        // The join hides how many rows there are; count the separators.
        EXPECT_EQ(c.size, static_cast<std::size_t>(std::count(c.actual.begin(), c.actual.end(), '|')) + 1);
    }
}

TEST(NameTables, KeysAndPalette)
{
    EXPECT_EQ(kKeyNames[0], "C Maj");
    EXPECT_EQ(kKeyNames[1 * 12 + 9], "A min");
    ASSERT_EQ(kPaletteKeyNames.size(), kNoteNames.size());
    for (std::size_t i = 0; i < kNoteNames.size(); ++i)
        EXPECT_EQ(std::u16string(kPaletteKeyNames[i]),
                  std::u16string(kNoteNames[i].begin(), kNoteNames[i].end()));
    EXPECT_EQ(kWhiteKeys, (std::array<int, 7>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(kBlackKeys, (std::array<int, 6>{1, 3, -1, 6, 8, 10}));
    // Together the two rows cover every pitch class once.
    std::set<int> all(kWhiteKeys.begin(), kWhiteKeys.end());
    for (int k : kBlackKeys)
        if (k >= 0)
            all.insert(k);
    EXPECT_EQ(all.size(), 12u);
}

TEST(NameTables, LookupIsExact)
{
    struct Case {
        std::string_view text;
        int kind;
    };
    const Case cases[] = {
        {"Fill In BA", 17}, {"Fill In BA ", -1}, {"fill in ba", -1}, {"Main A", 0},
        {"Fill In DC", 19}, {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findName(kSecKindNames, c.text), c.kind) << c.text;

    EXPECT_EQ(kChordTypeKeywords[33], "1+2+5");
    EXPECT_EQ(kChordTypeKeywords[51], "1+2+5");
    EXPECT_EQ(findName(kChordTypeKeywords, "1+2+5"), 33);
    EXPECT_EQ(findName(kChordTypeKeywords, "7.Aug"), 29);
    EXPECT_EQ(findName(kChordTypeKeywords, "7.aug"), -1);
    EXPECT_EQ(nameAt(kKeyNames, 24), "-");
    EXPECT_EQ(nameAt(kKeyNames, 23), "B min");

    for (std::string_view name : kSecKindNames)
        EXPECT_LE(name.size(), 11u) << name;
}

TEST(NameTables, SupportedModels)
{
    const auto& models = supportedModels();
    ASSERT_EQ(models.size(), 20u);
    std::set<uint32_t> identities;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const std::string expected = i < 12 ? "Tavo A" + std::to_string(i + 1) : "Tavo H" + std::to_string(i - 11);
        EXPECT_EQ(models[i].name, expected);
        EXPECT_EQ(models[i].upperFamily, i < 12 ? 0 : 1) << i;
        // Family code low byte 00, high byte 41..4C.
        EXPECT_EQ(models[i].identity & 0xFF, 0u);
        const uint32_t family = (models[i].identity >> 8) & 0xFF;
        EXPECT_GE(family, 0x41u);
        EXPECT_LE(family, 0x4Cu);
        identities.insert(models[i].identity);
    }
    EXPECT_EQ(identities.size(), models.size()) << "identity codes must tell the models apart";
}

} // namespace
