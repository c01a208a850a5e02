#pragma once
// Marker texts are the only free texts of the project document; these two
// protect them with the five predefined XML entities and nothing else.
#include <string>
#include <string_view>

namespace tess {

struct CSmfUtilXmlText {
    static std::string escapeXml(std::string_view text);
    // Decodes "&lt;" "&gt;" "&amp;" "&apos;" "&quot;" once; any other "&" stays.
    static std::string unescapeXml(std::string_view text);
};

} // namespace tess
