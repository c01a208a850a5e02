#pragma once
// The song sequencer: a thread that walks track 0 of the song image, keeps
// the channel set-up the song has established up to the play position,
// chases it on start and seek, and queues every event for the output thread
// with the microsecond at which it falls due. It runs ahead of real time by
// at most six queued records.
//
// Threads: the window's calls arrive on the GUI thread; run() is the
// sequencer thread; the output thread is CMidiProcessor2. The song and sent
// states, the chase flags, the event list and the feed position are guarded
// by m_stateMutex, which every feed step and every GUI-thread mixer call
// takes, so the two never work on them at once. m_processorMutex is held
// around every restart and stop of the output thread; the two are never
// held together.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "devices/sequencer/CMidiProcessor2.h"
#include "devices/sequencer/TempoMap.h"
#include "devices/sequencer/WorkerThread.h"
#include "model/CSetupDataAllShort.h"
#include "model/ResultCode.h"

namespace tess {

class CEvnt;
class CSmf;
class mixerEditorForSmf;

class MidiMngr {
public:
    static constexpr int kStopAsked = 0;
    static constexpr int kStopEnd = 1;
    static constexpr int kStopRestart = 2;
    static constexpr uint64_t kNoEnd = ~uint64_t{0};

    MidiMngr(const CSmf* song, const mixerEditorForSmf* mixer);
    virtual ~MidiMngr();

    void startPlay();
    void stopPlay(int reason);
    bool setPlayArea(int32_t a, int32_t b);
    void getPlayArea(int32_t& start, int32_t& end) const;
    bool hasPlayArea() const { return m_hasArea.load(); }
    void setSongEndTicks(int32_t ticks) { m_songEndTicks.store(ticks); }
    int32_t songEndTicks() const { return m_songEndTicks.load(); }
    void setChannelEnabled(int32_t channel, bool enabled);
    // Kind 0 voice (a, b, c = bank MSB, LSB, program), 1..5 controller 7, 10,
    // 91, 93, 94 with value a; 0xFF means unset.
    void sendMixerValue(int32_t channel, int32_t kind, uint8_t a, uint8_t b, uint8_t c);
    void invalidateChase();
    void resendMixerSetup();
    bool isPlaying() const { return m_thread.isRunning(); }
    // Holds the state lock while the GUI thread writes what the feed steps
    // read (the song mixer): no feed step runs until the lock is released.
    // Hold it briefly, and never across a call into the sequencer.
    [[nodiscard]] std::unique_lock<std::mutex> lockState() const { return std::unique_lock<std::mutex>(m_stateMutex); }
    // Every time reading of the sequencer.
    virtual uint64_t currentTime() const;

    CMidiProcessor2& processor() { return m_processor; }

private:
    void run();
    // All below: under m_stateMutex.
    void playLoop();
    void seek();
    uint32_t pushQueue();
    Result dispatch(const CEvnt* e, uint64_t now, bool& stop);
    Result chaseCheck(uint64_t now, uint8_t ch);
    void waitMicroseconds(uint64_t us) const;

    void queueRecord(uint8_t kind, std::vector<uint8_t> bytes);
    Result addMidiEvent(uint8_t status, uint8_t d1, uint8_t d2);
    Result addSysExEvent(const uint8_t* afterF0, size_t length);
    Result addControlEvent(uint8_t ch, uint8_t cc, uint8_t v);
    Result addProgramEvent(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t prog);
    Result addRpnEvent(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t v);
    Result addNrpnEvent(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t v);
    // Queues a parameter-number select (controllers `msbCc`, `lsbCc`) and its
    // data entry, and records them as sent.
    void queueParameter(uint8_t ch, uint8_t msbCc, uint8_t lsbCc, uint8_t msb, uint8_t lsb, uint8_t v);
    Result addAftertouchEvent(uint8_t ch, uint8_t v);
    Result addPitchBendEvent(uint8_t ch, uint16_t v);
    Result addXgParam2Event(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t a, uint8_t b);
    Result addXgParam1(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v, bool record);
    Result addChaseEvent(uint64_t time, bool withChannel, uint8_t ch);
    Result chasePrograms();
    Result chaseDrumSetups();
    Result chaseGlobalSetup();
    Result chaseReverb();
    Result chaseChorus();
    Result chaseVariation();
    Result chaseInsertionEffects();
    Result chaseChannelSetup(uint8_t ch);
    tVoice songVoice(uint8_t ch, bool& complete) const;
    uint8_t editedControl(uint8_t ch, uint8_t cc, uint8_t value) const;

    const CSmf* m_song;
    const mixerEditorForSmf* m_mixer;
    mutable std::mutex m_stateMutex;
    CSetupDataAllShort m_songState{false};
    CSetupDataAllShort m_sentState{false};
    std::array<bool, 16> m_channelChased{};
    bool m_programsChased = false;
    bool m_globalChased = false;
    std::atomic<int32_t> m_state{0};
    CMidiProcessor2 m_processor;
    std::mutex m_processorMutex;
    uint64_t m_currentTicks = 0;
    uint64_t m_offsetTicks = 0;  // set before the thread starts
    uint64_t m_endTicks = kNoEnd; // set before the thread starts
    std::vector<const CEvnt*> m_events;
    size_t m_next = 0;
    std::array<std::atomic<bool>, 16> m_channelEnabled;
    std::atomic<int32_t> m_areaStart{0};
    std::atomic<int32_t> m_areaEnd{-1};
    std::atomic<int32_t> m_songEndTicks{0};
    std::atomic<bool> m_hasArea{false};
    uint64_t m_startTime = 0;
    TempoMap m_tempoMap; // built before the thread starts
    WorkerThread m_thread;
};

// Where the sequencer reports: the position in ticks (sequencer thread) and
// the stop reason (the stopping thread). Installed by the C-style layer.
using SequencerPositionCallback = void (*)(uint32_t ticks);
using SequencerStopCallback = void (*)(int32_t reason);
void setSequencerPositionCallback(SequencerPositionCallback callback);
void addSequencerStopCallback(SequencerStopCallback callback);
void clearSequencerStopCallbacks();

} // namespace tess
