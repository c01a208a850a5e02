/*
 * Cuts integers and string pieces out of value and attribute text. The number readers pass their
 * pieces to readInt, which has no failure result, so a true return means the separators or quotes
 * were found, not that digits were present. When a reader returns false it has not touched its
 * outputs, so a caller's defaults survive. XmlValues names either the shared class or the struct
 * below, depending on which headers exist at build time.
 */
#pragma once
// The number and attribute readers that the element readers of the track
// record use: the shared utility family once it is in the tree, else a
// local copy of the same rules.
#if __has_include("model/CSmfUtilXmlValues.h")
#include "model/CSmfUtil.h"

namespace tess {
using XmlValues = CSmfUtil;
} // namespace tess

#else
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tess {

// Callers use the same name in both builds, so a signature changed here has to match the one in
// CSmfUtil.
struct XmlValues {
    // Decimal integer: leading white space, optional sign, digits up to the
    // first other character; 0 without digits; saturates at 32 bits.
    static int32_t readInt(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
            ++i;
        bool negative = false;
        // At most one sign is taken; in "+-5" the digit loop stops at once and the result is 0.
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        // 2147483648, the magnitude of the smallest 32-bit value, so "-2147483648" is still read
        // exactly.
        constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        int64_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            // Once past the limit, further digits are skipped without being added. The value
            // therefore stays below about 2.2e10, far inside 64 bits, however long the digit run
            // is.
            if (value <= kLimit)
                value = value * 10 + (text[i] - '0');
        }
        if (negative)
            value = -value;
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
        if (value < std::numeric_limits<int32_t>::min())
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }

    // Splits at the first separator and needs text on both sides. With a comma, "3,4,5" gives 3
    // and 4, because readInt stops at the second comma.
    static bool parseIntPair(std::string_view text, char sep, int32_t& first, int32_t& second)
    {
        const std::size_t p = text.find(sep);
        if (p == std::string_view::npos || p == 0 || p + 1 == text.size())
            return false;
        first = readInt(text.substr(0, p));
        second = readInt(text.substr(p + 1));
        return true;
    }

    // The first and last pieces must not be empty, but the middle two may be: "a,,,d" succeeds.
    // Further separators stay in s4. The text must not view any of the output strings, since s1 is
    // written before the rest is cut out.
    static bool splitFour(std::string_view text, char sep, std::string& s1, std::string& s2,
                          std::string& s3, std::string& s4)
    {
        constexpr auto npos = std::string_view::npos;
        const std::size_t a = text.find(sep);
        if (a == npos || a == 0)
            return false;
        const std::size_t b = text.find(sep, a + 1);
        if (b == npos)
            return false;
        const std::size_t c = text.find(sep, b + 1);
        if (c == npos || c + 1 == text.size())
            return false;
        s1 = text.substr(0, a);
        s2 = text.substr(a + 1, b - a - 1);
        s3 = text.substr(b + 1, c - b - 1);
        s4 = text.substr(c + 1);
        return true;
    }

    // Needs two commas but accepts empty fields, which read as 0, so ",," gives three zeros.
    // Anything from a third comma on is ignored.
    static bool parseIntTriple(std::string_view text, int32_t& a, int32_t& b, int32_t& c)
    {
        constexpr auto npos = std::string_view::npos;
        const std::size_t p1 = text.find(',');
        if (p1 == npos)
            return false;
        const std::size_t p2 = text.find(',', p1 + 1);
        if (p2 == npos)
            return false;
        const std::size_t p3 = text.find(',', p2 + 1);
        a = readInt(text.substr(0, p1));
        b = readInt(text.substr(p1 + 1, p2 - p1 - 1));
        c = readInt(p3 == npos ? text.substr(p2 + 1) : text.substr(p2 + 1, p3 - p2 - 1));
        return true;
    }

    // Finds the first occurrence of the name, then the next equals sign, then the double-quoted
    // text after it.
    static bool getAttrInt(std::string_view attributes, std::string_view name, int32_t& value)
    {
        constexpr auto npos = std::string_view::npos;
        const std::size_t at = attributes.find(name);
        if (at == npos)
            return false;
        const std::size_t eq = attributes.find('=', at + 1);
        if (eq == npos)
            return false;
        const std::size_t open = attributes.find('"', eq);
        if (open == npos)
            return false;
        const std::size_t close = attributes.find('"', open + 1);
        // An empty value counts as absent, which leaves the caller's value alone instead of
        // setting it to 0.
        if (close == open + 1)
            return false;
        // Without a closing quote the rest of the text is handed over, and readInt stops at the
        // first character that is not a digit.
        value = readInt(attributes.substr(open + 1, close == npos ? npos : close - open - 1));
        return true;
    }
};

} // namespace tess

#endif
