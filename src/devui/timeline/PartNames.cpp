/*
 * Builds the channel labels from the code itself and looks the rest up in a table kept in code
 * order, so code 10 reads entry 2, "Bass".
 */
#include "devui/timeline/PartNames.h"

#include <array>

namespace tess::devui {

QString partLabel(int code)
{
    static constexpr std::array<const char*, 8> kStyleParts = {"AddDrum", "MainDrum", "Bass", "C1",
                                                               "C2",      "PAD",      "P1",   "P2"};
    if (code >= 0 && code < 8)
        return QStringLiteral("ch%1").arg(code + 1);
    if (code >= 8 && code < 16)
        return QString::fromLatin1(kStyleParts[static_cast<size_t>(code - 8)]);
    return {};
}

} // namespace tess::devui
