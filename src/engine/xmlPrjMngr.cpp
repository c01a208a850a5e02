/*
 * Moves a project between the engine and a file of XML text. Saving collects the engine's lines,
 * joins them, parses the text once as a trial and only then replaces the file. Loading runs the
 * other way, from bytes through text and tree into the engine. encodeText and decodeText are the
 * two ends of the byte conversion and have to stay inverse to each other. Reading only the style
 * environment shares the path up to the tree but fills the caller's record instead of restoring
 * the engine.
 */
#include "engine/xmlPrjMngr.h"

#include "document/CXmlTree.h"
#include "engine/orvath.h"
#include "model/fileIO.h"

namespace tess {

xmlPrjMngr::~xmlPrjMngr() = default;

void xmlPrjMngr::encodeText(const std::string& text, std::vector<uint8_t>& bytes) const
{
    bytes.assign(text.begin(), text.end());
}

Result xmlPrjMngr::decodeText(const std::vector<uint8_t>& bytes, std::string& text) const
{
    text.assign(bytes.begin(), bytes.end());
    return kOk;
}

Result xmlPrjMngr::write(const std::u16string& path)
{
    tXmlLines lines;
    if (const Result e = m_engine.writeProjectXml(false, lines))
        return nest(e, 2);
    std::string text;
    lines.appendTo(text);
    // The joined text now holds everything, so the lines are released before the parse builds a
    // whole tree beside it.
    lines.clear();
    // Never write a project our own reader would refuse (a document past the
    // tree's element limit, say): the user's file stays as it was instead.
    if (const Result e = CXmlTree().parse(text))
        return nest(e, 4);
    std::vector<uint8_t> bytes;
    encodeText(text, bytes);
    switch (fileIO::writeFileReplacing(
        path, bytes, {.tempSuffix = ".saving~", .whyFailed = &m_writeFailure, .writeBody = {}})) {
    case fileIO::tWriteResult::Ok:
        return kOk;
    case fileIO::tWriteResult::OpenFailed:
        return fail(1);
    case fileIO::tWriteResult::WriteFailed:
        break;
    }
    return fail(3);
}

Result xmlPrjMngr::parseFileBytes(const std::vector<uint8_t>& bytes, CXmlTree& tree) const
{
    std::string text;
    if (const Result e = decodeText(bytes, text))
        return e;
    if (const Result e = tree.parse(std::move(text)))
        return nest(e, 4);
    return kOk;
}

Result xmlPrjMngr::readTree(const std::u16string& path, CXmlTree& tree) const
{
    std::vector<uint8_t> bytes;
    switch (fileIO::readWholeFile(path, bytes)) {
    case fileIO::tReadResult::Ok:
        break;
    case fileIO::tReadResult::OpenFailed:
        return fail(1);
    case fileIO::tReadResult::Empty:
        return fail(2);
    case fileIO::tReadResult::ShortRead:
    case fileIO::tReadResult::TooLarge:
        return fail(3);
    }
    return parseFileBytes(bytes, tree);
}

Result xmlPrjMngr::read(const std::u16string& path)
{
    CXmlTree tree;
    if (const Result e = readTree(path, tree))
        return e;
    // The engine is touched only once the tree is complete, so an unreadable or malformed file
    // leaves its state alone.
    if (const Result e = m_engine.restoreSnapshot(tree, false))
        return nest(e, 5);
    return kOk;
}

Result xmlPrjMngr::readStyleEnvPrm(const std::u16string& path, StyleEnvPrm& out)
{
    CXmlTree tree;
    if (const Result e = readTree(path, tree))
        return e;
    if (const Result e = orvath::readSnapshotStyleEnvPrm(tree, out))
        return nest(e, 5);
    return kOk;
}

} // namespace tess
