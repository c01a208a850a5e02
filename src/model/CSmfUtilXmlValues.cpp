/*
 * Cuts short texts at their separators and turns the numeric pieces into 32-bit integers. The
 * parsers first locate the separators and return false if the layout does not fit, and only then
 * assign their outputs. Numeric pieces go through readInt, which cannot report an error, so a true
 * result vouches for the layout and not for the digits: "x:5" split at ':' succeeds with 0 and 5.
 * No state is kept between calls.
 */
#include "model/CSmfUtilXmlValues.h"

#include <limits>

namespace tess {

namespace {

constexpr auto npos = std::string_view::npos;

// A fixed set, so the result does not depend on the locale, and negative char values need no cast
// as they would for std::isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int32_t CSmfUtilXmlValues::readInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The limit is 2147483648, one above the largest int32_t, so that "-2147483648" is still
        // read exactly. A value at the limit can take one more digit, reaching at most
        // 21474836489, which is far from overflowing 64 bits. Later digits are skipped and the
        // clamps below settle the result: "99999999999" stops at 9999999999 and returns
        // 2147483647.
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

bool CSmfUtilXmlValues::parseIntPair(std::string_view text, char sep, int32_t& first, int32_t& second)
{
    const std::size_t p = text.find(sep);
    // With '-' as separator a negative first number fails, since its sign is found at position 0;
    // "12--3" gives 12 and -3.
    if (p == npos || p == 0 || p + 1 == text.size())
        return false;
    first = readInt(text.substr(0, p));
    second = readInt(text.substr(p + 1));
    return true;
}

bool CSmfUtilXmlValues::splitFour(std::string_view text, char sep, std::string& s1, std::string& s2,
                                  std::string& s3, std::string& s4)
{
    const std::size_t a = text.find(sep);
    if (a == npos || a == 0)
        return false;
    const std::size_t b = text.find(sep, a + 1);
    if (b == npos)
        return false;
    const std::size_t c = text.find(sep, b + 1);
    // Only the outer pieces must be non-empty: "a,,,d" succeeds with s2 and s3 empty.
    if (c == npos || c + 1 == text.size())
        return false;
    s1 = text.substr(0, a);
    s2 = text.substr(a + 1, b - a - 1);
    s3 = text.substr(b + 1, c - b - 1);
    s4 = text.substr(c + 1);
    return true;
}

bool CSmfUtilXmlValues::parseIntTriple(std::string_view text, int32_t& a, int32_t& b, int32_t& c)
{
    const std::size_t p1 = text.find(',');
    if (p1 == npos)
        return false;
    const std::size_t p2 = text.find(',', p1 + 1);
    if (p2 == npos)
        return false;
    const std::size_t p3 = text.find(',', p2 + 1);
    // Empty pieces are accepted here and read as 0, so "1,,3" gives 1, 0, 3.
    a = readInt(text.substr(0, p1));
    b = readInt(text.substr(p1 + 1, p2 - p1 - 1));
    c = readInt(p3 == npos ? text.substr(p2 + 1) : text.substr(p2 + 1, p3 - p2 - 1));
    return true;
}

bool CSmfUtilXmlValues::parseIntAndText(std::string_view text, char sep, int32_t& number,
                                        std::string& rest)
{
    const std::size_t p = text.find(sep);
    if (p == npos || p == 0 || p + 1 == text.size())
        return false;
    number = readInt(text.substr(0, p));
    rest = text.substr(p + 1);
    return true;
}

bool CSmfUtilXmlValues::getAttrInt(std::string_view attributes, std::string_view name, int32_t& value)
{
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
    // Empty quotes fail instead of reading as 0, so the caller's value stays as it was.
    if (close == open + 1)
        return false;
    // Without a closing quote the value runs to the end of the text.
    value = readInt(attributes.substr(open + 1, close == npos ? npos : close - open - 1));
    return true;
}

bool CSmfUtilXmlValues::parseDrumInstTag(std::string_view name, int32_t& first, int32_t& second,
                                         std::string& param)
{
    // The ten characters of "XgDrumInst" are not compared: the caller matched them.
    constexpr std::size_t kStart = 10;
    if (name.size() < 12)
        return false;
    const std::size_t d1 = name.find('-', kStart);
    if (d1 == npos || d1 == kStart)
        return false;
    const std::size_t d2 = name.find('-', d1 + 1);
    if (d2 == npos || d2 + 1 == name.size())
        return false;
    // "XgDrumInst1-36-Level" has its dashes at 11 and 14 and gives 1, 36 and "Level"; further
    // dashes stay in the parameter.
    first = readInt(name.substr(kStart, d1 - kStart));
    second = readInt(name.substr(d1 + 1, d2 - d1 - 1));
    param = name.substr(d2 + 1);
    return true;
}

bool CSmfUtilXmlValues::parseInsTag(std::string_view name, std::string_view prefix, int32_t& number,
                                    std::string& param)
{
    const std::size_t len = prefix.size();
    if (len == 0 || len + 1 >= name.size())
        return false;
    // Starting one past the prefix guarantees a character for the number and lets a dash there act
    // as its sign: with prefix "Ins", "Ins-5-x" gives -5 and "x".
    const std::size_t dash = name.find('-', len + 1);
    if (dash == npos || dash + 1 == name.size())
        return false;
    number = readInt(name.substr(len, dash - len));
    param = name.substr(dash + 1);
    return true;
}

} // namespace tess
