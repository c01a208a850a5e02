#pragma once
// Small parsers for the texts of the project document: numbers, separated
// pairs and quadruples, attribute values and element names that carry numbers.
// They never throw and write their outputs only when they succeed.
#include <cstdint>
#include <string>
#include <string_view>

namespace tess {

struct CSmfUtilXmlValues {
    // Decimal integer: leading white space, an optional sign, digits up to the
    // first other character; 0 without digits. Values beyond 32 bits saturate.
    static int32_t readInt(std::string_view text);

    // "12:34" -> 12, 34. Fails without a separator or with one at either end.
    static bool parseIntPair(std::string_view text, char sep, int32_t& first, int32_t& second);
    // "a,b,c,d" -> four strings; the last takes any further separators.
    static bool splitFour(std::string_view text, char sep, std::string& s1, std::string& s2,
                          std::string& s3, std::string& s4);
    // "1,2,3" -> three numbers; pieces after the third are ignored.
    static bool parseIntTriple(std::string_view text, int32_t& a, int32_t& b, int32_t& c);
    // "%d-%s" texts: the number before the separator and the text after it.
    static bool parseIntAndText(std::string_view text, char sep, int32_t& number, std::string& rest);
    // Integer value of name="..." in an element's raw attribute text.
    static bool getAttrInt(std::string_view attributes, std::string_view name, int32_t& value);
    // "XgDrumInst" set "-" note "-" parameter.
    static bool parseDrumInstTag(std::string_view name, int32_t& first, int32_t& second,
                                 std::string& param);
    // prefix number "-" parameter; only the prefix's length is used.
    static bool parseInsTag(std::string_view name, std::string_view prefix, int32_t& number,
                            std::string& param);
};

} // namespace tess
