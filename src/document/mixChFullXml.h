#pragma once
// The mixer record element with all nine values. The plain record element
// keeps only msb, lsb, pro and volume; the song and style mixers also need
// pan and the sends, or their edits would be lost on every save and undo.
// The extra values are extra child elements, so a reader that knows only the
// four skips them.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/mixerChSetting.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

// The record element of writeMixChXml with "flag", "pan", "revSend",
// "choSend" and "varSend" added before its end line. Always 0.
Result writeMixChFullXml(const mixerChSetting& record, std::string_view name, int32_t index,
                         tXmlLines& out);

// readMixChXml plus the five extra values; values outside 0..255 leave a
// field unchanged. Always 0.
Result readMixChFullXml(mixerChSetting& record, const std::vector<CXmlNode>& children);

} // namespace tess
