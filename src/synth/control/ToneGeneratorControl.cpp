/*
 * Takes four-byte events, hands them to the parts, the A/D part, the two systems and the drum
 * setups, and then offers the same event to the effect unit. It also owns the shared voices: keys
 * come from acquireKey and elements from the pool, where sounding ones can be taken over when free
 * ones run out. tick drives the timers and modulation, while notices from the render link return
 * finished elements. Nothing is processed until init has succeeded, and the receive control bits
 * can hold back note-ons or whole events.
 */
#include "synth/control/ToneGeneratorControl.h"

#include "synth/control/ControlTables.h"
#include "synth/control/RenderLink.h"
#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn::pelmar {

namespace {
std::uint8_t clamp7(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 127 ? 127 : v)); }
} // namespace

bool ToneGeneratorControl::init(const std::uint8_t* voiceData, std::uint32_t voiceLength, const std::uint8_t* samples,
                                std::uint32_t sampleLength, CSuefIF* effects, RenderLink* link)
{
    // Cleared first and set to kMarker only as the last step. eventInput, tick and queryParameter
    // test it, so they do nothing useful during set-up or after the bank was refused.
    m_marker = 0;
    m_receiveControl = 0;
    m_ticks.nesting = 0;
    m_effects = effects;
    m_link = link;
    if (!m_bank.init(voiceData, voiceLength, samples, sampleLength))
        return false;
    m_routing.init(this, effects);
    if (effects) {
        effects->reset();
        effects->setPartControllerSource(this, &ToneGeneratorControl::partControllerQuery);
    }
    for (int i = 0; i < kElements; ++i) {
        m_elements[i].attach(this, link, i);
        m_elementKeys[i].init(this, i, &m_elements[i]);
    }
    m_pool.init(m_elements);
    // The pool's scores are refreshed on every tenth tick, not on each one.
    m_ticks.start(m_poolTimer, &ToneGeneratorControl::poolTick, this, 10);
    for (int i = 0; i < kKeys; ++i)
        m_keys[i].init(this, i);
    m_systems[0].init(this, 0);
    m_systems[1].init(this, 1);
    // The order matters to drumSetupForPart: entries 0 and 1 belong to part modes 2 and 3, entry 2
    // serves the other parts of group 0, and entry 3 serves group 1.
    m_drumSetups[0].init(this, 0, 0, 0);
    m_drumSetups[1].init(this, 0, 1, 0);
    m_drumSetups[2].init(this, 0, 255, 0);
    m_drumSetups[3].init(this, 1, 255, 0);
    // Parts 0 to 15 form group 0 with their own index; part 16 is the single part of group 1 and
    // has index 0 there.
    for (int p = 0; p < kParts; ++p)
        m_parts[p].init(this, p, p < 16 ? 0 : 1, p < 16 ? p : 0, 0x80);
    m_ad.init(this);
    m_marker = kMarker;
    return true;
}

void ToneGeneratorControl::poolTick(void* user)
{
    auto* self = static_cast<ToneGeneratorControl*>(user);
    ElementDriverSet* toStop[ElementPool::kCapacity];
    const int n = self->m_pool.updateScores(self->m_pool.activePartCount(), toStop);
    // Elements are ended through their key, so that the key's own bookkeeping follows. An element
    // without a key is passed over.
    for (int i = 0; i < n; ++i)
        if (toStop[i]->key())
            toStop[i]->key()->elementDone(toStop[i], 5);
}

std::int32_t ToneGeneratorControl::partControllerQuery(void* context, std::int32_t part, std::int16_t* out)
{
    auto* self = static_cast<ToneGeneratorControl*>(context);
    PART_C* p = self && out ? self->partAt(part) : nullptr;
    // Returning 0 leaves the caller's array untouched. On 1, five entries have been written, so
    // the array must have room for them.
    if (!p)
        return 0;
    const PartModulation& m = p->modulation();
    out[0] = static_cast<std::int16_t>(m.sourceValue(PartModulation::ModWheel, 0));
    out[1] = static_cast<std::int16_t>(m.sourceValue(PartModulation::Bend, 0));
    out[2] = static_cast<std::int16_t>(m.sourceValue(PartModulation::ChannelPressure, 0));
    out[3] = static_cast<std::int16_t>(m.sourceValue(PartModulation::Ac1, 0));
    out[4] = static_cast<std::int16_t>(m.sourceValue(PartModulation::Ac2, 0));
    return 1;
}

PART_C* ToneGeneratorControl::partAt(int address)
{
    if (address < 0 || address > 0x7E)
        return nullptr;
    // Bit 6 of the address selects the group: 5 is m_parts[5] and 64 is m_parts[16], while 16 to
    // 63 and 65 upwards name no part.
    const int group = address / 64;
    const int index = address % 64;
    const int count = group == 0 ? 16 : 1;
    if (index >= count)
        return nullptr;
    return &m_parts[group == 0 ? index : 16];
}

DrumSetup* ToneGeneratorControl::drumSetupForPart(const PART_C& part)
{
    const int mode = part.get(PART_C::PartMode);
    if (part.group() == 1)
        return &m_drumSetups[3];
    if (mode >= 2 && mode - 2 < 2)
        return &m_drumSetups[mode - 2];
    return &m_drumSetups[2];
}

void ToneGeneratorControl::eventInput(const std::uint8_t* e, int count)
{
    if (m_marker != kMarker || !e)
        return;
    // While everything is held, events are dropped, not queued. Only 7F 00 00 gets through, and it
    // just clears the bit without being dispatched.
    if (m_receiveControl & kHoldAll) {
        if (e[0] == 0x7F && e[1] == 0 && e[2] == 0)
            m_receiveControl = static_cast<std::uint8_t>(m_receiveControl & ~kHoldAll);
        return;
    }
    if (count != 4)
        return;
    // Finished elements are collected before the event is handled, so a note-on in it can use them
    // instead of taking over a sounding one.
    collectFinished();
    dispatch(e);
    // Runs after dispatch, so parts, systems and routing have already reacted when the effect unit
    // gets the event.
    executeEffectEvent(static_cast<std::uint32_t>(e[0]) << 24 | static_cast<std::uint32_t>(e[1]) << 16 |
                       static_cast<std::uint32_t>(e[2]) << 8 | e[3]);
}

void ToneGeneratorControl::dispatch(const std::uint8_t* e)
{
    const std::uint8_t kind = e[0];
    if (kind >= 0x80 && kind <= 0xEF) {
        channelMessage(e);
        return;
    }
    switch (kind) {
    case 0x00:
    case 0x50:
    case 0x78: systemEvent(e); return;
    case 0x02:
        // The variation connection and part belong to the control layer too.
        if (e[1] == 0x01 && e[2] == 0x5A)
            m_routing.setVariationMode(e[3]);
        else if (e[1] == 0x01 && e[2] == 0x5B)
            m_routing.selectVariationPart(e[3]);
        return;
    case 0x08: partEvent(e[3], 4, e[1], e[2], 0); return;
    case 0x0A: partEvent(e[3], 5, e[1], e[2], 0); return;
    case 0x10:
    case 0x11:
        // Of the addresses from E0 up, only E0 itself has its low five bits clear, so this accepts
        // the A/D part's address alone.
        if (e[3] >= 0xE0 && (e[3] & 0x1F) == 0)
            m_ad.event(kind == 0x10 ? ADP_C::kXg : ADP_C::kKind11, e[1], e[2]);
        return;
    case 0x51:
        if (e[1] == 1)
            partEvent(e[3], 8, 173, e[2], 0);
        return;
    case 0x58:
        if (e[1] <= 3)
            partEvent(e[3], 8, 176 + e[1], e[2], 0);
        return;
    case 0x62:
    case 0x63: partEvent(e[3], 7, kind, e[1], e[2]); return;
    case 0x70: masterEvent(e); return;
    case 0x72: destinationEvent(e); return;
    case 0x73: keyDrumEvent(e); return;
    case 0x7A:
        // Sets one bit and leaves the others as they are: with e[2] = 113 and e[3] = 10 it is bit
        // 2 of byte 1 in row 1.
        if (e[1] == 0 && e[2] >= 112 && e[2] <= 127 && e[3] < 128)
            m_maskTable[e[2] - 112][e[3] / 8] = static_cast<std::uint8_t>(m_maskTable[e[2] - 112][e[3] / 8] | 1 << (e[3] % 8));
        return;
    case 0x7C:
    case 0x7F: receiveControlEvent(e); return;
    default: break;
    }
    if (kind >= 0x30 && kind <= 0x3F)
        drumSetupEvent(e);
}

void ToneGeneratorControl::channelMessage(const std::uint8_t* e)
{
    const int a = e[3];
    const int kind = e[0];
    if (a >= 0xE0) {
        if (a == 0xE0) {
            if (kind == 0xB0)
                m_ad.event(ADP_C::kController, e[1], e[2]);
            else if (kind == 0xC0)
                m_ad.event(ADP_C::kProgram, 0, e[2]);
        }
        return;
    }
    if (a >= 0x80)
        return;
    const int group = a / 64;
    int row = 0;
    int column = kind;
    int value = e[1];
    int extra = e[2];
    // Controllers use row 1 with the controller number as column. Other messages stay in row 0
    // with the status as column, and program change and channel pressure carry their value in
    // e[2], not e[1].
    if (kind == 0xB0) {
        row = 1;
        column = e[1];
        value = e[2];
        extra = 0;
    } else if (kind == 0xC0 || kind == 0xD0) {
        value = e[2];
        extra = 0;
    }
    // A note-on with velocity 0 is a note-off in MIDI and still passes, so held note-ons cannot
    // leave sounding notes stuck.
    if (kind == 0x90 && e[2] > 0 && (m_receiveControl & kHoldNoteOn))
        return;
    // With bit 0 set, the low six bits of the address are a channel, and each part of the group
    // that receives on it gets the message, which may be several or none. With it clear, the
    // address names one part directly.
    if (m_routingBits[group] & 1) {
        const int first = group == 0 ? 0 : 16;
        const int count = group == 0 ? 16 : 1;
        for (int i = 0; i < count; ++i)
            if (m_parts[first + i].get(PART_C::ReceiveChannel) == a % 64)
                m_parts[first + i].event(row, column, value, extra);
    } else {
        partEvent(a, row, column, value, extra);
    }
    // The A/D part hears the message in addition to the parts, and its receive channel is compared
    // with the whole address, including the group bit.
    if ((m_routingBits[group] & 2) && a == adValue(ADP_C::ReceiveChannel)) {
        if (kind == 0xB0)
            m_ad.event(ADP_C::kController, e[1], e[2]);
        else if (kind == 0xC0)
            m_ad.event(ADP_C::kProgram, 0, e[2]);
    }
}

void ToneGeneratorControl::partEvent(int address, int row, int column, int value, int extra)
{
    if (row == 0 && column == 0x90 && extra > 0 && (m_receiveControl & kHoldNoteOn))
        return;
    if (address == 0xFF) {
        for (PART_C& p : m_parts)
            p.event(row, column, value, extra);
        return;
    }
    if (PART_C* p = partAt(address))
        p->event(row, column, value, extra);
}

void ToneGeneratorControl::allPartsSoundOff()
{
    // Controller 120 is All Sound Off in MIDI; it is sent to the parts directly, past the channel
    // and address lookup.
    for (PART_C& p : m_parts)
        p.event(1, 120, 0, 0);
}

void ToneGeneratorControl::systemEvent(const std::uint8_t* e)
{
    const int kind = e[0];
    const int param = e[1];
    const int value = e[2];
    const int address = e[3];
    // Parameters 0 to 3 of this kind are not handled here but go on to the systems below.
    if (kind == 0x78 && param >= 4 && param <= 18) {
        switch (param) {
        case 4:
        case 5: m_pool.updatePeak(); break;
        case 6: m_pool.clearPeak(); break;
        case 8:
            if (PART_C* p = partAt(address))
                p->writeParameter(8, 188, value); // the write protocol: its elements take the new output
            break;
        case 0x10: allPartsSoundOff(); break;
        case 0x11:
        case 0x12: partEvent(address, 7, 120, param == 0x11 ? 17 : 18, 0); break;
        default: break;
        }
        return;
    }
    // 80 to FE address no system, whatever the parameter.
    if (address >= 0x80 && address != 0xFF)
        return;
    // Parameters 0 to 3 of kinds 00 and 78 reach both systems whatever valid address they carry.
    // For others the address picks one: 0x40 / 64 gives system 1.
    const bool both = address == 0xFF || ((kind == 0x00 || kind == 0x78) && param <= 3);
    for (int s = 0; s < 2; ++s)
        if (both || s == address / 64)
            m_systems[s].onSystemEvent(kind, param, value);
}

void ToneGeneratorControl::masterEvent(const std::uint8_t* e)
{
    const int param = e[1];
    const int address = e[3];
    // The address limit below applies only when a single system is meant; parameters 0, 1 and 0x91
    // upwards ignore the address.
    const bool both = address == 0xFF || param == 0 || param == 1 || param >= 0x91;
    if (!both && address >= 0x80)
        return;
    if (param >= 0x91 && param <= 0x93) {
        // One set-up for both systems.
        m_systems[0].onGmEvent(param, e[2]);
        m_systems[1].onGmEvent(param, e[2]);
        return;
    }
    for (int s = 0; s < 2; ++s)
        if (both || s == address / 64)
            m_systems[s].onGmEvent(param, e[2]);
}

void ToneGeneratorControl::destinationEvent(const std::uint8_t* e)
{
    const int sub = e[1];
    int value = e[2];
    const int address = e[3];
    int param = -1;
    // Each sub number is translated to a parameter of the part's row 4, for example 0x11 to 0x4E
    // and 0x83 to 0x44. Some values are rescaled on the way: for 0x14 a value of 200 becomes 100.
    if (sub >= 0x10 && sub <= 0x12) {
        param = 0x4D + sub - 0x10;
    } else if (sub == 0x13 || sub == 0x33) {
        param = sub == 0x13 ? 0x50 : 0x64;
        value = value >= 128 ? 127 : value;
    } else if (sub == 0x14 || sub == 0x34) {
        param = sub == 0x14 ? 0x51 : 0x65;
        value /= 2;
    } else if (sub == 0x15 || sub == 0x35) {
        param = sub == 0x15 ? 0x52 : 0x66;
        value = 2 * amplitudeDepth(value);
    } else if (sub >= 0x30 && sub <= 0x32) {
        param = 0x61 + sub - 0x30;
    } else if (sub == 0x3F) {
        if (!((value >= 1 && value <= 31) || (value >= 64 && value <= 95)))
            return;
        if (PART_C* p = partAt(address)) {
            // The old settings are reset before the new controller number is written through 0x60
            // below; in the other order the reset would come after the assignment.
            for (int row = 100; row <= 105; ++row)
                p->resetRow(row, 1);
            p->modulation().setSource(PartModulation::Ac2, PartModulation::kRecompute);
        }
        param = 0x60;
    } else if (sub >= 0x80 && sub <= 0x8B) {
        param = 0x41 + sub - 0x80;
    }
    // An unknown sub number leaves param at -1 and sends nothing. The clamp also catches the
    // doubled depths above, which can exceed 127.
    if (param >= 0)
        partEvent(address, 4, param, clamp7(value), 0);
}

void ToneGeneratorControl::keyDrumEvent(const std::uint8_t* e)
{
    // Edits come in two steps: this event stores a part address, and later events change notes in
    // the setup that part uses. The address is checked only when an edit arrives, so the part's
    // mode at that moment decides.
    if (e[1] == 0x80) {
        m_keyDrumPart = e[3];
        return;
    }
    PART_C* p = partAt(m_keyDrumPart);
    if (!p || p->get(PART_C::PartMode) < 2)
        return;
    DrumSetup* setup = drumSetupForPart(*p);
    if (!setup || !setup->editable())
        return;
    const int note = e[1];
    const int value = e[3];
    switch (e[2]) {
    case 7: {
        // The kit's own level for the note, scaled; 255 (clamped) without one.
        const std::uint16_t kit = setup->kitSelection(setup->kitMsb());
        const std::uint8_t* record = m_bank.drumRecord(setup->kitMsb(), kit >> 8, kit & 0x7F, note);
        // A value of 64 keeps the kit's level. With a kit level of 100, 32 gives 50, while 96
        // gives 150, which is limited to 127.
        const int level = record ? record[2] * value / 64 : 255;
        writeDrumRow(*setup, note, 2, record ? (level > 127 ? 127 : level) : 255);
        break;
    }
    // Zero is stored as 1, so this path does not write 0 to row 4.
    case 10: writeDrumRow(*setup, note, 4, value == 0 ? 1 : value); break;
    case 91: writeDrumRow(*setup, note, 5, value); break;
    case 93: writeDrumRow(*setup, note, 6, value); break;
    default: break;
    }
}

void ToneGeneratorControl::writeDrumRow(DrumSetup& setup, int note, int row, int value)
{
    // A refused write ends here, so the parts are told only about changes the setup accepted. Code
    // 255 likewise means the row needs no update of sounding notes.
    if (!setup.set(note, row, value))
        return;
    const std::uint8_t code = drumUpdateCode(row);
    if (code == 255)
        return;
    // Every part of the group that plays this setup hears the change.
    for (int p = 0; p < 16; ++p)
        if (m_parts[p].get(PART_C::PartMode) == setup.number() + 2)
            m_parts[p].drumNoteUpdate(code, note);
}

void ToneGeneratorControl::receiveControlEvent(const std::uint8_t* e)
{
    const auto setBit = [this, e](std::uint8_t bit) {
        m_receiveControl = static_cast<std::uint8_t>(e[2] ? (m_receiveControl | bit) : (m_receiveControl & ~bit));
    };
    if (e[0] == 0x7C) {
        if (e[1] == 11)
            setBit(0x10);
        return;
    }
    switch (e[1]) {
    case 0: setBit(kHoldAll); break;
    case 1: setBit(kHoldNoteOn); break;
    case 2:
        // Sound is cut before the pool changes size, and this happens even when e[2] is 0 or above
        // 127 and the size stays as it is.
        allPartsSoundOff();
        if (e[2] >= 1 && e[2] <= 127)
            m_pool.resize(e[2]);
        break;
    default: break;
    }
}

void ToneGeneratorControl::drumSetupEvent(const std::uint8_t* e)
{
    // The kind's low four bits split into group and setup: 0x31 is group 0, setup 1. Only 0x30 and
    // 0x31 pass the test below.
    const int group = (e[0] / 4) % 4;
    const int setup = e[0] % 4;
    if (group != 0 || setup >= 2)
        return;
    const int note = e[1];
    if (note < DrumSetup::kFirstNote || note >= DrumSetup::kFirstNote + DrumSetup::kNotes)
        return;
    const int row = drumRowOf(e[2]);
    if (row >= kDrumRows)
        return;
    writeDrumRow(m_drumSetups[setup], note, row, e[3]);
}

std::uint8_t ToneGeneratorControl::queryParameter(const std::uint8_t* q)
{
    if (m_marker != kMarker || !q)
        return 255;
    const int kind = q[0];
    const int address = q[3];
    if (kind >= 0x30 && kind <= 0x3F) {
        // Drum queries answer 0 for a note, setup or row that does not exist, while the other
        // kinds answer 255 for an unknown address or kind.
        if (q[1] < DrumSetup::kFirstNote || q[1] >= DrumSetup::kFirstNote + DrumSetup::kNotes)
            return 0;
        const int group = (kind / 4) % 4;
        const int setup = kind % 4;
        if (group != 0 || setup >= 2)
            return 0;
        const int row = drumRowOf(q[2]);
        return row >= kDrumRows ? 0 : static_cast<std::uint8_t>(m_drumSetups[setup].get(q[1], row));
    }
    if (kind == 0x00 || kind == 0x70) {
        if (address == 0xFF || address >= 0x80)
            return 255;
        return static_cast<std::uint8_t>(m_systems[address / 64].value(q[1]));
    }
    if ((kind == 0x10 || kind == 0x11) && address == 0xE0) {
        return static_cast<std::uint8_t>(m_ad.value(kind == 0x10 ? ADP_C::kXg : ADP_C::kKind11, q[1]));
    }
    if (kind == 0x78) {
        if (q[1] <= 3)
            return m_systems[address < 0x80 ? address / 64 : 0].tuneNibble(q[1]);
        if (q[1] == 4)
            return static_cast<std::uint8_t>(m_pool.activeCount());
        if (q[1] == 5) {
            // The peak is brought up to date first, so the answer includes the elements active
            // right now.
            m_pool.updatePeak();
            return static_cast<std::uint8_t>(m_pool.peak());
        }
        return 255;
    }
    PART_C* p = partAt(address);
    if (!p)
        return 255;
    if (kind >= 0xB0 && kind <= 0xBF)
        return static_cast<std::uint8_t>(p->readParameter(1, q[1]));
    if (kind == 0x08)
        return static_cast<std::uint8_t>(p->readParameter(4, q[1]));
    if (kind == 0x0A)
        return static_cast<std::uint8_t>(p->readParameter(5, q[1]));
    return 255;
}

void ToneGeneratorControl::tick()
{
    if (m_marker != kMarker)
        return;
    // Finished elements are returned before the timers run, so the pool's scoring does not weigh
    // elements that have already ended.
    collectFinished();
    m_ticks.tickAll();
    for (PART_C& p : m_parts)
        p.modulation().onTick();
}

void ToneGeneratorControl::collectFinished()
{
    if (!m_link)
        return;
    int record = 0;
    std::uint32_t serial = 0;
    // Empties the whole queue. The serial test is needed because a record can be reused before its
    // notice is read: a notice with serial 12 must not end the note now playing with serial 13.
    while (m_link->nextFinished(record, serial)) {
        ElementDriverSet& el = m_elements[record];
        // A notice of an earlier note of this record is stale.
        if (el.key() && el.serial() == serial)
            el.key()->elementDone(&el);
    }
}

NKEY_C* ToneGeneratorControl::acquireKey()
{
    // The search goes from least to most audible: a key without an owner, a released key with no
    // elements, any key with no elements, and finally key 0 even if it sounds. A key taken from an
    // owner is ended first, and the result is never null.
    for (NKEY_C& k : m_keys)
        if (!k.owner())
            return &k;
    for (NKEY_C& k : m_keys) {
        if (k.released() && k.elementCount() == 0) {
            k.end(3);
            return &k;
        }
    }
    for (NKEY_C& k : m_keys) {
        if (k.elementCount() == 0) {
            k.end(3);
            return &k;
        }
    }
    m_keys[0].end(3);
    return &m_keys[0];
}

int ToneGeneratorControl::obtainElements(PART_C* part, ElementDriverSet** out, int n)
{
    int got = m_pool.takeFree(out, n);
    // Each round ends one victim and asks the pool again for the full n. The number of rounds is
    // limited, so the result can still be smaller than n and the caller must use the returned
    // count.
    for (int attempt = 0; got < n && attempt < ElementPool::kCapacity; ++attempt) {
        ElementDriverSet* victim = m_pool.chooseVictim(attempt);
        if (!victim)
            break;
        // A victim with a key is ended through it, so the key does not keep a reference to an
        // element that is about to play for another note.
        if (victim->key())
            victim->key()->elementDone(victim, 3);
        else
            m_pool.release(victim, victim->part());
        got = m_pool.takeFree(out, n);
    }
    for (int i = 0; i < got; ++i)
        m_pool.activate(out[i], part);
    return got;
}

void ToneGeneratorControl::releaseElement(ElementDriverSet* element) { m_pool.release(element, element->part()); }

int ToneGeneratorControl::soundingKeys() const
{
    int n = 0;
    for (const NKEY_C& k : m_keys)
        n += k.owner() ? 1 : 0;
    return n;
}

void ToneGeneratorControl::executeEffectEvent(std::uint32_t word)
{
    if (!m_effects)
        return;
    const int kind = static_cast<int>(word >> 24);
    const int b1 = static_cast<int>(word >> 16 & 0xFF);
    const int b2 = static_cast<int>(word >> 8 & 0xFF);
    const auto v = static_cast<std::uint8_t>(word & 0xFF);
    const auto call = [this](int code, int index, std::uint8_t value) {
        m_effects->setParameter(code, static_cast<std::uint8_t>(index), value);
    };
    // These resets of the systems also reset the effect unit, as code 0.
    if ((kind == 0x00 && (b1 == 0x7E || b1 == 0x7F) && b2 == 0) || (kind == 0x70 && b1 >= 0x91 && b1 <= 0x93)) {
        call(0, 0, 0);
        return;
    }
    if (kind == 0x71) {
        if (b1 == 1 && b2 <= 1)
            call(22 + b2, 0, v);
        else if (b1 == 2 && b2 <= 4)
            call(24 + b2, 0, v);
        return;
    }
    if (kind != 0x02 || b1 != 1)
        return;
    // Parameters of a block lie in two address ranges that share one index: 0x02 to 0x0B give code
    // 4 with index 0 to 9, and 0x10 to 0x15 continue with 10 to 15. From 0x42 to 0x55 each
    // parameter has two addresses, the first marked by 0x80 in the index: 0x44 gives 0x81 and 0x45
    // gives 1. Addresses in the gaps are ignored.
    if (b2 == 0x00) call(2, 0, v);
    else if (b2 == 0x01) call(3, 0, v);
    else if (b2 >= 0x02 && b2 <= 0x0B) call(4, b2 - 0x02, v);
    else if (b2 == 0x0C) call(12, 0, v);
    else if (b2 == 0x0D) call(13, 0, v);
    else if (b2 >= 0x10 && b2 <= 0x15) call(4, 10 + b2 - 0x10, v);
    else if (b2 == 0x20) call(5, 0, v);
    else if (b2 == 0x21) call(6, 0, v);
    else if (b2 >= 0x22 && b2 <= 0x2B) call(7, b2 - 0x22, v);
    else if (b2 == 0x2C) call(14, 0, v);
    else if (b2 == 0x2D) call(15, 0, v);
    else if (b2 == 0x2E) call(16, 0, v);
    else if (b2 >= 0x30 && b2 <= 0x35) call(7, 10 + b2 - 0x30, v);
    else if (b2 == 0x40) call(8, 0, v);
    else if (b2 == 0x41) call(9, 0, v);
    else if (b2 >= 0x42 && b2 <= 0x55) call(10, (b2 - 0x42) % 2 == 0 ? 0x80 + (b2 - 0x42) / 2 : (b2 - 0x43) / 2, v);
    else if (b2 >= 0x56 && b2 <= 0x5A) call(17 + b2 - 0x56, 0, v);
    else if (b2 >= 0x5B && b2 <= 0x60) call(11, b2 - 0x5B, v);
    else if (b2 >= 0x70 && b2 <= 0x75) call(10, 10 + b2 - 0x70, v);
}

} // namespace tess::kvsyn::pelmar
