/*
 * Turns one part's bank and program numbers into a voice pointer. Bank bytes only wait as pending
 * values until a program change resolves them against the voice bank, the last LSB and program
 * remembered per MSB, and the part mode. The lookup then tries fallback banks, keeps asked and
 * found numbers apart, and hands the voice to the part and its routes. A switch of part mode takes
 * the same lookup with a stored melodic, drum or kit selection. init must run first, since
 * everything reaches the control object through the part.
 */
#include "synth/control/PartVoiceSelect.h"

#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

// MSBs 96 to 111 become categories 4 to 19, so 100 gives 8. select() splits that range: 4 to 11
// (MSB 96 to 103) first retry bank 0 with the same LSB, 12 to 19 go straight to bank 0, LSB 0.
int PartVoiceSelect::category(int msb)
{
    switch (msb) {
    case 0: return 0;
    case 8: return 1;
    case 62: return 2;
    case 64: return 3;
    case 118: return 20;
    case 119: return 21;
    case 120: return 22;
    case 121: return 23;
    case 126: return 24;
    case 127: return 25;
    default: break;
    }
    if (msb >= 96 && msb <= 111)
        return 4 + msb - 96;
    return -1;
}

void PartVoiceSelect::init(PART_C* part, int systemMode, int drumModeDefault)
{
    m_part = part;
    for (int i = 0; i < 128; ++i)
        m_lsbMemory[i] = m_programMemory[i] = 0;
    m_quarter[0] = 0;
    m_quarter[1] = 32;
    m_quarter[2] = 64;
    m_quarter[3] = 96;
    m_pendingMsb = m_pendingLsb = m_pendingProgram = 255;
    // The part must already hold its mode, bank and program: they are read here and in the
    // select() below. Mode 0 says nothing about drums, so the caller's default becomes the mode
    // used when a drum bank is chosen.
    const int mode = part->get(PART_C::PartMode);
    m_drumMode = static_cast<std::uint8_t>(mode != 0 ? mode : drumModeDefault);
    m_melody[0] = systemMode == 2 ? 121 : 0;
    m_melody[1] = m_melody[2] = 0;
    m_drum[0] = systemMode == 2 ? 120 : 127;
    m_drum[1] = m_drum[2] = 0;
    select(part->get(PART_C::BankMsb), part->get(PART_C::BankLsb), part->get(PART_C::Program), false);
}

void PartVoiceSelect::select(int msb, int lsb, int program, bool keepDrumSetup)
{
    ToneGeneratorControl* control = m_part->control();
    const PVD_C& bank = control->bank();
    // 255 lies outside the 7-bit range and means nothing is pending. Clearing here makes a later
    // program change without bank select stay in the bank last asked for.
    m_pendingMsb = m_pendingLsb = m_pendingProgram = 255;
    // The part keeps the numbers as asked, even when a fallback voice plays; the numbers really
    // used go to m_foundMsb and m_foundLsb.
    m_part->setDirect(PART_C::BankMsb, msb);
    m_part->setDirect(PART_C::BankLsb, lsb);
    m_part->setDirect(PART_C::Program, program);
    m_askedMsb = static_cast<std::uint8_t>(msb);
    m_askedLsb = static_cast<std::uint8_t>(lsb);
    int fm = msb;
    int fl = lsb;
    const std::uint8_t* v = bank.voice(msb, lsb, program);
    if (!v) {
        const int cat = category(msb);
        if (cat == 1) {
            // Rounds down to the start of the LSB's group of 32: 70 becomes 64.
            fl = lsb < 32 ? 0 : lsb < 64 ? 32 : lsb < 96 ? 64 : 96;
            v = bank.voice(msb, fl, program);
        } else if (cat == 0 || cat == 3 || cat == 21 || cat == 23) {
            fl = 0;
            v = bank.voice(msb, 0, program);
        } else if (cat >= 4 && cat <= 11) {
            fm = 0;
            v = bank.voice(0, lsb, program);
            if (!v) {
                fl = 0;
                v = bank.voice(0, 0, program);
            }
        } else if (cat >= 12 && cat <= 19) {
            fm = 0;
            fl = 0;
            v = bank.voice(0, 0, program);
        }
        // Beyond the voice rule: a melodic bank with no such program plays
        // the GM voice rather than nothing (our image fills only bank 0 in full).
        if (!v && cat != 2 && cat != 20 && cat != 22 && cat != 24 && cat != 25) {
            fm = 0;
            fl = 0;
            v = bank.voice(0, 0, program);
        }
    }
    // When every lookup fails, these hold the last bank tried and the voice stays null.
    m_foundMsb = static_cast<std::uint8_t>(fm);
    m_foundLsb = static_cast<std::uint8_t>(fl);
    const std::uint16_t f = bank.voiceFlags(v);
    // Mode changes pass keepDrumSetup as true because they take the kit from the setup or restore
    // a stored selection; loading it again would overwrite the setup.
    if (v && (f & 1) && m_part->get(PART_C::PartMode) >= 2 && !keepDrumSetup) {
        if (DrumSetup* s = control->drumSetupForPart(*m_part))
            s->selectKit(m_part->number(), msb, lsb, program);
    }
    // Stored before the part is told, so voice() already gives the new pointer during that call.
    m_voice = v;
    m_part->onVoiceSelected(v);
    // The part's routes take the new voice's level.
    control->routing().levelChanged(m_part);
}

void PartVoiceSelect::setPartMode(int mode)
{
    // Modes of 2 and above store no selection here; onParameter() gets theirs back from the drum
    // setup.
    m_part->setDirect(PART_C::PartMode, mode);
    if (mode == 0) {
        m_melody[0] = m_askedMsb;
        m_melody[1] = m_askedLsb;
        m_melody[2] = m_pendingProgram != 255 ? m_pendingProgram : static_cast<std::uint8_t>(m_part->get(PART_C::Program));
    } else if (mode == 1) {
        m_drum[0] = m_askedMsb;
        m_drum[1] = m_askedLsb;
        m_drum[2] = m_pendingProgram != 255 ? m_pendingProgram : static_cast<std::uint8_t>(m_part->get(PART_C::Program));
    }
}

void PartVoiceSelect::onParameter(int kind, int value)
{
    switch (kind) {
    case 0: m_pendingMsb = static_cast<std::uint8_t>(value & 0x7F); break;
    case 1: m_pendingLsb = static_cast<std::uint8_t>(value & 0x7F); break;
    case 2: programChange(value & 0x7F); break;
    case 3:
        if (value == 0) {
            select(m_melody[0], m_melody[1], m_melody[2], true);
        } else if (value == 1) {
            m_drumMode = 1;
            select(m_drum[0], m_drum[1], m_drum[2], true);
        } else {
            m_drumMode = static_cast<std::uint8_t>(value);
            DrumSetup* s = m_part->control()->drumSetupForPart(*m_part);
            // Without a setup this yields bank 127, LSB 0, program 0. Otherwise the kit word holds
            // the LSB in its high byte and the program in the low seven bits, so 0x0105 is LSB 1,
            // program 5; 0xFFFF stands for no selection and also gives 0 and 0.
            const int msb = s ? s->kitMsb() : 127;
            const std::uint16_t kit = s ? s->kitSelection(msb) : 0;
            select(msb, kit == 0xFFFF ? 0 : kit >> 8, kit == 0xFFFF ? 0 : kit & 0x7F, true);
        }
        break;
    default: break;
    }
}

void PartVoiceSelect::programChange(int p)
{
    const PVD_C& bank = m_part->control()->bank();
    const int msb = m_pendingMsb != 255 ? m_pendingMsb : m_askedMsb;
    // Without a new LSB, the bank's own remembered one is used, not the LSB of the bank just left.
    int lsb = m_pendingLsb != 255 ? m_pendingLsb : m_lsbMemory[msb];
    m_pendingProgram = static_cast<std::uint8_t>(p);
    const int cat = category(msb);
    const auto remember = [this, msb](int l, int prog) {
        m_lsbMemory[msb] = static_cast<std::uint8_t>(l);
        m_programMemory[msb] = static_cast<std::uint8_t>(prog);
    };
    if (cat == 1) {
        // An LSB the bank lacks is replaced by the last good one of the same quarter: 70 uses
        // m_quarter[2], which starts at 64.
        if (bank.exists(8, lsb, 255))
            m_quarter[lsb / 32] = static_cast<std::uint8_t>(lsb);
        else
            lsb = m_quarter[lsb / 32];
        remember(lsb, p);
        setPartMode(0);
    } else if (cat == 2 || cat == 24) {
        // Drum banks return before the end of the method, so m_melody survives for the way back to
        // mode 0.
        remember(lsb, p);
        setPartMode(m_drumMode);
        select(msb, lsb, p, false);
        return;
    } else if (cat == 3) {
        remember(lsb, p);
        setPartMode(0);
        m_melody[0] = static_cast<std::uint8_t>(msb);
        m_melody[1] = static_cast<std::uint8_t>(lsb);
        m_melody[2] = static_cast<std::uint8_t>(p);
        // The asked LSB is remembered, but the lookup always uses LSB 0.
        select(msb, 0, p, false);
        return;
    } else if (cat == 20 || cat == 22 || cat == 25) {
        lsb = 0;
        // In drum modes 0 and 1 an unknown kit number repeats the last valid program of this bank.
        // Higher modes take the kit the drum setup holds; if that is 0xFFFF, the asked number goes
        // on, and select() has no fallback for these categories.
        if (m_drumMode <= 1) {
            if (bank.exists(msb, 0, p))
                m_programMemory[msb] = static_cast<std::uint8_t>(p);
            else
                p = m_programMemory[msb];
        } else if (!bank.exists(msb, 0, p)) {
            DrumSetup* s = m_part->control()->drumSetupForPart(*m_part);
            const std::uint16_t kit = s ? s->kitSelection(msb) : 0;
            if (kit != 0xFFFF) {
                lsb = kit >> 8;
                p = kit & 0x7F;
            }
        }
        setPartMode(m_drumMode);
        select(msb, lsb, p, false);
        return;
    } else if (cat == 23) {
        if (!bank.exists(121, lsb, p))
            lsb = 0;
        remember(lsb, p);
        setPartMode(0);
    } else if ((cat >= 12 && cat <= 19) || cat < 0) {
        remember(lsb, p);
        setPartMode(0);
    } else {
        // Reached by categories 0, 4 to 11 and 21. Only an LSB the bank has may enter the memory,
        // so a wrong one falls back to the last that worked.
        if (bank.exists(msb, lsb, 255))
            m_lsbMemory[msb] = static_cast<std::uint8_t>(lsb);
        else
            lsb = m_lsbMemory[msb];
        remember(lsb, p);
        setPartMode(0);
    }
    // setPartMode(0) has just stored the previously asked bank, as select() has not run yet; the
    // resolved numbers must replace it.
    m_melody[0] = static_cast<std::uint8_t>(msb);
    m_melody[1] = static_cast<std::uint8_t>(lsb);
    m_melody[2] = static_cast<std::uint8_t>(p);
    select(msb, lsb, p, false);
}

} // namespace tess::kvsyn::pelmar
