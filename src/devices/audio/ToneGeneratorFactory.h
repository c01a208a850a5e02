#pragma once
// The maker the program uses for the synthesizer port's tone generator.
#include "devices/audio/ToneGeneratorIF.h"

namespace tess {

ToneGeneratorMaker defaultToneGeneratorMaker();

} // namespace tess
