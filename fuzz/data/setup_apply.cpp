// Applies a stream of events built from arbitrary bytes to the editing and
// playback setup states, then writes the editing setup as its element.
// Each event: kind, channel, data 1, data 2, meta type, length, data bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/CEvnt.h"
#include "model/CSetupDataAllShort.h"
#include "model/CSmfUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr uint8_t kStatus[] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xF7, 0xFF};
    tess::CSetupData edit(true);
    tess::CSetupDataAllShort play(false);
    tess::CSetupDataAllShort playAll(true);
    size_t pos = 0;
    while (size - pos >= 6) {
        const uint8_t* h = data + pos;
        pos += 6;
        const uint32_t length = h[5] < size - pos ? h[5] : static_cast<uint32_t>(size - pos);
        tess::CEvnt event;
        discard(event.setStatus(h[0] < 0xF0 ? kStatus[h[0] % 10] : h[0]), "fuzz");
        discard(event.setChannel(h[1]), "fuzz");
        discard(event.setDataBytes(h[2], h[3], 0, 0), "fuzz");
        discard(event.setMetaType(h[4]), "fuzz");
        discard(event.setData(data + pos, length), "fuzz");
        pos += length;
        discard(tess::CSmfUtil::applyEventToSetup(&event, edit), "fuzz");
        discard(tess::CSmfUtil::applyPlayEventToSetup(&event, play), "fuzz");
        discard(tess::CSmfUtil::applyPlayEventToAllShortSetup(&event, playAll), "fuzz");
    }
    std::vector<std::string> lines;
    discard(edit.writeXml(lines), "fuzz");
    return 0;
}
