/*
 * Keeps the editable per-note drum memory and loads it from the voice bank. init binds the block
 * to its control and loads a default kit, selectKit reloads the notes and moves the other parts
 * that share the setup to the same kit, and set changes single rows. A block numbered 255 has no
 * memory of its own: reads go to the bank and writes are refused.
 */
#include "synth/control/DrumSetup.h"

#include "synth/control/ParameterTables.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

void DrumSetup::init(ToneGeneratorControl* control, int group, int number, int variant)
{
    m_control = control;
    m_group = group;
    m_number = number;
    m_variant = variant & 0x0F;
    m_kitMsb = 127;
    for (auto& k : m_kinds)
        k[0] = k[1] = 0;
    // fill reads m_control and m_variant, so both must be set before this point.
    if (editable())
        fill(127, 0, 0);
}

void DrumSetup::fill(int msb, int lsb, int program)
{
    for (int n = 0; n < kNotes; ++n) {
        // A note the bank has no record for gets the default values, and variant 3 stores zeros
        // whatever the source. Bytes 24 and 25 are not taken from the record and start at 64.
        const std::uint8_t* src = m_control->bank().drumRecord(msb, lsb, program, n + kFirstNote);
        for (int i = 0; i < 24; ++i) {
            const std::uint8_t v = src ? src[i] : kDefaultDrumNote[i];
            m_data[n][i] = m_variant == 3 ? 0 : v;
        }
        m_data[n][24] = 64;
        m_data[n][25] = 64;
    }
}

void DrumSetup::selectKit(int requestingPart, int msb, int lsb, int program)
{
    if (!editable())
        return;
    fill(msb, lsb, program);
    m_kitMsb = msb;
    const int kind = msb == 127 ? 0 : msb == 126 ? 1 : msb == 120 ? 2 : msb == 118 ? 3 : -1;
    if (kind >= 0) {
        m_kinds[kind][0] = static_cast<std::uint8_t>(lsb);
        m_kinds[kind][1] = static_cast<std::uint8_t>(program);
    }
    if (!m_control->initialised())
        return;
    // A part uses this setup when its mode is m_number + 2; the requesting part and parts already
    // on this kit are left alone.
    for (int p = 0; p < 16; ++p) {
        PART_C& part = m_control->part(p);
        if (part.number() != requestingPart && part.get(PART_C::PartMode) == m_number + 2 &&
            (part.get(PART_C::BankMsb) != msb || part.get(PART_C::BankLsb) != lsb || part.get(PART_C::Program) != program))
            part.voiceSelect().select(msb, lsb, program, true);
    }
}

std::uint16_t DrumSetup::kitSelection(int msb) const
{
    if (!editable())
        return 0xFFFF;
    const int kind = msb == 127 ? 0 : msb == 126 ? 1 : msb == 120 ? 2 : msb == 118 ? 3 : -1;
    // LSB 1 with program 25 packs to 281; an MSB outside the four kinds gives 0.
    return kind < 0 ? 0 : static_cast<std::uint16_t>(m_kinds[kind][0] * 256 + m_kinds[kind][1]);
}

bool DrumSetup::set(int note, int row, int value)
{
    if (!editable() || note < kFirstNote || note >= kFirstNote + kNotes || row < 0 || row >= kDrumRows)
        return false;
    return setClamped(drumRow(row), m_data[note - kFirstNote], value);
}

int DrumSetup::get(int note, int row) const
{
    if (note < kFirstNote || note >= kFirstNote + kNotes || row < 0 || row >= kDrumRows)
        return 0;
    if (!editable()) {
        const std::uint8_t* src = m_control->bank().drumRecord(m_kitMsb, 0, 0, note);
        return src ? src[row] : kDefaultDrumNote[row];
    }
    return m_data[note - kFirstNote][row];
}

const std::uint8_t* DrumSetup::noteData(int note) const
{
    if (!editable() || note < kFirstNote || note >= kFirstNote + kNotes)
        return nullptr;
    return m_data[note - kFirstNote];
}

} // namespace tess::kvsyn::pelmar
