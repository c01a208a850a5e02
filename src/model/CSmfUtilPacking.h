#pragma once
// Base64 text for raw bytes inside the project document, and zlib packing of
// whole document texts (compressed project files, undo snapshots).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class CSmfUtilPacking {
public:
    // Cap on what one inflateString call may produce: a real project document
    // is a few megabytes, so anything near this is a crafted or broken stream.
    static constexpr size_t kMaxInflatedSize = size_t{256} << 20;

    // RFC 4648 standard alphabet with "=" fill, no line breaks. Replaces `text`.
    static void encodeBase64(std::span<const uint8_t> bytes, std::string& text);

    // Decodes up to the first "=" or byte outside the alphabet; everything
    // after it is ignored. Replaces `bytes`.
    static void decodeBase64(std::string_view text, std::vector<uint8_t>& bytes);

    // Appends one zlib stream (default level) of `text` to `bytes`.
    static void deflateString(std::string_view text, std::vector<uint8_t>& bytes);

    // Appends the inflated content of the zlib stream in `bytes` to `text`.
    // Returns 0 (Z_OK) when the stream ended cleanly; otherwise zlib's error
    // (Z_DATA_ERROR for damaged data, Z_BUF_ERROR for a truncated or empty
    // stream) or Z_MEM_ERROR when the output would pass `maxOutput`. On an
    // error `text` keeps what was decoded before it.
    static int inflateString(std::span<const uint8_t> bytes, std::string& text,
                             size_t maxOutput = kMaxInflatedSize);
};

} // namespace tess
