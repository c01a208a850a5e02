/*
 * Builds MIDI messages and sends them by one of two routes, and tests incoming events against
 * known byte patterns. Outgoing bytes go to the style sequencer's queue or straight to the device;
 * sendBytes and sendShort carry out that choice, mostly from what the host callbacks answer at
 * that moment. Channel messages, XG parameters and tempo pass the sequencer's chase first, which
 * can hold them back. The predicates share bytesOf and isXgParam, answer through an out value, and
 * are tried in turn by classifyMessage. A kOk from a send does not prove that anything went out,
 * since held-back messages report it too.
 */
#include "devices/sequencer/CMioAccessor.h"

#include "devices/midi/MidiDevice.h"
#include "document/CodeMaps.h"
#include "model/CEvntAccessor.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

#include <algorithm>
#include <iterator>

namespace tess {

namespace {

constexpr uint8_t kMaker = CEvntAccessor::kMakerManufacturerId;
// Lies above 127, the largest MIDI data byte, so it cannot be mistaken for a stored bank, program
// or parameter value.
constexpr uint8_t kUnsetByte = 0xFF;

// The event's bytes, or none for a short message.
struct Bytes {
    // Borrowed from the event, so a Bytes must not outlive it.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Does no range check; users test size before they index.
    uint8_t operator[](size_t i) const { return data[i]; }
};

// fail(1) for null arguments, fail(2) for a length without bytes.
Result bytesOf(const MidiEvent* event, const int32_t* out, Bytes& b)
{
    if (!event || !out)
        return fail(1);
    if (event->length > 0 && !event->data)
        return fail(2);
    // A short message leaves b empty and still returns kOk, so the size tests of the predicates
    // answer no instead of failing.
    if (event->data && event->length > 0) {
        b.data = event->data;
        b.size = static_cast<size_t>(event->length);
    }
    return kOk;
}

bool isXgParam(const Bytes& b)
{
    // The shortest match is 9 bytes: four of header, three of address, one of data and the closing
    // 0xF7. The low half of byte 2 may hold anything. The size test must come first, as it covers
    // the indexing after it.
    return b.size >= 9 && b[0] == 0xF0 && b[1] == kMaker && (b[2] & 0xF0) == 0x10 && b[3] == 0x4C &&
           b[b.size - 1] == 0xF7;
}

bool inRange(uint8_t v, uint8_t lo, uint8_t hi)
{
    return v >= lo && v <= hi;
}

bool isInstrumentControlMessage(const Bytes& b)
{
    // Byte 4 is left open and the end byte is not looked at. Seven bytes cover only b[6], so code
    // that reads b[7] needs its own length check.
    return b.size >= 7 && b[0] == 0xF0 && b[1] == kMaker && b[2] == 0x10 && b[3] == 0x47 && b[5] == 0x7D;
}

} // namespace

static void* contextPointer(uint64_t context)
{
    // The device calls carry the context as an integer and the queue carries it as a pointer. Only
    // the bits are converted; nothing is dereferenced here.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(context));
}

CMioAccessor::CMioAccessor() : m_sequencer(acmpWrapper(), m_processor) {}

CMioAccessor::~CMioAccessor()
{
    // Playback has to end here, while the sequencer and its processor both still exist; members
    // are destroyed after this body.
    if (m_sequencer.isRunning())
        m_sequencer.stopPlayback();
}

void CMioAccessor::setHostQueries(const AccessorHostQueries& queries)
{
    // All three callbacks change under one lock, so no question can see a half-replaced set.
    std::lock_guard<std::mutex> lock(m_queriesMutex);
    m_queries = queries;
}

bool CMioAccessor::songSequenceMode() const
{
    std::lock_guard<std::mutex> lock(m_queriesMutex);
    // The callback runs with m_queriesMutex held, and std::mutex is not recursive: a callback must
    // not call setHostQueries or anything here that asks the host again. A callback that is not
    // set counts as false.
    return m_queries.isSongSequenceMode && m_queries.isSongSequenceMode();
}

bool CMioAccessor::stylePlaying() const
{
    std::lock_guard<std::mutex> lock(m_queriesMutex);
    return m_queries.isStylePlaying && m_queries.isStylePlaying();
}

bool CMioAccessor::stylePartEnabled(uint8_t channel) const
{
    std::lock_guard<std::mutex> lock(m_queriesMutex);
    // Channels 0 to 7 are answered false without asking the host, so sendChannelMessage drops
    // their note-ons.
    return channel >= 8 && channel <= 15 && m_queries.isStylePartEnabled && m_queries.isStylePartEnabled(channel);
}

Result CMioAccessor::lock()
{
    // Stays locked after the return until the same thread calls unlock, and must not be taken
    // twice by one thread. The send methods do not take this mutex, so it only orders callers who
    // use lock themselves.
    m_mutex.lock();
    return kOk;
}

Result CMioAccessor::unlock()
{
    m_mutex.unlock();
    return kOk;
}

Result CMioAccessor::sendBytes(const std::vector<uint8_t>& bytes, uint64_t context)
{
    // The device is required even when the bytes will only be queued. The bytes must already be a
    // whole message, with 0xF0 and 0xF7.
    auto device = MidiDevice::instance();
    if (!device)
        return fail(1);
    if (queuedOutput())
        m_sequencer.queueSysEx(bytes.data(), static_cast<uint32_t>(bytes.size()), contextPointer(context));
    else
        device->sendSysEx(bytes.data(), static_cast<int32_t>(bytes.size()), context);
    return kOk;
}

Result CMioAccessor::sendShort(uint8_t status, uint8_t data1, uint8_t data2, uint64_t context, bool queued)
{
    auto device = MidiDevice::instance();
    if (!device)
        return fail(1);
    // The caller picks the route, because notes, other channel messages and direct sends each
    // decide it differently.
    if (queued)
        m_sequencer.queueShortMessage(status, data1, data2, contextPointer(context));
    else
        device->sendShortMessage(status, data1, data2, context);
    return kOk;
}

Result CMioAccessor::getMessageBytes(const MidiEvent* event, std::vector<uint8_t>& out)
{
    // Cleared before any test, so each failure leaves out empty. The failure code tells the
    // reason: 5 part mode change, 6 instrument control, 2 no status byte, 4 section control, 3
    // system message.
    out.clear();
    if (!event)
        return fail(1);
    if (event->data && event->length > 0) {
        int32_t partMode = 0;
        if (isXgPartModeChange(event, &partMode, 0) == kOk && partMode)
            return fail(5);
        Bytes b{event->data, static_cast<size_t>(event->length)};
        if (isInstrumentControlMessage(b))
            return fail(6);
        out.assign(event->data, event->data + event->length);
        return kOk;
    }
    const uint8_t s = event->status;
    if (s < 0x80)
        return fail(2);
    // Controller 3 is what isSectionControl recognises, so it is refused here instead of being
    // handed out as an ordinary controller.
    if ((s & 0xF0) == 0xB0 && event->data1 == 3)
        return fail(4);
    if (s >= 0xF0)
        return fail(3);
    // Program change and channel pressure have one data byte. Status 0xC0 with data1 5 gives C0
    // 05, while a note-on gives three bytes.
    if ((s & 0xF0) == 0xC0 || (s & 0xF0) == 0xD0)
        out = {s, event->data1};
    else
        out = {s, event->data1, event->data2};
    return kOk;
}

Result CMioAccessor::sendMessage(const MidiEvent* event)
{
    auto device = MidiDevice::instance();
    if (!device || !event)
        return fail(1);
    // Goes directly to the device: no chase, no part filter and no queue. The event's time is
    // passed where the other sends pass their context.
    if (event->data && event->length > 0)
        device->sendSysEx(event->data, event->length, event->time);
    else
        device->sendShortMessage(event->status, event->data1, event->data2, event->time);
    return kOk;
}

bool CMioAccessor::isStopMessage(const MidiEvent* event, int32_t* out)
{
    // 0xFC is the MIDI Stop message. The out pointer is optional and is written only on a match.
    if (!event || event->data || event->status != 0xFC)
        return false;
    if (out)
        *out = 0;
    return true;
}

bool CMioAccessor::isSectionControl(const MidiEvent* event)
{
    return event && !event->data && (event->status & 0xF0) == 0xB0 && event->data1 == 3;
}

bool CMioAccessor::isNoteOn(const MidiEvent* event)
{
    // A note-on with velocity 0 is a release in MIDI, so it does not count.
    return event && !event->data && (event->status & 0xF0) == 0x90 && event->data2 != 0;
}

bool CMioAccessor::isChannelMessage(const MidiEvent* event)
{
    return event && !event->data && event->status >= 0x80 && event->status <= 0xEF;
}

bool CMioAccessor::parseInstrumentControl(const MidiEvent* event, int32_t* kind, int32_t* number, int32_t* value,
                                          uint64_t* value64)
{
    // Eight bytes are needed because b[7] is read below. Kind and number are written before the
    // message is fully checked, so the outputs mean something only when the result is true.
    if (!event || !kind || !number || !value || !value64 || !event->data || event->length < 8)
        return false;
    const Bytes b{event->data, static_cast<size_t>(event->length)};
    if (!isInstrumentControlMessage(b))
        return false;
    *value = 0;
    *value64 = 0;
    *kind = b[6];
    *number = b[7];
    if (b[6] == 0x01) {
        const uint8_t n = b[7];
        // The ten-byte form carries one value in byte 8, the layout that the control helper in
        // sendInstrumentControl builds.
        if (n == 0x00 || inRange(n, 0x05, 0x1E) || n == 0x30) {
            if (b.size != 10)
                return false;
            *value = b[8];
            return true;
        }
        if (n == 0x32 || n == 0x3C || n == 0x46) {
            if (b.size != 19)
                return false;
            // Ten 7-bit groups, highest first. If the last two are 01 02 and the rest 0, the value
            // is 1 * 128 + 2 = 130. Ten groups make 70 bits, so the top six bits of the first
            // group are shifted out.
            uint64_t v = 0;
            for (size_t i = 8; i <= 17; ++i)
                v = (v << 7) | (b[i] & 0x7F);
            *value64 = v;
            return true;
        }
        // Only the length is checked; the caller gets kind and number, and both values stay 0.
        if (n == 0x50)
            return b.size == 13;
        return false;
    }
    if (b[6] == 0x7F && b[7] == 0x10)
        return b.size == 11;
    return false;
}

bool CMioAccessor::parseTempoMessage(const MidiEvent* event, uint32_t* value)
{
    if (!event || !value || !event->data || event->length != 9)
        return false;
    // Four 7-bit groups follow the header, highest first: 00 00 03 74 gives 3 * 128 + 116 = 500.
    // The exact length of 9 checked above covers every index used.
    const uint8_t* d = event->data;
    if (d[0] != 0xF0 || d[1] != kMaker || d[2] != 0x7E || d[3] != 0x01 || d[8] != 0xF7)
        return false;
    *value = uint32_t{d[4]} << 21 | uint32_t{d[5]} << 14 | uint32_t{d[6]} << 7 | d[7];
    return true;
}

Result CMioAccessor::getSectionControl(const MidiEvent* event, int32_t* value)
{
    // The codes are the other way round from bytesOf: 2 for a null argument, 1 for an event of
    // another kind.
    if (!event || !value)
        return fail(2);
    if (!isSectionControl(event))
        return fail(1);
    *value = event->data2;
    return kOk;
}

Result CMioAccessor::startSequencer(uint64_t tick)
{
    // In song-sequence mode this does nothing and still reports kOk, as stopSequencer does, so
    // callers should ask isSequencerRunning when it matters. Starting twice has no effect.
    if (!songSequenceMode() && !m_sequencer.isRunning())
        m_sequencer.startPlayback(tick);
    return kOk;
}

Result CMioAccessor::stopSequencer()
{
    if (!songSequenceMode() && m_sequencer.isRunning())
        m_sequencer.stopPlayback();
    return kOk;
}

bool CMioAccessor::isSequencerRunning()
{
    return m_sequencer.isRunning();
}

Result CMioAccessor::queueTempoRecord(uint16_t bpm)
{
    // Unlike setTempo, this skips the chase, needs no device and queues even while no style plays.
    if (!songSequenceMode())
        m_sequencer.queueTempo(bpm);
    return kOk;
}

Result CMioAccessor::sendSysEx(uint64_t context, const uint8_t* payload, int32_t length)
{
    // The payload comes without its frame. Length 0 is accepted and sends just F0 F7.
    if (length < 0 || (length > 0 && !payload))
        return fail(1);
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(length) + 2);
    bytes.push_back(0xF0);
    bytes.insert(bytes.end(), payload, payload + length);
    bytes.push_back(0xF7);
    return sendBytes(bytes, context);
}

Result CMioAccessor::sendXgParameterChange(uint64_t context, uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data,
                                           int32_t length)
{
    if (length < 0 || (length > 0 && !data))
        return fail(1);
    // The chase runs before the device check, so it has seen the value even when no device exists.
    // A refusal by the chase and a missing device give the same code.
    if (!m_sequencer.chaseXgParameter(hh, mm, ll, data, static_cast<uint32_t>(length)) || !MidiDevice::instance())
        return fail(1);
    // Sized once and filled in place: GCC 12 at -O3 reports a false
    // out-of-bounds copy when a brace-built vector grows by insert.
    const uint8_t head[] = {0xF0, kMaker, 0x10, 0x4C, hh, mm, ll};
    // Seven header bytes, the data and one end byte: two data bytes make 10 in all. The last slot
    // is free for 0xF7 because the copies stop one short of it.
    std::vector<uint8_t> bytes(sizeof head + static_cast<size_t>(length) + 1);
    std::copy(std::begin(head), std::end(head), bytes.begin());
    if (length > 0)
        std::copy_n(data, length, bytes.begin() + sizeof head);
    bytes.back() = 0xF7;
    return sendBytes(bytes, context);
}

Result CMioAccessor::sendChannelMessage(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1,
                                        uint8_t data2)
{
    // A message passes the chase, then the part filter, then the special handling of program
    // change and data entry; whatever remains goes out as it came. Messages dropped on the way
    // return kOk.
    auto device = MidiDevice::instance();
    if (!device)
        return fail(1);
    const auto ch = static_cast<uint8_t>(channel & 0x0F);
    const auto kind = static_cast<uint8_t>(status & 0xF0);
    // The chase holds back repeats of set-up values; a channel mode message
    // (All Sound Off, All Notes Off, ...) is no set-up value and always goes
    // out, or a panic would send nothing.
    const bool modeMessage = kind == 0xB0 && data1 >= 120;
    // The chase call stands first in the condition so that it also sees channel mode messages,
    // whatever it answers.
    if (!m_sequencer.chaseChannelMessage(kind, ch, data1, data2) && !modeMessage)
        return kOk;
    // Velocity 0 and note-off get past this test, so a key can still be released after its part
    // has been disabled.
    if (kind == 0x90 && data2 >= 1 && !stylePartEnabled(ch))
        return kOk; // only the style's own parts sound through here
    const bool songMode = songSequenceMode();
    const bool queued = queuedOutput();
    const auto bn = static_cast<uint8_t>(0xB0 | ch);
    if (kind == 0xC0 && !songMode) {
        if (queued) {
            m_sequencer.queueProgramChange(ch, data1, contextPointer(context));
            return kOk;
        }
        uint8_t msb = kUnsetByte, lsb = kUnsetByte, prog = kUnsetByte;
        m_sequencer.getChasedProgram(ch, &msb, &lsb, &prog);
        // A bank select takes effect with the next program change, so bank MSB and LSB must go out
        // before the program. All three values come from the chase, not from data1; if one is
        // still unset, nothing is sent.
        if (msb != kUnsetByte && lsb != kUnsetByte && prog != kUnsetByte) {
            device->sendShortMessage(bn, 0x00, msb, context);
            device->sendShortMessage(bn, 0x20, lsb, context);
            device->sendShortMessage(static_cast<uint8_t>(0xC0 | ch), prog, 0, context);
        }
        return kOk;
    }
    // Data entry applies to whichever parameter number was selected last, so the number is sent
    // again ahead of the value.
    if (kind == 0xB0 && data1 == 6 && !songMode) {
        if (queued) {
            m_sequencer.queueDataEntry(ch, data2, contextPointer(context));
            return kOk;
        }
        uint8_t msb = kUnsetByte, lsb = kUnsetByte, value = kUnsetByte;
        m_sequencer.getChasedRpn(ch, &msb, &lsb, &value);
        // 127 in both halves is the null parameter number, and an unset byte is 255, so the test
        // below 127 rejects both. With 0, 0 and value 2 the device gets controllers 0x65 = 0, 0x64
        // = 0, 0x06 = 2.
        if (msb < 127 && lsb < 127 && value != kUnsetByte) {
            device->sendShortMessage(bn, 0x65, msb, context);
            device->sendShortMessage(bn, 0x64, lsb, context);
            device->sendShortMessage(bn, 0x06, value, context);
            return kOk;
        }
        // Reset because the RPN lookup may have filled some of them. The NRPN is tried only when
        // the RPN gave no complete set.
        msb = lsb = value = kUnsetByte;
        m_sequencer.getChasedNrpn(ch, &msb, &lsb, &value);
        if (msb < 127 && lsb < 127 && value != kUnsetByte) {
            device->sendShortMessage(bn, 0x63, msb, context);
            device->sendShortMessage(bn, 0x62, lsb, context);
            device->sendShortMessage(bn, 0x06, value, context);
        }
        return kOk;
    }
    // In song mode program changes and data entries arrive here too and go out directly. Otherwise
    // notes follow the sequencer's own state and the rest follow the host's answer, so the two can
    // take different routes.
    bool toQueue;
    if (songMode)
        toQueue = false;
    else if (kind == 0x80 || kind == 0x90)
        toQueue = m_sequencer.isRunning(); // a queue nobody empties would play them at the next start
    else
        toQueue = stylePlaying();
    return sendShort(static_cast<uint8_t>(kind | ch), data1, data2, context, toQueue);
}

Result CMioAccessor::sendGmSystemOn(uint64_t context)
{
    return sendBytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, context);
}

Result CMioAccessor::sendXgSystemOn(uint64_t context)
{
    return sendBytes({0xF0, kMaker, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, context);
}

Result CMioAccessor::setTempo(uint32_t bpm)
{
    // No tempo goes to the device from here: it is handed to the chase and, while output is
    // queued, to the queue as a 16-bit value.
    if (!m_sequencer.chaseTempo(bpm) || !MidiDevice::instance())
        return fail(1);
    if (queuedOutput())
        m_sequencer.queueTempo(static_cast<uint16_t>(bpm));
    return kOk;
}

Result CMioAccessor::sendSystemParameter(uint64_t context, uint32_t value)
{
    // Only the low 14 bits are sent, as two 7-bit bytes: 300 becomes 02 2C.
    return sendBytes({0xF0, kMaker, 0x10, 0x7F, 0x0A, 0x00, 0x00, 0x70, static_cast<uint8_t>((value >> 7) & 0x7F),
                      static_cast<uint8_t>(value & 0x7F), 0xF7},
                     context);
}

Result CMioAccessor::sendShortDirect(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1, uint8_t data2)
{
    // The channel is OR-ed into the status, so the status must come with its low four bits clear;
    // 0x91 with channel 2 would give 0x93.
    return sendShort(static_cast<uint8_t>(status | (channel & 0x0F)), data1, data2, context, false);
}

Result CMioAccessor::sendInstrumentControl(int32_t kind, uint32_t value, uint64_t context)
{
    // These messages never go through the queue, even while a style plays.
    auto direct = [&](const std::vector<uint8_t>& bytes) -> Result {
        auto device = MidiDevice::instance();
        if (!device)
            return fail(1);
        device->sendSysEx(bytes.data(), static_cast<int32_t>(bytes.size()), context);
        return kOk;
    };
    // A data byte of a system-exclusive message keeps its top bit clear.
    auto control = [&](uint8_t nn, uint32_t v) {
        return direct({0xF0, kMaker, 0x10, 0x47, 0x01, 0x7D, 0x01, nn, static_cast<uint8_t>(v & 0x7F), 0xF7});
    };
    switch (kind) {
    case 0:
        if (value > 1)
            return fail(0x12);
        return control(0x00, value);
    case 1:
        return control(0x05, value);
    case 2:
        return control(0x06, value);
    case 3:
    case 4: {
        // Kinds 3 and 4 send the same messages as 1 and 2, but translate the value first. 255
        // means there is no grid for it, and the error code tells which of the two failed.
        const uint8_t grid = secKindToGrid(value);
        if (grid == 255)
            return fail(kind == 3 ? 5 : 7);
        return control(kind == 3 ? 0x05 : 0x06, grid);
    }
    case 5:
        // Carries the low 23 bits of the value: two bits, then three groups of seven. 500 goes out
        // as 00 00 03 74.
        return direct({0xF0, kMaker, 0x10, 0x47, 0x04, 0x7D, 0x01, 0x01, static_cast<uint8_t>((value >> 21) & 0x03),
                       static_cast<uint8_t>((value >> 14) & 0x7F), static_cast<uint8_t>((value >> 7) & 0x7F),
                       static_cast<uint8_t>(value & 0x7F), 0xF7});
    case 6:
        // Sends nothing; it only reports whether bits 8 to 15 of the value have a grid.
        return secKindToGrid((value >> 8) & 0xFF) == 255 ? fail(0x0A) : kOk;
    case 10:
        return direct({0xF0, kMaker, 0x10, 0x47, 0x00, 0x7D, 0x01, 0x2F, 0xF7});
    default:
        return kOk;
    }
}

Result CMioAccessor::isGmSystemOn(const MidiEvent* event, int32_t* out)
{
    // As in the predicates below, a failure means unusable arguments; an event that does not match
    // is kOk with 0. Byte 2, the device number, is not compared.
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = b.size == 6 && b[0] == 0xF0 && b[1] == 0x7E && b[3] == 0x09 && b[4] == 0x01 && b[5] == 0xF7;
    return kOk;
}

Result CMioAccessor::isXgSystemOn(const MidiEvent* event, int32_t* out)
{
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = b.size == 9 && b[0] == 0xF0 && b[1] == kMaker && (b[2] & 0xF0) == 0x10 && b[3] == 0x4C && b[4] == 0 &&
           b[5] == 0 && b[6] == 0x7E && b[7] == 0 && b[8] == 0xF7;
    return kOk;
}

Result CMioAccessor::isXgParameterChange(const MidiEvent* event, int32_t* out)
{
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = isXgParam(b);
    return kOk;
}

Result CMioAccessor::isXgPartParameter(const MidiEvent* event, int32_t* out, int32_t mode)
{
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = 0;
    if (!isXgParam(b))
        return kOk;
    // These are the three address bytes. Mode 0 takes the whole of blocks 0x08 and 0x0A, and mode
    // 1 only the listed parameters. For 08 m 07 mode 1 accepts m = 3 but not 8 or 9. Under 0x08, l
    // = 0x11 passes in every mode.
    const uint8_t a = b[4], m = b[5], l = b[6];
    if (a == 0x08) {
        if (mode == 0 || l == 0x11)
            *out = 1;
        else if (l == 0x07)
            *out = mode == 1 && m != 0x08 && m != 0x09;
        else if (l == 0x20 || l == 0x21 || l == 0x22 || l == 0x72 || l == 0x73 || l == 0x76 || l == 0x77)
            *out = mode == 1;
    } else if (a == 0x0A) {
        *out = mode == 0 || (l == 0x60 && mode == 1);
    }
    return kOk;
}

Result CMioAccessor::isXgPartModeChange(const MidiEvent* event, int32_t* out, int32_t)
{
    // The mode is ignored. Parts 8 and 9 are left out just as in mode 1 of isXgPartParameter.
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = isXgParam(b) && b[4] == 0x08 && b[6] == 0x07 && b[5] != 0x08 && b[5] != 0x09;
    return kOk;
}

Result CMioAccessor::isXgEffectParameter(const MidiEvent* event, int32_t* out, int32_t mode)
{
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = 0;
    if (!isXgParam(b) || b[4] != 0x02)
        return kOk;
    // Mode 2 narrows the block to even addresses from 0x42 to 0x54 and to 0x70 to 0x75, so 0x44
    // passes and 0x43 does not. Other modes take everything.
    const uint8_t l = b[6];
    *out = mode != 2 || (inRange(l, 0x42, 0x54) && l % 2 == 0) || inRange(l, 0x70, 0x75);
    return kOk;
}

Result CMioAccessor::isXgInsertionParameter(const MidiEvent* event, int32_t* out, int32_t mode)
{
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = 0;
    if (!isXgParam(b) || b[4] != 0x03)
        return kOk;
    // Address 0 passes in modes 0 and 1 only, while the ranges pass in every mode.
    const uint8_t l = b[6];
    *out = mode == 0 || (l == 0x00 && mode == 1) || inRange(l, 0x02, 0x0C) || inRange(l, 0x20, 0x25) ||
           (inRange(l, 0x30, 0x42) && l % 2 == 0);
    return kOk;
}

Result CMioAccessor::isXgDrumParameter(const MidiEvent* event, int32_t* out, int32_t mode)
{
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = 0;
    if (!isXgParam(b) || (b[4] & 0xF0) != 0x30)
        return kOk;
    // Mode 0 takes every address of blocks 0x30 to 0x3F, mode 1 the listed ones, and other modes
    // none.
    const uint8_t l = b[6];
    const bool listed = inRange(l, 0x00, 0x02) || inRange(l, 0x04, 0x07) || inRange(l, 0x0B, 0x0F) || l == 0x20 ||
                        l == 0x21 || l == 0x41 || l == 0x52;
    *out = mode == 0 || (listed && mode == 1);
    return kOk;
}

Result CMioAccessor::isInstrumentSpecific(const MidiEvent* event, int32_t* out, int32_t mode)
{
    // Bytes 6, 8 and 9 are not compared, and any mode other than 1 answers no.
    Bytes b;
    if (Result r = bytesOf(event, out, b); failed(r))
        return r;
    *out = mode == 1 && b.size == 11 && b[0] == 0xF0 && b[1] == kMaker && b[2] == 0x73 && b[3] == 0x01 &&
           b[4] == 0x52 && b[5] == 0x33 && inRange(b[7], 0x60, 0x62) && b[10] == 0xF7;
    return kOk;
}

Result CMioAccessor::classifyMessage(const MidiEvent* event, uint16_t* mask, int32_t mode)
{
    if (!event || !mask)
        return fail(1);
    *mask = event->data ? 0x8000 : 0;
    int32_t yes = 0;
    // Exactly one of the two pointers is set in each row, since the tests come in two signatures.
    struct Test {
        uint16_t bit;
        Result (CMioAccessor::*withMode)(const MidiEvent*, int32_t*, int32_t);
        Result (CMioAccessor::*plain)(const MidiEvent*, int32_t*);
    };
    const Test tests[] = {
        {0x0001, nullptr, &CMioAccessor::isGmSystemOn},
        {0x0002, nullptr, &CMioAccessor::isXgSystemOn},
        {0x0004, &CMioAccessor::isXgEffectParameter, nullptr},
        {0x0008, &CMioAccessor::isXgInsertionParameter, nullptr},
        {0x0010, &CMioAccessor::isXgPartParameter, nullptr},
        {0x0020, &CMioAccessor::isXgDrumParameter, nullptr},
        {0x0040, &CMioAccessor::isInstrumentSpecific, nullptr},
    };
    // The patterns exclude each other, so at most one bit joins 0x8000 and the loop can stop at
    // the first hit. A GM System On gives 0x8001; a short message gives 0.
    for (const Test& t : tests) {
        const Result r = t.plain ? (this->*t.plain)(event, &yes) : (this->*t.withMode)(event, &yes, mode);
        if (failed(r))
            return fail(1);
        if (yes) {
            *mask = static_cast<uint16_t>(*mask | t.bit);
            break;
        }
    }
    return kOk;
}

Result CMioAccessor::resetChase()
{
    m_sequencer.resetChase();
    return kOk;
}

} // namespace tess
