#pragma once
// The plain XML project file: the project document as it is. The engine's
// open operation clears the engine before a read and restores it after a
// failure; this object only moves bytes between the file and the document.
#include "document/CXmlTree.h"
#include "engine/StyleEnvPrm.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

class orvath;

class xmlPrjMngr {
public:
    // The file's bytes do not give a document (a damaged compressed stream).
    static constexpr Result kNotADocument = fail(6);

    explicit xmlPrjMngr(orvath& engine) : m_engine(engine) {}
    xmlPrjMngr(const xmlPrjMngr&) = delete;
    xmlPrjMngr& operator=(const xmlPrjMngr&) = delete;
    virtual ~xmlPrjMngr();

    Result write(const std::u16string& path);
    // Why the last write could not put the file in place; empty when unknown.
    const std::string& writeFailure() const { return m_writeFailure; }
    Result read(const std::u16string& path);
    Result readStyleEnvPrm(const std::u16string& path, StyleEnvPrm& out);

    // The file's bytes as a parsed document (steps shared by both reads).
    Result parseFileBytes(const std::vector<uint8_t>& bytes, CXmlTree& tree) const;

protected:
    // The document text as the file stores it, and back.
    virtual void encodeText(const std::string& text, std::vector<uint8_t>& bytes) const;
    virtual Result decodeText(const std::vector<uint8_t>& bytes, std::string& text) const;

private:
    Result readTree(const std::u16string& path, CXmlTree& tree) const;

    orvath& m_engine;
    std::string m_writeFailure;
};

} // namespace tess
