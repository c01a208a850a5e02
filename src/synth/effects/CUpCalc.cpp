/*
 * Runs the life of an effect block around a DSP that subclasses supply. setValue only records a
 * new type or connection and starts a fade to zero; process makes the switch once the gain is
 * exactly zero, then fades back in. Parameter values pass through applyParameter, which clamps
 * them and calls updateParameter, and the register pushes carry the resulting codes and addresses
 * on to setCoefficient and setDelay. Control values and audio share this state without locks, so
 * both must come from one thread.
 */
#include "synth/effects/CUpCalc.h"

#include <algorithm>
#include <iterator>

#include "synth/control/KvlibFtzDaz.h"
#include "synth/effects/EffectFilterDesign.h"

namespace tess::kvsyn::kveff::tavom1 {

// Decodes the low 10 bits. In the fixed formats 512 counts as positive, so the range is -511 to
// 512: code 512 gives 1.0 and code 1023 gives -1/512. An unknown format gives 0.
float coefficientValue(std::uint8_t format, std::uint16_t code)
{
    const int c = code & 1023;
    const int s = c <= 512 ? c : c - 1024;
    switch (format) {
    case kFormatFixed: return static_cast<float>(s) / 512.0f;
    case kFormatFixedX4: return static_cast<float>(s) / 128.0f;
    case kFormatSmallFloat: {
        // The low 7 bits are the mantissa and the top 3 the exponent. Exponents 0 to 6 scale by
        // 2^-22 to 2^-16, but 7 jumps to 2^-7: code 832 (e 6, m 64) gives 64/65536, while code
        // 1023 gives 127/128.
        const int m = c & 127;
        const int e = c >> 7;
        const float scale = e == 7 ? 1.0f / 128.0f : 1.0f / static_cast<float>(1 << (22 - e));
        return static_cast<float>(m) * scale;
    }
    default: return 0.0f;
    }
}

// -1 becomes 1023. -512 and 512 share the code 512, which coefficientValue reads as +512.
std::uint16_t code10(int value) { return static_cast<std::uint16_t>(value & 1023); }

// Null pointers are skipped. The numbers are written even though the status is kKveffNotSupported.
std::uint32_t CUpCalc::getInfo(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d)
{
    if (a)
        *a = 1;
    if (b)
        *b = 2;
    if (c)
        *c = 1;
    if (d)
        *d = 1;
    return kKveffNotSupported;
}

std::uint32_t CUpCalc::setSampleRate(float rate)
{
    // Exact comparison works because these whole numbers are exact in a float. A rejected rate
    // leaves the block as it was.
    const bool supported = rate == 11025.0f || rate == 22050.0f || rate == 44100.0f || rate == 48000.0f ||
                           rate == 96000.0f;
    if (!supported)
        return kKveffBadArgument;
    // The order matters: the time conversions and filter design read m_sampleRate, and
    // onSampleRate prepares the DSP before reloadAll runs.
    m_sampleRate = static_cast<std::int32_t>(rate);
    onSampleRate(rate);
    reloadAll();
    // A full fade takes 0.043 s. At 44100 that is about 1896 frames, so a 64-frame block moves the
    // gain by about 0.034.
    m_gainStep = 1.0f / (rate * 0.043f);
    return kKveffOk;
}

std::uint32_t CUpCalc::setValue(std::int32_t kind, std::int32_t index, std::int16_t value)
{
    switch (kind) {
    case kConnection:
        m_connection = static_cast<std::uint8_t>(value);
        m_pending = true;
        m_gainTarget = 0.0f;
        return kKveffOk;
    case kTypeMsb:
    case kTypeLsb:
        (kind == kTypeMsb ? m_typeMsb : m_typeLsb) = static_cast<std::uint8_t>(value);
        // Each half of a type loads all sixteen defaults for the pair as it stands, so parameters
        // sent between MSB and LSB are lost. Send both halves first.
        getTypeDefaults(m_typeMsb, m_typeLsb, m_values);
        m_pending = true;
        std::fill(std::begin(m_offsets), std::end(m_offsets), std::int16_t{0});
        m_gainTarget = 0.0f;
        return kKveffOk;
    case kParameter: {
        if (index < 0 || index > 15)
            return kKveffBadArgument;
        std::int16_t v = value;
        // Clamped with offset 0, so m_values keeps the plain setting and the offset comes in only
        // in applyParameter. A parameter the type does not use is stored as 0 and still reported
        // as ok.
        if (limitParameter(m_typeMsb, m_typeLsb, index, v, 0)) {
            m_values[index] = v;
            // While a switch is pending the old algorithm is still running, so the value waits
            // until process applies all sixteen.
            if (!m_pending)
                applyParameter(index);
        } else {
            m_values[index] = 0;
        }
        return kKveffOk;
    }
    case kOffset:
        if (index < 0 || index > 15)
            return kKveffBadArgument;
        m_offsets[index] = value;
        if (!m_pending)
            applyParameter(index);
        return kKveffOk;
    default: return kKveffBadArgument;
    }
}

std::uint32_t CUpCalc::getValue(std::int32_t kind, std::int32_t index, std::int16_t* out)
{
    // The index is checked for the type kinds too, although they do not use it.
    if (!out || index < 0 || index > 15)
        return kKveffBadArgument;
    switch (kind) {
    case kTypeMsb: *out = m_typeMsb; return kKveffOk;
    case kTypeLsb: *out = m_typeLsb; return kKveffOk;
    case kParameter: *out = m_values[index]; return kKveffOk;
    case kIsControl: *out = isControlParameter(m_typeMsb, m_typeLsb, index) ? 1 : 0; return kKveffOk;
    default: return kKveffBadArgument;
    }
}

void CUpCalc::applyParameter(int i)
{
    // Works on a copy, so repeated offsets start from the same base value instead of adding up.
    std::int16_t v = m_values[i];
    if (limitParameter(m_typeMsb, m_typeLsb, i, v, m_offsets[i])) {
        m_effective[i] = v;
        updateParameter(i);
    }
}

std::uint32_t CUpCalc::process(EffectPair in, EffectPair out, int frames)
{
    KvlibFtzDaz guard(true);
    const float old = m_gainCurrent;
    // The switch waits for silence because it wipes the delay memory. clearState comes first: in
    // CVar it sets the group by which the following register writes are routed.
    if (old == 0.0f && m_pending) {
        const int a = algorithmOfType(m_typeMsb, m_typeLsb);
        clearState(a, m_connection);
        selectAlgorithm(a, m_connection);
        for (int i = 0; i < 16; ++i)
            applyParameter(i);
        m_gainTarget = 1.0f;
        m_pending = false;
    }
    const float reach = static_cast<float>(frames) * m_gainStep;
    // The last step lands exactly on the target, which is what lets the comparison with 0.0 above
    // succeed.
    if (m_gainCurrent < m_gainTarget)
        m_gainCurrent = m_gainTarget - m_gainCurrent <= reach ? m_gainTarget : m_gainCurrent + reach;
    else if (m_gainCurrent > m_gainTarget)
        m_gainCurrent = m_gainCurrent - m_gainTarget <= reach ? m_gainTarget : m_gainCurrent - reach;
    // The fade changes the caller's input buffer in place and is applied to the output again
    // below, so where both ramps stand at 0.5 a straight pass-through leaves at 0.25. Since the
    // peak is measured after it, input at zero gain cannot wake the block.
    fadePair(in, m_gainCurrent, old, frames);
    if (!m_sounding && peakReaches(in, kSignalThreshold, frames))
        m_active = true;
    if (m_active) {
        m_sounding = render(in, out, frames);
        if (!m_sounding)
            m_active = false;
    } else {
        // A sleeping block leaves silence, not the caller's old samples.
        fadePair(out, 0.0f, 0.0f, frames);
    }
    fadePair(out, m_gainCurrent, old, frames);
    return kKveffOk;
}

void CUpCalc::getTypeDefaults(int msb, int lsb, std::int16_t* out) const
{
    if (out)
        (void)paramSet(algorithmOfType(msb, lsb)).copyDefaults(out); // byte count
}

bool CUpCalc::isControlParameter(int msb, int lsb, int index) const
{
    // 255 lies outside the parameter indexes 0 to 15.
    int control = 255;
    return paramSet(algorithmOfType(msb, lsb)).getControlParameter(&control) != 0 && control == index;
}

bool CUpCalc::limitParameter(int msb, int lsb, int index, std::int16_t& value, int offset) const
{
    return paramSet(algorithmOfType(msb, lsb)).limit(index, value, offset);
}

// Converts units of 10 us in fixed point: 1000 units (10 ms) at 44100 give 440, cut from 440.99.
// 48000 and 96000 also get the 44100 count, which CVar rescales for its delays. The 64-bit product
// is needed once t passes 74304.
int CUpCalc::samplesOf10us(int t) const
{
    const long long v = t;
    switch (m_sampleRate) {
    case 44100:
    case 48000:
    case 96000: return static_cast<int>(v * 28901 / 65536);
    case 22050: return static_cast<int>(v * 28901 / 131072);
    case 11025: return static_cast<int>(v * 28901 / 262144);
    case 33075: return static_cast<int>(v * 86703 / 262144);
    default: return 0;
    }
}

int CUpCalc::samplesOf100us(int t) const
{
    const long long v = t;
    switch (m_sampleRate) {
    case 44100:
    case 48000:
    case 96000: return static_cast<int>(v * 18063 / 4096);
    case 22050: return static_cast<int>(v * 18063 / 8192);
    case 11025: return static_cast<int>(v * 18063 / 16384);
    case 33075: return static_cast<int>(v * 54189 / 16384);
    default: return 0;
    }
}

// setDelay gets the register number as given, while the lookup wraps at 64. pushCoefficients
// passes on the wrapped number.
void CUpCalc::pushAddresses(int count, const std::uint8_t* regs)
{
    if (m_pushSuspended || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        setDelay(regs[i], m_addressRegs[regs[i] % kAddressRegs]);
}

void CUpCalc::pushCoefficients(int count, const std::uint8_t* regs)
{
    if (m_pushSuspended || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        const int n = regs[i] % kCoefficientRegs;
        setCoefficient(n, coefficientValue(coefficientFormat(n), m_coefficientRegs[n]));
    }
}

// regs must hold three entries for order 1 and five otherwise. The codes are stored even while
// pushes are suspended.
void CUpCalc::designFilter(int order, int kind, int frequency, int gain, int width, const std::uint8_t* regs)
{
    const FilterCoefficients c = designCoefficients(m_sampleRate, kind, frequency, gain, width);
    if (order == 1) {
        const FilterCodes q = quantizeFirstOrder(c);
        setCode(regs[0], q.b0);
        setCode(regs[1], q.b1);
        setCode(regs[2], q.a1);
        pushCoefficients(3, regs);
    } else {
        const FilterCodes q = quantizeSecondOrder(c);
        setCode(regs[0], q.b0);
        setCode(regs[1], q.b1);
        setCode(regs[2], q.b2);
        setCode(regs[3], q.a1);
        setCode(regs[4], q.a2);
        pushCoefficients(5, regs);
    }
}

// Nothing is pushed, so the DSP keeps its current values until the next push.
void CUpCalc::clearRegisters()
{
    std::fill(std::begin(m_coefficientRegs), std::end(m_coefficientRegs), std::uint16_t{0});
    std::fill(std::begin(m_addressRegs), std::end(m_addressRegs), std::uint16_t{0});
}

} // namespace tess::kvsyn::kveff::tavom1
