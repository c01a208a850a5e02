/*
 * Turns the song's initial channel setup into lines of XML text and reads it back from parsed
 * nodes. On the way out, writeInitialSetup lets each block writer fill its own line list and then
 * indents that list into the parent, so a block writer never needs to know its depth. On the way
 * in, readInitialSetup picks a reader by element name, and each reader checks ranges before it
 * stores into CSetupData. Both directions use the same tag tables and the same field filter, so a
 * change to either affects what is written and what is recognised. Except for a bad channel
 * number, unusable input is skipped without an error.
 */
#include "model/CSmfUtilInitialSetup.h"

#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "model/CSetupData.h"
#include "model/CSmfUtilChordNames.h"
#include "model/CSmfUtilXmlValues.h"
#include "model/NameTables.h"

#include <string_view>

namespace tess {

namespace {

using tLines = CSmfUtilInitialSetup::tLines;

// Used both to build insertion tags and to recognise them, so the two directions cannot drift
// apart.
constexpr std::string_view kInsPrefix = "XgIns";

// Channel block fields that the element stores, in block order; the 14-bit
// pitch bend stands at the place of its MSB field.
constexpr bool isStoredField(uint8_t fld)
{
    // The low byte of the pitch bend is not handled as a field of its own: writeTrkData and
    // readTrkData join it to and split it from the high byte.
    return fld <= kFldPitchBend || (fld >= kFldEqHi && fld <= kFldArt3)
        || (fld >= kFldPMod && fld <= kFldAMod);
}

// Gives only the first text line, or null when there is none. The pointer refers into the node, so
// it must not outlive the node or a change to its lines.
const std::string* textOf(const CXmlNode& node)
{
    return node.lines.empty() ? nullptr : &node.lines.front();
}

// The element's text as a number 0..limit.
bool numberUpTo(const CXmlNode& node, int32_t limit, int32_t& value)
{
    const std::string* text = textOf(node);
    if (!text)
        return false;
    // The result goes to a local first, so a refused number leaves the caller's value untouched.
    const int32_t v = CSmfUtilXmlValues::readInt(*text);
    if (v < 0 || v > limit)
        return false;
    value = v;
    return true;
}

bool byteValue(const CXmlNode& node, uint8_t& value)
{
    // The limit of 255 is checked before the cast; without it 256 would wrap to 0 and pass as a
    // real value.
    int32_t v = 0;
    if (!numberUpTo(node, 255, v))
        return false;
    value = static_cast<uint8_t>(v);
    return true;
}

// A stored setup byte: MIDI data 0..127, or 255 for unset. Bytes between
// would later be sent as data bytes and break the MIDI stream.
bool setupValue(const CXmlNode& node, uint8_t& value)
{
    uint8_t v = 0;
    // 127 and 255 pass, while 128 and 200 are refused and leave the output as it was.
    if (!byteValue(node, v) || (v > 127 && v != CSetupData::kUnset))
        return false;
    value = v;
    return true;
}

// Returns the position of the first entry whose tag equals the name, or -1. The position is valid
// only for the table that was searched, so callers must index that same table with it.
template <typename Table>
int findTag(const Table& table, std::string_view name)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (name == table[i].tag)
            return static_cast<int>(i);
    return -1;
}

void readPartMode(CSetupData& setup, const std::string& text)
{
    int32_t ch = 0;
    int32_t mode = 0;
    // The text has the form "9=1": channel 9 gets mode 1. Both numbers are range-checked below
    // before they are narrowed to bytes.
    if (!CSmfUtilXmlValues::parseIntPair(text, '=', ch, mode))
        return;
    // A part mode is sent as MIDI data too: 0..127, or 255 as stored unset.
    if (ch >= 0 && ch < static_cast<int32_t>(CSetupData::kChannels) && mode >= 0
        && (mode <= 127 || mode == CSetupData::kUnset))
        setup.setPartMode(static_cast<uint8_t>(ch), static_cast<uint8_t>(mode));
}

void readTimeSig(CSetupData& setup, const std::string& text)
{
    int32_t num = 0;
    int32_t den = 0;
    if (!CSmfUtilXmlValues::parseIntPair(text, '/', num, den))
        return;
    // A zero denominator has no note value: keep the time signature we have.
    if (num >= 1 && num <= 255 && den >= 1 && den <= 255)
        setup.setTimeSig(static_cast<uint32_t>(num), static_cast<uint32_t>(den));
}

void readChord(CSetupData& setup, const std::string& text)
{
    std::string root;
    std::string type;
    std::string bass;
    std::string bassType;
    // Unlike the other text readers here, which keep the old value on bad input, text that does
    // not split into four fields replaces the chord with root C and everything else unset.
    if (!CSmfUtilXmlValues::splitFour(text, ',', root, type, bass, bassType)) {
        setup.setChord(rootcode::kC, tChordInfo::kUnset, tChordInfo::kUnset, tChordInfo::kUnset);
        return;
    }
    uint8_t typeCode = tChordInfo::kUnset;
    uint8_t bassTypeCode = tChordInfo::kUnset;
    bool typeFound = false;
    bool bassTypeFound = false;
    // One walk for both fields: "1+2+5" stands twice, and which position a
    // field gets depends on when the walk stops.
    for (size_t i = 0; i < kChordTypeKeywords.size() && !(typeFound && bassTypeFound); ++i) {
        // A found field is not locked: while the other one is still being sought, a second match
        // overwrites the first. A type that matches no keyword stays unset.
        if (kChordTypeKeywords[i] == type) {
            typeCode = static_cast<uint8_t>(i);
            typeFound = true;
        }
        if (kChordTypeKeywords[i] == bassType) {
            bassTypeCode = static_cast<uint8_t>(i);
            bassTypeFound = true;
        }
    }
    setup.setChord(CSmfUtilChordNames::parseNoteName(root), typeCode,
                   CSmfUtilChordNames::parseNoteName(bass), bassTypeCode);
}

void readKeySig(CSetupData& setup, const std::string& text)
{
    // The name table holds twelve roots per mode, so position 14 gives root 14 % 12 = 2 and mode
    // 14 / 12 = 1. An unknown name keeps the current key.
    const int j = findName(kKeyNames, text);
    if (j >= 0)
        setup.setKeySig(static_cast<uint8_t>(j % 12), static_cast<uint8_t>(j / 12));
}

void readTempo(CSetupData& setup, const std::string& text)
{
    // The text holds whole beats per minute, the setup microseconds per beat: 120 becomes 60000000
    // / 120 = 500000. Zero and negative rates are dropped before the division.
    const int32_t bpm = CSmfUtilXmlValues::readInt(text);
    if (bpm <= 0)
        return;
    // A huge rate rounds to 0 us, which no tempo can be: take the shortest one.
    const auto us = static_cast<uint32_t>(60000000.0 / bpm + 0.5);
    setup.setTempo(us == 0 ? 1 : us);
}

} // namespace

// ---- writing ----

Result CSmfUtilInitialSetup::writeTrkData(const CSetupData& setup, uint8_t ch, tLines& lines)
{
    lines.openIndexed("trkData", "no", ch);
    // Fields are visited in block order, so the order of the leaves is fixed whatever the values
    // are.
    for (uint8_t fld = 0; fld < kSetupFieldCount; ++fld) {
        if (!isStoredField(fld))
            continue;
        // The two 7-bit halves become one number, for example 64 and 0 give 64 * 128 + 0 = 8192.
        // If either half is unset, no bend is written, because half a value cannot be expressed.
        if (fld == kFldPitchBend) {
            const uint8_t msb = setup.field(ch, kFldPitchBend);
            const uint8_t lsb = setup.field(ch, kFldPbLsb);
            if (msb < 128 && lsb < 128)
                lines.leaf(kSetupChannelTags[fld], msb * 128 + lsb);
            continue;
        }
        // Setup bytes are 7-bit, so the test for less than 128 also leaves out the unset mark 255.
        const uint8_t v = setup.field(ch, fld);
        if (v < 128)
            lines.leaf(kSetupChannelTags[fld], v);
    }
    lines.close("trkData");
    return kOk;
}

namespace {

// The table decides both the order of the leaves and, through each entry's address, which effect
// byte is read. Unset bytes produce no line.
template <typename Table>
void writeEffectBytes(const CSetupData& setup, const Table& table, tLines& lines)
{
    for (const auto& t : table) {
        const uint8_t v = setup.effectByte(t.addr);
        if (v != CSetupData::kUnset)
            lines.bareLeaf(t.tag, v);
    }
}

} // namespace

Result CSmfUtilInitialSetup::writeReverbData(const CSetupData& setup, tLines& lines)
{
    writeEffectBytes(setup, kSetupReverbTags, lines);
    return kOk;
}

Result CSmfUtilInitialSetup::writeChorusData(const CSetupData& setup, tLines& lines)
{
    writeEffectBytes(setup, kSetupChorusTags, lines);
    return kOk;
}

Result CSmfUtilInitialSetup::writeVariationData(const CSetupData& setup, tLines& lines)
{
    writeEffectBytes(setup, kSetupVariationTags, lines);
    return kOk;
}

Result CSmfUtilInitialSetup::writeInsertionData(const CSetupData& setup, tLines& lines)
{
    for (uint8_t block = 0; block < CSetupData::kInsertionBlocks; ++block) {
        // The block number counts from 0 and is part of the tag, so block 0 writes tags that begin
        // with "XgIns0-". This keeps the same parameter of different blocks apart.
        const std::string prefix = std::string(kInsPrefix) + std::to_string(block) + "-";
        for (const auto& t : kSetupInsertionTags) {
            const uint8_t v = setup.insertionByte(block, t.addr);
            if (v != CSetupData::kUnset)
                lines.bareLeaf(prefix + t.tag, v);
        }
    }
    return kOk;
}

Result CSmfUtilInitialSetup::writeEffectData(const CSetupData& setup, tLines& lines)
{
    lines.open("effectData");
    // All four groups go into one flat list with no element around each of them. The reader
    // therefore tells them apart by tag name alone, and a new tag must not equal one in another
    // group.
    tLines inner;
    discard(writeReverbData(setup, inner), "infallible");
    discard(writeChorusData(setup, inner), "infallible");
    discard(writeVariationData(setup, inner), "infallible");
    discard(writeInsertionData(setup, inner), "infallible");
    xmllines::appendIndented(lines, std::move(inner));
    lines.close("effectData");
    return kOk;
}

Result CSmfUtilInitialSetup::writeDrumInstData(const CSetupData& setup, tLines& lines)
{
    lines.open("drumInstData");
    for (uint8_t s = 0; s < CSetupData::kDrumSetups; ++s) {
        for (uint8_t p = 0; p < kDrumParamCount; ++p) {
            // Lines are ordered by setup, then parameter, then note. The tag carries all three, as
            // in "XgDrumInst0-36-" followed by the parameter's tag, so the reader does not depend
            // on this order.
            for (uint8_t note = 0; note < 128; ++note) {
                const uint8_t v = setup.drumByte(s, p, note);
                if (v == CSetupData::kUnset)
                    continue;
                const std::string tag = "XgDrumInst" + std::to_string(s) + "-" + std::to_string(note)
                    + "-" + kSetupDrumParams[p].tag;
                lines.leaf(tag, v);
            }
        }
    }
    lines.close("drumInstData");
    return kOk;
}

Result CSmfUtilInitialSetup::writeEffectPart(const CSetupData& setup, tLines& lines)
{
    const tEffectPart& part = setup.effectPart();
    lines.open("effectPart");
    if (part.varPart != CSetupData::kUnset)
        lines.leaf("varPart", part.varPart);
    // An entry packs two bytes: the low one becomes the "no" attribute and the high one the text.
    // 0x0302 is written as number 2 with text 3.
    for (uint16_t entry : part.ins) {
        lines.push_back("  <ins no=\"" + std::to_string(entry & 0xFF) + "\">" + std::to_string(entry >> 8)
                        + "</ins>\n");
    }
    // Only channels that are on get a line. A channel that is off leaves no trace, so reading
    // cannot switch it off unless the setup was reset beforehand.
    for (uint8_t ch = 0; ch < CSetupData::kChannels; ++ch)
        if (part.multi[ch])
            lines.push_back("  <multi ch=\"" + std::to_string(ch) + "\">on</multi>\n");
    lines.close("effectPart");
    return kOk;
}

Result CSmfUtilInitialSetup::writeInitialSetup(const CSetupData& setup, tLines& lines)
{
    lines.open("InitialSetup");
    for (uint8_t ch = 0; ch < CSetupData::kChannels; ++ch) {
        tLines inner;
        // The number given to nest marks the block that failed: 1 for channel data, 2 and 3 for
        // the table below, 4 for the effect part. The lines made so far are appended before the
        // result is tested.
        const Result r = writeTrkData(setup, ch, inner);
        xmllines::appendIndented(lines, std::move(inner));
        if (failed(r))
            return nest(r, 1);
    }
    struct Sub {
        Result (*write)(const CSetupData&, tLines&);
        uint32_t step;
    };
    static constexpr Sub kBlocks[] = {{writeEffectData, 2}, {writeDrumInstData, 3}};
    for (const Sub& sub : kBlocks) {
        tLines inner;
        const Result r = sub.write(setup, inner);
        xmllines::appendIndented(lines, std::move(inner));
        if (failed(r))
            return nest(r, sub.step);
    }
    for (uint8_t ch = 0; ch < CSetupData::kChannels; ++ch) {
        const uint8_t mode = setup.partMode(ch);
        // Mode 0 is left out for all channels but 9, which is written whatever its mode is. An
        // unset mode of 255 is not 0, so it is written too, and readPartMode accepts it.
        if (ch == 9 || mode != 0)
            lines.leaf("partMode", std::to_string(ch) + "=" + std::to_string(mode));
    }
    {
        tLines inner;
        const Result r = writeEffectPart(setup, inner);
        xmllines::appendIndented(lines, std::move(inner));
        if (failed(r))
            return nest(r, 4);
    }
    const tTimeSig& ts = setup.timeSig();
    // A zero denominator or tempo has no meaning the reader could take back.
    if (ts.denominator != 0)
        lines.leaf("TS", std::to_string(ts.numerator) + "/" + std::to_string(ts.denominator));
    std::string chord;
    CSmfUtilChordNames::formatChordText(setup.chord(), chord);
    lines.leaf("chord", chord);
    // Builds the position that readKeySig takes apart: mode times twelve plus root.
    lines.leaf("KS", nameAt(kKeyNames, setup.keyMode() * 12u + setup.keyRoot()));
    if (setup.tempo() != 0) {
        // Rounding to whole beats loses precision: 510000 us gives 118, which reads back as 508475
        // us. Above 120000000 us the rate rounds to 0 and is left out, since readTempo would
        // refuse it.
        const auto bpm = static_cast<int32_t>(60000000.0 / setup.tempo() + 0.5);
        if (bpm > 0)
            lines.leaf("tempo", bpm);
    }
    lines.close("InitialSetup");
    return kOk;
}

// ---- reading ----

Result CSmfUtilInitialSetup::readTrkData(CSetupData& setup, const CXmlNode& element)
{
    int32_t no = -1;
    // Without a valid channel there is no place to store the fields, so this fails before anything
    // of this element is stored. Values from elements read earlier stay in the setup.
    if (!CSmfUtilXmlValues::getAttrInt(element.attr, "no", no) || no < 0
        || no >= static_cast<int32_t>(CSetupData::kChannels))
        return fail(1);
    const auto ch = static_cast<uint8_t>(no);
    for (const CXmlNode& child : element.children) {
        // Every stored field's tag is compared with the child's name, so unknown children have no
        // effect. When a child is repeated, the last usable value wins.
        for (uint8_t fld = 0; fld < kSetupFieldCount; ++fld) {
            if (!isStoredField(fld) || child.name != kSetupChannelTags[fld])
                continue;
            if (fld == kFldPitchBend) {
                int32_t bend = 0;
                // Splits the 14-bit number into its halves: 8192 gives 64 and 0, 16383 gives 127
                // and 127. A number out of range changes neither half.
                if (numberUpTo(child, 16383, bend)) {
                    setup.setField(ch, kFldPitchBend, static_cast<uint8_t>(bend / 128));
                    setup.setField(ch, kFldPbLsb, static_cast<uint8_t>(bend % 128));
                }
            } else {
                uint8_t v = 0;
                if (setupValue(child, v))
                    setup.setField(ch, fld, v);
            }
        }
    }
    return kOk;
}

Result CSmfUtilInitialSetup::readEffectData(CSetupData& setup, const CXmlNode& element)
{
    for (const CXmlNode& child : element.children) {
        uint8_t v = 0;
        // The value is checked before the name, so a child with an unusable value is skipped
        // whatever its tag is.
        if (!setupValue(child, v))
            continue;
        int i = findTag(kSetupReverbTags, child.name);
        if (i >= 0) {
            setup.setEffectByte(kSetupReverbTags[i].addr, v);
            continue;
        }
        i = findTag(kSetupChorusTags, child.name);
        if (i >= 0) {
            setup.setEffectByte(kSetupChorusTags[i].addr, v);
            continue;
        }
        i = findTag(kSetupVariationTags, child.name);
        if (i >= 0) {
            setup.setEffectByte(kSetupVariationTags[i].addr, v);
            continue;
        }
        // Only names that fit none of the three tables get here. The prefix is tested first, so
        // parseInsTag sees only names that begin with it.
        if (child.name.compare(0, kInsPrefix.size(), kInsPrefix) != 0)
            continue;
        int32_t block = -1;
        std::string tag;
        if (!CSmfUtilXmlValues::parseInsTag(child.name, kInsPrefix, block, tag) || block < 0
            || block >= static_cast<int32_t>(CSetupData::kInsertionBlocks))
            continue;
        i = findTag(kSetupInsertionTags, tag);
        if (i >= 0)
            setup.setInsertionByte(static_cast<uint8_t>(block), kSetupInsertionTags[i].addr, v);
    }
    return kOk;
}

Result CSmfUtilInitialSetup::readDrumInstData(CSetupData& setup, const CXmlNode& element)
{
    for (const CXmlNode& child : element.children) {
        uint8_t v = 0;
        if (!setupValue(child, v))
            continue;
        int32_t s = -1;
        int32_t note = -1;
        std::string tag;
        if (!CSmfUtilXmlValues::parseDrumInstTag(child.name, s, note, tag))
            continue;
        // Setup and note must be in range before the casts below, otherwise a note of 256 would
        // wrap to note 0 and overwrite its value.
        if (s < 0 || s >= static_cast<int32_t>(CSetupData::kDrumSetups) || note < 0 || note > 127)
            continue;
        const int p = findTag(kSetupDrumParams, tag);
        if (p >= 0)
            setup.setDrumByte(static_cast<uint8_t>(s), static_cast<uint8_t>(p), static_cast<uint8_t>(note), v);
    }
    return kOk;
}

Result CSmfUtilInitialSetup::readEffectPart(CSetupData& setup, const CXmlNode& element)
{
    // A reference, so the changes below go straight into the setup.
    tEffectPart& part = setup.effectPart();
    for (const CXmlNode& child : element.children) {
        if (child.name == "varPart") {
            uint8_t v = 0;
            // Any byte value 0..255 is taken here and for "ins", not just the 7-bit values that
            // setupValue allows.
            if (byteValue(child, v))
                part.varPart = v;
        } else if (child.name == "ins") {
            int32_t no = -1;
            uint8_t v = 0;
            // Packs the entry as writeEffectPart unpacks it: number 2 with text 3 gives 2 | (3 <<
            // 8) = 0x0302. Entries are appended, so reading into a setup that already has some
            // adds to them, and repeats are kept.
            if (CSmfUtilXmlValues::getAttrInt(child.attr, "no", no) && no >= 0 && no <= 255
                && byteValue(child, v))
                part.ins.push_back(static_cast<uint16_t>(no | (v << 8)));
        } else if (child.name == "multi") {
            int32_t ch = -1;
            const std::string* text = textOf(child);
            // Only the exact text "on" switches the channel on; any other text switches it off. A
            // child without text leaves the flag alone.
            if (text && CSmfUtilXmlValues::getAttrInt(child.attr, "ch", ch) && ch >= 0
                && ch < static_cast<int32_t>(CSetupData::kChannels))
                part.multi[static_cast<size_t>(ch)] = *text == "on" ? 1 : 0;
        }
    }
    return kOk;
}

Result CSmfUtilInitialSetup::readInitialSetup(CSetupData& setup, const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& node : children) {
        // Block elements count only when they have children, so an empty "trkData" is passed over
        // even if its channel number is missing. The single-value elements need a text line in the
        // same way.
        const bool hasChildren = !node.children.empty();
        const std::string* text = textOf(node);
        if (node.name == "trkData" && hasChildren) {
            const Result r = readTrkData(setup, node);
            // The first failure ends the read: later elements are not looked at, and what was
            // already stored is not undone. Step numbers match the writer's except for the effect
            // part, which is 5 here and 4 there.
            if (failed(r))
                return nest(r, 1);
        } else if (node.name == "effectData" && hasChildren) {
            const Result r = readEffectData(setup, node);
            if (failed(r))
                return nest(r, 2);
        } else if (node.name == "drumInstData" && hasChildren) {
            const Result r = readDrumInstData(setup, node);
            if (failed(r))
                return nest(r, 3);
        } else if (node.name == "effectPart" && hasChildren) {
            const Result r = readEffectPart(setup, node);
            if (failed(r))
                return nest(r, 5);
        } else if (text && node.name == "partMode") {
            readPartMode(setup, *text);
        } else if (text && node.name == "TS") {
            readTimeSig(setup, *text);
        } else if (text && node.name == "chord") {
            readChord(setup, *text);
        } else if (text && node.name == "KS") {
            readKeySig(setup, *text);
        } else if (text && node.name == "tempo") {
            readTempo(setup, *text);
        }
    }
    return kOk;
}

} // namespace tess
