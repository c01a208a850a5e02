// Note names, note numbers, marker name lists and paths read text that comes
// from songs and project files; none of them may read past the text.
#include "model/CSmfUtil.h"
#include "model/fileIO.h"
#include "model/tNameList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exactly sized copy, so a read past the end is caught by ASan.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string_view view(text);

    const uint8_t code = tess::CSmfUtil::parseNoteName(view);
    std::string name;
    discard(tess::CSmfUtil::getNoteName(code, name), "fuzz");
    int32_t number = 0;
    tess::CSmfUtil::parseNoteNumber(view, number);

    static const tess::tNameList list({"Fill In AA", "FillA", "Fill 1"});
    (void)list.contains(view, false, false);
    (void)list.contains(view, true, true);

    std::u16string path(text.begin(), text.end());
    std::u16string folder, extension, base;
    tess::fileIO::splitPath(path, folder, extension, base);
    if (folder + base + extension != path)
        __builtin_trap();

    if (size >= 4) {
        const tess::tChordInfo a{0, data[0], data[1], data[2], data[3]};
        const tess::tChordInfo b{0, data[3], data[2], data[1], data[0]};
        uint8_t flags = 0;
        tess::CSmfUtil::compareChordTones(a, b, flags);
        discard(tess::CSmfUtil::getChordName(a, name), "fuzz");
        tess::CSmfUtil::formatChordText(b, name);
    }
    return 0;
}
