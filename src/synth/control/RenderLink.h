#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar {

class CSvtgIF;

// What the control half may ask the renderer to do. Each is one fixed-size
// command; render applies them in order at the start of a block.
enum class RenderOp : std::uint8_t {
    Start,          // copy the next start snapshot into the record, key on
    KeyOff,
    Retrigger,      // value: damp rate
    PitchOffset,
    Level,
    PanLeft,
    PanRight,
    Send,           // unit 0..3: dry, reverb, chorus, variation
    FilterCutoff,   // unit: filter
    FilterResonance,
    LfoRate,        // unit: LFO
    LfoPitchDepth,
    LfoAmpDepth,
    LfoFilterDepth,
    LfoPitchOffset, // the controllers' depths
    LfoAmpOffset,
    LfoFilterOffset,
    AegSustainFlag,
    AegMode,
    AegAttackRate,
    AegDecay1Rate,
    AegDecay2Rate,
    AegSustainRate,
    AegReleaseRate,
    GlideRate,
    GlideStart,
    PegRate1,
    PegReleaseRate,
    PegReleaseLevel,
    FegRate1,
    FegRate3,
    FegReleaseRate,
    FegReleaseLevel,
    EqualiserBand,  // unit: band; extra: the three coefficients
    OutputRouting,  // value: mode | spare 0 << 8 | spare 1 << 16; unit: flags; extra: the four sends
};

struct RenderCommand {
    RenderOp op;
    std::uint8_t record;
    std::uint8_t unit;
    std::uint8_t pad;
    std::int32_t value;
    std::int16_t extra[4];
};

// What render tells control about one channel record after every block.
struct RecordStatus {
    std::int32_t keyPhase = 0;        // 0 start delay, 1 held, 2 released, 3 idle or damping
    std::int32_t envelopePhase = 0;
    std::int32_t envelopeLevel = 0;
    std::int32_t outputLevel = 0;
    std::uint32_t envelopeTime = 0;
    std::int32_t pitchEnvelopePhase = 0;
    std::int32_t pitchEnvelopeValue = 0;
    std::uint32_t pitchEnvelopeTime = 0;
    std::int32_t filterEnvelopePhase = 0;
    std::int32_t filterEnvelopeValue = 0;
    std::uint32_t filterEnvelopeTime = 0;
    std::int32_t glideValue = 0;
    std::uint32_t startSerial = 0;    // serial of the last start render applied
};

// Single-producer single-consumer ring of trivially copyable items, sized at
// load. The producer writes items and publishes them with flush(); the
// consumer sees only published items.
template <typename T>
class SpscRing {
public:
    explicit SpscRing(std::uint32_t capacityPow2) : m_mask(capacityPow2 - 1), m_items(new T[capacityPow2]) {}

    std::uint32_t freeSpace() const { return m_mask + 1 - (m_pending - m_read.load(std::memory_order_acquire)); }
    // Producer: false when full (nothing written).
    bool push(const T& item)
    {
        if (freeSpace() == 0)
            return false;
        m_items[m_pending & m_mask] = item;
        ++m_pending;
        return true;
    }
    void flush() { m_write.store(m_pending, std::memory_order_release); }
    // Consumer.
    bool pop(T& out)
    {
        const std::uint32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire))
            return false;
        out = m_items[r & m_mask];
        m_read.store(r + 1, std::memory_order_release);
        return true;
    }
    void clear()
    {
        m_pending = 0;
        m_write.store(0);
        m_read.store(0);
    }

private:
    std::uint32_t m_mask;
    std::unique_ptr<T[]> m_items;
    std::uint32_t m_pending = 0;           // producer only
    std::atomic<std::uint32_t> m_write{0}; // published by the producer
    std::atomic<std::uint32_t> m_read{0};  // advanced by the consumer
};

// The one door between the control half and the voice renderer. Control
// (sendMidi, control ticks) writes commands and start snapshots; render (the
// block loop) applies them, then publishes the records' status and the
// records whose sound has ended. Both halves run on the host's audio thread
// here, so when the command ring is full control asks for an early apply
// instead of dropping a command (a lost key-off would hang a note).
class RenderLink {
public:
    static constexpr int kRecords = 32;

    RenderLink();

    void attach(CSvtgIF* renderer);

    // Control side.
    _VTG_CHNL& shadow(int record) { return m_shadow[record]; }
    void start(int record);
    void command(RenderOp op, int record, std::int32_t value, int unit = 0);
    void equaliser(int record, int band, std::int16_t c0, std::int16_t c1, std::int16_t c2);
    // Mode, flags and the six output levels (dry, reverb, chorus, variation, two spares).
    void outputRouting(int record, int mode, int flags, const std::int16_t* levels);
    void flush();
    // Key phase, envelope phase and level as the last block left them.
    const RecordStatus& status(int record) const { return m_status[record]; }
    // Every field, the envelope values asked of the renderer now (between blocks).
    RecordStatus liveStatus(int record) const;
    std::uint32_t startSerial(int record) const { return m_serial[record]; }
    // A start pushed that the last published status does not show yet.
    bool startPending(int record) const { return m_serial[record] != m_status[record].startSerial; }
    // The record's quiet time (hundredths) as the renderer last published it.
    std::uint32_t quietTime(int record) const
    {
        return record >= 0 && record < kRecords ? m_quietTime[record].load(std::memory_order_acquire) : 0;
    }
    // Next record whose sound ended (its start serial in *serial); false when none.
    bool nextFinished(int& record, std::uint32_t& serial);

    // Render side: at the start of every block, then after it.
    void applyPending();
    void publishStatus();

    // Control and render both stopped (sample-rate change, reset).
    void clear();

    std::uint32_t earlyApplies() const { return m_earlyApplies; }
    // The renderer's sample-rate index (0 to 4), which the equaliser lookup takes as its type.
    int sampleRateIndex() const;
    // The renderer's own record (render side; tests read what the commands reached).
    const _VTG_CHNL* rendered(int record) const;

private:
    void pushCommand(const RenderCommand& c);
    void publishQuietTime(int record);
    void apply(const RenderCommand& c);

    CSvtgIF* m_renderer = nullptr;
    _VTG_CHNL m_shadow[kRecords];          // control only
    std::uint32_t m_serial[kRecords] = {}; // control only: starts pushed per record
    SpscRing<RenderCommand> m_commands;
    struct Snapshot {
        _VTG_CHNL record;
        std::uint32_t serial;
    };
    SpscRing<Snapshot> m_snapshots;
    struct Finished {
        std::uint8_t record;
        std::uint32_t serial;
    };
    SpscRing<Finished> m_finished;
    // Render only.
    std::uint32_t m_appliedSerial[kRecords] = {};
    std::int32_t m_lastPhase[kRecords] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; // 1 = ended
    bool m_startedThisBlock[kRecords] = {};
    // Written by render after each block; control reads it (same thread here).
    RecordStatus m_status[kRecords];
    // Written by render when a record gets its voice; read by control at a start.
    std::atomic<std::uint32_t> m_quietTime[kRecords] = {};
    std::uint32_t m_earlyApplies = 0;
};

} // namespace tess::kvsyn::pelmar
