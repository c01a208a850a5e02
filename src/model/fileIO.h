#pragma once
// Path splitting and file-size measuring for opening songs and styles.
// Paths are UTF-16; "/" is the only folder separator.
#include <cstdint>
#include <istream>
#include <string>

namespace tess {

class fileIO {
public:
    virtual ~fileIO() = default;

    // Splits at the last "/" and the last "." of the file part: folder with
    // its slash, extension with its dot, and the name between them, so that
    // folder + name + extension is the path again.
    static void splitPath(const std::u16string& path, std::u16string& folder,
                          std::u16string& extension, std::u16string& name);

    // Bytes from the stream's position to its end; afterwards the stream is
    // at its start. A null stream or a read error gives 0.
    static uint64_t getFileSize(std::istream* stream);
};

} // namespace tess
