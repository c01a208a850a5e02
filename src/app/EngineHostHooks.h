#pragma once
// The style player's host hooks as plain functions: each reads the one main
// window and forwards to it; without a window each does nothing and every
// query answers false (the system-exclusive hook answers the port value).
// They run on whichever thread is inside the player, under its lock.
#include <cstdint>

#include "styleplayer/AccHost.h"

namespace tess::engineHostHooks {

bool filterMixerEvent(uint8_t section, uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2,
                      int32_t* action, int32_t* value);
void sendShortMessage(uint8_t statusNibble, uint8_t channel, uint8_t data1, uint8_t data2);
int32_t sendSysEx(int32_t port, const uint8_t* bytes, uint32_t length);
void sendParameterChange(int32_t port, uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data,
                         uint32_t length);
void setTempo(uint32_t microsPerQuarter);
// printf-style trace text, formatted into 1024 bytes and handed on.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool isStylePartEnabled(uint8_t channel);
bool isSongSequenceMode();
bool isStylePlaying();

// Makes these the player's host and the MIDI accessor's answers; remove()
// takes them back only where they are still installed.
void install();
void remove();

// The player's host object that carries the hooks above.
class WindowEngineHost : public AccHost {
public:
    AccMixerVerdict filterMixerEvent(uint8_t section, uint8_t part, uint8_t status, uint8_t data1, uint8_t data2,
                                     uint8_t* out1, uint8_t* out2, uint8_t* out3) override;
    void sendShortMessage(uint8_t statusNibble, uint8_t channel, uint8_t data1, uint8_t data2) override;
    void sendSysEx(const uint8_t* payload, uint32_t length) override;
    void sendParameterChange(uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data, uint32_t count) override;
    bool isSongSequenceMode() override;
    void setTempo(uint32_t microsPerQuarter) override;
    // The playing and reserved section, the play time and the play state go
    // to the window's views; monitored notes are only counted.
    uint8_t monitorMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
    void notifySectionReserve(uint8_t current, uint8_t next) override;
    void updatePlayTime(uint32_t sectTick, uint32_t beatTick, uint32_t beatLen, uint32_t barTick,
                        uint32_t barLen) override;
    void notifyStylePlay(uint8_t state) override;
};

WindowEngineHost& windowEngineHost();

} // namespace tess::engineHostHooks
