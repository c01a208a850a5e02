/*
 * Carries note starts and parameter changes from control to the voice renderer, and note ends and
 * envelope state back. Control fills a record's shadow, then start() queues a copy of it and a
 * Start command; other changes are queued as small commands. After flush() they become visible,
 * applyPending() carries them out in order before a block, and publishStatus() reports after it. A
 * serial per record ties each start to its status and its end, so calls must keep that order.
 */
#include "synth/control/RenderLink.h"

#include "synth/CSvtgIF.h"

namespace tess::kvsyn::pelmar {

namespace {
// SpscRing finds a slot by masking with capacity minus one, so each capacity must be a power of
// two.
constexpr std::uint32_t kCommandCapacity = 4096;
constexpr std::uint32_t kSnapshotCapacity = 64;
constexpr std::uint32_t kFinishedCapacity = 64; // one per record is enough; kept a power of two
} // namespace

RenderLink::RenderLink()
    : m_commands(kCommandCapacity), m_snapshots(kSnapshotCapacity), m_finished(kFinishedCapacity)
{
}

void RenderLink::attach(CSvtgIF* renderer)
{
    // Quiet times are published for all records at once, so quietTime() has a value before a
    // record's first start; a null renderer publishes 0.
    m_renderer = renderer;
    for (int i = 0; i < kRecords; ++i)
        publishQuietTime(i);
}

void RenderLink::publishQuietTime(int record)
{
    const std::uint32_t t =
        m_renderer ? m_renderer->quietTime(m_renderer->channelRecord(static_cast<std::uint16_t>(record))) : 0;
    // Pairs with the acquire load in quietTime().
    m_quietTime[record].store(t, std::memory_order_release);
}

void RenderLink::pushCommand(const RenderCommand& c)
{
    // applyPending() sees only published items, hence the flush before it. Everything queued
    // earlier is applied before c goes in, so the order of commands holds even on overflow.
    if (!m_commands.push(c)) {
        // Full: both halves are on this thread, so apply what is queued now.
        flush();
        applyPending();
        ++m_earlyApplies;
        (void)m_commands.push(c); // room now: the ring was just emptied
    }
}

// The shadow must be complete before this call: it is copied here, and later edits to it do not
// reach the started voice, which then needs commands.
void RenderLink::start(int record)
{
    if (record < 0 || record >= kRecords)
        return;
    // Raised before the copy so the snapshot carries the new serial; startPending() stays true
    // until a published status shows the same number.
    ++m_serial[record];
    if (!m_snapshots.push({m_shadow[record], m_serial[record]})) {
        flush();
        applyPending();
        ++m_earlyApplies;
        (void)m_snapshots.push({m_shadow[record], m_serial[record]}); // emptied above
    }
    // The snapshot goes in before its command. If this push overflows, the early apply pops one
    // snapshot for each older Start and leaves the new one for the command still to be queued.
    pushCommand({RenderOp::Start, static_cast<std::uint8_t>(record), 0, 0, 0, {}});
}

void RenderLink::command(RenderOp op, int record, std::int32_t value, int unit)
{
    if (record < 0 || record >= kRecords)
        return;
    pushCommand({op, static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(unit), 0, value, {}});
}

void RenderLink::equaliser(int record, int band, std::int16_t c0, std::int16_t c1, std::int16_t c2)
{
    if (record < 0 || record >= kRecords)
        return;
    pushCommand({RenderOp::EqualiserBand, static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(band), 0, 0,
                 {c0, c1, c2, 0}});
}

RecordStatus RenderLink::liveStatus(int record) const
{
    // An index out of range gets a copy of record 0's stored status, which keeps the array access
    // in bounds. For a valid record, key phase, envelope phase, envelope level and start serial
    // stay as the last block left them; the other fields are asked of the renderer now.
    RecordStatus s = m_status[record < 0 || record >= kRecords ? 0 : record];
    if (!m_renderer || record < 0 || record >= kRecords)
        return s;
    _VTG_CHNL* r = m_renderer->channelRecord(static_cast<std::uint16_t>(record));
    s.outputLevel = m_renderer->outputLevel(r);
    s.envelopeTime = m_renderer->envelopeTime(r);
    s.pitchEnvelopePhase = m_renderer->pitchEnvelopePhase(r);
    s.pitchEnvelopeValue = m_renderer->pitchEnvelopeValue(r);
    s.pitchEnvelopeTime = m_renderer->pitchEnvelopeTime(r);
    s.filterEnvelopePhase = m_renderer->filterEnvelopePhase(r);
    s.filterEnvelopeValue = m_renderer->filterEnvelopeValue(r);
    s.filterEnvelopeTime = m_renderer->filterEnvelopeTime(r);
    s.glideValue = m_renderer->glideValue(r);
    return s;
}

void RenderLink::outputRouting(int record, int mode, int flags, const std::int16_t* levels)
{
    if (record < 0 || record >= kRecords)
        return;
    // The four sends fill extra, so mode and the two spare levels share value, eight bits each.
    // Mode 2 with spares 16 and 1 gives 2 + 4096 + 65536 = 69634; apply() takes them apart again.
    // levels must hold six entries, and only the low byte of the last two survives.
    const std::int32_t value = (mode & 0xFF) | (levels[4] & 0xFF) << 8 | (levels[5] & 0xFF) << 16;
    pushCommand({RenderOp::OutputRouting, static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(flags), 0, value,
                 {levels[0], levels[1], levels[2], levels[3]}});
}

const _VTG_CHNL* RenderLink::rendered(int record) const
{
    return m_renderer && record >= 0 && record < kRecords ? m_renderer->channelRecord(static_cast<std::uint16_t>(record))
                                                          : nullptr;
}

int RenderLink::sampleRateIndex() const { return m_renderer ? m_renderer->sampleRateIndex() : 0; }

void RenderLink::flush()
{
    // Snapshots are published before commands, so a consumer that sees a Start also finds its
    // snapshot.
    m_snapshots.flush();
    m_commands.flush();
}

bool RenderLink::nextFinished(int& record, std::uint32_t& serial)
{
    // When nothing is queued, record and serial are left unchanged. The serial lets a caller tell
    // the end of an older note from that of the note now on the record.
    Finished f{};
    if (!m_finished.pop(f))
        return false;
    record = f.record;
    serial = f.serial;
    return true;
}

void RenderLink::applyPending()
{
    if (!m_renderer)
        return;
    RenderCommand c{};
    bool started = false;
    while (m_commands.pop(c)) {
        apply(c);
        // Key-ons are committed once after the whole queue, so all starts of one pass go together,
        // with the commands queued behind them already applied.
        started = started || c.op == RenderOp::Start;
    }
    if (started)
        m_renderer->commitKeyOns();
}

void RenderLink::apply(const RenderCommand& c)
{
    _VTG_CHNL* r = m_renderer->channelRecord(c.record);
    if (!r)
        return;
    // Keeps the low 16 bits, so -1 travels as 65535. Operations that need the full width, such as
    // LfoRate and AegMode, use c.value instead.
    const auto v16 = static_cast<std::uint16_t>(c.value);
    switch (c.op) {
    case RenderOp::Start: {
        // Snapshots carry no order of their own: each Start takes the oldest one, so exactly one
        // must be popped per Start.
        Snapshot s{};
        if (!m_snapshots.pop(s))
            return;
        // The assignment below overwrites the whole record, including its index and owner. These
        // belong to the renderer's own record, not to control's shadow, so they are saved and put
        // back.
        const std::uint16_t index = r->recordIndex;
        CSvtgIF* owner = r->owner;
        *r = s.record;
        r->recordIndex = index;
        r->owner = owner;
        // publishStatus() copies this serial into the status, which ends startPending() after the
        // block. The flag set next lets a sound that starts and ends inside one block still be
        // reported.
        m_appliedSerial[c.record] = s.serial;
        m_startedThisBlock[c.record] = true;
        // Must follow the copy, which would overwrite anything keyOn changes in the record.
        m_renderer->keyOn(r, 0, 0);
        publishQuietTime(c.record); // the voice's window follows the sample rate
        break;
    }
    case RenderOp::KeyOff: m_renderer->keyOff(r, 126, 128); break;
    case RenderOp::Retrigger: m_renderer->retrigger(r, v16, 0); break;
    case RenderOp::PitchOffset: m_renderer->setPitchOffset(r, v16); break;
    case RenderOp::Level: m_renderer->setLevel(r, v16); break;
    case RenderOp::PanLeft: m_renderer->setPanLeft(r, v16); break;
    case RenderOp::PanRight: m_renderer->setPanRight(r, v16); break;
    case RenderOp::Send:
        switch (c.unit) {
        case 0: m_renderer->setSend0(r, v16); break;
        case 1: m_renderer->setSend1(r, v16); break;
        case 2: m_renderer->setSend2(r, v16); break;
        default: m_renderer->setSend3(r, v16); break;
        }
        break;
    case RenderOp::FilterCutoff: m_renderer->setFilterCutoff(r, c.unit, v16); break;
    case RenderOp::FilterResonance: m_renderer->setFilterResonance(r, c.unit, v16); break;
    case RenderOp::LfoRate: m_renderer->setLfoRate(r, c.unit, c.value); break;
    case RenderOp::LfoPitchDepth: m_renderer->setLfoPitchDepth(r, c.unit, v16); break;
    case RenderOp::LfoAmpDepth: m_renderer->setLfoAmpDepth(r, c.unit, v16); break;
    case RenderOp::LfoFilterDepth: m_renderer->setLfoFilterDepth(r, c.unit, v16); break;
    case RenderOp::LfoPitchOffset: m_renderer->setLfoPitchOffset(r, c.unit, v16); break;
    case RenderOp::LfoAmpOffset: m_renderer->setLfoAmpOffset(r, c.unit, v16); break;
    case RenderOp::LfoFilterOffset: m_renderer->setLfoFilterOffset(r, c.unit, v16); break;
    case RenderOp::AegSustainFlag: m_renderer->setAegSustainFlag(r, static_cast<std::uint8_t>(c.value)); break;
    case RenderOp::AegMode: m_renderer->setAegMode(r, c.value); break;
    case RenderOp::AegAttackRate: m_renderer->setAegAttackRate(r, v16); break;
    case RenderOp::AegDecay1Rate: m_renderer->setAegDecay1Rate(r, v16); break;
    case RenderOp::AegDecay2Rate: m_renderer->setAegDecay2Rate(r, v16); break;
    case RenderOp::AegSustainRate: m_renderer->setAegSustainRate(r, v16); break;
    case RenderOp::AegReleaseRate: m_renderer->setAegReleaseRate(r, v16); break;
    case RenderOp::GlideRate: m_renderer->setGlideRate(r, v16); break;
    case RenderOp::GlideStart: m_renderer->setGlideStart(r, v16); break;
    case RenderOp::PegRate1: m_renderer->setPegRate1(r, v16); break;
    case RenderOp::PegReleaseRate: m_renderer->setPegReleaseRate(r, v16); break;
    case RenderOp::PegReleaseLevel: m_renderer->setPegReleaseLevel(r, v16); break;
    case RenderOp::FegRate1: m_renderer->setFegRate1(r, v16); break;
    case RenderOp::FegRate3: m_renderer->setFegRate3(r, v16); break;
    case RenderOp::FegReleaseRate: m_renderer->setFegReleaseRate(r, v16); break;
    case RenderOp::FegReleaseLevel: m_renderer->setFegReleaseLevel(r, v16); break;
    case RenderOp::OutputRouting:
        // Undoes the packing of outputRouting(): 69634 gives mode 2 and spares 16 and 1. Flags
        // travel in unit, so they are limited to eight bits.
        m_renderer->setOutputRouting(r, c.value & 0xFF, c.unit, static_cast<std::uint16_t>(c.extra[0]),
                                     static_cast<std::uint16_t>(c.extra[1]), static_cast<std::uint16_t>(c.extra[2]),
                                     static_cast<std::uint16_t>(c.extra[3]), static_cast<std::uint16_t>(c.value >> 8 & 0xFF),
                                     static_cast<std::uint16_t>(c.value >> 16 & 0xFF));
        break;
    case RenderOp::EqualiserBand: {
        VtgEqBand band{};
        for (int i = 0; i < 3; ++i) {
            // Each coefficient is stored low byte first: 0x1234 becomes 0x34, 0x12, and -2 becomes
            // 0xFE, 0xFF.
            band.bytes[2 * i] = static_cast<std::uint8_t>(c.extra[i] & 0xFF);
            band.bytes[2 * i + 1] = static_cast<std::uint8_t>((c.extra[i] >> 8) & 0xFF);
        }
        m_renderer->setEqualiserBand(r, c.unit, band);
        break;
    }
    }
}

void RenderLink::publishStatus()
{
    if (!m_renderer)
        return;
    for (int i = 0; i < kRecords; ++i) {
        _VTG_CHNL* r = m_renderer->channelRecord(static_cast<std::uint16_t>(i));
        RecordStatus& s = m_status[i];
        // What the pool and the finish report read every block; the rest on demand (liveStatus).
        s.keyPhase = m_renderer->keyPhase(r);
        s.envelopePhase = m_renderer->envelopePhase(r);
        s.envelopeLevel = m_renderer->envelopeLevel(r);
        s.startSerial = m_appliedSerial[i];
        // Envelope phases 3 and 5 (held or released) and 6 (free) at a silent
        // envelope mean the record's sound is over; report each note's end once.
        // Phases 3 and 5 alone also cover a decay to silence and a release
        // still sounding: those end when they have run out.
        const bool ended =
            (s.envelopePhase == 3 || s.envelopePhase == 5 || s.envelopePhase == 6) && s.envelopeLevel >= 255;
        // An end is reported on the change from sounding to ended. The second test covers a record
        // that had already ended before this block and was started in it, where no change would
        // show. With 32 records the ring holds two blocks' worth of ends.
        if (ended && (m_lastPhase[i] == 0 || m_startedThisBlock[i]))
            (void)m_finished.push({static_cast<std::uint8_t>(i), m_appliedSerial[i]}); // at most one per record
        m_lastPhase[i] = ended ? 1 : 0;
        m_startedThisBlock[i] = false;
    }
    // One release store publishes all ends of the block together.
    m_finished.flush();
}

void RenderLink::clear()
{
    m_commands.clear();
    m_snapshots.clear();
    m_finished.clear();
    for (int i = 0; i < kRecords; ++i) {
        // Marked as ended, so a record that is silent after the clear is not reported as a note
        // that just finished.
        m_lastPhase[i] = 1;
        m_startedThisBlock[i] = false;
        m_status[i] = RecordStatus{};
        // Control's serials keep counting across a clear. A status serial of 0 would make
        // startPending() true for every record started before.
        m_status[i].startSerial = m_appliedSerial[i];
    }
}

} // namespace tess::kvsyn::pelmar
