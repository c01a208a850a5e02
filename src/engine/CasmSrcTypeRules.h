#pragma once
// The rules that set a channel table's source chord type from the part's
// note-conversion rule, its channel-table code and the section's key. Shared
// by the combiners and the free CASM builders.
#include "document/CFabricateSec.h"

#include <cstdint>

namespace tess::casmrules {

inline constexpr uint8_t kTypeMaj = 0;
inline constexpr uint8_t kTypeMaj7 = 2;
inline constexpr uint8_t kTypeMin = 8;
inline constexpr uint8_t kTypeMin11 = 14;

// From the main record's conv code; `lowNote`: the channel has notes at 48
// or below (decides "Stable min11 Low cut").
uint8_t srcTypeByConv(uint8_t srcType, uint8_t conv, bool lowNote);
// From the main record's ctab code; the intro bass and major-minor tables
// follow the key (12..23 minor).
uint8_t srcTypeByCtab(uint8_t srcType, uint8_t ctab, uint8_t conv, uint8_t key);

// The section's key by its key-signature source: 1 estimated, 2 manual,
// anything else the song's. 0..11 major, 12..23 minor, 24 none.
uint8_t sectionKey(const CFabricateSec& sections, int32_t index);

// Channels that can carry a table: a table's source channel is one byte.
int32_t tableChannelCount(const CFabricateSec& sections, int32_t index);

} // namespace tess::casmrules
