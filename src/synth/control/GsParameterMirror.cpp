/*
 * Translates a GS message stream into XG parameter changes. input copies one complete message into
 * m_msg and dispatches on its status; the handlers read m_msg and m_length as shared state and
 * send through the callback given to attach. Notes, pressure, pitch bend and ordinary controllers
 * pass unchanged, while bank selects are held back and program changes are rewritten. Receive
 * channel, part mode and bank are remembered per block because later messages are translated by
 * them. attach must come before the first input and before setDeviceNumber, whose setting it
 * clears.
 */
#include "synth/control/GsParameterMirror.h"

#include <cstring>

#include "synth/control/MidiMsg.h"

namespace tess::kvsyn::pelmar {

namespace {

// Maps a GS block number to a zero-based part: block 0 is part 9, blocks 1 to 9 are parts 0 to 8
// and the rest map to themselves.
constexpr std::uint8_t kBlockPart[16] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};

// One reverb preset. The digits in p3 to p14 are the hex address the value is written to under 02
// 01; preLpf is an index into kPreLpf, and time goes through reverbTime first.
struct ReverbRow {
    std::uint8_t typeMsb, typeLsb, time, p3, p4, p5, preLpf, p10, p11, p12, p13, p14;
};
constexpr ReverbRow kReverbRows[8] = {
    {0x02, 0x00, 80, 10, 12, 20, 3, 0, 4, 40, 7, 64},  {0x02, 0x01, 56, 10, 18, 6, 4, 0, 4, 44, 9, 64},
    {0x02, 0x02, 64, 10, 20, 15, 0, 0, 4, 48, 8, 64},  {0x01, 0x00, 72, 10, 8, 4, 4, 0, 4, 64, 5, 64},
    {0x01, 0x01, 64, 10, 8, 18, 0, 0, 4, 50, 8, 64},   {0x04, 0x00, 88, 10, 6, 20, 0, 0, 4, 52, 10, 64},
    {0x02, 0x00, 32, 0, 63, 0, 0, 16, 0, 0, 10, 90},   {0x02, 0x00, 64, 10, 63, 0, 0, 63, 0, 35, 10, 95},
};
constexpr std::uint8_t kPreLpf[8] = {54, 52, 50, 48, 46, 45, 44, 43};
constexpr std::uint8_t kTimeB[98] = {
    0,  0,  1,  1,  1,  1,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,  7,
    7,  7,  8,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 14,
    14, 14, 15, 15, 15, 15, 16, 16, 16, 17, 17, 17, 17, 18, 18, 18, 19, 19, 19, 19, 20, 20, 20, 21, 21,
    21, 21, 22, 22, 22, 23, 23, 23, 23, 24, 24, 24, 24, 25, 25, 25, 26, 26, 26, 26, 27, 27, 27};
constexpr std::uint8_t kChorusRows[8][4] = {{8, 6, 64, 112},  {24, 25, 66, 80},  {8, 25, 68, 80},
                                            {24, 21, 72, 64}, {5, 32, 96, 127},  {2, 6, 120, 127},
                                            {0, 127, 64, 127}, {0, 127, 104, 127}};

// Macros 0 and 5 divide the time by five with rounding, so 80 gives 16; the others use the table,
// so 64 gives 18. Above 97 both rise by one per step, going on from 19 to 20 and from 27 to 28.
std::uint8_t reverbTime(int macro, int t)
{
    if (macro == 0 || macro == 5)
        return static_cast<std::uint8_t>(t <= 97 ? (t + 2) / 5 : t - 78);
    return t <= 97 ? kTimeB[t] : static_cast<std::uint8_t>(t - 70);
}

std::uint8_t lim7(std::uint8_t v) { return v > 7 ? 7 : v; }

} // namespace

void GsParameterMirror::attach(Output output, void* user)
{
    m_output = output;
    m_user = user;
    m_device = 255;
    reset();
}

void GsParameterMirror::setDeviceNumber(int n) { m_device = n >= 0 && n < 16 ? static_cast<std::uint8_t>(n) : 255; }

void GsParameterMirror::reset()
{
    for (int b = 0; b < 16; ++b) {
        m_bankMsb[b] = 0;
        m_partMode[b] = b == 0 ? 2 : 0;
        m_receiveChannel[b] = kBlockPart[b];
        m_receiveProgram[b] = m_receiveControl[b] = m_receiveBank[b] = 1;
    }
    m_reverbMacro = 4;
    m_reverbPreLpf = 0;
    m_reverbLevel = 64;
    m_reverbTime = 64;
}

void GsParameterMirror::pass()
{
    if (m_output)
        m_output(m_user, m_msg, m_length);
}

void GsParameterMirror::sendXg(std::uint8_t nibble, std::uint8_t high, std::uint8_t mid, std::uint8_t low,
                               const std::uint8_t* data, int count)
{
    std::uint8_t out[32];
    // The limit of 20 data bytes keeps the message, 28 bytes at most, within out; a longer request
    // is dropped whole.
    if (!m_output || count < 0 || count > 20)
        return;
    out[0] = 0xF0;
    out[1] = kMakerId;
    out[2] = static_cast<std::uint8_t>(0x10 | (nibble & 0x0F));
    out[3] = 0x4C;
    out[4] = high;
    out[5] = mid;
    out[6] = low;
    std::memcpy(out + 7, data, static_cast<std::size_t>(count));
    out[7 + count] = 0xF7;
    m_output(m_user, out, 8 + count);
}

// Uses the device nibble of the last accepted exclusive, so it suits only the exclusive handlers;
// programChange picks its own nibble and calls sendXg.
void GsParameterMirror::sendXg1(std::uint8_t high, std::uint8_t mid, std::uint8_t low, std::uint8_t value)
{
    sendXg(m_nibble, high, mid, low, &value, 1);
}

void GsParameterMirror::input(const std::uint8_t* bytes, int length)
{
    if (!bytes || length <= 0 || length > kMaxMessage)
        return;
    std::memcpy(m_msg, bytes, static_cast<std::size_t>(length));
    m_length = length;
    const std::uint8_t status = m_msg[0];
    // Running status is not supported: a message has to start with its status byte.
    if (status < 0x80)
        return;
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xE0:
        if (length == 3 && m_msg[1] < 0x80 && m_msg[2] < 0x80)
            pass();
        return;
    case 0xD0:
        if (length == 2 && m_msg[1] < 0x80)
            pass();
        return;
    case 0xB0: controlChange(); return;
    case 0xC0: programChange(); return;
    default: break;
    }
    if (status == 0xF0)
        exclusive();
}

// Bank select MSB is stored for every block listening to the channel and goes out with the next
// program change; blocks with control or bank reception off keep their old bank.
void GsParameterMirror::controlChange()
{
    if (m_length != 3 || m_msg[1] >= 0x80 || m_msg[2] >= 0x80)
        return;
    const std::uint8_t ch = m_msg[0] & 0x0F;
    if (m_msg[1] == 0) {
        for (int b = 0; b < 16; ++b)
            if (m_receiveChannel[b] == ch && m_receiveControl[b] && m_receiveBank[b])
                m_bankMsb[b] = m_msg[2];
        return;
    }
    // Bank LSB is dropped because programChange writes the LSB from the stored GS bank.
    if (m_msg[1] == 32)
        return;
    pass();
}

void GsParameterMirror::programChange()
{
    if (m_length != 2 || m_msg[1] >= 0x80)
        return;
    const std::uint8_t ch = m_msg[0] & 0x0F;
    const std::uint8_t program = m_msg[1];
    // Channel messages carry no device number, so the configured one is used, or 0 when none is
    // set.
    const std::uint8_t nibble = m_device == 255 ? 0 : m_device;
    // Several blocks may share a channel, and each receiving block gets its own three writes.
    // Under default routing, with bank 8 stored, program 24 on channel 0 sends 119, 8 and 24 to
    // part 0; a drum block sends 118, 0 and the program.
    for (int b = 0; b < 16; ++b) {
        if (m_receiveChannel[b] != ch || !m_receiveProgram[b])
            continue;
        const std::uint8_t p = kBlockPart[b];
        const bool drum = m_partMode[b] != 0;
        const std::uint8_t msb = drum ? 118 : 119;
        const std::uint8_t lsb = drum ? 0 : m_bankMsb[b];
        sendXg(nibble, 0x08, p, 0x01, &msb, 1);
        sendXg(nibble, 0x08, p, 0x02, &lsb, 1);
        sendXg(nibble, 0x08, p, 0x03, &program, 1);
    }
}

void GsParameterMirror::exclusive()
{
    // The layout is F0 41, device, model, 12, three address bytes, data from m_msg[8], checksum,
    // F7. One data byte therefore makes 11 bytes, the length the single-value cases test for.
    if (m_length < 10 || m_msg[1] != 0x41 || m_msg[2] >= 0x20 || m_msg[4] != 0x12 || m_msg[m_length - 2] >= 0x80 ||
        m_msg[m_length - 1] != 0xF7 || (m_msg[3] != 0x42 && m_msg[3] != 0x45))
        return;
    // Set before the dispatch, since the handlers' sends read it.
    m_nibble = m_msg[2] & 0x0F;
    const std::uint8_t a = m_msg[5];
    const std::uint8_t mid = m_msg[6];
    const std::uint8_t low = m_msg[7];
    if (a == 0x40 && mid == 0x00)
        system(low);
    else if (a == 0x40 && mid == 0x01)
        patchCommon(low);
    else if (a == 0x40 && (mid & 0xF0) == 0x10)
        part(mid & 0x0F, low);
    else if (a == 0x40 && (mid & 0xF0) == 0x20)
        partController(mid & 0x0F, low);
    else if (a == 0x41)
        drumSetup(mid, low);
}

void GsParameterMirror::system(std::uint8_t low)
{
    const std::uint8_t v = m_msg[8];
    if (low == 0x00) {
        if (m_length == 14)
            sendXg(m_nibble, 0x00, 0x00, 0x00, m_msg + 8, 4);
        return;
    }
    if (m_length != 11)
        return;
    if (low == 0x04) {
        sendXg1(0x00, 0x00, 0x04, v);
    } else if (low == 0x05) {
        sendXg1(0x00, 0x00, 0x06, v);
    } else if (low == 0x7F && v == 0) {
        // XG System On has to go first: it restores defaults and would wipe the writes that
        // follow.
        sendXg1(0x00, 0x00, 0x7E, 0x00);
        for (std::uint8_t p = 0; p < 16; ++p) {
            sendXg1(0x08, p, 0x00, p <= 8 ? 2 : p == 9 ? 6 : 0);
            sendXg1(0x08, p, 0x01, p == 9 ? 0x76 : 0x77);
            sendXg1(0x08, p, 0x02, 0);
            sendXg1(0x08, p, 0x03, 0);
        }
        const std::uint8_t reverbType[2] = {0x01, 0x01};
        sendXg(m_nibble, 0x02, 0x01, 0x00, reverbType, 2);
        // Equals row 4 of kReverbRows as reverbRow sends it with time 64, pre-LPF 0 and level 64,
        // the state reset() stores; change them together.
        static constexpr std::uint8_t kReverb[][2] = {{0x02, 0x12}, {0x03, 0x0A}, {0x04, 0x08}, {0x05, 0x12},
                                                      {0x06, 0x36}, {0x0C, 0x40}, {0x10, 0x00}, {0x11, 0x04},
                                                      {0x12, 0x32}, {0x13, 0x08}, {0x14, 0x40}};
        for (const auto& r : kReverb)
            sendXg1(0x02, 0x01, r[0], r[1]);
        const std::uint8_t chorusType[2] = {0x41, 0x00};
        sendXg(m_nibble, 0x02, 0x01, 0x20, chorusType, 2);
        static constexpr std::uint8_t kChorus[][2] = {{0x22, 0x08}, {0x23, 0x19}, {0x24, 0x44},
                                                      {0x25, 0x05}, {0x2C, 0x40}, {0x30, 0x28}};
        for (const auto& r : kChorus)
            sendXg1(0x02, 0x01, r[0], r[1]);
        reset();
    }
}

void GsParameterMirror::reverbRow(int row, bool store)
{
    const ReverbRow& r = kReverbRows[row];
    // A macro overwrites the stored pre-LPF, level and time before they are sent; with store false
    // the row goes out with the values already held.
    if (store) {
        m_reverbPreLpf = r.preLpf;
        m_reverbLevel = 64;
        m_reverbTime = r.time;
    }
    const std::uint8_t type[2] = {r.typeMsb, r.typeLsb};
    sendXg(m_nibble, 0x02, 0x01, 0x00, type, 2);
    sendXg1(0x02, 0x01, 0x02, reverbTime(row, m_reverbTime));
    sendXg1(0x02, 0x01, 0x03, r.p3);
    sendXg1(0x02, 0x01, 0x04, r.p4);
    sendXg1(0x02, 0x01, 0x05, r.p5);
    sendXg1(0x02, 0x01, 0x06, kPreLpf[lim7(m_reverbPreLpf)]);
    sendXg1(0x02, 0x01, 0x0C, m_reverbLevel);
    const std::uint8_t tail[5] = {r.p10, r.p11, r.p12, r.p13, r.p14};
    for (int i = 0; i < 5; ++i)
        sendXg1(0x02, 0x01, static_cast<std::uint8_t>(0x10 + i), tail[i]);
}

void GsParameterMirror::patchCommon(std::uint8_t low)
{
    if (m_length != 11)
        return;
    const std::uint8_t v = m_msg[8];
    switch (low) {
    case 0x30:
        m_reverbMacro = lim7(v);
        reverbRow(m_reverbMacro, true);
        break;
    // Sends another row but leaves m_reverbMacro alone, so a later time change is still converted
    // on the macro's scale.
    case 0x31: reverbRow(lim7(v), false); break;
    case 0x32:
        m_reverbPreLpf = lim7(v);
        sendXg1(0x02, 0x01, 0x06, kPreLpf[m_reverbPreLpf]);
        break;
    case 0x33:
        m_reverbLevel = v;
        sendXg1(0x02, 0x01, 0x0C, v);
        break;
    case 0x34:
        m_reverbTime = v;
        sendXg1(0x02, 0x01, 0x02, reverbTime(m_reverbMacro, v));
        break;
    case 0x38: {
        const std::uint8_t type[2] = {0x41, 0x00};
        sendXg(m_nibble, 0x02, 0x01, 0x20, type, 2);
        const auto& c = kChorusRows[lim7(v)];
        for (int i = 0; i < 4; ++i)
            sendXg1(0x02, 0x01, static_cast<std::uint8_t>(0x22 + i), c[i]);
        sendXg1(0x02, 0x01, 0x2C, 64);
        sendXg1(0x02, 0x01, 0x30, 40);
        break;
    }
    case 0x3A: sendXg1(0x02, 0x01, 0x2C, v); break;
    case 0x3B: sendXg1(0x02, 0x01, 0x24, static_cast<std::uint8_t>(64 + v / 2)); break;
    case 0x3C: sendXg1(0x02, 0x01, 0x25, v); break;
    // Scaled by 8/3 and capped: 47 gives 125, while 48 and above give 127.
    case 0x3D: sendXg1(0x02, 0x01, 0x22, static_cast<std::uint8_t>(8 * v / 3 > 127 ? 127 : 8 * v / 3)); break;
    case 0x3E: sendXg1(0x02, 0x01, 0x23, static_cast<std::uint8_t>(4 * v / 3 > 127 ? 127 : 4 * v / 3)); break;
    case 0x3F: sendXg1(0x02, 0x01, 0x2E, v); break;
    default: break;
    }
}

// Translates one block's part parameters. The total length tells the payload: 12 bytes carry two
// values, 22 carry twelve and 11 carry one; a message of the wrong length is ignored before it
// changes any state.
void GsParameterMirror::part(int block, std::uint8_t low)
{
    const std::uint8_t p = kBlockPart[block];
    const std::uint8_t v = m_msg[8];
    const auto one = [this](int len) { return m_length == len; };
    if (low == 0x00) {
        if (!one(12))
            return;
        const bool drum = m_partMode[block] != 0;
        sendXg1(0x08, p, 0x01, drum ? 118 : 119);
        sendXg1(0x08, p, 0x02, drum ? 0 : v);
        sendXg1(0x08, p, 0x03, m_msg[9]);
        return;
    }
    if (low == 0x17) {
        if (one(12))
            sendXg(m_nibble, 0x08, p, 0x09, m_msg + 8, 2);
        return;
    }
    if (low == 0x40) {
        if (!one(22))
            return;
        for (int i = 0; i < 12; ++i)
            sendXg1(0x08, p, static_cast<std::uint8_t>(0x41 + i), m_msg[8 + i]);
        return;
    }
    if (!one(11))
        return;
    if (low == 0x02) {
        // Values from 16 up mean no channel: 127 matches none of the channels 0 to 15, so
        // controlChange and programChange skip the block.
        const std::uint8_t ch = v < 16 ? v : 127;
        m_receiveChannel[block] = ch;
        sendXg1(0x08, p, 0x04, ch);
    } else if (low >= 0x03 && low <= 0x12) {
        // This switch and the next are also kept here because controlChange and programChange test
        // them before they act for the block.
        if (low == 0x05)
            m_receiveProgram[block] = v;
        if (low == 0x06)
            m_receiveControl[block] = v;
        sendXg1(0x08, p, static_cast<std::uint8_t>(0x30 + (low - 0x03)), v);
    } else if (low == 0x13) {
        sendXg1(0x08, p, 0x05, v);
    } else if (low == 0x14) {
        sendXg1(0x08, p, 0x06, v != 0 ? 1 : 0);
    } else if (low == 0x15) {
        // GS modes 0, 1 and anything higher become 0, 2 and 3; a mode other than 0 makes
        // programChange use the drum bank.
        const std::uint8_t m = v == 0 ? 0 : v == 1 ? 2 : 3;
        m_partMode[block] = m;
        sendXg1(0x08, p, 0x07, m);
        // Mode 0 also sends bank 119, 0 and program 0, replacing the kit or voice the part had.
        if (v == 0) {
            sendXg1(0x08, p, 0x01, 0x77);
            sendXg1(0x08, p, 0x02, 0);
            sendXg1(0x08, p, 0x03, 0);
        }
    } else if (low == 0x23) {
        m_receiveBank[block] = v;
        sendXg1(0x08, p, 0x40, v);
    } else {
        // The remaining addresses map one to one with the value unchanged; addresses not listed
        // are ignored.
        std::uint8_t n = 0;
        switch (low) {
        case 0x16: n = 0x08; break;
        case 0x19: n = 0x0B; break;
        case 0x1A: n = 0x0C; break;
        case 0x1B: n = 0x0D; break;
        case 0x1C: n = 0x0E; break;
        case 0x1D: n = 0x0F; break;
        case 0x1E: n = 0x10; break;
        case 0x1F: n = 0x59; break;
        case 0x20: n = 0x60; break;
        case 0x21: n = 0x12; break;
        case 0x22: n = 0x13; break;
        case 0x30: n = 0x15; break;
        case 0x31: n = 0x16; break;
        case 0x32: n = 0x18; break;
        case 0x33: n = 0x19; break;
        case 0x34: n = 0x1A; break;
        case 0x35: n = 0x1B; break;
        case 0x36: n = 0x1C; break;
        case 0x37: n = 0x17; break;
        default: return;
        }
        sendXg1(0x08, p, n, v);
    }
}

void GsParameterMirror::partController(int block, std::uint8_t low)
{
    if (m_length != 11)
        return;
    // The high nibble picks the row of kBase and the low nibble the offset; low nibble 3 has no
    // counterpart and is ignored. Address 24 hex is group 2, offset 3, so it goes to 50 hex.
    const int group = low >> 4;
    const int idx = low & 0x0F;
    static constexpr std::uint8_t kBase[6] = {0x1D, 0x23, 0x4D, 0x53, 0x5A, 0x61};
    if (group > 5)
        return;
    int offset;
    switch (idx) {
    case 0: offset = 0; break;
    case 1: offset = 1; break;
    case 2: offset = 2; break;
    case 4: offset = 3; break;
    case 5: offset = 4; break;
    case 6: offset = 5; break;
    default: return;
    }
    sendXg1(0x08, kBlockPart[block], static_cast<std::uint8_t>(kBase[group] + offset), m_msg[8]);
}

void GsParameterMirror::drumSetup(std::uint8_t mid, std::uint8_t note)
{
    if (m_length != 11)
        return;
    const int map = mid >> 4;
    const int k = mid & 0x0F;
    // Entry 0 is a filler that keeps the index equal to k; k < 1 returns before it is read. A mid
    // of 12 hex with note 36 goes to address 31 24 02 hex.
    static constexpr std::int8_t kParam[9] = {-1, 0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x09, 0x0A};
    if (k < 1 || k > 8 || map > 0x0F)
        return;
    sendXg1(static_cast<std::uint8_t>(0x30 + map), note, static_cast<std::uint8_t>(kParam[k]), m_msg[8]);
}

} // namespace tess::kvsyn::pelmar
