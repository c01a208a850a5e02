#pragma once
// The scheduler: step lengths, beats and bars, section ends and switches,
// and the section and style starts.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

void acc_InitScheduler(AccPlayState& state) noexcept;
void acc_BeatStep() noexcept;
uint32_t acc_ScheduleStep() noexcept;
uint32_t acc_AdvanceTime(uint32_t step) noexcept;
void acc_SetPosition(uint32_t tick) noexcept;
void acc_SetCurrentSection() noexcept;
uint8_t acc_NextAfterSection() noexcept;
void acc_StartNextSection() noexcept;
void acc_StartStyle() noexcept;
void acc_AfterSectionStart() noexcept;

// Section kinds (index 0-19).
constexpr bool accIsFill(uint32_t s) noexcept
{
    return (s >= 4 && s <= 7) || (s >= 16 && s <= 19);
}
constexpr bool accIsIntro(uint32_t s) noexcept
{
    return s >= 8 && s <= 11;
}
constexpr bool accIsEnding(uint32_t s) noexcept
{
    return s >= 12 && s <= 15;
}
constexpr char accSectionStartMode(uint32_t s) noexcept
{
    return accIsFill(s) ? 'M' : 'T';
}

} // namespace tess
