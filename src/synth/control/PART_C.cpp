/*
 * Keeps one part's parameter bytes and turns incoming events into changes of sound. event sorts
 * them: notes go to a key manager, controllers and parameter writes mostly through writeParameter,
 * which checks, converts and stores a value, then has notify tell the affected modulation,
 * routing, voice selection or sounding elements. New notes go only to the manager in m_active,
 * chosen by onVoiceSelected, while releases and pedals also reach other managers still holding
 * keys. m_sostenutoMemory and m_storeLength change how later pedal and note events are treated.
 * init must run before events arrive.
 */
#include "synth/control/PART_C.h"

#include <bit>

#include "synth/control/ToneGeneratorControl.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

void PART_C::init(ToneGeneratorControl* control, int number, int group, int index, int variant)
{
    // Bit 7 of variant asks to skip the silencing. On the first init m_control is still null, so
    // the key managers, not yet set up, are not called.
    if (!(variant & 0x80) && m_control)
        allSoundOff();
    m_control = control;
    m_number = number;
    m_group = group;
    m_index = index;
    m_variant = variant & 0x0F;
    // 255 stands for no captured notes; a real count cannot reach it, since internalControl lists
    // at most 128 keys.
    m_storeLength = 255;
    m_sostenutoMemory = 0;
    // A variant of 4 to 15 passes the mask above but resetRow refuses it, so these rows then keep
    // their old bytes. Row 189 lies outside the loop and keeps its value across init.
    for (int row = 0; row <= 188; ++row)
        resetRow(row, m_variant);
    m_memory[16] = static_cast<std::uint8_t>(number);
    m_memory[17] = static_cast<std::uint8_t>(m_variant);
    setDirect(ReceiveChannel, index);
    // The tenth part of the first group starts as a drum part. setDirect is used because nothing
    // that notify would call has been set up for this init yet.
    if (index == 9 && group == 0) {
        setDirect(10, 0);
        setDirect(12, 0);
        setDirect(13, 0);
        setDirect(BankMsb, m_variant == 2 ? 120 : 127);
        setDirect(PartMode, 2);
    }
    m_normalKeys.init(control, this);
    m_drumKeys.init(control, this);
    m_pianoKeys.init(control, this);
    // With no active manager, noteOn drops notes until onVoiceSelected chooses one.
    m_active = nullptr;
    m_modulation.init(this);
    m_rpn.init(this);
    m_voiceSelect.init(this, control->system(group).mode(), group == 0 ? 3 : 0);
}

void PART_C::setDirect(int row, int value)
{
    if (row >= 0 && row < kPartRows)
        (void)setClamped(partRow(row), m_memory, value); // direct set: no notify by design
}

// variant picks the column of defaults. Rows whose descriptor has resets off keep their value, and
// offset 255 marks a row without a byte in m_memory.
void PART_C::resetRow(int row, int variant)
{
    if (row < 0 || row >= kPartRows || variant > 3)
        return;
    const ParameterDescriptor& d = partRow(row);
    if (d.resets && d.offset != 255)
        m_memory[d.offset] = d.defaults[variant];
}

// The order matters: refusals and conversions come first, then the clamped store, then notify,
// whose handlers read the new value back through get.
void PART_C::writeParameter(int mapRow, int column, int value)
{
    const int row = partRowOf(mapRow, column);
    if (row == kUnmapped)
        return;
    const ParameterDescriptor& d = partRow(row);
    // Check step: the controller rows of volume, pan, expression, sustain,
    // portamento and soft pedal act only while their receive switch is on.
    if (const int sw = receiveSwitchOf(row); sw >= 0 && get(sw) == 0)
        return;
    int v = value;
    if (row == 10) {
        // Element reserve: stored clamped, refused when the system's sum
        // would exceed 31.
        int sum = v < d.minimum ? d.minimum : (v > d.maximum ? d.maximum : v);
        SystemRecord& s = m_control->system(m_group);
        for (int i = 0; i < s.partCount(); ++i)
            if (&m_control->part(s.firstPart() + i) != this)
                sum += m_control->part(s.firstPart() + i).get(10);
        // The sum holds the new clamped value plus the other parts' reserves; this part's old
        // reserve is left out because it is being replaced. With 28 reserved elsewhere, 3 is
        // accepted and 4 refused, leaving the old value in place.
        if (sum > 31)
            return;
    } else if (row == Sustain && (m_sostenutoMemory & 0x80)) {
        // Deferred while sostenuto holds the pedal: kept for its release.
        m_sostenutoMemory = static_cast<std::uint8_t>(0x80 | (v < 0 ? 0 : (v > 127 ? 127 : v)));
        // Bit 7 of the memory says that sostenuto holds the pedal and the low seven bits carry the
        // value to restore: 100 is kept as 0xE4. The parameter itself stays unchanged and nothing
        // is notified.
        return;
    } else if (row == 153 && m_control->routing().connection() != 1) {
        return; // the variation send is taken only with the system connection
    } else if (row == RecvNote) {
        // Clamped store, whether or not it changes; a stored 0 lets go of
        // the part's notes at once, as no Note Off would reach them.
        setDirectAlways(row, v);
        // The stored byte is tested rather than v, because the clamp may have changed it.
        if (get(RecvNote) == 0) {
            if (m_normalKeys.holdsKeys())
                m_normalKeys.allNotesOff();
            if (m_drumKeys.holdsKeys())
                m_drumKeys.allNotesOff();
            if (m_pianoKeys.holdsKeys())
                m_pianoKeys.allNotesOff();
        }
        return;
    } else if (row == 16) {
        if (v == 2 && get(PartMode) == 0)
            return;
    } else if (row == PartMode) {
        // Modes 0 and 1 need no drum setup and pass unchanged. Higher modes stop at the last
        // setup: with two setups the limit is 3, so 5 becomes 3.
        const int limit = m_control->system(m_group).drumSetupCount() + 1;
        if (v > 1 && v > limit)
            v = limit;
    } else if (row == 137) {
        // The controller's 0 to 127 becomes a switch: 63 stores 0 and 64 stores 1.
        v = v >= 64 ? 1 : 0;
    } else if (row == BendRange) {
        v += 64; // signed store: semitones around the centre
    }
    // A false result ends the write here, so the handlers in notify are not run for it.
    if (!setClamped(d, m_memory, v))
        return;
    notify(row);
}

// Returns the row of the switch that gates a controller row, or -1 when writeParameter need not
// ask one.
int PART_C::receiveSwitchOf(int row)
{
    switch (row) {
    case 129: return 60; // volume
    case 130: return 61; // pan
    case 131: return 62; // expression
    case 136: return 63; // hold 1
    case 137: return 64; // portamento
    case 138: return 66; // soft pedal
    default: return -1;
    }
}

// Unlike setDirect it does not check the row number, so the caller must pass a valid one. It never
// notifies.
void PART_C::setDirectAlways(int row, int value)
{
    const ParameterDescriptor& d = partRow(row);
    if (d.offset != 255)
        m_memory[d.offset] = static_cast<std::uint8_t>(value < d.minimum ? d.minimum : (value > d.maximum ? d.maximum : value));
}

int PART_C::readParameter(int mapRow, int column) const
{
    // In event these two map rows carry channel messages and internal commands, not stored values,
    // so a read answers 255. An unmapped address in the other rows reads as 0.
    if (mapRow == 0 || mapRow == 7)
        return 255;
    if (mapRow == 6)
        return get(189);
    const int row = partRowOf(mapRow, column);
    return row == kUnmapped ? 0 : get(row);
}

void PART_C::notify(int row)
{
    switch (row) {
    case 2: case 21: case 129: case 131: m_modulation.refresh(0); return;
    case 34: case 142: case 157: m_modulation.refresh(1); return;
    case 19: case 20: case 168: case 169: case 170: m_modulation.refresh(2); return;
    case 11: m_voiceSelect.onParameter(0, get(row)); return;
    case 12: m_voiceSelect.onParameter(1, get(row)); return;
    case 13: m_voiceSelect.onParameter(2, get(row)); return;
    case 17: m_voiceSelect.onParameter(3, get(row)); return;
    case 3: case 24: case 130: m_control->routing().panChanged(this, get(row)); return;
    case 4: case 27: m_control->routing().dryChanged(this, get(row)); return;
    case 5: case 29: case 151: m_control->routing().reverbChanged(this, get(row)); return;
    case 6: case 28: case 152: m_control->routing().chorusChanged(this, get(row)); return;
    case 7: case 30: case 153: m_control->routing().variationChanged(this, get(row)); return;
    case 171:
    case 172: {
        // Two rows form one value, scaled by 5/8 and capped at 127: 1 and 16 give 48, then 30.
        // Since setDirect does not notify, the recompute that a normal write to row 42 would cause
        // is requested explicitly.
        const int v = (32 * get(171) + get(172)) * 5 / 8;
        setDirect(42, v > 127 ? 127 : v);
        m_modulation.setSource(PartModulation::ModWheel, PartModulation::kRecompute);
        return;
    }
    case 176: m_modulation.startPitchRamp(); return;
    case 121: case 159: updateElements(8); return;
    case 35: case 139: case 158: updateElements(9); return;
    case 180: case 185: updateElements(10); return;
    case 186: case 187: updateElements(24); return;
    case 31: case 144: case 154: case 181: updateElements(13); return;
    case 33: case 146: case 156: case 182: updateElements(14); return;
    case 36: case 141: case 164: updateElements(15); return;
    case 37: case 143: case 165: updateElements(16); return;
    case 38: case 140: case 166: case 183: updateElements(17); return;
    case 109: updateElements(19); return;
    case 188: updateElements(6); return;
    case 32: updateElements(25); return; // vibrato depth
    case 111: updateElements(20); return;
    case 114: case 115: case 116: case 117: case 160: case 161: case 162: case 163: updateElements(22); return;
    case 107: case 128: case 184: updateElements(23); return;
    case ReceiveChannel:
        m_control->setRoutingBit(m_group, 1);
        m_control->system(m_group).markChanged(1);
        return;
    case Sustain:
        m_normalKeys.sustainChanged();
        m_drumKeys.sustainChanged();
        // The piano manager hears of the pedal only while it is active or still has keys; the
        // other two are told every time.
        if (m_active == &m_pianoKeys || m_pianoKeys.holdsKeys())
            m_pianoKeys.sustainChanged();
        updateElements(18);
        return;
    default: break;
    }
    // Each source has six consecutive rows and one row from 122 to 127. Rows 47 and 123, for
    // example, both recompute Bend. kRecompute is passed in place of a new controller value.
    if ((row >= 39 && row <= 44) || row == 122)
        m_modulation.setSource(PartModulation::ModWheel, PartModulation::kRecompute);
    else if ((row >= 45 && row <= 50) || row == 123)
        m_modulation.setSource(PartModulation::Bend, PartModulation::kRecompute);
    else if ((row >= 80 && row <= 85) || row == 124)
        m_modulation.setSource(PartModulation::ChannelPressure, PartModulation::kRecompute);
    else if ((row >= 86 && row <= 91) || row == 125)
        m_modulation.setSource(PartModulation::KeyPressure, PartModulation::kRecompute, 0);
    else if ((row >= 93 && row <= 98) || row == 126)
        m_modulation.setSource(PartModulation::Ac1, PartModulation::kRecompute);
    else if ((row >= 100 && row <= 105) || row == 127)
        m_modulation.setSource(PartModulation::Ac2, PartModulation::kRecompute);
}

// For row 0, column is the status byte of a channel message, and value and extra are its first and
// second data bytes. For the other rows, row and column form a parameter address.
void PART_C::event(int row, int column, int value, int extra)
{
    switch (row) {
    case 0:
        switch (column & 0xF0) {
        case 0x80:
            if (get(RecvNote))
                keyOff(value, extra, 0);
            return;
        case 0x90:
            if (!get(RecvNote))
                return;
            // Velocity 0 means note off. It is passed on as 128, which no 7-bit release velocity
            // can equal. Real note-ons are dropped while notes are captured, but releases still go
            // through.
            if (extra == 0)
                keyOff(value, 128, 0);
            else if (!storeActive())
                noteOn(value, extra, 0);
            return;
        case 0xA0:
            if (get(RecvPolyPressure))
                m_modulation.setSource(PartModulation::KeyPressure, extra, value);
            return;
        case 0xC0:
            if (get(RecvProgram))
                m_voiceSelect.onParameter(2, value);
            return;
        case 0xD0:
            if (get(RecvChannelPressure)) {
                m_modulation.setSource(PartModulation::ChannelPressure, value);
                updateElements(24);
            }
            return;
        case 0xE0:
            // extra is the high and value the low seven bits: 64 and 0 give 0, and the full range
            // is -8192 to 8191.
            if (get(RecvBend))
                m_modulation.setSource(PartModulation::Bend, extra * 128 + value - 8192);
            return;
        default: return;
        }
    case 1: controlChange(column, value); return;
    case 3:
        // Column 127 of this row is a command that resets the parameter-number state, so it must
        // not reach the parameter map.
        if (column == 127)
            m_rpn.onController(PartParameterNumber::kReset, 0);
        else
            writeParameter(3, column, value);
        return;
    case 6: {
        if (setClamped(partRow(189), m_memory, value))
            notify(189);
        return;
    }
    case 7: internalControl(column, value, extra); return;
    case 2:
    case 4:
    case 5:
    case 8: writeParameter(row, column, value); return;
    default: return;
    }
}

void PART_C::noteOn(int note, int velocity, int port)
{
    if (m_active)
        m_active->keyOn(note, velocity, port);
}

void PART_C::keyOff(int note, int velocity, int port)
{
    // Keys started before a voice change may belong to a manager that is no longer active, so
    // every manager holding keys gets the release.
    if (m_normalKeys.holdsKeys())
        m_normalKeys.keyOff(note, velocity, port);
    if (m_drumKeys.holdsKeys())
        m_drumKeys.keyOff(note, velocity, port);
    if (m_pianoKeys.holdsKeys())
        m_pianoKeys.keyOff(note, velocity, port);
    // A captured note released in the meantime is marked 255, so that the replay does not start a
    // note whose release has already passed.
    if (storeActive())
        for (int i = 0; i < m_storeLength; ++i)
            if (m_store[i].note == note && m_store[i].port == port)
                m_store[i].note = 255;
}

void PART_C::controlChange(int controller, int value)
{
    if (!get(RecvControl))
        return;
    // The assignable controllers do not end the handling: if Ac1Number is 1, controller 1 moves
    // both Ac1 and the modulation wheel.
    if (controller == get(Ac1Number))
        m_modulation.setSource(PartModulation::Ac1, value);
    if (controller == get(Ac2Number))
        m_modulation.setSource(PartModulation::Ac2, value);
    switch (controller) {
    case 0:
    case 32:
        if (get(RecvBank))
            m_voiceSelect.onParameter(controller == 0 ? 0 : 1, value);
        return;
    case 1:
        if (get(RecvModulation))
            m_modulation.setSource(PartModulation::ModWheel, value);
        return;
    case 6:
    case 38:
    case 96:
    case 97:
    case 98:
    case 99:
    case 100:
    case 101: m_rpn.onController(controller, value); return;
    case 66:
        if (!get(RecvSostenuto))
            return;
        if (value < 64 && (m_sostenutoMemory & 0x80)) {
            // Cleared first, so that the pedal's value is not deferred again.
            const int sustain = m_sostenutoMemory & 0x7F;
            m_sostenutoMemory = 0;
            writeParameter(1, 64, sustain);
        } else if (value >= 64 && !(m_sostenutoMemory & 0x80) && get(Sustain) > 63) {
            // With the sustain byte at 80, the pedal is raised to 127 and the memory becomes 0xD0.
            // Letting go of sostenuto writes back 80, or whatever later pedal value replaced it.
            // If sustain is below 64, the memory stays clear.
            const int sustain = m_memory[partRow(Sustain).offset]; // the stored byte, not the half-damper read
            writeParameter(1, 64, 127); // before the memory is set: not deferred
            m_sostenutoMemory = static_cast<std::uint8_t>(0x80 | sustain);
        }
        // The managers are told after the sustain value has been settled above. The active one is
        // told even when it holds no keys, the others only if they do.
        if (m_active)
            m_active->sostenuto(value);
        if (&m_normalKeys != m_active && m_normalKeys.holdsKeys())
            m_normalKeys.sostenuto(value);
        if (&m_drumKeys != m_active && m_drumKeys.holdsKeys())
            m_drumKeys.sostenuto(value);
        if (&m_pianoKeys != m_active && m_pianoKeys.holdsKeys())
            m_pianoKeys.sostenuto(value);
        return;
    case 84:
        if (m_active)
            m_active->portamentoSource(value);
        return;
    case 120:
        if (value == 0)
            allSoundOff();
        return;
    case 121:
        if (value != 0)
            return;
        m_modulation.setSource(PartModulation::Bend, 0);
        m_modulation.setSource(PartModulation::ChannelPressure, 0);
        m_modulation.setSource(PartModulation::KeyPressure, 0, 1);
        m_modulation.setSource(PartModulation::ModWheel, 0);
        m_modulation.setSource(PartModulation::Ac1, 0);
        m_modulation.setSource(PartModulation::Ac2, 0);
        writeParameter(1, 11, 127);
        // Must come before the sustain write: with bit 7 still set, writeParameter would put the 0
        // into the memory instead of raising the pedal.
        m_sostenutoMemory = 0;
        writeParameter(1, 64, 0);
        writeParameter(1, 65, 0);
        if (m_active)
            m_active->sostenuto(0);
        writeParameter(1, 67, 0);
        // 128 is outside the range of a controller byte, so it cannot be confused with a source
        // key sent by controller 84.
        if (m_active)
            m_active->portamentoSource(128);
        m_rpn.onController(PartParameterNumber::kReset, 0);
        return;
    case 123:
    case 124:
    case 125:
        if (value != 0)
            return;
        if (m_normalKeys.holdsKeys())
            m_normalKeys.allNotesOff();
        if (m_drumKeys.holdsKeys())
            m_drumKeys.allNotesOff();
        if (m_pianoKeys.holdsKeys())
            m_pianoKeys.allNotesOff();
        return;
    case 126:
        // In MIDI this value is a channel count. Here it is only checked against 16 and otherwise
        // unused; 0 is stored for mono and controller 127 stores 1 for poly.
        if (value <= 16 && setClamped(partRow(MonoPoly), m_memory, 0))
            notify(MonoPoly);
        return;
    case 127:
        if (value == 0 && setClamped(partRow(MonoPoly), m_memory, 1))
            notify(MonoPoly);
        return;
    default: writeParameter(1, controller, value); return;
    }
}

// Value 17 on column 120 captures the sounding keys and silences them; value 18 starts them again.
void PART_C::internalControl(int column, int value, int extra)
{
    if (column == 99) {
        m_pianoKeys.setSetting(value, extra);
        return;
    }
    if (column != 120 || !m_active)
        return;
    if (value == 17) {
        std::uint8_t notes[128];
        std::uint8_t velocities[128];
        std::int8_t ports[128];
        // The keys are listed before allSoundOff, while the manager still has them. The length is
        // set last, once the entries are in place.
        const int n = m_active->listKeys(notes, velocities, ports, 128);
        for (int i = 0; i < n; ++i)
            m_store[i] = {notes[i], velocities[i], ports[i]};
        allSoundOff();
        m_storeLength = n;
    } else if (value == 18 && storeActive()) {
        // The length is cleared before the replay, which ends the capture. The notes go to
        // whichever manager is active now, not necessarily the one they were taken from.
        const int n = m_storeLength;
        m_storeLength = 255;
        for (int i = 0; i < n; ++i)
            if (m_store[i].note != 255)
                m_active->keyOn(m_store[i].note, m_store[i].velocity, m_store[i].port);
    }
}

// Leaves captured notes alone, which internalControl relies on when it silences the part after
// filling m_store.
void PART_C::allSoundOff()
{
    m_normalKeys.allSoundOff();
    m_drumKeys.allSoundOff();
    m_pianoKeys.allSoundOff();
}

void PART_C::onVoiceSelected(const std::uint8_t* voice)
{
    const std::uint16_t flags = m_control->bank().voiceFlags(voice);
    VKEY_BASE_C* next = nullptr;
    if (voice) {
        // The high byte is the voice kind and bit 0 marks a drum voice: 0x0200 selects the piano
        // keys, 0x0600 the normal keys and 0x0001 the drum keys. 0x0201 fits none, so the part
        // gets no active manager.
        const int kind = flags >> 8;
        if (flags & 1)
            next = (kind == 0 || kind == 6) ? static_cast<VKEY_BASE_C*>(&m_drumKeys) : nullptr;
        else if (kind == 2)
            next = &m_pianoKeys;
        else
            next = (kind == 0 || kind == 6) ? &m_normalKeys : nullptr;
    }
    if (m_active && m_active != next)
        m_active->deactivate();
    m_active = next;
    // activate runs even when the manager stays the same, since the voice may be a different one.
    if (next)
        next->activate(voice, flags & 0xFF);
}

const std::uint8_t* PART_C::drumNoteData(int note) const
{
    const int mode = get(PartMode);
    if (mode >= 2) {
        DrumSetup* s = m_control->drumSetupForPart(*this);
        // An editable setup takes precedence over the bank's record; a part mode below 2, a
        // missing setup or one that is not editable falls through to the bank.
        if (s && s->editable())
            return s->noteData(note);
    }
    return m_control->bank().drumRecord(get(BankMsb), get(BankLsb), get(Program), note);
}

void PART_C::drumNoteUpdate(int code, int note) { updateElements(code, note); }

void PART_C::updateElements(int code, int key)
{
    // The override replaces updates of its one code for the whole part. Updates for a single key,
    // such as those from drumNoteUpdate, still go to the elements.
    if (key == 255 && code == m_overrideCode && m_overrideCallback) {
        m_overrideCallback(m_overrideUser, code);
        return;
    }
    // Only this part's elements, in element order.
    for (std::uint32_t mask = elementMask; mask != 0; mask &= mask - 1) {
        // The lowest set bit gives the element number and is then cleared: 0b10100 visits elements
        // 2 and 4. The loop works on a copy, so changes to elementMask during an update do not
        // disturb it. A given key is compared with the received key, not the shifted one.
        ElementDriverSet& e = m_control->element(std::countr_zero(mask));
        if (e.part() == this && e.key() && (key == 255 || e.receivedKey() == key))
            e.update(code);
    }
}

} // namespace tess::kvsyn::pelmar
