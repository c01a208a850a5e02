#pragma once

// A tiny SoundFont converted to a wave-table image, with the places in it the
// converter tests read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Sf2Builder.h"
#include "Sf2Reader.h"
#include "WaveTableWriter.h"
#include "synth/CKvsynIF.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::tooltest {

// Generator numbers and amounts, as a zone lists them.
using Gens = std::vector<std::pair<std::uint16_t, std::int16_t>>;

struct ConvertedImage {
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* bank() const
    {
        namespace lay = kvsyn::pelmar::layout;
        return bytes.data() + kvsyn::kWaveTableHeaderLength +
               lay::u32(bytes.data() + kvsyn::kWaveTableLengthField);
    }
    // The first wave entry of group g: 0 the melodic voice, 1 the kit.
    const std::uint8_t* entry(int g) const
    {
        namespace lay = kvsyn::pelmar::layout;
        const std::uint8_t* b = bank();
        return b + lay::u32(b + lay::u32(b + lay::kHGroupTable) + 4 * static_cast<std::uint32_t>(g)) +
               lay::kGroupHeader;
    }
    const std::uint8_t* waveRecord() const
    {
        namespace lay = kvsyn::pelmar::layout;
        return bank() + lay::u32(bank() + lay::kHWaveData);
    }
    // The kit's record for a note (13..91).
    const std::uint8_t* kitNote(int note) const
    {
        namespace lay = kvsyn::pelmar::layout;
        const std::uint8_t* b = bank();
        return b + lay::u32(b + lay::u32(b + lay::kHDrumTable)) +
               static_cast<std::uint32_t>(note - lay::kDrumFirstNote) * lay::kDrumRecord;
    }
    int i16At(int g, int at) const { return static_cast<std::int16_t>(kvsyn::pelmar::layout::u16(entry(g) + at)); }
};

// `period`: the sine's length in samples.
inline ConvertedImage convert(const Sf2Builder& builder, int period = 100)
{
    Sf2Builder b = builder;
    const auto sf2 = b.build(period);
    tools::Sf2File sf;
    std::string error;
    ConvertedImage img;
    EXPECT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
    tools::ConversionReport report;
    EXPECT_TRUE(tools::buildWaveTable(sf, img.bytes, report, error)) << error;
    return img;
}

} // namespace tess::tooltest
