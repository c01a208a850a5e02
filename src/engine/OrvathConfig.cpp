/*
 * Copies the option fields to and from a flat byte array through one table of member pointers, so
 * both directions share an order and a round trip gives back equal options.
 */
#include "engine/OrvathConfig.h"

namespace tess {

namespace {

using O = tOrvathOptions;
// Field order of the block.
constexpr uint8_t O::*kFields[O::kByteCount] = {
    &O::qnt,           &O::asgnInterlude,  &O::progSfx,          &O::progSynthDrum,   &O::allowCrossAsgn,
    &O::allowSubMelody, &O::notTranspose,  &O::variableMeter,    &O::autoScroll,      &O::snapBarLineStart,
    &O::snapBarLineEnd, &O::keySigAffect,  &O::consolidateChordDetect, &O::introTest, &O::convSelFree,
    &O::inhibitHasPbForPart, &O::asgnSoloMelody, &O::estimateSplit, &O::xgonAsSmfPlay, &O::atrb,
    &O::forceConvMode, &O::maxLenMain,     &O::maxLenFill,       &O::maxLenIntro,     &O::maxLenEnding,
    &O::limitLenFill,  &O::defaultConvMode, &O::nextLocationMode};

} // namespace

// The position in kFields is the position in the array: qnt lands in byte 0, maxLenMain in byte 21
// and nextLocationMode in byte 27.
tOrvathOptions::Bytes tOrvathOptions::toBytes() const noexcept
{
    Bytes b{};
    for (std::size_t i = 0; i < kByteCount; ++i)
        b[i] = this->*kFields[i];
    return b;
}

// Values are stored as given, so the caller keeps each byte within its field's range.
void tOrvathOptions::fromBytes(const Bytes& b) noexcept
{
    for (std::size_t i = 0; i < kByteCount; ++i)
        this->*kFields[i] = b[i];
}

OrvathConfig::~OrvathConfig() = default;

} // namespace tess
