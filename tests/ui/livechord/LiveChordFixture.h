#pragma once
// The live chord on a fresh state: C "Maj" with bass C, on-bass off, the
// detector cleared, a counting changed callback, an audition style present
// or not, and the engine's last chord readable.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/STYUiLogicAudition.h"
#include "styleplayer/AccEngineState.h"
#include "viewmodels/ChordDetectUpdater2.h"
#include "viewmodels/LiveChord.h"

namespace tess::test {

struct LiveChordValue {
    int root, type, bassRoot, bassType;
    bool operator==(const LiveChordValue&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LiveChordValue& c)
{
    return out << "{" << c.root << ", " << c.type << ", " << c.bassRoot << ", " << c.bassType << "}";
}

class LiveChordFixture : public ::testing::Test {
protected:
    static inline int s_callbacks = 0;

    void SetUp() override
    {
        (void)LiveChord_SetOnBass(false);
        (void)LiveChord_SetChord(0, 0, 0, 0);
        (void)LiveChord_Reset();
        (void)ChordDetectUpdater2::instance().notifyChord(0, 0, 0, 0);
        s_callbacks = 0;
        LiveChord_SetChangedCallback([](int) { ++s_callbacks; });
        STYUiLogic_AuditionStyle().assign(1, 0); // a non-empty image counts as loaded
        g_acc.dwCurChord = kAccChordNone;
    }
    void TearDown() override
    {
        LiveChord_SetChangedCallback(nullptr);
        STYUiLogic_AuditionStyle().clear();
        (void)LiveChord_SetOnBass(false);
        (void)LiveChord_SetChord(0, 0, 0, 0);
    }

    static LiveChordValue current()
    {
        uint8_t r = 0, t = 0, br = 0, bt = 0;
        EXPECT_EQ(LiveChord_GetChord(&r, &t, &br, &bt), 0);
        return {r, t, br, bt};
    }
    // What the style engine was handed last.
    static LiveChordValue engine()
    {
        const uint32_t c = g_acc.dwCurChord;
        return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF),
                static_cast<int>(c >> 24)};
    }
    static std::string name()
    {
        char buffer[20] = {};
        EXPECT_EQ(LiveChord_GetChordName(buffer, sizeof buffer), 0);
        return buffer;
    }
    // A detector report as the facade gives it on the input thread.
    static void report(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType)
    {
        (void)ChordDetectUpdater2::instance().notifyChord(root, type, bassRoot, bassType);
    }
};

} // namespace tess::test
