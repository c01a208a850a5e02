/*
 * Builds one dense style in memory and returns its serialized bytes, so that benchmarks can load
 * it without a file on disk. Section objects with their channel tables are made first, then a
 * single track whose markers carry the same section names in the same order. Both loops walk
 * kSecKindNames, which keeps tables and markers matched. The style is written out only after track
 * and sections are attached.
 */
#pragma once
// A large style built with the engine core's writer: 20 sections of 20
// bars, sixteenth notes on all 16 channels, 16 channel tables per section.
#include "engine/CSmfStyle.h"
#include "model/NameTables.h"
#include "support/EventBuilders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using namespace tess;
using test::newEvent;
using test::newTextMeta;

inline std::vector<uint8_t> largeStyle()
{
    // `owned` keeps the sections alive while `sections` holds the plain pointers that setSections
    // takes. `style` is declared later and so destroyed first, before the sections go.
    std::vector<std::unique_ptr<CSection>> owned;
    std::vector<CSection*> sections;
    for (const auto name : kSecKindNames) {
        auto s = std::make_unique<CSection>();
        discard(s->setNames({std::string(name)}), "bench");
        for (uint8_t ch = 0; ch < 16; ++ch) {
            auto* t = new CCtabData;
            discard(t->setChunkId(reinterpret_cast<const uint8_t*>("Ctb2"), 4), "bench");
            discard(t->setSrcCh(ch), "bench");
            // Sixteen sources fold onto destinations 8 to 15, so channels 0 and 8 both go to 8.
            discard(t->setDstCh(uint8_t(8 + ch % 8)), "bench");
            discard(t->setName(reinterpret_cast<const uint8_t*>("Chord1"), 6), "bench");
            static constexpr uint8_t kNoteMute[2] = {0x0F, 0xFF};
            static constexpr uint8_t kChordMute[5] = {0x07, 0xFF, 0xFF, 0xFF, 0xFF};
            discard(t->setNoteMute(kNoteMute, 2), "bench");
            discard(t->setChordMute(kChordMute, 5), "bench");
            discard(t->setSrcType(2), "bench");
            discard(t->setMidHigh(127), "bench");
            for (uint32_t r = 0; r < 3; ++r) {
                // Channels 2, 5, 8, 11 and 14 get rule 0 with table 2, the others rule 1 with
                // table 0, so both pairs occur in every section.
                discard(t->setTransRule(r, uint8_t(ch % 3 == 2 ? 0 : 1)), "bench");
                discard(t->setTransTable(r, uint8_t(ch % 3 == 2 ? 2 : 0)), "bench");
                discard(t->setHiKey(r, 7), "bench");
                discard(t->setRetrigRule(r, uint8_t(1 + ch % 4)), "bench");
            }
            for (uint32_t r = 0; r < 3; ++r)
                discard(t->setHiLim(r, 0x7F), "bench");
            discard(s->addCtab(t), "bench");
        }
        // The plain pointer is taken before the move, which leaves `s` null.
        sections.push_back(s.get());
        owned.push_back(std::move(s));
    }
    CSmfStyle style;
    discard(style.setHead(CHead(0, 1, 480)), "bench");
    auto* trk = new CTrk;
    discard(style.push(trk), "bench");
    discard(trk->insertEvent(newTextMeta(0, 0x06, "SFF2")), "bench");
    // At 480 ticks per quarter a four-quarter bar is 1920 ticks, so the first section starts after
    // one empty bar and the second at 1920 + 38400 = 40320.
    uint32_t t = 1920;
    for (const auto name : kSecKindNames) {
        discard(trk->insertEvent(newTextMeta(t, 0x06, name)), "bench");
        // Sixteenths on every channel for 20 bars.
        for (uint32_t step = 0; step < 20 * 16; ++step)
            for (uint8_t ch = 0; ch < 16; ++ch) {
                // Keys run from 36 to 83 and wrap: channel 0 plays 36 at step 0, 83 at step 47 and
                // 36 again at step 48. Each channel is one key ahead of the one before.
                const uint8_t note = uint8_t(36 + (step + ch) % 48);
                discard(trk->insertEvent(newEvent(t + step * 120, 0x90, ch, note, 100)), "bench");
                // A note-on with velocity 0 ends the note, 60 ticks before the next step.
                // Insertion is not in time order: this event precedes the next channel's note-on
                // at the earlier tick.
                discard(trk->insertEvent(newEvent(t + step * 120 + 60, 0x90, ch, note, 0)), "bench");
            }
        t += 20 * 1920;
    }
    // `t` now stands at the end of the last section, so the end-of-track event closes its full 20
    // bars.
    auto* eot = new CEvnt;
    discard(eot->setStatus(0xFF), "bench");
    discard(eot->setMetaType(0x2F), "bench");
    discard(eot->setTime(t), "bench");
    discard(trk->insertEvent(eot), "bench");
    discard(style.setSections(sections), "bench");
    std::vector<uint8_t> bytes;
    discard(style.writeToBytes(bytes), "bench");
    return bytes;
}


} // namespace bench
