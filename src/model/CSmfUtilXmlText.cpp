/*
 * Turns marker text into a form that can stand inside XML and back again. Both directions build a
 * new string in one left-to-right pass and never rescan their own output, so
 * unescapeXml(escapeXml(s)) gives s back.
 */
#include "model/CSmfUtilXmlText.h"

namespace tess {

std::string CSmfUtilXmlText::escapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // An '&' added here is not escaped again, because the loop reads only the input.
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string CSmfUtilXmlText::unescapeXml(std::string_view text)
{
    struct Entity {
        std::string_view name;
        char ch;
    };
    // Tried in this order; the first that the rest of the text begins with wins.
    static constexpr Entity kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '&') {
            const std::string_view rest = text.substr(i);
            bool matched = false;
            for (const auto& e : kEntities) {
                if (rest.starts_with(e.name)) {
                    out += e.ch;
                    // Skipping the whole entity keeps decoding to one level: "&amp;lt;" becomes
                    // "&lt;", not "<".
                    i += e.name.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += text[i++];
    }
    return out;
}

} // namespace tess
