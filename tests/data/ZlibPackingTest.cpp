/*
 * Checks the zlib packing and unpacking of CSmfUtil, using zlib itself as the reference. Generated
 * XML-like text is packed, then unpacked whole, damaged, cut short, or under a size limit, and
 * both the zlib return code and the text left behind are compared. Both functions append to their
 * output, so several tests start with a non-empty buffer to prove that its old content survives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "model/CSmfUtil.h"

using tess::CSmfUtil;

namespace {

// Adds whole sections until the size is reached, so the result runs slightly past approxSize. The
// repeated tags make it compress well, which the size check of the round trip relies on.
std::string sampleDocument(size_t approxSize)
{
    std::string doc = "<VelbrookProject>\n";
    for (int i = 0; doc.size() < approxSize; ++i)
        doc += "  <secInfo no=\"" + std::to_string(i) + "\">\n    <Start>" + std::to_string(i * 1920)
            + "</Start>\n  </secInfo>\n";
    return doc + "</VelbrookProject>\n";
}

std::vector<uint8_t> packed(const std::string& text)
{
    std::vector<uint8_t> bytes;
    CSmfUtil::deflateString(text, bytes);
    return bytes;
}

} // namespace

TEST(ZlibPacking, EmptyTextGivesValidEmptyStream)
{
    // The byte already present must stay in front; the stream proper therefore starts at index 1.
    std::vector<uint8_t> bytes{0xAA};
    CSmfUtil::deflateString("", bytes);
    ASSERT_GT(bytes.size(), 1u + 2 + 4); // appended: header, final block, checksum
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(bytes[1], 0x78); // deflate, 32K window

    // zlib itself accepts it and yields nothing.
    std::vector<uint8_t> stream(bytes.begin() + 1, bytes.end());
    // In and out value for uncompress: first the room in `out`, afterwards the number of bytes
    // produced.
    uLongf outLen = 16;
    unsigned char out[16];
    EXPECT_EQ(uncompress(out, &outLen, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(outLen, 0u);

    std::string text = "keep";
    EXPECT_EQ(CSmfUtil::inflateString(stream, text), Z_OK);
    EXPECT_EQ(text, "keep");
}

TEST(ZlibPacking, LargeDocumentRoundTripsAndAppends)
{
    const std::string doc = sampleDocument(200 * 1024);
    const std::vector<uint8_t> bytes = packed(doc);
    EXPECT_LT(bytes.size(), doc.size() / 4);
    std::string text = "prefix:";
    EXPECT_EQ(CSmfUtil::inflateString(bytes, text), Z_OK);
    EXPECT_EQ(text, "prefix:" + doc);
}

TEST(ZlibPacking, MatchesZlibDefaultCompression)
{
    const std::string doc = sampleDocument(5000);
    // Worst-case size for the buffer; compress2 then lowers len to the real size, and the resize
    // below cuts the unused tail that would spoil the comparison.
    uLongf len = compressBound(doc.size());
    std::vector<uint8_t> expected(len);
    ASSERT_EQ(compress2(expected.data(), &len, reinterpret_cast<const Bytef*>(doc.data()), doc.size(),
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    expected.resize(len);
    // Byte equality holds only if level, window size, memory level and strategy all match zlib's
    // defaults, so changing any of these in deflateString can break this test.
    EXPECT_EQ(packed(doc), expected);
}

TEST(ZlibPacking, DamagedOrTruncatedStreamsAreReported)
{
    const std::string doc = sampleDocument(20 * 1024);
    const std::vector<uint8_t> good = packed(doc);

    std::vector<uint8_t> damaged = good;
    // XOR with 0xFF flips all eight bits, so the byte is sure to differ whatever it was.
    damaged[damaged.size() / 2] ^= 0xFF;
    // Checked non-empty first: without it GCC 12 at -O3 reports a false
    // overflow (-Wstringop-overflow) for the last byte.
    std::vector<uint8_t> badChecksum = good;
    ASSERT_FALSE(badChecksum.empty());
    // The last byte belongs to the Adler-32 trailer: the data still decodes and only the final
    // check can fail.
    badChecksum[badChecksum.size() - 1] ^= 0x01;
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    const std::vector<uint8_t> noStream{'<', 'a', '>', '1'};

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"damaged", damaged},
        {"checksum", badChecksum},
        {"truncated", truncated},
        {"not zlib", noStream},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        std::string text;
        const int rc = CSmfUtil::inflateString(c.bytes, text);
        EXPECT_NE(rc, Z_OK) << c.what;
    }

    std::string text;
    // A cut stream is told apart from a corrupt one by its code, and the text decoded before the
    // cut stays in the output.
    EXPECT_EQ(CSmfUtil::inflateString(truncated, text), Z_BUF_ERROR);
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), doc.size());
    EXPECT_EQ(doc.compare(0, text.size(), text), 0) << "keeps what preceded the cut";
    text.clear();
    EXPECT_EQ(CSmfUtil::inflateString(noStream, text), Z_DATA_ERROR);
    EXPECT_TRUE(text.empty());
}

TEST(ZlibPacking, TrailingBytesAfterTheStreamAreIgnored)
{
    std::vector<uint8_t> bytes = packed("<a>1</a>\n");
    bytes.push_back(0x00);
    bytes.push_back(0x42);
    std::string text;
    EXPECT_EQ(CSmfUtil::inflateString(bytes, text), Z_OK);
    EXPECT_EQ(text, "<a>1</a>\n");
}

TEST(ZlibPacking, OutputCapStopsWithError)
{
    const std::string big(100000, 'x');
    const std::vector<uint8_t> bytes = packed(big);

    std::string exact;
    // The limit is inclusive: output of exactly 100000 bytes under a cap of 100000 succeeds.
    EXPECT_EQ(CSmfUtil::inflateString(bytes, exact, big.size()), Z_OK);
    EXPECT_EQ(exact, big);

    std::string capped = "p";
    // The cap counts only the bytes added by this call, so the old "p" comes on top: 1 + 1000.
    EXPECT_EQ(CSmfUtil::inflateString(bytes, capped, 1000), Z_MEM_ERROR);
    EXPECT_EQ(capped.size(), 1u + 1000);
}

TEST(ZlibPacking, DefaultCapRejectsAnInflationBomb)
{
    // 300 MiB of zeros pack into about 300 KiB.
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
    // One 1 MiB block is fed 300 times, so the 300 MiB never exist in memory at once.
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> bomb(1 << 20);
    size_t used = 0;
    for (int mib = 0; mib < 300; ++mib) {
        zs.next_in = zeros.data();
        zs.avail_in = static_cast<uInt>(zeros.size());
        const int flush = mib == 299 ? Z_FINISH : Z_NO_FLUSH;
        // Repeats until the block is consumed. On the last block it also repeats while deflate
        // fills the whole output, since more may then be pending.
        do {
            if (bomb.size() - used < 4096)
                bomb.resize(bomb.size() * 2);
            // Must be set again each round, because the resize may have moved the buffer.
            zs.next_out = bomb.data() + used;
            zs.avail_out = static_cast<uInt>(bomb.size() - used);
            deflate(&zs, flush);
            used = bomb.size() - zs.avail_out;
        } while (zs.avail_in > 0 || (flush == Z_FINISH && zs.avail_out == 0));
    }
    deflateEnd(&zs);
    bomb.resize(used);

    std::string text;
    EXPECT_EQ(CSmfUtil::inflateString(bomb, text), Z_MEM_ERROR);
    EXPECT_EQ(text.size(), CSmfUtil::kMaxInflatedSize);
}
