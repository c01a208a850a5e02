#pragma once
// Chord change and retrigger: what each part does with its sounding notes
// when the player's chord changes during play.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

void acc_AllPartsChordChange(uint32_t packedChord) noexcept;
void acc_PartChordChange(AccPartChannel& part, uint32_t packedChord) noexcept;
void acc_PartResume(AccPartChannel& part) noexcept;
void acc_PartResumeDrums(AccPartChannel& part) noexcept;

} // namespace tess
