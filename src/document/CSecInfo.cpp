/*
 * Converts one section to and from its "secInfo" element, answers questions about its name and
 * tracks, and fills the quantize windows of the 16 channels. Section kind, intro, ending and fill
 * are worked out from `name` at each call, so a new name takes effect at once. writeXml and
 * readXml mirror each other: the name passes through encodeName and decodeName, keys go through
 * the key name table, and each track record handles its own element. setChords cuts the list by
 * timeS and timeE, so both must be set first.
 */
#include "document/CSecInfo.h"

#include "model/CSmfUtil.h"
#include "model/NameTables.h"

namespace tess {

namespace {

bool beginsWith(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

std::string_view keyName(uint32_t code)
{
    return nameAt(kKeyNames, code);
}

// A value outside 0 to 2 is written as "-", which readXml takes as mode 1.
std::string_view keySigModeName(uint8_t mode)
{
    switch (mode) {
    case 0: return "KeySigSmf";
    case 1: return "KeySigEst";
    case 2: return "KeySigMan";
    default: return "-";
    }
}

// Copies `text` in a single pass and does not scan its own output again. `from` must not be empty:
// it would match everywhere without moving `i` forward, and the loop would not end.
void appendReplaced(std::string& out, std::string_view text, std::string_view from, char to)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, from.size()) == from) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
}

} // namespace

CSecInfo::~CSecInfo() = default;

// The position in kSecKindNames is the kind itself, so the order of that table fixes the codes.
tSecKind CSecInfo::kindOfName(std::string_view text)
{
    const int k = findName(kSecKindNames, text);
    return k >= 0 ? static_cast<tSecKind>(k) : kNoKind;
}

tSecKind CSecInfo::getSecKind() const
{
    return kindOfName(name);
}

// Tests only the start of the name and respects case, so a name can count as an intro here while
// getSecKind, which needs the whole name, returns kNoKind.
bool CSecInfo::isIntro() const
{
    return beginsWith(name, "Intro");
}

bool CSecInfo::isEnding() const
{
    return beginsWith(name, "Ending");
}

bool CSecInfo::isFill() const
{
    return beginsWith(name, "Fill");
}

bool CSecInfo::isFillInBA() const
{
    return name == "Fill In BA";
}

bool CSecInfo::isFillExceptBA() const
{
    return isFill() && !isFillInBA();
}

// A channel without a track record answers false.
bool CSecInfo::isTrkCtabDrum(uint8_t channel) const
{
    if (channel >= trkInfo.size())
        return false;
    const uint8_t ctab = trkInfo[channel].asgn.prmMain.ctab;
    return ctab == 6 || ctab == 7;
}

// The first match wins when several channels have the same part. 255 means none, and the loop
// stops before that index so a found channel cannot be mistaken for it.
uint8_t CSecInfo::findTrkByPart(uint8_t part) const
{
    // Track lists hold one record per channel, so the index fits a byte.
    for (std::size_t i = 0; i < trkInfo.size() && i < 255; ++i) {
        if (trkInfo[i].asgn.part == part)
            return static_cast<uint8_t>(i);
    }
    return 255;
}

// Entry times must already be relative to timeS. With timeS 1920 and timeE 3840 the length is
// 1920: an entry at 1919 is kept, one at 1920 ends the copy. Do not pass the section's own
// `chord`, which is cleared first.
void CSecInfo::setChords(const std::vector<tChordInfo>& chords)
{
    chord.clear();
    const uint32_t length = static_cast<uint32_t>(timeE) - static_cast<uint32_t>(timeS);
    for (const tChordInfo& c : chords) {
        if (c.time >= length)
            break;
        chord.push_back(c);
    }
}

// Escaping comes first so that the '&' of the references added here is not escaped in turn. Only a
// blank at the very start is replaced: " A B" becomes "&#32;A B".
std::string CSecInfo::encodeName(std::string_view text)
{
    const std::string escaped = CSmfUtil::escapeXml(text);
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\n')
            out += "&#10;";
        else if (c == ' ' && i == 0)
            out += "&#32;";
        else
            out += c;
    }
    return out;
}

std::string CSecInfo::decodeName(std::string_view text)
{
    // Every '&' of the name itself was written as "&amp;", so these two
    // references can only come from encodeName.
    std::string lf;
    appendReplaced(lf, text, "&#10;", '\n');
    std::string blank;
    appendReplaced(blank, lf, "&#32;", ' ');
    // Unescaping must come last. A name with the literal characters "&#10;" is stored as
    // "&amp;#10;"; unescaped earlier, it would look like a reference and turn into a line feed.
    return CSmfUtil::unescapeXml(blank);
}

Result CSecInfo::writeXml(int32_t index, tXmlLines& out) const
{
    out.openIndexed("secInfo", "no", index);
    out.leaf("timeS", timeS);
    out.leaf("timeE", timeE);
    out.leaf("name", encodeName(name));
    // Mode 1 with root 9 gives code 21; readXml splits it again with 21 % 12 = 9 and 21 / 12 = 1.
    out.leaf("key", keyName(uint32_t{keyMode} * 12 + keyRoot));

    tXmlLines chords;
    chords.open("chord");
    for (const tChordInfo& c : chord) {
        std::string text;
        CSmfUtil::formatChordText(c, text);
        chords.push_back("  " + std::to_string(static_cast<int32_t>(c.time)) + ':' + text + '\n');
    }
    chords.close("chord");
    xmllines::appendIndented(out, std::move(chords));

    out.leaf("keySigMode", keySigModeName(keySigMode));
    out.leaf("keySigSmf", keyName(keySigSmf));
    out.leaf("keySigEst", keyName(keySigEst));
    out.leaf("keySigMan", keyName(keySigMan));
    out.leaf("TS", std::to_string(tsNumerator) + '/' + std::to_string(tsDenominator));

    for (std::size_t i = 0; i < trkInfo.size(); ++i) {
        tXmlLines child;
        const Result r = trkInfo[i].writeXml(static_cast<int32_t>(i), child);
        if (failed(r))
            return nest(r, 2);
        xmllines::appendIndented(out, std::move(child));
    }
    out.close("secInfo");
    return kOk;
}

// `index` is -1 when the "no" attribute cannot be read or is too large; a later failure leaves the
// accepted number in it. Error 1 stands for the number, 2 for the chord list and 3 for a track.
// Fields whose element is absent keep their values.
Result CSecInfo::readXml(const CXmlNode& element, int32_t& index)
{
    index = -1;
    int32_t no = 0;
    if (!CSmfUtil::getAttrInt(element.attr, "no", no))
        return fail(1);
    // The index places the section in the list: bound it so a crafted
    // document cannot make the list grow without end.
    if (no >= kMaxSections)
        return fail(1);
    index = no;

    for (const CXmlNode& child : element.children) {
        const std::string& tag = child.name;
        if (tag == "trkInfo") {
            CTrkInfo trk;
            int32_t ch = -1;
            const Result e = trk.readXml(child, ch);
            if (failed(e))
                return nest(e, 3);
            if (ch < 0)
                return fail(3);
            if (static_cast<std::size_t>(ch) >= trkInfo.size())
                trkInfo.resize(static_cast<std::size_t>(ch) + 1);
            trkInfo[static_cast<std::size_t>(ch)] = trk;
            // Tracks are dealt with before the test for text below, since their content sits in
            // child elements and that test could skip them.
            continue;
        }
        if (child.lines.empty())
            continue;
        const std::string& line = child.lines.front();
        if (tag == "timeS" || tag == "timeE") {
            // A negative time is ignored and the field keeps its value.
            const int32_t v = CSmfUtil::readInt(line);
            if (v >= 0)
                (tag == "timeS" ? timeS : timeE) = v;
        } else if (tag == "name") {
            name = decodeName(line);
        } else if (tag == "key") {
            // An unknown key name leaves root and mode alone, whereas the three key signature
            // fields below fall back to code 0.
            const int p = findName(kKeyNames, line);
            if (p >= 0) {
                keyRoot = static_cast<uint8_t>(p % 12);
                keyMode = static_cast<uint8_t>(p / 12);
            }
        } else if (tag == "chord") {
            if (!CSmfUtil::parseChordList(child.lines, chord))
                return fail(2);
        } else if (tag == "keySigMode") {
            // Any other text, "-" included, selects 1, the estimated key signature.
            keySigMode = line == "KeySigSmf" ? 0 : line == "KeySigMan" ? 2 : 1;
        } else if (tag == "keySigSmf" || tag == "keySigEst" || tag == "keySigMan") {
            const int p = findName(kKeyNames, line);
            uint8_t& field = tag == "keySigSmf" ? keySigSmf : tag == "keySigEst" ? keySigEst : keySigMan;
            field = static_cast<uint8_t>(p >= 0 ? p : 0);
        } else if (tag == "TS") {
            int32_t num = 0, den = 0;
            // Both numbers must pass before either is stored, so the signature is never half
            // updated: "3/4" is taken, "4/3" changes nothing. The limit of 255 keeps the numerator
            // within its byte.
            if (CSmfUtil::parseIntPair(line, '/', num, den) && num >= 1 && num <= 255 &&
                (den == 2 || den == 4 || den == 8 || den == 16)) {
                tsNumerator = static_cast<uint8_t>(num);
                tsDenominator = static_cast<uint8_t>(den);
            }
        }
    }
    return kOk;
}

// Fills all 16 entries whatever the length of the track list: with 10 records, channels 10 to 15
// use `fallback`.
void calcQuantizeWindows(uint16_t division, const CSecInfo& sec, const tQntData& fallback,
                         std::array<tQntWindow, 16>& out)
{
    for (std::size_t i = 0; i < out.size(); ++i) {
        const tQntData& setting = i < sec.trkInfo.size() ? sec.trkInfo[i].asgn.qntData : fallback;
        calcQuantizeWindow(division, setting, out[i]);
    }
}

} // namespace tess
