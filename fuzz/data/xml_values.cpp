// Feeds arbitrary text lines through every song-list reader and value parser,
// and the time signatures read back through the time-position operations.
#include "model/CPartMarkerList.h"
#include "model/CSectionMarkerList.h"
#include "model/CSmfUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using tess::CSmfUtil;

namespace {

// Aborts in every build, whereas a standard assert disappears when NDEBUG is defined.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Most results are dropped, as these calls only have to survive the line. The outputs are shared
// between calls, so a parser may start with values left by an earlier one.
void valueParsers(std::string_view line)
{
    int32_t a = 0, b = 0, c = 0;
    std::string s1, s2, s3, s4;
    for (const char sep : {':', ',', '-'}) {
        CSmfUtil::parseIntPair(line, sep, a, b);
        // Four pieces and three separators must account for the whole line, so nothing may be
        // trimmed or lost: "a:b:c:d" is 4 + 3 = 7 characters.
        if (CSmfUtil::splitFour(line, sep, s1, s2, s3, s4))
            check(s1.size() + s2.size() + s3.size() + s4.size() + 3 == line.size());
        CSmfUtil::parseIntAndText(line, sep, a, s1);
    }
    CSmfUtil::parseIntTriple(line, a, b, c);
    CSmfUtil::getAttrInt(line, "no", a);
    CSmfUtil::getAttrInt(line, "", a);
    CSmfUtil::parseDrumInstTag(line, a, b, s1);
    CSmfUtil::parseInsTag(line, "XgIns", a, s1);
    CSmfUtil::parseInsTag(line, "", a, s1);
    CSmfUtil::readInt(line);
    // A line that already contains an escaped character must come back as it was, not decoded once
    // more.
    check(CSmfUtil::unescapeXml(CSmfUtil::escapeXml(line)) == line);
}

// The list may be empty, division may be 0 and tick may be any 32-bit value.
void timeSigs(const std::vector<tess::tTimeSig>& sigs, uint16_t division, uint32_t tick)
{
    for (const auto& s : sigs)
        check(s.numerator > 0 && s.denominator > 0);
    int32_t bar = 0;
    uint16_t beat = 0, inBeat = 0;
    discard(CSmfUtil::tickToBarBeatTick(tick, sigs, division, bar, beat, inBeat), "fuzz");
    // Bars and beats count from 1. Both start at 0 above, so this also fails if the call leaves
    // them unset. It must precede the cast of bar to unsigned below.
    check(bar >= 1 && beat >= 1);
    uint32_t back = 0;
    discard(CSmfUtil::barBeatTickToTick(static_cast<uint32_t>(bar), beat, inBeat, sigs, division, back), "fuzz");
    CSmfUtil::roundToBar(division, sigs, tick, 0);
    CSmfUtil::roundToBar(division, sigs, tick, 1);
    CSmfUtil::nearestBar(division, sigs, tick);
    // back() is undefined on an empty vector, so a default signature takes its place.
    const tess::tTimeSig one = sigs.empty() ? tess::tTimeSig{} : sigs.back();
    CSmfUtil::stepBars(division, one, tick, one.time, 0, 0);
    CSmfUtil::stepBars(division, one, tick, one.time, 1, tick & 0xFF);
    CSmfUtil::snapToBar(division, one, tick, one.time, 0);
    CSmfUtil::getTicksToWholeBars(division, one.numerator, one.denominator, one.time, tick);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets the last line end without a newline, and blank lines are dropped. For "a\n\nb",
    // start goes 0, 2, 3, 5 and the lines are "a" and "b".
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        if (nl > start)
            lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }

    for (const auto& l : lines)
        valueParsers(l);

    std::vector<tess::tMarkerInfo> markers;
    CSmfUtil::parseMarkerList(lines, markers);
    tess::CSectionMarkerList sections;
    tess::CPartMarkerList parts;
    for (const auto& m : markers) {
        const tess::CSectionMarker sm(static_cast<uint32_t>(m.time), m.text);
        if (sm.code != 0)
            sections.push_back(sm);
        // The mask limits the value to 0 to 31, so a time of 50 becomes 18, beyond the 16 channels
        // queried below.
        parts.add(tess::CPartMarker(m.time & 0x1F, m.text));
    }
    for (int32_t v = -1; v <= 2; ++v) {
        std::vector<tess::tSecCandidate> ranges;
        const bool any = sections.buildSectionRanges(v, ranges);
        check(any == !ranges.empty());
        // Checked one way only: ranges require an allowed section, but an allowed section need not
        // yield a range.
        check(!any || sections.hasAllowedSection(v));
        for (const auto& r : ranges)
            check(r.timeS < r.timeE);
    }
    for (int32_t ch = 0; ch < 16; ++ch) {
        const int32_t part = parts.getPartSlotOfChannel(ch);
        // Every channel must get an answer, with or without a marker of its own.
        check(part >= 8 && part <= 16);
    }
    std::vector<uint32_t> bars;
    CSmfUtil::parseBarLineList(text, bars);
    std::vector<tess::tChordInfo> chords;
    CSmfUtil::parseChordList(lines, chords);
    for (const auto& c : chords)
        check((c.type < 59 || c.type == 127) && (c.bassType < 59 || c.bassType == 127));
    std::vector<tess::tKeyInfo> keys;
    CSmfUtil::parseKeySigList(lines, keys);
    for (const auto& k : keys)
        check(k.key < 12 && k.mode < 2);
    std::vector<tess::tTempoInfo> tempos;
    CSmfUtil::parseTempoList(lines, tempos);
    for (const auto& t : tempos)
        check(t.tempo > 0);
    std::vector<tess::tTimeSig> sigs;
    CSmfUtil::parseTimeSigList(lines, sigs);

    uint16_t division = 480;
    uint32_t tick = 0;
    if (size >= 6) {
        division = static_cast<uint16_t>(data[0] | data[1] << 8);
        // Little-endian, from the same bytes that begin the text: E0 01 gives division 480. The
        // last byte is widened before the shift because 0x80 << 24 does not fit a signed int.
        tick = static_cast<uint32_t>(data[2]) | data[3] << 8 | data[4] << 16 | uint32_t{data[5]} << 24;
    }
    if (!bars.empty())
        CSmfUtil::getBarIndex(tick, bars);
    timeSigs(sigs, division, tick);
    return 0;
}
