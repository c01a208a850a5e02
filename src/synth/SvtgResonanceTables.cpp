/*
 * Turns a type and an index into a resonance ceiling: resonanceGroupOfType picks the group, and
 * resonanceCeiling evaluates that group's curve. Groups 0 and 2 rise with the index and then stay
 * flat, at 4095 in the normal range and 4032 in the wide one; the other groups get a constant.
 */
#include "synth/SvtgResonanceTables.h"

#include <algorithm>
#include <iterator>

namespace tess::kvsyn::pelmar::svtg {

namespace {

constexpr std::int16_t kLowPassNormal[33] = {
    3839, 3847, 3854, 3861, 3868, 3877, 3883, 3892, 3901, 3905, 3915, 3921, 3926, 3927, 3928, 3929, 3936,
    3950, 3957, 3964, 3966, 3979, 3985, 3993, 4000, 4013, 4025, 4039, 4048, 4066, 4076, 4087, 4095};

// Wide range, indices 33 to 128.
constexpr std::int16_t kLowPassWideUpper[] = {
    3843, 3847, 3851, 3855, 3859, 3863, 3867, 3870, 3874, 3878, 3880, 3882, 3885, 3888, 3890, 3892,
    3895, 3898, 3901, 3904, 3908, 3911, 3914, 3918, 3922, 3925, 3929, 3932, 3935, 3938, 3941, 3944,
    3946, 3948, 3950, 3952, 3954, 3956, 3958, 3960, 3962, 3964, 3966, 3968, 3968, 3969, 3969, 3970,
    3973, 3976, 3979, 3982, 3983, 3984, 3985, 3986, 3991, 3994, 3996, 3998, 3998, 3999, 3999, 4000,
    4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4008, 4009, 4009, 4010, 4012, 4014, 4015, 4016,
    4017, 4018, 4019, 4020, 4020, 4021, 4021, 4022, 4024, 4026, 4027, 4028, 4029, 4030, 4031, 4032};
static_assert(std::size(kLowPassWideUpper) == 96);

std::int32_t lowPass(bool wide, int i)
{
    if (!wide)
        return i <= 32 ? kLowPassNormal[i] : 4095;
    // Joins the upper table without a jump: index 32 gives 4095 - 256 = 3839 and index 33 gives
    // 3843.
    if (i <= 32)
        return kLowPassNormal[i] - 256;
    if (i <= 128)
        return kLowPassWideUpper[i - 33];
    return 4032;
}

std::int32_t bandGroup(bool wide, int i)
{
    if (!wide)
        return std::min(3840 + 8 * i, 4095);
    if (i <= 32)
        return 3584 + 8 * i;
    // The slope halves at each joint and the pieces meet: 3840 at index 32, 3968 at 64, 4032 at
    // 96.
    if (i <= 64)
        return 3840 + 4 * (i - 32);
    if (i <= 96)
        return 3968 + 2 * (i - 64);
    return 4032;
}

} // namespace

int resonanceGroupOfType(int type)
{
    switch (type) {
    case 0:
    case 8: return 0;
    case 1:
    case 5: return 1;
    case 2:
    case 3:
    case 4:
    case 9: return 2;
    default: return 3;
    }
}

std::int32_t resonanceCeiling(int group, bool wide, int index)
{
    // lowPass reads its tables with no lower bound check, so a negative index must be stopped
    // here.
    const int i = std::clamp(index, 0, 255);
    switch (group) {
    case 0: return lowPass(wide, i);
    case 2: return bandGroup(wide, i);
    default: return wide ? 3576 : 3832; // types 1 and 5 are silent here; any table will do
    }
}

} // namespace tess::kvsyn::pelmar::svtg
