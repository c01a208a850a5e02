/*
 * Keeps the A/D part's parameters as bytes in m_memory, reached through row descriptors, and
 * reports changes to the effect routing. event() maps a kind and index to a row, filters it,
 * stores the value through setClamped and then calls notify. setParameter and the resets store
 * without notifying. init() must come first, because events reach the routing through m_control.
 */
#include "synth/control/ADP_C.h"

#include "synth/control/ControlTables.h"
#include "synth/control/ParameterTables.h"
#include "synth/control/PartRouting.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

void ADP_C::init(ToneGeneratorControl* control)
{
    m_control = control;
    m_flags = 128;
    m_memory[114] = 0; // level bytes
    m_memory[115] = 0;
    m_assignable[0] = m_assignable[1] = 0;
    // The resets bypass notify, so the computed level is not worked out here; that waits for an
    // event on one of the level rows.
    for (int row = 0; row < kAdRows; ++row)
        resetParameter(row, 0);
}

void ADP_C::resetParameter(int row, int variant)
{
    if (row < 0 || row >= kAdRows || variant < 0)
        return;
    const ParameterDescriptor& d = adRow(row);
    // Rows 0 and 1 reset only with a full build (variant bit 7).
    if (d.offset == 255 || (!d.resets && !(variant & 0x80)))
        return;
    // The low four bits of the variant pick the default, and numbers above 3 fall back to the
    // first: 0x82 takes entry 2, 0x85 takes entry 0.
    m_memory[d.offset] = d.defaults[(variant & 0x0F) > 3 ? 0 : variant & 0x0F];
}

int ADP_C::get(int row) const
{
    if (row < 0 || row >= kAdRows)
        return 0;
    const ParameterDescriptor& d = adRow(row);
    // Offset 255 marks a row without storage, so it must be caught before it is used as an index
    // into the 128 bytes.
    return d.offset == 255 ? 0 : m_memory[d.offset];
}

void ADP_C::setParameter(int row, int value)
{
    if (row >= 0 && row < kAdRows)
        (void)setClamped(adRow(row), m_memory, value); // set handler only: no notify by design
}

int ADP_C::rowOf(int kind, int index)
{
    switch (kind) {
    case kController: return adRowOf(1, index);
    case kXg: return adRowOf(2, index);
    case kKind11: return adRowOf(3, index);
    case kRow: return index >= 0 && index < kAdRows ? index : kAdUnsupported;
    default: return kAdUnsupported;
    }
}

void ADP_C::event(int kind, int index, int value)
{
    int row;
    if (kind == kProgram) {
        if (!get(ReceiveProgram))
            return;
        row = Program;
    } else {
        if (kind == kController) {
            // Runs before the row lookup, so an assigned controller's value is kept even if that
            // controller has no row. If both slots name the same controller, both take the value.
            if (index == get(Ac1Number))
                m_assignable[0] = static_cast<std::uint8_t>(value);
            if (index == get(Ac2Number))
                m_assignable[1] = static_cast<std::uint8_t>(value);
        }
        row = rowOf(kind, index);
    }
    if (row >= kAdRows || row <= 1) // rows 0 and 1 are never set
        return;
    // The controller's variation send is stored only while the routing
    // takes variation sends (system connection).
    if (row == CcVariationSend && !m_control->routing().acceptsVariationSend())
        return;
    if (!setClamped(adRow(row), m_memory, value))
        return;
    notify(row);
}

int ADP_C::value(int kind, int index) const
{
    const int row = kind == kProgram ? Program : rowOf(kind, index);
    return row >= kAdRows ? 0 : get(row);
}

void ADP_C::notify(int row)
{
    PartRouting& routing = m_control->routing();
    switch (row) {
    case 2: case 13: case 30: case 32: case 36: recomputeLevel(); return;
    case 3: case 14: case 31: routing.panChanged(this, get(row)); return;
    case 4: case 15: routing.dryChanged(this, get(row)); return;
    case 5: case 17: case 33: routing.reverbChanged(this, get(row)); return;
    case 6: case 16: case 34: routing.chorusChanged(this, get(row)); return;
    case 7: case 18: case 35: routing.variationChanged(this, get(row)); return;
    case ReceiveChannel:
        m_control->setRoutingBit(0, 2);
        m_control->setRoutingBit(1, 2);
        return;
    default: return;
    }
}

void ADP_C::recomputeLevel()
{
    // Level x expression through the word curve; the product's upper byte
    // indexes the level table (here the negated attenuation table).
    const int product = wordCurve(m_memory[29]) * wordCurve(m_memory[111]);
    const int top = product > 0xFFFF ? 255 : product >> 8;
    const int level = -levelAttenuation(top) - m_memory[114] + 255;
    // Clamped before the cast, since a bare cast to a byte would wrap 260 to 4. Byte 114 lowers
    // the level and byte 115 holds the result.
    m_memory[115] = static_cast<std::uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
    m_control->routing().levelChanged(this);
}

} // namespace tess::kvsyn::pelmar
