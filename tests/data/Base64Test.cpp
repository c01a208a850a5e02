/*
 * Checks the Base64 encoder and decoder against fixed texts, then against each other on
 * pseudo-random bytes. Both write into a vector or string passed by the caller and must replace
 * what it held. The decoder reports no error: it stops at the first character outside the alphabet
 * and keeps the whole bytes gathered so far.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/CSmfUtil.h"

using tess::CSmfUtil;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s)
{
    // Converting char to uint8_t keeps the byte value, so "\xff" becomes 255 even where char is
    // signed.
    return {s.begin(), s.end()};
}

} // namespace

TEST(Base64, EncodesWithFillCharacters)
{
    const struct {
        std::string raw;
        std::string text;
    } cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"Many", "TWFueQ=="},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        CSmfUtil::encodeBase64(bytesOf(c.raw), text);
        EXPECT_EQ(text, c.text) << c.raw;
    }
}

TEST(Base64, DecodeStopsAtFillOrForeignCharacter)
{
    // In "TW\nFu" the two values before the break carry 12 bits: one whole byte, M, and four bits
    // that are dropped.
    const struct {
        std::string text;
        std::string raw;
    } cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuT", "Man"},        // a single left-over value adds nothing
        {"TW\nFu", "M"},         // a line break stops decoding
        {"TWFu TWFu", "Man"},    // so does a blank
        {"TWFu=TWFu", "Man"},
        {"TWFu\x80garbage", "Man"},
        {"=TWFu", ""},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out{1, 2, 3};
        CSmfUtil::decodeBase64(c.text, out);
        EXPECT_EQ(out, bytesOf(c.raw)) << c.text;
    }
}

TEST(Base64, AnyByteVectorRoundTrips)
{
    // The fixed seed makes each run use the same bytes.
    std::mt19937 rng(7);
    // Sizes 0 to 20 are all tried, then 57, 94 and so on; a step of 37 still changes the remainder
    // modulo 3.
    for (size_t n = 0; n < 300; n += (n < 20 ? 1 : 37)) {
        std::vector<uint8_t> raw(n);
        for (auto& b : raw)
            b = static_cast<uint8_t>(rng());
        std::string text;
        CSmfUtil::encodeBase64(raw, text);
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
        std::vector<uint8_t> back;
        CSmfUtil::decodeBase64(text, back);
        EXPECT_EQ(back, raw) << "size " << n;
    }
}
