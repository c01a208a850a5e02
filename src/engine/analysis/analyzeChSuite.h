#pragma once
// Describes every bar by which channels sound in it and in what role. Each
// channel first gets a role from how long its stretches of playing are; then
// each bar's channel states make a suite id, one-bar islands are merged into
// the stretch beside them, and the suites are sorted by size. All work is
// done by the constructor; applyRoles copies the roles into the song.
#include "document/CInfoSmf.h"
#include "engine/analysis/tChSuite.h"
#include "model/CBarFlags.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tess {

class OrvathConfig;

// Channel roles (tTrkRole).
enum tTrkRole : uint8_t { kRoleBone = 0, kRoleMelody = 1, kRoleGrace = 2, kRoleNone = 3 };

class analyzeChSuite {
public:
    static constexpr int kChannels = 16;

    // Does nothing but set up when `stepTicks` is 0. The configuration and
    // the trace list are kept for the stages that follow; neither is read.
    analyzeChSuite(const CInfoSmf& smfInfo, const OrvathConfig* config, const CBarFlags& barFlags,
                   std::vector<tBarChSuite>& chSuiteList, std::vector<tChSuite>& chSuiteOrder, int32_t stepTicks,
                   std::vector<std::string>* trace = nullptr);
    virtual ~analyzeChSuite() = default;

    // Writes the role of every channel below 16 into the song's records.
    void applyRoles(std::vector<CTrkInfo>& trkInfo) const;

    const std::array<uint8_t, kChannels>& getRoles() const { return roles; }
    int32_t getLongRunMin() const { return longRunMin; }

private:
    using ChFlags = std::array<uint8_t, kChannels>;
    struct tBarActivity {
        ChFlags secondHalf{};
        ChFlags firstHalf{};
        ChFlags afterFirstStep{};
        ChFlags firstQuarter{};
        ChFlags afterFirstQuarter{};
    };
    struct tChRun {
        int32_t startBar = 0;
        int32_t barCount = 0;
        uint8_t startsInFirstHalf = 0;
        uint8_t spare = 0;
        uint8_t soundsOn = 0;
    };

    void measureBars();
    void findRuns();
    void assignRoles();
    void buildSuites();
    void smoothIslands();
    void resolveIsland(int32_t k, bool& mergeLeft, bool& mergeRight) const;
    void mergeIntoLeft(int32_t k, int32_t v);
    void mergeIntoRight(int32_t k, int32_t v);

    bool sounds(int32_t bar, int c) const;
    bool has(int32_t bar) const;
    int32_t L(int32_t bar) const;
    uint8_t state(int32_t bar, int c) const;
    const tBarActivity* activity(int32_t bar) const;

    const CInfoSmf& info;
    const OrvathConfig* config;
    const CBarFlags& flags;
    std::vector<tBarChSuite>& list;
    std::vector<tChSuite>& order;
    std::array<uint8_t, kChannels> roles;
    std::vector<tBarActivity> barActivity;
    std::array<std::vector<tChRun>, kChannels> chRuns;
    int32_t longRunMin = 0;
    int32_t stepTicks;
};

} // namespace tess
