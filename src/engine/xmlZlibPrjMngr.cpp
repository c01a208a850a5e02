/*
 * Turns the project text into packed bytes and back for the file operations of the base class, and
 * leaves the text empty when unpacking reports a failure.
 */
#include "engine/xmlZlibPrjMngr.h"

#include "model/CSmfUtilPacking.h"

namespace tess {

xmlZlibPrjMngr::~xmlZlibPrjMngr() = default;

void xmlZlibPrjMngr::encodeText(const std::string& text, std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    CSmfUtilPacking::deflateString(text, bytes);
}

Result xmlZlibPrjMngr::decodeText(const std::vector<uint8_t>& bytes, std::string& text) const
{
    text.clear();
    if (CSmfUtilPacking::inflateString(bytes, text) != 0) {
        text.clear();
        return kNotADocument;
    }
    return kOk;
}

} // namespace tess
