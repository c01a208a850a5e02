#pragma once
// Four-voice analysis: low clusters, the top set and its classification.
#include <cstdint>

void pryne_FourVoices();
uint8_t pryne_TopPairKind();
