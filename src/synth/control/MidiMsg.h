#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class MidiReceiver;

inline constexpr std::uint8_t kMakerId = 0x43; // the maker's MIDI manufacturer ID

// One internal event: kind, data 1, data 2, address, in memory order.
struct TgEvent {
    std::uint8_t b[4];
};

// Base of the five message parsers: reads the receiver's current message
// through byteAt, builds at most 256 events and hands them, in order, to the
// control object. Nothing allocates; the events live in the object.
class MidiMsg {
public:
    static constexpr int kMaxEvents = 256;

    virtual ~MidiMsg() = default;
    virtual void parse(MidiReceiver& source);

    int eventCount() const { return m_count; }
    const TgEvent& event(int i) const { return m_events[i]; }

protected:
    virtual void build() = 0;
    void pushEvent(std::uint8_t kind, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3);
    void flushEvents();
    std::uint8_t at(int pos) const;
    int length() const;

    MidiReceiver* m_source = nullptr;

private:
    TgEvent m_events[kMaxEvents] = {};
    int m_count = 0;
};

class MidiChMsg final : public MidiMsg {
protected:
    void build() override;
};

class XgExcData final : public MidiMsg {
protected:
    void build() override;
};

class GmExcData final : public MidiMsg {
protected:
    void build() override;

private:
    void channelPressureDestinations(std::uint8_t base, int firstPair, int pairCount, std::uint8_t channel);
};

class ModelExcData final : public MidiMsg {
protected:
    void build() override;
};

// The editor messages are checked and read but change nothing.
class EditorExcData final : public MidiMsg {
protected:
    void build() override;
};

} // namespace tess::kvsyn::pelmar
