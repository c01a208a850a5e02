#include "model/CSmfUtilPacking.h"

#include <algorithm>
#include <array>
#include <climits>
#include <zlib.h>

namespace tess {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (uint8_t v = 0; v < 64; ++v)
        table[static_cast<uint8_t>(kAlphabet[v])] = v;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

// zlib counts in 32-bit uInt; larger buffers are fed in slices of this size.
constexpr size_t kMaxSlice = UINT_MAX;
// Output grows in steps of this size (amortised by the container's growth).
constexpr size_t kOutStep = 64 * 1024;

// Hands zlib the next slice of input once it has taken the last one.
void feedSlice(z_stream& zs, const uint8_t*& in, size_t& inLeft)
{
    if (zs.avail_in == 0 && inLeft > 0) {
        const size_t slice = std::min(inLeft, kMaxSlice);
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = static_cast<uInt>(slice);
        in += slice;
        inLeft -= slice;
    }
}

} // namespace

void CSmfUtilPacking::encodeBase64(std::span<const uint8_t> bytes, std::string& text)
{
    const size_t n = bytes.size();
    text.assign(4 * ((n + 2) / 3), '=');
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        text[o++] = kAlphabet[b0 >> 2];
        text[o++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        text[o++] = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        text[o++] = kAlphabet[b2 & 63];
    }
    if (n - i == 1) {
        const uint8_t b0 = bytes[i];
        text[o++] = kAlphabet[b0 >> 2];
        text[o++] = kAlphabet[(b0 & 3) << 4];
    } else if (n - i == 2) {
        const uint8_t b0 = bytes[i], b1 = bytes[i + 1];
        text[o++] = kAlphabet[b0 >> 2];
        text[o++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        text[o++] = kAlphabet[(b1 & 15) << 2];
    }
}

void CSmfUtilPacking::decodeBase64(std::string_view text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint8_t quad[4];
    int k = 0;
    for (const char ch : text) {
        const uint8_t v = kDecode[static_cast<uint8_t>(ch)];
        if (v == kNotInAlphabet)
            break;
        quad[k++] = v;
        if (k == 4) {
            bytes.push_back(static_cast<uint8_t>((quad[0] << 2) | (quad[1] >> 4)));
            bytes.push_back(static_cast<uint8_t>(((quad[1] & 15) << 4) | (quad[2] >> 2)));
            bytes.push_back(static_cast<uint8_t>(((quad[2] & 3) << 6) | quad[3]));
            k = 0;
        }
    }
    if (k >= 2)
        bytes.push_back(static_cast<uint8_t>((quad[0] << 2) | (quad[1] >> 4)));
    if (k >= 3)
        bytes.push_back(static_cast<uint8_t>(((quad[1] & 15) << 4) | (quad[2] >> 2)));
}

void CSmfUtilPacking::deflateString(std::string_view text, std::vector<uint8_t>& bytes)
{
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
        return;
    const auto* in = reinterpret_cast<const Bytef*>(text.data());
    size_t inLeft = text.size();
    size_t used = bytes.size();
    // One bound-sized room is enough for a single Z_FINISH pass in practice.
    bytes.resize(used + std::min<size_t>(deflateBound(&zs, static_cast<uLong>(std::min(inLeft, kMaxSlice))),
                                         kMaxSlice));
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        feedSlice(zs, in, inLeft);
        if (used == bytes.size())
            bytes.resize(used + kOutStep);
        const size_t room = std::min(bytes.size() - used, kMaxSlice);
        zs.next_out = bytes.data() + used;
        zs.avail_out = static_cast<uInt>(room);
        rc = deflate(&zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        used += room - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            break; // cannot happen with a valid stream; don't spin
    }
    bytes.resize(used);
    deflateEnd(&zs);
}

int CSmfUtilPacking::inflateString(std::span<const uint8_t> bytes, std::string& text, size_t maxOutput)
{
    maxOutput = std::min(maxOutput, kMaxInflatedSize * 64); // keeps "cap + 1" below
    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK)
        return rc;
    const uint8_t* in = bytes.data();
    size_t inLeft = bytes.size();
    const size_t start = text.size();
    size_t used = start;
    size_t produced = 0;
    int result = Z_OK;
    for (;;) {
        feedSlice(zs, in, inLeft);
        // Room for at most one byte past the cap, so passing it is detected
        // without ever holding much more than the cap.
        const size_t room = std::min({kOutStep, maxOutput - produced + 1, kMaxSlice});
        try {
            text.resize(used + room);
        } catch (const std::bad_alloc&) {
            result = Z_MEM_ERROR; // no memory: reported like passing the cap
            break;
        }
        zs.next_out = reinterpret_cast<Bytef*>(text.data() + used);
        zs.avail_out = static_cast<uInt>(room);
        const uInt inBefore = zs.avail_in;
        rc = inflate(&zs, Z_NO_FLUSH);
        const size_t got = room - zs.avail_out;
        used += got;
        produced += got;
        if (produced > maxOutput) {
            used = start + maxOutput;
            result = Z_MEM_ERROR;
            break;
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_NEED_DICT) {
            result = Z_DATA_ERROR; // our streams never use a preset dictionary
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            result = rc;
            break;
        }
        // No progress with room to write: the input ended before the stream did.
        if (got == 0 && zs.avail_in == inBefore) {
            result = Z_BUF_ERROR;
            break;
        }
    }
    text.resize(used);
    const int endRc = inflateEnd(&zs);
    return result != Z_OK ? result : endRc;
}

} // namespace tess
