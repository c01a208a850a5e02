/*
 * Checks a wave table image, builds a tone generator from it and serves its MIDI, parameter and
 * query calls. Parsing fills WaveTableInfo with pointers into the caller's buffer, and
 * createToneGenerator passes that to initialize(), which sets up buffers, control and receiver in
 * turn. Control and audio meet in m_link: ticks, MIDI input and raw events each end by flushing
 * it.
 */
#include "synth/control/CSutg.h"

#include <cstring>
#include <new>

#include "synth/CSvtgIF.h"
#include "synth/control/KvlibFtzDaz.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn {

// The image is a header, then the samples, then the voice data. Unless info is null, a false
// result leaves it at its defaults, so no pointers from an earlier parse survive.
bool parseWaveTableImage(std::uint32_t headerLength, std::uint32_t lengthField, std::uint32_t countField,
                         std::uint8_t scramble1, std::uint8_t scramble2, std::uint8_t* buffer,
                         std::uint32_t bufferLength, WaveTableInfo* info)
{
    if (!info)
        return false;
    *info = WaveTableInfo{};
    // Our image is stored plain: no descrambling, so no parameters.
    if (!buffer || scramble1 != 0 || scramble2 != 0 || bufferLength < headerLength || headerLength < 40 ||
        lengthField > headerLength - 4 || countField > headerLength - 4)
        return false;
    if (std::memcmp(buffer, kWaveTableMagic, sizeof kWaveTableMagic) != 0 ||
        pelmar::layout::u32(buffer + 8) != kWaveTableVersion)
        return false;
    // Both field offsets were held to headerLength - 4, so these four-byte reads stay inside the
    // header.
    const std::uint32_t sampleLength = pelmar::layout::u32(buffer + lengthField);
    // Compared by subtraction because headerLength + sampleLength could wrap in 32 bits;
    // bufferLength is already known to be at least headerLength.
    if (sampleLength > bufferLength - headerLength)
        return false;
    info->imageBase = buffer + headerLength;
    info->sampleAreaLength = sampleLength;
    // The voice data takes whatever follows the samples. With a 40-byte header, a 1000-byte buffer
    // and 600 sample bytes, it starts at byte 640 and is 360 bytes long.
    info->voiceData = info->imageBase + sampleLength;
    info->voiceDataLength = bufferLength - headerLength - sampleLength;
    info->count = static_cast<std::int32_t>(pelmar::layout::u32(buffer + countField));
    return true;
}

bool prepareWaveTable(std::uint8_t* buffer, std::uint32_t bufferLength, WaveTableInfo* info)
{
    return parseWaveTableImage(kWaveTableHeaderLength, kWaveTableLengthField, kWaveTableCountField, 0, 0, buffer,
                               bufferLength, info);
}

CKvsynIF* createToneGenerator(const WaveTableInfo* info)
{
    if (!info)
        return nullptr;
    auto* tg = new (std::nothrow) pelmar::Sorrel032::CSutgModel;
    // A generator that fails to initialize is deleted here, so the caller gets either a working
    // object or null.
    if (tg && !tg->initialize(info)) {
        delete tg;
        return nullptr;
    }
    return tg;
}

} // namespace tess::kvsyn

namespace tess::kvsyn::pelmar::Sorrel032 {

CSvtgIF* CSutg::createRenderer(float* buses) { return createVoiceRenderer(buses); }
CSuefIF* CSutg::createEffects(float* buses) { return createEffectUnit(buses); }

void CSutg::controlTick()
{
    if (m_control) {
        m_control->tick();
        m_link.flush();
    }
}

bool CSutg::initialize(const WaveTableInfo* info)
{
    if (!info || !info->imageBase || !info->voiceData)
        return false;
    // Buffers come first because the control's init takes the effect unit that createBuffers
    // makes.
    if (!createBuffers())
        return false;
    m_control.reset(new (std::nothrow) ToneGeneratorControl);
    m_receiver.reset(new (std::nothrow) MidiReceiver);
    if (!m_control || !m_receiver ||
        !m_control->init(info->voiceData, info->voiceDataLength, info->imageBase, info->sampleAreaLength,
                         m_effects.get(), &m_link)) {
        // Undone in reverse: the receiver and control go before the effect unit, which the control
        // was given.
        m_receiver.reset();
        m_control.reset();
        releaseBuffers();
        return false;
    }
    m_receiver->prepare(127);
    m_receiver->attach(m_control.get());
    // Sends on what the control queued during init, so it does not wait for the first tick or MIDI
    // message.
    m_link.flush();
    return true;
}

std::uint32_t CSutg::sendMidi(const std::uint8_t* bytes, int length)
{
    KvlibFtzDaz guard(true);
    // Before initialization, and after it fails, input is ignored but still reported as accepted.
    // setSampleRate in the base class relies on this result never being an error.
    if (!m_receiver)
        return kKvsynOk;
    m_receiver->input(bytes, length);
    m_link.flush();
    return kKvsynOk;
}

// The receiver is attached to the control, so it goes first. Both must go before the base
// destructor frees the effect unit that the control was given.
CSutgModel::~CSutgModel()
{
    m_receiver.reset();
    m_control.reset();
}

std::uint32_t CSutgModel::setMasterVolume(int selector, int, float volume)
{
    if (selector != 0)
        return kKvsynRejected;
    // Written so that NaN fails the first comparison and becomes 0; std::clamp in
    // setMasterVolumeFactor would let it through.
    m_masterVolume = volume >= 0.0f ? (volume > 1.0f ? 1.0f : volume) : 0.0f;
    setMasterVolumeFactor(m_masterVolume);
    return kKvsynOk;
}

std::uint32_t CSutgModel::getMasterVolume(int selector, int, float* volume)
{
    if (selector != 0 || !volume)
        return kKvsynRejected;
    *volume = m_masterVolume;
    return kKvsynOk;
}

std::uint32_t CSutgModel::setParameter(int kind, void* data, int size)
{
    if (!data)
        return kKvsynRejected;
    switch (kind) {
    case kSetRawEvent: {
        if (size != static_cast<int>(sizeof(RawEventRecord)))
            return kKvsynRejected;
        // Copied out by memcpy, so the caller's data needs no particular alignment. A record
        // without an event does nothing and still succeeds.
        RawEventRecord rec{};
        std::memcpy(&rec, data, sizeof rec);
        if (m_control && rec.event) {
            KvlibFtzDaz guard(true);
            m_control->eventInput(rec.event, rec.count);
            m_link.flush();
        }
        return kKvsynOk;
    }
    case kSetOutputGain: {
        if (size != 4)
            return kKvsynRejected;
        float gain = 0.0f;
        std::memcpy(&gain, data, 4);
        setOutputGain(gain > 0.0f ? gain : 0.0f);
        return kKvsynOk;
    }
    case kSetEffectTableSet: {
        if (size != 4)
            return kKvsynRejected;
        int set = 0;
        std::memcpy(&set, data, 4);
        // Values other than 0 and 1 all select set 2, so 7 and -1 give the same result.
        if (m_effects)
            m_effects->setParameter(1, 0, static_cast<std::uint8_t>(set == 0 ? 0 : set == 1 ? 1 : 2));
        return kKvsynOk;
    }
    default: return kKvsynRejected;
    }
}

std::uint32_t CSutgModel::exchangeParameter(int kind, void* data, int size)
{
    if (!data)
        return kKvsynRejected;
    if (kind == kExchangeQuery && size == static_cast<int>(sizeof(ParameterQueryRecord))) {
        auto* rec = static_cast<ParameterQueryRecord*>(data);
        // The answer is written into the caller's record. Without a control or a query it is 255,
        // and the call itself still returns success.
        rec->result = m_control && rec->query ? m_control->queryParameter(rec->query) : 255;
        return kKvsynOk;
    }
    if (kind == kExchangeVoiceKind && size == static_cast<int>(sizeof(VoiceKindRecord))) {
        auto* rec = static_cast<VoiceKindRecord*>(data);
        if (!rec->result)
            return kKvsynRejected;
        // The caller must provide eight bytes. They are cleared first, so an unknown voice reads
        // as all zeros, though the call succeeds.
        std::memset(rec->result, 0, 8);
        if (m_control) {
            const std::uint8_t* v = m_control->bank().voice(rec->bankMsb, rec->bankLsb, rec->program);
            if (v) {
                const std::uint16_t f = m_control->bank().voiceFlags(v);
                // The flags go out low byte first: 0x1234 is stored as 0x34, 0x12.
                rec->result[0] = static_cast<std::uint8_t>(f & 0xFF);
                rec->result[1] = static_cast<std::uint8_t>(f >> 8);
            }
        }
        return kKvsynOk;
    }
    return kKvsynRejected;
}

} // namespace tess::kvsyn::pelmar::Sorrel032
