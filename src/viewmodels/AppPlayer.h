#pragma once
// The small glue through which the transport and mixer view-model reaches
// the main window and the core: the voice category of each song channel, the
// mute and solo machines of the style parts and song channels, style volume
// forwarding and the song's play range. GUI thread.
#include <array>
#include <cstddef>
#include <cstdint>

#include "viewmodels/PlayerHost.h"

namespace tess {

class VelbrookCore;

class AppPlayer {
public:
    static constexpr uint8_t kOthers = 26; // voice category "Others"
    // Switch modes.
    static constexpr int kModeEnable = 0;
    static constexpr int kModeAll = 1;
    static constexpr int kModeSolo = 2;

    AppPlayer(PlayerHost* host, VelbrookCore* core) : m_host(host), m_core(core) {}

    uint16_t getTimebase() const;
    int getStyleVolume(int part) const;
    bool hasStyleVolumeMultiValue(int part) const;
    bool isStylePartEnabled(int part) const;
    bool isStyleSolo() const { return state().styleSolo; }
    bool isSequenceChEnabled(int channel) const;
    bool isSequenceSolo() const { return state().sequenceSolo; }
    void setStylePart(int part, bool on, int mode);
    void setSequenceCh(int channel, bool on, int mode);
    void setStyleVolume(int part, int volume);
    void resetStyleVolume(int sectionKind, int part);
    void setPlayPosition(uint32_t tick);
    void setSequencePlayArea(uint32_t begin, uint32_t end);
    void stopAndRewind();
    void stylePlayStop();
    void updateVoiceCategory(int channel, int msb, int lsb, int program);
    void updateForSong();
    uint8_t voiceCategory(int channel) const { return m_voiceCategory[static_cast<std::size_t>(channel & 15)]; }

    static uint8_t categoryOf(int msb, int lsb, int program);
    static constexpr int kDrumChannel = 9;

private:
    PlayerEnableState& state() const { return m_host ? m_host->enableState() : m_ownState; }
    void setChannel(PlayerEnableState& s, int channel, bool on);

    PlayerHost* m_host;
    VelbrookCore* m_core;
    std::array<uint8_t, 16> m_voiceCategory{};
    // Used only without a host.
    mutable PlayerEnableState m_ownState;
};

} // namespace tess
