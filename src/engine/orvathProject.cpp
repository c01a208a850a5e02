// The project document: the engine's whole analysis and edit state as the
// "VelbrookProject" element, written as lines and read back from a parsed
// tree. Snapshots are the same document without the version, the file name
// and the song bytes.
#include "engine/orvath.h"

#include "model/CSmfUtilPacking.h"
#include "model/SetupTables.h"
#include "model/CSmfUtilXmlValues.h"

#include <array>
#include <string_view>

namespace tess {

namespace {

constexpr std::string_view kRoot = "VelbrookProject";
constexpr std::string_view kVersion = "V1_2_0_001";
// Documents of an early test release carry this version and no environment.
constexpr std::string_view kTestVersion = "test230508";
// One below the int16_t maximum, so a tempo accepted here also fits the int16_t that
// writeProjectXml casts the tempos to.
constexpr int32_t kMaxStoredTempo = 32766;

// Ties a one-byte setting to its element name and its two texts, with the byte value as the index
// into `texts`. Writing and reading share this table, so changing a text here also stops documents
// that hold the old text from being recognised.
struct tEnvName {
    std::string_view element;
    std::array<std::string_view, 2> texts; // for byte 0 and byte 1
    uint8_t StyleEnvPrm::*member;
};

constexpr std::array<tEnvName, 4> kEnvNames{{
    {"SffVersion", {"SFF1.0", "SFF2.0"}, &StyleEnvPrm::SffVersion},
    {"VariCount", {"2vari", "4vari"}, &StyleEnvPrm::VariCount},
    {"FillAcmp", {"normal", "smallSff"}, &StyleEnvPrm::FillAcmp},
    // Byte 0 is written "IndivTS_true": each section keeps its own signature.
    {"indivTS", {"IndivTS_true", "IndivTS_false"}, &StyleEnvPrm::indivTS},
}};

// Returns a finished leaf line with its two-space indent already in the string, because the caller
// pushes it into the list as it stands, between the open and close lines of StyleEnvPrm.
std::string bareLine(std::string_view name, std::string_view text)
{
    std::string s = "  ";
    xmllines::appendLeaf(s, name, text);
    return s;
}

// A tempo text in 1..32766 replaces `value`; anything else leaves it.
void readTempo(const CXmlNode& node, uint16_t& value)
{
    // Takes the first line without a check, so the caller must make sure the node has one. Both
    // calls in readSnapshot test `hasText` first.
    const int32_t v = CSmfUtilXmlValues::readInt(node.lines.front());
    if (v >= 1 && v <= kMaxStoredTempo)
        value = static_cast<uint16_t>(v);
}

} // namespace

Result orvath::writeFileNameXml(tXmlLines& out) const
{
    // An empty name writes no element at all, and readSnapshot then leaves the FileName it finds
    // untouched.
    if (FileName.empty())
        return kOk;
    std::vector<uint8_t> bytes;
    bytes.reserve(FileName.size() * 2);
    // The high byte goes first whatever the host's byte order, and readSnapshot joins the pairs
    // the same way. 'A' (U+0041) becomes the bytes 00 41 and is read back as 0x00 << 8 | 0x41.
    for (const char16_t unit : FileName) {
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    }
    std::string text;
    CSmfUtilPacking::encodeBase64(bytes, text);
    std::string line;
    xmllines::appendLeaf(line, "FileName", text);
    out.push_back(std::move(line));
    return kOk;
}

Result orvath::writeSmfBufXml(tXmlLines& out) const
{
    if (SmfBuf.empty())
        return kOk;
    std::string text;
    CSmfUtilPacking::encodeBase64(SmfBuf, text);
    std::string line;
    xmllines::appendLeaf(line, "SmfBuf", text);
    // The line is pushed before the check below, so a failed check leaves it in `out`. The
    // returned Result alone tells the caller that the text is bad.
    out.push_back(std::move(line));
    // The song is the one thing a project cannot rebuild: prove the text decodes.
    std::vector<uint8_t> check;
    CSmfUtilPacking::decodeBase64(text, check);
    // A difference in length gives code 1 and a difference in content gives code 2, so the two can
    // be told apart in the nested result.
    if (check.size() != SmfBuf.size())
        return fail(1);
    if (check != SmfBuf)
        return fail(2);
    return kOk;
}

Result orvath::writeStyleEnvPrmXml(tXmlLines& out) const
{
    out.open("StyleEnvPrm");
    for (const tEnvName& env : kEnvNames) {
        const uint8_t value = StyleEnvPrm.*env.member;
        // The test keeps the index inside the two texts. A byte of 2 or more is left out without
        // an error, and a reader then keeps whatever value it already had.
        if (value < 2)
            out.push_back(bareLine(env.element, env.texts[value]));
    }
    out.close("StyleEnvPrm");
    return kOk;
}

Result orvath::writeProjectXml(bool snapshotForm, tXmlLines& out) const
{
    out.open(kRoot);
    tXmlLines child;
    if (!snapshotForm) {
        out.leaf("Ver", kVersion);
        child.clear();
        discard(writeFileNameXml(child), "infallible");
        // The result is held until the lines have been appended, so the parent list keeps what was
        // written even when the song check fails.
        const Result e = writeSmfBufXml(child);
        xmllines::appendIndented(out, std::move(child));
        if (failed(e))
            return nest(e, 1);
    }
    // Each child writer gets a fresh list; what it wrote before a failure stays.
    const auto step = [&](Result r, uint32_t stepNo) -> Result {
        // The writer call is an argument of `step`, so it has already filled `child` by the time
        // this body runs.
        xmllines::appendIndented(out, std::move(child));
        // `child` has just been moved from, so it is cleared to give the next writer a list known
        // to be empty.
        child.clear();
        return failed(r) ? nest(r, stepNo) : kOk;
    };
    child.clear();
    if (const Result e = step(writeStyleEnvPrmXml(child), 2))
        return e;
    if (const Result e = step(writeVariConvertInfo(variConvertInfo, child), 3))
        return e;
    if (const Result e = step(smfInfo.writeXml(child), 4))
        return e;
    if (const Result e = step(anadInfo.writeXml(child), 5))
        return e;
    if (const Result e = step(mixer.writeXml(child), 6))
        return e;
    out.leaf("editTempo", static_cast<int16_t>(editTempo));
    out.leaf("fixTempo", fixTempo ? 1 : 0);
    out.leaf("tempoMainA", static_cast<int16_t>(tempoMainA));
    out.close(kRoot);
    return kOk;
}

Result orvath::saveSnapshotText(std::string& text) const
{
    tXmlLines lines;
    if (const Result e = writeProjectXml(true, lines))
        return nest(e, 1);
    // Cleared after the writing has succeeded, so a failure leaves the caller's text as it was.
    text.clear();
    lines.appendTo(text);
    return kOk;
}

Result orvath::saveSnapshot(CXmlTree& tree) const
{
    std::string text;
    // This error already carries step 1 from saveSnapshotText and is passed on as it is. A parse
    // failure below is nested as step 2, which keeps the two causes apart.
    if (const Result e = saveSnapshotText(text))
        return e;
    if (const Result e = tree.parse(std::move(text)))
        return nest(e, 2);
    return kOk;
}

Result orvath::readStyleEnvPrmXml(const CXmlNode& element, tess::StyleEnvPrm& out)
{
    // The whole child list is searched once per setting, so the order of the elements does not
    // matter. If an element is repeated, the last one with a known text wins. An unknown text or a
    // missing element leaves that member of `out` alone, so the caller should fill `out` with its
    // defaults beforehand.
    for (const tEnvName& env : kEnvNames) {
        for (const CXmlNode& child : element.children) {
            if (child.name != env.element || child.lines.empty())
                continue;
            const std::string& text = child.lines.front();
            for (uint8_t v = 0; v < 2; ++v)
                if (text == env.texts[v])
                    out.*env.member = v;
        }
    }
    return kOk;
}

// Stops at the first StyleEnvPrm it finds under a matching root. A document without one also
// returns kOk with `out` unchanged, so the result does not tell whether the element was there.
Result orvath::readSnapshotStyleEnvPrm(const CXmlTree& tree, tess::StyleEnvPrm& out)
{
    for (const CXmlNode& root : tree.nodes) {
        if (root.name != kRoot)
            continue;
        for (const CXmlNode& child : root.children) {
            if (child.name != "StyleEnvPrm")
                continue;
            if (const Result e = readStyleEnvPrmXml(child, out))
                return nest(e, 1);
            return kOk;
        }
    }
    return kOk;
}

Result orvath::restoreSnapshot(const CXmlTree& tree, bool clearFirst)
{
    // What the document rounds or leaves out comes back from the same song.
    // Over the same song (an undo or a redo) the engine before the read holds
    // it; a project being opened takes it from the song's scan afterwards.
    if (!clearFirst)
        return readSnapshot(tree, false);
    // Both copies must be taken before the read, because readSnapshot with `clearFirst` resets the
    // mixer and the song information they come from.
    const CSetupData exactSetup(mixer.getSetup());
    const std::vector<tTempoInfo> exactTempos = smfInfo.tempo;
    // The result is kept and returned last, so the exact values are put back even after a read
    // that failed part way.
    const Result r = readSnapshot(tree, true);
    takeBackUnstored(mixer.getSetup(), exactSetup);
    smfInfo.takeBackExactTempos(exactTempos);
    return r;
}

void orvath::takeBackUnstored(CSetupData& setup, const CSetupData& exact)
{
    setup.setTempo(CInfoSmf::takeBackExactTempo(setup.tempo(), exact.tempo()));
    // A bend of which a byte never came is left out of the document; what
    // the read left there (nothing, or the reset's centre) is not the song's.
    for (uint8_t ch = 0; ch < CSetupData::kChannels; ++ch) {
        const uint8_t msb = exact.field(ch, kFldPitchBend);
        const uint8_t lsb = exact.field(ch, kFldPbLsb);
        // The two bytes are treated as one value: if either is unset, both are taken from `exact`.
        // With an MSB of 64 and an unset LSB, the channel ends with 64 and unset again, whatever
        // the read put there.
        if (msb == CSetupData::kUnset || lsb == CSetupData::kUnset) {
            setup.setField(ch, kFldPitchBend, msb);
            setup.setField(ch, kFldPbLsb, lsb);
        }
    }
}

// Applies the elements in document order on top of the current state. Elements that are missing
// leave their members alone, and unknown names are skipped. An error returns at once with the
// earlier elements already applied, and nothing here undoes them.
Result orvath::readSnapshot(const CXmlTree& tree, bool clearFirst)
{
    if (clearFirst) {
        if (const Result e = smfInfo.resetTrkMix())
            return nest8(e, 0x11);
        anadInfo.clearSections();
        discard(mixer.reset(), "infallible");
    }
    for (const CXmlNode& root : tree.nodes) {
        if (root.name != kRoot)
            continue;
        for (const CXmlNode& node : root.children) {
            const std::string& name = node.name;
            const bool hasText = !node.lines.empty();
            if (name == "Ver") {
                // This takes effect when the element is met, so a StyleEnvPrm element later in the
                // document still overrides it.
                if (hasText && node.lines.front() == kTestVersion)
                    StyleEnvPrm = tess::StyleEnvPrm{1, 1, 0, 0};
            } else if (name == "FileName") {
                if (!hasText)
                    continue;
                std::vector<uint8_t> bytes;
                CSmfUtilPacking::decodeBase64(node.lines.front(), bytes);
                std::u16string fileName;
                fileName.reserve(bytes.size() / 2);
                // The bound `i + 1` drops an odd last byte: five bytes give two UTF-16 units and
                // the fifth is ignored.
                for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                    fileName.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
                FileName = std::move(fileName);
            } else if (name == "SmfBuf") {
                if (hasText)
                    CSmfUtilPacking::decodeBase64(node.lines.front(), SmfBuf);
            } else if (name == "StyleEnvPrm") {
                if (const Result e = readStyleEnvPrmXml(node, StyleEnvPrm))
                    return nest(e, 3);
            } else if (name == "variConvertInfo") {
                if (const Result e = readVariConvertInfo(variConvertInfo, node))
                    return nest(e, 4);
            } else if (name == "smfInfo") {
                if (const Result e = smfInfo.readXml(node.children))
                    return nest(e, 5);
            } else if (name == "anadInfo") {
                if (const Result e = anadInfo.readFabSecXml(node.children))
                    return nest(e, 6);
            } else if (name == "Mixer") {
                if (const Result e = mixer.readXml(node.children))
                    return nest(e, 7);
            } else if (name == "editTempo") {
                if (hasText)
                    readTempo(node, editTempo);
            } else if (name == "fixTempo") {
                if (!hasText)
                    continue;
                const int32_t v = CSmfUtilXmlValues::readInt(node.lines.front());
                // Any number other than 0 or 1 leaves the flag as it was, instead of counting as
                // true.
                if (v == 0 || v == 1)
                    fixTempo = v == 1;
            } else if (name == "tempoMainA") {
                if (hasText)
                    readTempo(node, tempoMainA);
            }
        }
    }
    return kOk;
}

} // namespace tess
