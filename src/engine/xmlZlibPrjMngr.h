#pragma once
// The compressed XML project file: the project document as one zlib stream,
// nothing before or after it. A stream that does not inflate cleanly is
// refused: a partial document would restore a partial project.
#include "engine/xmlPrjMngr.h"

namespace tess {

class xmlZlibPrjMngr : public xmlPrjMngr {
public:
    using xmlPrjMngr::xmlPrjMngr;
    ~xmlZlibPrjMngr() override;

protected:
    void encodeText(const std::string& text, std::vector<uint8_t>& bytes) const override;
    Result decodeText(const std::vector<uint8_t>& bytes, std::string& text) const override;
};

} // namespace tess
