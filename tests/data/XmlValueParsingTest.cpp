/*
 * Checks the text parsers of CSmfUtil against a table of small inputs. Each row names a parser, an
 * optional argument and the input; run() calls that parser and flattens its verdict and outputs
 * into one string, which the table test compares with the expected text. List parsers print the
 * entries they built, value parsers print their output variables even after a failure, so partial
 * results and untouched outputs are checked too. Integer reading has a table of its own, since it
 * returns a plain number and no verdict.
 */
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using tess::CSmfUtil;

namespace {

// Empty text gives no lines at all, and a final '\n' adds no empty last line, because getline
// reports the end of the stream there. An empty line in the middle is kept.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Pads to two lower-case digits, so 5 becomes "05" and 0x7F becomes "7f".
std::string hex(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x", v);
    return buf;
}

// Runs one parser on `input` (list lines separated by '\n') and prints the
// outcome: "ok" or "bad", then the entries or outputs. `arg` is the
// separator, attribute name or prefix where the parser takes one.
std::string run(const std::string& op, const std::string& arg, const std::string& input)
{
    std::string out;
    // Assigns instead of appending, so it has to run before the first add() or it would wipe the
    // entries.
    auto verdict = [&](bool ok) { out = ok ? "ok" : "bad"; };
    auto add = [&](const std::string& s) { out += " " + s; };
    const auto lines = splitLines(input);
    if (op == "marker") {
        // A line without a colon ends in "bad" but keeps what came before it: "10:x", "nocolon",
        // "20:y" yields only 10=x. A negative time merely drops its entry, and the verdict stays
        // ok.
        std::vector<tess::tMarkerInfo> v;
        verdict(CSmfUtil::parseMarkerList(lines, v));
        for (const auto& e : v)
            add(std::to_string(e.time) + "=" + e.text);
    } else if (op == "barline") {
        // Takes the raw input, not the split lines, because the positions are separated by commas.
        // An empty field counts as 0, so ",5," gives 0 5 0, while -1 is left out.
        std::vector<uint32_t> v;
        verdict(CSmfUtil::parseBarLineList(input, v));
        for (auto t : v)
            add(std::to_string(t));
    } else if (op == "chord") {
        // Roots print in hex and types in decimal, which is why an absent bass shows as 7f,127. An
        // unknown type such as "maj7" with a small m also becomes 127 and is no failure; a missing
        // fourth field is one.
        std::vector<tess::tChordInfo> v;
        verdict(CSmfUtil::parseChordList(lines, v));
        for (const auto& e : v)
            add(std::to_string(e.time) + "=" + hex(e.root) + "," + std::to_string(e.type) + "," +
                hex(e.bassRoot) + "," + std::to_string(e.bassType));
    } else if (op == "keysig") {
        // The rows expect the key as semitones above C and the mode as 0 for Maj and 1 for min, so
        // "F# Maj" is 6,0.
        std::vector<tess::tKeyInfo> v;
        verdict(CSmfUtil::parseKeySigList(lines, v));
        for (const auto& e : v)
            add(std::to_string(e.time) + "=" + std::to_string(e.key) + "," + std::to_string(e.mode));
    } else if (op == "tempo") {
        // Beats per minute turn into microseconds per beat, rounded: 60000000 / 7 = 8571428.57
        // gives 8571429. Zero or unreadable text falls back to 500000 (120 per minute), and huge
        // values stop at 1, not 0.
        std::vector<tess::tTempoInfo> v;
        verdict(CSmfUtil::parseTempoList(lines, v));
        for (const auto& e : v)
            add(std::to_string(e.time) + "=" + std::to_string(e.tempo));
    } else if (op == "timesig") {
        // A value out of range (0 or 256) skips the entry with ok, but a missing denominator makes
        // the result bad.
        std::vector<tess::tTimeSig> v;
        verdict(CSmfUtil::parseTimeSigList(lines, v));
        for (const auto& e : v)
            add(std::to_string(e.time) + "=" + std::to_string(e.numerator) + "/" +
                std::to_string(e.denominator));
    } else if (op == "pair") {
        // The start value occurs as no parsed result in the table, so an output written before a
        // failure would show up in the text.
        int32_t a = -99, b = -99;
        verdict(CSmfUtil::parseIntPair(input, arg[0], a, b));
        add(std::to_string(a) + "," + std::to_string(b));
    } else if (op == "four") {
        // Only the first three separators split, so the last part of "a,b,c,d,e" is "d,e". The
        // brackets make empty parts visible.
        std::string s[4] = {"?", "?", "?", "?"};
        verdict(CSmfUtil::splitFour(input, arg[0], s[0], s[1], s[2], s[3]));
        for (const auto& x : s)
            add("[" + x + "]");
    } else if (op == "triple") {
        // Text that is no number reads as 0 and does not fail, as the x in " -7, x,+9" shows.
        int32_t a = -99, b = -99, c = -99;
        verdict(CSmfUtil::parseIntTriple(input, a, b, c));
        add(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    } else if (op == "inttext") {
        int32_t n = -99;
        std::string s = "?";
        verdict(CSmfUtil::parseIntAndText(input, arg[0], n, s));
        add(std::to_string(n) + "," + s);
    } else if (op == "attr") {
        int32_t v = -99;
        verdict(CSmfUtil::getAttrInt(input, arg, v));
        add(std::to_string(v));
    } else if (op == "drum") {
        // The middle number may be empty and reads as 0, but a missing first number or last part
        // is refused.
        int32_t a = -99, b = -99;
        std::string p = "?";
        verdict(CSmfUtil::parseDrumInstTag(input, a, b, p));
        add(std::to_string(a) + "," + std::to_string(b) + "," + p);
    } else if (op == "ins") {
        int32_t n = -99;
        std::string p = "?";
        verdict(CSmfUtil::parseInsTag(input, arg, n, p));
        add(std::to_string(n) + "," + p);
    } else {
        // Does not leave the function: the empty string is still returned and the comparison in
        // the caller fails as well.
        ADD_FAILURE() << "unknown op " << op;
    }
    return out;
}

// `want` is the exact text built by run(), with one space before each entry.
struct Case {
    const char* op;
    const char* arg;
    const char* input;
    const char* want;
};

// What the readers accept, reject and build. Outputs of a failed value
// parser stay untouched (-99, ?).
const Case kCases[] = {
    {"marker", "", "0:", "ok 0="},
    {"marker", "", ":A", "bad"},
    {"marker", "", "-5:A", "ok"},
    {"marker", "", "480:a:b", "ok 480=a:b"},
    {"marker", "", "0:&lt;A&amp;B&gt;", "ok 0=<A&B>"},
    {"marker", "", "10:x\nnocolon\n20:y", "bad 10=x"},
    {"barline", "", "0,1920,,3840", "ok 0 1920 0 3840"},
    {"barline", "", "0,-1,1920", "ok 0 1920"},
    {"barline", "", ",5,", "ok 0 5 0"},
    {"chord", "", "960:C,Maj7,-,-", "ok 960=31,2,7f,127"},
    {"chord", "", "960:C,min7,G,Maj", "ok 960=31,10,35,0"},
    {"chord", "", "960:C,Maj7,-", "bad"},
    {"chord", "", "960:C,Maj7,-,-,", "ok 960=31,2,7f,127"},
    {"chord", "", "960:C,maj7,-,-", "ok 960=31,127,7f,127"},
    {"chord", "", "0:D,1+2+5,,", "bad"},
    {"chord", "", "0:D,1+2+5,,1+2+5", "ok 0=32,33,7f,33"},
    {"chord", "", "0:F#,,E,7", "ok 0=44,127,33,19"},
    {"chord", "", "-1:C,Maj,-,-\n0:C,Maj,-,-", "ok 0=31,0,7f,127"},
    {"keysig", "", "0:A min", "ok 0=9,1"},
    {"keysig", "", "0:-", "ok 0=0,0"},
    {"keysig", "", "0:", "bad"},
    {"keysig", "", "100:F# Maj\n200:B min", "ok 100=6,0 200=11,1"},
    {"tempo", "", "0:0\n0:abc", "ok 0=500000 0=500000"},
    {"tempo", "", "0:7", "ok 0=8571429"},
    {"tempo", "", "0:120", "ok 0=500000"},
    {"tempo", "", "0:120000000\n0:120000001\n0:99999999999", "ok 0=1 0=1 0=1"},
    {"tempo", "", "0:", "bad"},
    {"tempo", "", "-10:90", "ok"},
    {"timesig", "", "0:4,4", "ok 0=4/4"},
    {"timesig", "", "0:0,4\n0:4,256", "ok"},
    {"timesig", "", "0:4", "bad"},
    {"timesig", "", "0:4,", "bad"},
    {"timesig", "", "0:", "bad"},
    // A zero denominator would be divided by later: skipped like other ranges.
    {"timesig", "", "0:4,0\n1920:3,4", "ok 1920=3/4"},
    {"timesig", "", "0:255,255", "ok 0=255/255"},
    {"pair", ":", "12:34", "ok 12,34"},
    {"pair", ":", "12:", "bad -99,-99"},
    {"pair", ":", ":34", "bad -99,-99"},
    {"pair", ":", "1234", "bad -99,-99"},
    {"pair", ":", "1:2:3", "ok 1,2"},
    {"four", ",", "a,,,d", "ok [a] [] [] [d]"},
    {"four", ",", "a,b,c,", "bad [?] [?] [?] [?]"},
    {"four", ",", "a,b,c,d,e", "ok [a] [b] [c] [d,e]"},
    {"four", ",", ",b,c,d", "bad [?] [?] [?] [?]"},
    {"four", ",", "a,b", "bad [?] [?] [?] [?]"},
    {"triple", "", "1,2", "bad -99,-99,-99"},
    {"triple", "", "1,2,3,4", "ok 1,2,3"},
    {"triple", "", " -7, x,+9", "ok -7,0,9"},
    {"inttext", "-", "3-Bass", "ok 3,Bass"},
    {"inttext", "-", "3-", "bad -99,?"},
    {"inttext", "-", "-Bass", "bad -99,?"},
    {"attr", "no", " no=\"\"", "bad -99"},
    {"attr", "no", " no=\"12", "ok 12"},
    {"attr", "no", " ch=\"3\"", "bad -99"},
    {"attr", "no", " no=\"3\"", "ok 3"},
    {"attr", "no", " no=3", "bad -99"},
    {"attr", "ch", " no=\"1\" ch=\"15\"", "ok 15"},
    {"drum", "", "XgDrumInst1-36-Level", "ok 1,36,Level"},
    {"drum", "", "XgDrumInst1--Pan", "ok 1,0,Pan"},
    {"drum", "", "XgDrumInst-36-Pan", "bad -99,-99,?"},
    {"drum", "", "XgDrumInst1-36-", "bad -99,-99,?"},
    {"drum", "", "XgDrumInst1", "bad -99,-99,?"},
    {"drum", "", "XgDrum", "bad -99,-99,?"},
    {"ins", "XgIns", "XgIns12-Level", "ok 12,Level"},
    {"ins", "XgIns", "XgIns12-", "bad -99,?"},
    {"ins", "XgIns", "XgIns", "bad -99,?"},
    {"ins", "", "XgIns12-Level", "bad -99,?"},
    {"ins", "XgIns", "XgIns1Level", "bad -99,?"},
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run lists all failing rows.
TEST(XmlValueParsing, AcceptRejectTable)
{
    for (const auto& c : kCases)
        EXPECT_EQ(run(c.op, c.arg, c.input), c.want) << c.op << " on \"" << c.input << "\"";
}

TEST(XmlValueParsing, ReadIntFollowsDecimalRules)
{
    struct Num {
        const char* text;
        int32_t want;
    };
    // Leading blanks are skipped and reading stops at the first character that is no digit. A sign
    // must touch its digits, so "- 5" is 0. Numbers too long for 32 bits clamp to the nearest
    // limit and do not wrap.
    const Num nums[] = {
        {"", 0}, {"abc", 0}, {"  42", 42}, {"\t-17x", -17}, {"+8", 8}, {"- 5", 0},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"99999999999999999999", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& n : nums)
        EXPECT_EQ(CSmfUtil::readInt(n.text), n.want) << n.text;
}

} // namespace
