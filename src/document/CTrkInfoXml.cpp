// The "trkInfo" element of the track record.
#include "document/CTrkInfo.h"

#include "model/CSmfUtil.h"
#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <string>

namespace tess {

namespace {

// Converts one track record to indented XML lines and back. On the way out, each nested writer
// fills a scratch list that its caller appends one level deeper. On the way in, children are
// matched by name in whatever order they come, and an absent element leaves its field as it was. A
// failure stops the work and goes up through nest with the number of the step that failed, and
// whatever was written or stored before it stays. Most unusable values are skipped or replaced by
// a fallback, while bad indices and malformed lists are errors.
constexpr int32_t kChannels = 16;

// Note name with octave, 60 = "C3", 0 = "C-2".
std::string noteWithOctave(uint8_t note)
{
    // The arithmetic is done in int, so notes below 24 get a negative octave: 23 gives 23 / 12 - 2
    // = -1, and 61 gives the second name with octave 3.
    return std::string(kNoteNames[note % 12]) + std::to_string(note / 12 - 2);
}

// Guards content(), which takes the front of the line list and must not be called on an element
// without text.
bool hasContent(const CXmlNode& n)
{
    return !n.lines.empty();
}

// Just the first content line counts; further lines of the same element are ignored. The reference
// points into the node and lives as long as it does.
const std::string& content(const CXmlNode& n)
{
    return n.lines.front();
}

// Turns a name back into its table index. A negative result from findName means the name is
// unknown, and the field then gets the fallback instead of keeping its old value.
template <typename Table>
uint8_t lookup(const Table& table, const std::string& text, uint8_t fallback)
{
    const int i = findName(table, text);
    return i >= 0 ? static_cast<uint8_t>(i) : fallback;
}

// The number is checked as a 32-bit value before it is narrowed, so 300 leaves the field unchanged
// instead of wrapping to 44. The caller must have checked hasContent first.
void readByte(const CXmlNode& n, uint8_t& field)
{
    const int32_t v = CSmfUtil::readInt(content(n));
    if (v >= 0 && v <= 255)
        field = static_cast<uint8_t>(v);
}

} // namespace

// The steps passed to nest are 1 for asgn, 2 for agregate, 3 for distribute and 4 for the mixer.
// On failure, out already holds the opening tag and the parts before the fault, without a closing
// tag, so the caller must not take it for a complete element. The index is not checked here,
// though readXml accepts just 0 to 15.
Result CTrkInfo::writeXml(int32_t index, tXmlLines& out) const
{
    out.openIndexed("trkInfo", "no", index);
    out.leaf("role", nameAt(kRoleNames, role));

    tXmlLines child;
    Result r = writeAsgnXml(child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));

    // The list was handed over with std::move, which leaves its content unspecified, so it is
    // cleared before it is used again.
    child.clear();
    r = writeAgregateXml(child);
    if (failed(r))
        return nest(r, 2);
    xmllines::appendIndented(out, std::move(child));

    out.leaf("enable", enable != 0 ? 1 : 0);
    out.leaf("melo", melo != 0 ? 1 : 0);

    // A table without cells is left out altogether. Reading such a document does not touch
    // distribute, so a record that is reused keeps the cells it had.
    if (distribute.hasAnyCell()) {
        child.clear();
        r = distribute.writeXml(child);
        if (failed(r))
            return nest(r, 3);
        xmllines::appendIndented(out, std::move(child));
    }

    child.clear();
    r = mixerChMngr.writeXml(child);
    if (failed(r))
        return nest(r, 4);
    xmllines::appendIndented(out, std::move(child));

    out.close("trkInfo");
    return kOk;
}

Result CTrkInfo::writeAsgnXml(tXmlLines& out) const
{
    out.open("asgn");
    out.leaf("pro", std::to_string(asgn.pro[0]) + ',' + std::to_string(asgn.pro[1]) +
                                            ',' + std::to_string(asgn.pro[2]));
    out.leaf("atri", nameAt(kAtriNames, asgn.atri));
    out.leaf("part", nameAt(kStylePartNames, asgn.part));

    // The table order sets both the order of the elements and the step number: i + 1 gives 1, 2
    // and 3, the same numbers readAsgnXml reports for these elements.
    const struct {
        const char* name;
        const tCTabPrm* prm;
    } prms[3] = {{"prmMain", &asgn.prmMain}, {"prmLo", &asgn.prmLo}, {"prmHi", &asgn.prmHi}};
    for (uint32_t i = 0; i < 3; ++i) {
        tXmlLines child;
        const Result r = writePrmXml(prms[i].name, *prms[i].prm, child);
        if (failed(r))
            return nest(r, i + 1);
        xmllines::appendIndented(out, std::move(child));
    }
    out.leaf("split", noteWithOctave(asgn.split));

    tXmlLines child;
    const Result r = writeQntDataXml(child);
    if (failed(r))
        return nest(r, 4);
    xmllines::appendIndented(out, std::move(child));
    out.close("asgn");
    return kOk;
}

// The name selects the variant as well as the tag: the lower and upper tables get an extra ctab
// line, and the main table may get an extra conv line. Another name writes nothing and still
// succeeds.
Result CTrkInfo::writePrmXml(std::string_view name, const tCTabPrm& prm, tXmlLines& out) const
{
    const bool isMain = name == "prmMain";
    const bool isLo = name == "prmLo";
    const bool isHi = name == "prmHi";
    if (!isMain && !isLo && !isHi)
        return kOk;
    out.open(name);
    out.leaf("ctab", nameAt(kCtabNames, prm.ctab));
    // The same ctab byte is written a second time through a table of its own. readPrmXml has no
    // branch for ctab_V1_2, so the plain ctab line is the one that restores the value.
    if (isLo)
        out.leaf("ctab_V1_2", nameAt(kCtabLoNames, prm.ctab));
    if (isHi)
        out.leaf("ctab_V1_2", nameAt(kCtabHiNames, prm.ctab));
    if (isMain && (prm.conv == 14 || prm.conv == 15)) {
        // Readers of version 1.2 documents do not know these rules for the
        // main table: they get the nearest older rule first.
        out.leaf("conv", kConvNames[1]);
        // This line must come after conv. readPrmXml stores both names in the same field, so the
        // later one wins: for rule 14 it first takes the name at index 1, then replaces it with
        // the one at 14.
        out.leaf("conv_V1_2", kConvNames[prm.conv]);
    } else {
        out.leaf("conv", nameAt(kConvNames, prm.conv));
    }
    out.leaf("convAdjust", prm.convAdjust);
    // The octave is dropped: 14 is written as the name at index 2, so a value of 12 or more does
    // not come back as it was.
    out.leaf("HiKey", kNoteNames[prm.HiKey % 12]);
    out.leaf("LoLim", noteWithOctave(prm.LoLim));
    out.leaf("HiLim", noteWithOctave(prm.HiLim));
    out.close(name);
    return kOk;
}

Result CTrkInfo::writeQntDataXml(tXmlLines& out) const
{
    const tQntData& q = asgn.qntData;
    out.open("qntData");
    out.leaf("qntEnable", q.qntEnable != 0 ? 1 : 0);
    out.leaf("qntLen", nameAt(kQntLenNames, q.qntLen));
    out.leaf("qntSlitRatio", nameAt(kQntStrengthNames, q.qntSlitRatio));
    out.leaf("qntOffsetRatio", nameAt(kQntOffsetNames, q.qntOffsetRatio));
    out.close("qntData");
    return kOk;
}

// The counters go out as plain numbers without range checks, followed by the CountNote elements
// and then the DBC pairs. Both lists are built without indentation for this level, which
// appendIndented adds.
Result CTrkInfo::writeAgregateXml(tXmlLines& out) const
{
    const CTrkAgregate& a = agregate;
    out.open("agregate");
    out.leaf("existNote", a.existNote);
    out.leaf("minNote", a.minNote);
    out.leaf("maxNote", a.maxNote);
    out.leaf("sumUpperBass", a.sumUpperBass);
    out.leaf("sumLowerBass", a.sumLowerBass);
    out.leaf("sumLongNote", a.sumLongNote);
    out.leaf("sumShortNote", a.sumShortNote);
    out.leaf("sumTooShortNote", a.sumTooShortNote);
    out.leaf("sumChord", a.sumChord);
    out.leaf("sumVocalRange", a.sumVocalRange);
    out.leaf("sumCroma", a.sumCroma);
    out.leaf("mono", a.mono);
    out.leaf("hasCrashNote", a.hasCrashNote);
    out.leaf("hasPbMoreHalfTone", a.hasPbMoreHalfTone);

    tXmlLines child;
    Result r = writeAreaXml(child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));
    child.clear();
    r = writeDbcXml(child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));
    out.close("agregate");
    return kOk;
}

// Writes one CountNote per bar that has something to say. The bar attribute carries the position,
// so skipped bars do not shift later ones. Trailing empty bars are lost: a list of 8 with data
// just in bar 2 reads back as 3 entries.
Result CTrkInfo::writeAreaXml(tXmlLines& out) const
{
    for (size_t i = 0; i < agregate.CountNote.size(); ++i) {
        const tCountNote& c = agregate.CountNote[i];
        tXmlLines rows;
        if (c.numNote != 0)
            rows.leaf("numNote", c.numNote);
        // One set bit in any of the four words writes all four, because the reader splits the text
        // into exactly four parts.
        if (c.NoteNo[0] | c.NoteNo[1] | c.NoteNo[2] | c.NoteNo[3]) {
            std::string v;
            for (size_t w = 0; w < 4; ++w) {
                if (w > 0)
                    v += ',';
                v += std::to_string(static_cast<int32_t>(c.NoteNo[w])); // bit 31 prints negative
            }
            rows.leaf("NoteNo", v);
        }
        if (c.area != 0)
            rows.leaf("area", c.area);
        // Zero steps are left out and the step number is kept in the attribute. The reader fills
        // the gaps with 0 when it grows the list.
        for (size_t s = 0; s < c.rhythm.size(); ++s) {
            if (c.rhythm[s] == 0)
                continue;
            // The two leading blanks are part of the text because these rows are added with
            // append, which is not the indenting call used elsewhere. The braces widen the 16-bit
            // value to a 32-bit integer, so it is printed as a number.
            rows.add("  <rhythm no=\"").add(static_cast<int32_t>(s)).add("\">").add(int32_t{c.rhythm[s]});
            rows.add("</rhythm>\n").endLine();
        }
        // A bar whose fields are all zero has produced no rows, and an empty CountNote element
        // would carry nothing.
        if (rows.empty())
            continue;
        out.openIndexed("CountNote", "bar", static_cast<int32_t>(i));
        out.append(rows);
        out.close("CountNote");
    }
    return kOk;
}

// Note 36 in bar 4 becomes "36,4", one element per entry in list order. The first two characters
// of the leaf text are its own indentation; left in place, they would add to what the caller puts
// in front.
Result CTrkInfo::writeDbcXml(tXmlLines& out) const
{
    for (const tNoteBar& p : agregate.DBC) {
        std::string s = xmllines::leaf("DBC", std::to_string(p.note) + ',' + std::to_string(p.bar));
        out.push_back(s.substr(2)); // the agregate writer adds the two blanks
    }
    return kOk;
}

Result CTrkInfo::readXml(const CXmlNode& element, int32_t& index)
{
    // The index stays -1 if the attribute is missing or out of range, so a caller can tell that no
    // channel was found. Once it is set, a later failure leaves it set and the record partly
    // filled.
    index = -1;
    int32_t no = 0;
    // Callers place the record at this channel: only 0..15 is one.
    if (!CSmfUtil::getAttrInt(element.attr, "no", no) || no < 0 || no >= kChannels)
        return fail(1);
    index = no;
    for (const CXmlNode& child : element.children) {
        const std::string& name = child.name;
        if (name == "role") {
            if (hasContent(child))
                role = lookup(kRoleNames, content(child), 3);
        } else if (name == "asgn") {
            const Result e = readAsgnXml(child);
            if (failed(e))
                return nest(e, 1);
        } else if (name == "agregate") {
            const Result e = readAgregateXml(child);
            if (failed(e))
                return nest(e, 2);
        } else if (name == "enable") {
            if (hasContent(child))
                enable = CSmfUtil::readInt(content(child)) == 1 ? 1 : 0;
        } else if (name == "melo") {
            if (hasContent(child))
                melo = CSmfUtil::readInt(content(child)) != 0 ? 1 : 0;
        } else if (name == "mixChMngr") {
            // The step numbers differ from those of writeXml: the mixer is 3 and distribute 4
            // here, the other way round there.
            const Result e = mixerChMngr.readXml(child);
            if (failed(e))
                return nest(e, 3);
        } else if (name == "distribute") {
            const Result e = distribute.readXml(child);
            if (failed(e))
                return nest(e, 4);
        }
    }
    return kOk;
}

// Steps 1 to 3 stand for the three tables and 4 for qntData, as in writeAsgnXml. Unknown names
// fall back to 0 for atri and 16 for part.
Result CTrkInfo::readAsgnXml(const CXmlNode& element)
{
    for (const CXmlNode& child : element.children) {
        const std::string& name = child.name;
        if (name == "pro") {
            // All three numbers are taken or none: "1,2,300" leaves the old triple whole, since
            // the values are parsed into locals and checked before the assignment.
            int32_t a = 0, b = 0, c = 0;
            if (hasContent(child) && CSmfUtil::parseIntTriple(content(child), a, b, c) && a >= 0 &&
                a <= 255 && b >= 0 && b <= 255 && c >= 0 && c <= 255)
                asgn.pro = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)};
        } else if (name == "atri") {
            if (hasContent(child))
                asgn.atri = lookup(kAtriNames, content(child), 0);
        } else if (name == "part") {
            if (hasContent(child))
                asgn.part = lookup(kStylePartNames, content(child), 16);
        } else if (name == "prmMain" || name == "prmLo" || name == "prmHi") {
            // The casts give the three branches one common type, so the conditional yields a
            // reference to the member itself and readPrmXml writes straight into asgn.
            tCTabPrm& prm = name == "prmMain" ? static_cast<tCTabPrm&>(asgn.prmMain)
                            : name == "prmLo" ? static_cast<tCTabPrm&>(asgn.prmLo)
                                              : static_cast<tCTabPrm&>(asgn.prmHi);
            const uint32_t step = name == "prmMain" ? 1 : name == "prmLo" ? 2 : 3;
            const Result e = readPrmXml(child, prm);
            if (failed(e))
                return nest(e, step);
        } else if (name == "split") {
            int32_t note = 0;
            if (hasContent(child) && CSmfUtil::parseNoteNumber(content(child), note))
                asgn.split = static_cast<uint8_t>(note);
        } else if (name == "qntData") {
            if (!child.children.empty()) {
                const Result e = readQntDataXml(child);
                if (failed(e))
                    return nest(e, 4);
            }
        }
    }
    return kOk;
}

// Children without text are skipped. An unknown ctab or conv name is replaced by a fallback, while
// a bad number, key or note name leaves the field as it was.
Result CTrkInfo::readPrmXml(const CXmlNode& element, tCTabPrm& prm)
{
    if (element.name != "prmMain" && element.name != "prmLo" && element.name != "prmHi")
        return kOk;
    for (const CXmlNode& child : element.children) {
        if (!hasContent(child))
            continue;
        const std::string& name = child.name;
        const std::string& text = content(child);
        if (name == "ctab") {
            prm.ctab = lookup(kCtabNames, text, 13);
        } else if (name == "conv" || name == "conv_V1_2") {
            prm.conv = lookup(kConvNames, text, 16);
        } else if (name == "convAdjust") {
            // Checked against the signed 8-bit range before narrowing, so 200 is ignored rather
            // than stored as -56.
            const int32_t v = CSmfUtil::readInt(text);
            if (v >= -128 && v <= 127)
                prm.convAdjust = static_cast<int8_t>(v);
        } else if (name == "HiKey") {
            const int i = findName(kNoteNames, text);
            if (i >= 0)
                prm.HiKey = static_cast<uint8_t>(i);
        } else if (name == "LoLim" || name == "HiLim") {
            int32_t note = 0;
            if (CSmfUtil::parseNoteNumber(text, note))
                (name == "LoLim" ? prm.LoLim : prm.HiLim) = static_cast<uint8_t>(note);
        }
    }
    return kOk;
}

Result CTrkInfo::readQntDataXml(const CXmlNode& element)
{
    tQntData& q = asgn.qntData;
    for (const CXmlNode& child : element.children) {
        if (!hasContent(child))
            continue;
        const std::string& name = child.name;
        const std::string& text = content(child);
        if (name == "qntEnable")
            q.qntEnable = CSmfUtil::readInt(text) != 0 ? 1 : 0;
        else if (name == "qntLen")
            q.qntLen = lookup(kQntLenNames, text, 12);
        else if (name == "qntSlitRatio")
            q.qntSlitRatio = lookup(kQntStrengthNames, text, 2);
        else if (name == "qntOffsetRatio")
            q.qntOffsetRatio = lookup(kQntOffsetNames, text, 3);
    }
    return kOk;
}

Result CTrkInfo::readAgregateXml(const CXmlNode& element)
{
    CTrkAgregate& a = agregate;
    for (const CXmlNode& child : element.children) {
        const std::string& name = child.name;
        // The tag name is mapped to the address of its field, so one branch below serves all byte
        // fields and another all sums. At most one of the two pointers is set, and both are null
        // for the list elements and unknown names.
        uint8_t* byteField = name == "existNote"           ? &a.existNote
                             : name == "minNote"           ? &a.minNote
                             : name == "maxNote"           ? &a.maxNote
                             : name == "mono"              ? &a.mono
                             : name == "hasCrashNote"      ? &a.hasCrashNote
                             : name == "hasPbMoreHalfTone" ? &a.hasPbMoreHalfTone
                                                           : nullptr;
        int32_t* sumField = name == "sumUpperBass"      ? &a.sumUpperBass
                            : name == "sumLowerBass"    ? &a.sumLowerBass
                            : name == "sumLongNote"     ? &a.sumLongNote
                            : name == "sumShortNote"    ? &a.sumShortNote
                            : name == "sumTooShortNote" ? &a.sumTooShortNote
                            : name == "sumChord"        ? &a.sumChord
                            : name == "sumVocalRange"   ? &a.sumVocalRange
                            : name == "sumCroma"        ? &a.sumCroma
                                                        : nullptr;
        if (byteField != nullptr) {
            if (hasContent(child))
                readByte(child, *byteField);
        } else if (sumField != nullptr) {
            // Sums fill a full 32-bit field, so they are stored without the range check that byte
            // fields get.
            if (hasContent(child))
                *sumField = CSmfUtil::readInt(content(child));
        } else if (name == "CountNote") {
            const Result e = readAreaXml(child);
            if (failed(e))
                return nest(e, 1);
        } else if (name == "DBC") {
            // DBC is strict where the counters are lenient: missing text, text that is not a pair
            // and values out of range each stop the read with a code of their own.
            if (!hasContent(child))
                return fail(0x12);
            int32_t note = 0, bar = 0;
            if (!CSmfUtil::parseIntPair(content(child), ',', note, bar))
                return fail(0x22);
            // The bar has no upper limit here because it is stored as a value and sizes nothing,
            // unlike the bar of a CountNote.
            if (note < 0 || note > 255 || bar < 0)
                return fail(0x32);
            // Entries are appended and the list is not cleared first, so reading into a record
            // that already has some adds to them.
            a.DBC.push_back({static_cast<uint8_t>(note), bar});
        }
    }
    return kOk;
}

Result CTrkInfo::readAreaXml(const CXmlNode& element)
{
    if (element.name != "CountNote")
        return fail(6);
    int32_t bar = 0;
    if (!CSmfUtil::getAttrInt(element.attr, "bar", bar))
        return fail(1);
    // The bar index sizes the list: refuse what no song can have.
    if (bar < 0 || bar >= kMaxBars)
        return fail(2);
    // The list grows and does not shrink. Bar 5 on an empty list makes 6 entries, with 0 to 4 at
    // their defaults; bar 2 arriving later finds its slot ready. A repeated bar updates the same
    // entry.
    auto& list = agregate.CountNote;
    if (list.size() < static_cast<size_t>(bar) + 1)
        list.resize(static_cast<size_t>(bar) + 1);
    // Taken after the resize, which may move the entries. Nothing below resizes this list, so the
    // reference stays valid.
    tCountNote& rec = list[static_cast<size_t>(bar)];

    for (const CXmlNode& child : element.children) {
        const std::string& name = child.name;
        if (name == "numNote") {
            if (hasContent(child))
                rec.numNote = CSmfUtil::readInt(content(child));
        } else if (name == "NoteNo") {
            if (!hasContent(child))
                continue;
            std::string w[4];
            if (!CSmfUtil::splitFour(content(child), ',', w[0], w[1], w[2], w[3]))
                return fail(3);
            // Undoes the signed print of writeAreaXml: the conversion works modulo 2^32, so -1
            // becomes 0xFFFFFFFF and bit 31 survives the round trip.
            for (size_t i = 0; i < 4; ++i)
                rec.NoteNo[i] = static_cast<uint32_t>(CSmfUtil::readInt(w[i]));
        } else if (name == "area") {
            if (hasContent(child))
                readByte(child, rec.area);
        } else if (name == "rhythm") {
            int32_t no = 0;
            if (!CSmfUtil::getAttrInt(child.attr, "no", no))
                return fail(4);
            if (no < 0 || no >= kMaxSteps)
                return fail(5);
            // Step 7 needs 8 entries, and new ones start at 0. The list is sized even if the
            // element has no text; the bound checked above keeps it below kMaxSteps entries or
            // equal to it.
            if (rec.rhythm.size() < static_cast<size_t>(no) + 1)
                rec.rhythm.resize(static_cast<size_t>(no) + 1, 0);
            if (hasContent(child)) {
                const int32_t v = CSmfUtil::readInt(content(child));
                if (v >= 0 && v <= 65535)
                    rec.rhythm[static_cast<size_t>(no)] = static_cast<uint16_t>(v);
            }
        }
    }
    return kOk;
}

} // namespace tess
