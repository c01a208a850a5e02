// The engine's entry points: initialisation, load, the tick loop, play
// start and stop, chords and section reservations.
#include "styleplayer/AccEngine.h"

#include "styleplayer/AccChannels.h"
#include "styleplayer/AccChordChange.h"
#include "styleplayer/AccHost.h"
#include "styleplayer/AccScheduler.h"
#include "styleplayer/AccTrackReaders.h"
#include "styleplayer/StyleStreamLoader.h"

namespace tess {

namespace {

// Stands for the absence of a style: every field 0.
const StyleHeader kNoStyle{};

AccPlayState& st() noexcept
{
    return g_acc.state;
}

uint32_t mainMask(const StyleHeader* s) noexcept
{
    return s ? s->dwSectPresent & 0xF : 0;
}

// The range test comes before the shift, so a marker such as 255 yields false instead of an
// undefined shift.
bool has(const StyleHeader* s, uint32_t section) noexcept
{
    return s && section < kAccSections && (s->dwSectPresent >> section & 1u);
}

uint8_t groupDefault(const StyleHeader* s, uint8_t group) noexcept
{
    const uint8_t v = s ? s->abGroupDefault[2 * group] : 0xFF;
    return v < kAccSections ? v : 0xFF;
}

// Chooses the section to stand on in the next style, keeping the current one if it exists there.
// Sections 4 to 7 also need their main: section 6 stays only if bits 6 and 2 are both set. The
// final fallback is bMainSect, which the caller must already have matched to the mask.
uint8_t selectSection(uint32_t mask) noexcept
{
    AccPlayState& a = st();
    const uint8_t s = a.bSectNum;
    auto hasBit = [&](uint32_t k) { return k < kAccSections && (mask >> k & 1u); };
    if (s <= 3)
        return hasBit(s) ? s : a.bMainSect;
    if (s <= 7)
        return hasBit(s) && hasBit(s - 4u) ? s : a.bMainSect;
    if (s <= 15) {
        if (hasBit(s))
            return s;
        const uint8_t d = groupDefault(g_acc.pNextStyle, accIsIntro(s) ? kGroupIntro : kGroupEnding);
        return d != 0xFF ? d : a.bMainSect;
    }
    if (s <= 19)
        return hasBit(s) ? s : a.bMainSect;
    return a.bMainSect;
}

// Applies the start code, only while stopped. Codes 8 to 11 ask for mains 0 to 3 and codes 12 to
// 15 for main 3; code 0 asks for the default intro. Code 10 with mains 0 and 1 present ends up on
// main 1. Other codes, including 255, change nothing.
void selectMain(uint32_t mask, uint8_t code) noexcept
{
    AccPlayState& a = st();
    if (a.bPlay)
        return;
    if (code >= 8 && code <= 15) {
        const uint8_t v = accMainFallback(code >= 12 ? 3u : uint32_t(code - 8), mask & 0xF);
        if (v != 255) {
            a.bNextSect = a.bMainSect = v;
            a.bSwitchPending = kAccOn;
        }
    } else if (code == 0) {
        const uint8_t d = groupDefault(g_acc.pNextStyle, kGroupIntro);
        if (d != 0xFF) {
            a.bNextSect = d;
            a.bSwitchPending = kAccOn;
        }
    }
}

// Needs a valid pNextStyle. The main is corrected first because selectSection falls back on it,
// and selectMain runs afterwards so that the start code can override the section kept from before.
void prepareSection() noexcept
{
    AccPlayState& a = st();
    const uint32_t mask = g_acc.pNextStyle->dwSectPresent;
    if (!(mask >> a.bMainSect & 1u)) {
        const uint8_t v = accMainFallback(a.bMainSect, mask & 0xF);
        if (v != 255)
            a.bMainSect = v;
    }
    const uint8_t s = selectSection(mask);
    if (s != a.bSectNum) {
        a.bNextSect = s;
        a.bSwitchPending = kAccOn;
    }
    selectMain(mask, g_acc.bStartCode);
    if (!a.bSwitchPending && !(a.bNextSect < kAccSections && (mask >> a.bNextSect & 1u)))
        a.bNextSect = a.bMainSect;
    // The switch is carried out right here rather than left pending. An ending is followed by the
    // stop marker, any other section by the main.
    if (a.bSwitchPending) {
        a.bSectNum = a.bNextSect < kAccSections ? a.bNextSect : a.bMainSect;
        a.bNextSect = accIsEnding(a.bSectNum) ? kAccNoSection : a.bMainSect;
        a.cSwitchMode = accSectionStartMode(a.bSectNum);
        a.bSwitchPending = 0;
    }
    const StyleHeader* next = g_acc.pNextStyle;
    const uint8_t* setup = nullptr;
    if (next->dwSetupOfs != 0 && next->dwTotalSize >= kSetupAreaSize && next->dwSetupOfs <= next->dwTotalSize - kSetupAreaSize)
        setup = reinterpret_cast<const uint8_t*>(next) + next->dwSetupOfs;
    // With bPrepState at 0 the setters send the setup as well as mirroring it. From the 1 below
    // onwards they only record, until the state is cleared again. A null setup makes both effect
    // calls return at once.
    a.bPrepState = 0;
    acc_MirrorEffectSetup(setup);
    a.bPrepState = 1;
    acc_SendReverbChorusSetup(setup);
    acc_StartStyle();
}

} // namespace

// Sections 0 to 19 map to five code groups: section 5 gives 17, section 9 gives 1 and section 13
// gives 33. Anything above 19 gives 8, the code of main 0.
uint8_t accCodeOfSection(uint32_t s) noexcept
{
    if (s <= 3)
        return uint8_t(8 + s);
    if (s <= 7)
        return uint8_t(16 + s - 4);
    if (s <= 11)
        return uint8_t(s - 8);
    if (s <= 15)
        return uint8_t(32 + s - 12);
    if (s <= 19)
        return uint8_t(24 + s - 16);
    return 8;
}

// Positions 4 to 7 within a group are treated as 3, so code 14 gives section 3, while code 17
// gives section 5. Codes from 32 up fall into the last group.
uint8_t accSectionOfCode(uint32_t c) noexcept
{
    const uint8_t var = uint8_t(c % 8 > 3 ? 3 : c % 8);
    switch (c / 8) {
    case 0: return uint8_t(8 + var);
    case 1: return var;
    case 2: return uint8_t(4 + var);
    case 3: return uint8_t(16 + var);
    default: return uint8_t(12 + var);
    }
}

// Looks for the exact main, then downwards, then upwards. Main 2 with mask 1001 gives 0; main 1
// with mask 1100 gives 2. The result is 255 if no main exists or main is above 3, so callers must
// test for it before using it as an index.
uint8_t accMainFallback(uint32_t main, uint32_t mask) noexcept
{
    if (main > 3 || (mask & 0xF) == 0)
        return 255;
    if (mask >> main & 1u)
        return uint8_t(main);
    for (int m = int(main) - 1; m >= 0; --m)
        if (mask >> m & 1u)
            return uint8_t(m);
    for (uint32_t m = main + 1; m < 4; ++m)
        if (mask >> m & 1u)
            return uint8_t(m);
    return 255;
}

void acc_VReset() noexcept {}

void acc_VInit() noexcept
{
    acc_StreamReset();
    g_acc.dwCurChord = kAccChordNone;
    // Pointing at the empty style lets later code read header fields without a null check.
    g_acc.pCurStyle = g_acc.pNextStyle = &kNoStyle;
    g_acc.bLoadState = 2;
    g_acc.bStartCode = 255;
    g_acc.wPartMaskA = g_acc.wPartMaskB = 0xFF00;
    for (uint8_t m = 8; m <= 15; ++m)
        acc_InitOutputChannel(g_acc.outs[m - 8], m);
    // The 32 parts form two sets of 16 source channels, and the 34 readers below form two sets of
    // 17.
    for (uint8_t i = 0; i < kAccPartChannels; ++i)
        acc_ResetPartChannel(g_acc.parts[i], uint8_t(i % 16));
    for (uint32_t k = 0; k < kAccReaders; ++k)
        acc_InitReader(g_acc.readers[k], k % 17);
    acc_InitScheduler(g_acc.state);
}

int32_t acc_LoadStyle(const uint8_t* data, uint32_t size, uint8_t option1, uint8_t option2, uint8_t startCode) noexcept
{
    acc_StreamUseArea(nullptr, 0);
    acc_StreamInit(option1 != 0, option2 != 0);
    const int r = acc_StreamRun(data, size, false);
    if (r != 0)
        return r;
    g_acc.bStartCode = startCode;
    // acc_VInit leaves this state at 2. After a load has set it to 0 or 3, a further load stores
    // the data and start code but returns here without preparing a section.
    if (g_acc.bLoadState != 2)
        return 0;
    g_acc.pNextStyle = reinterpret_cast<const StyleHeader*>(StyleWorkArea);
    if (g_acc.pNextStyle->dwSectPending != 0) {
        g_acc.bLoadState = 3; // references to data elsewhere: nothing to play
        return 0;
    }
    g_acc.bLoadState = 0;
    prepareSection();
    return 0;
}

uint32_t acc_Process() noexcept
{
    AccPlayState& a = st();
    if (!a.bPlay)
        return 0;
    // A pass ends at the first step that moves the output clock; the bound
    // only guards against a state that could never move it.
    for (uint32_t guard = 0; guard < 100000; ++guard) {
        acc_BeatStep();
        if (AccHost* h = acc_Host())
            h->updatePlayTime(a.dwSectTick, a.dwBeatTick, a.dwBeatLen, a.dwBarTick, a.dwBarLen);
        acc_ExpireTimers();
        const uint32_t step = acc_ScheduleStep();
        acc_CountDownTimers(step);
        const uint32_t n = acc_AdvanceTime(step);
        // Stopping is tested again because play can end within the pass, and then the loop must
        // not go on with a stopped state.
        if (n != 0 || !a.bPlay)
            return n;
    }
    return 0;
}

uint32_t acc_PlayStart() noexcept
{
    st().bPlay = kAccOn;
    AccHost* h = acc_Host();
    if (h && h->isSongSequenceMode())
        acc_EvalChordMuteQuiet(0);
    else
        acc_EvalChordMute();
    return 0;
}

// Packs the chord lowest byte first, the layout of kAccChordNone. Root 5 and type 2 for both chord
// and bass give 0x02050205. Each byte is widened before its shift so that a high bass type cannot
// overflow a signed int.
void acc_VSetChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType) noexcept
{
    acc_AllPartsChordChange(uint32_t(root) | uint32_t(type) << 8 | uint32_t(bassRoot) << 16 | uint32_t(bassType) << 24);
}

// Silences the parts, then rebuilds the engine at the current section position so that the next
// start finds tables, setups, readers and chord in place. The host is told last, once that state
// is complete.
void acc_VPlayStop(int32_t) noexcept
{
    AccPlayState& a = st();
    acc_StopAllParts();
    acc_SetTempoFromEvent(nullptr);
    a.bPlay = 0;
    a.bSwitchPending = 0;
    // With bAutoNext set, stopping returns to the main. When a loop reservation had cleared it,
    // the section is kept and the flag goes back to on, so the exception lasts for one stop.
    if (a.bAutoNext) {
        a.bSectNum = a.bNextSect = a.bMainSect;
        a.bMainInUse = a.bMainSect;
    } else {
        a.bNextSect = a.bSectNum;
        a.bAutoNext = kAccOn;
    }
    a.cSwitchMode = 'T';
    acc_ResendPadVolume(80);
    const StyleHeader* style = g_acc.pCurStyle;
    if (a.bSectNum < kAccSections && style) {
        acc_SetPosition(a.dwSectTick);
        // bNextSect names the current section just for the acc_SetCurrentSection call and is then
        // set to the main that follows.
        a.bNextSect = a.bSectNum;
        acc_SetCurrentSection();
        a.bNextSect = a.bMainSect;
        acc_SetupSectionTables(style, a.bSectNum, &g_acc.wUsedChannels);
        acc_ReloadAllSetups();
        acc_StartSectionReaders(style, a.bSectNum, a.dwSectTick);
        acc_SetChordAll(g_acc.dwCurChord);
    }
    if (AccHost* h = acc_Host())
        h->notifyStylePlay(0);
}

// Example: 0x0005097F has the flag set, code 9 and kind 5, so it reserves section 1. An absent
// section is refused unless the kind is loop, and a zero flag is ignored. These early returns all
// precede the arming of the switch hook, so each arm is matched by the disarm at the end.
void acc_ReserveSection(uint32_t request, uint32_t) noexcept
{
    AccPlayState& a = st();
    const uint8_t kind = uint8_t(request >> 16);
    const uint8_t code = uint8_t(request >> 8 & 0x7F);
    if (code > 39)
        return;
    const uint8_t s = accSectionOfCode(code);
    const StyleHeader* next = g_acc.pNextStyle;
    if (kind != kAccKindLoop && !has(next, s))
        return;
    if ((request & 0x7F) == 0)
        return;
    // Sections 0 to 7 also choose the main to return to, so section 6 selects main 2. The loop
    // kind settles for the nearest existing main, or 0 if there is none; other kinds give up.
    if (s <= 7) {
        const uint8_t m = uint8_t(s % 4);
        if (kind == kAccKindLoop) {
            if (has(next, m)) {
                a.bMainSect = m;
            } else {
                const uint8_t v = accMainFallback(m, mainMask(next));
                a.bMainSect = v == 255 ? 0 : v;
            }
        } else {
            if (!has(next, m))
                return;
            a.bMainSect = m;
        }
    }
    a.bNextSect = s;
    a.cSwitchMode = 'M';
    a.bAutoNext = kind == kAccKindLoop ? 0 : kAccOn;
    if (kind == kAccKindLoop && !a.bPlay)
        a.bSectNum = 255; // the switch below always happens
    // Checked against the style now playing, whereas the tests above used the next one. A section
    // missing here turns into the stop marker.
    if (!has(g_acc.pCurStyle, a.bNextSect))
        a.bNextSect = kAccNoSection;
    AccHost* h = acc_Host();
    if (h)
        h->notifySectionReserve(a.bSectNum, a.bNextSect);
    acc_VArmSwitchHook();
    if (a.bPlay) {
        // A request within the first beat of the bar takes effect immediately: with a beat of
        // 1920, bar tick 1500 switches now and 2400 does not. Section 12 and the stop marker are
        // never started this way. Later requests stay reserved, in mode 'B' for loops and 'M'
        // otherwise.
        if (a.dwBarTick <= a.dwBeatLen && a.bNextSect != 12 && a.bNextSect < kAccNoSection)
            acc_StartNextSection();
        else if (a.bAutoNext == 0)
            a.cSwitchMode = 'B';
    } else if (a.bSectNum != a.bNextSect && a.bNextSect < kAccNoSection) {
        acc_StartNextSection();
    } else {
        // Never index the section tables with a section that is not there.
        if (a.bSectNum >= kAccSections)
            a.bSectNum = a.bMainSect;
        // Nothing has to be switched, so the reservation is replaced by the normal return to the
        // main, and the host is notified again because the first notice named a different next
        // section.
        a.bNextSect = a.bMainSect;
        a.cSwitchMode = accSectionStartMode(a.bSectNum);
        if (!has(g_acc.pCurStyle, a.bNextSect))
            a.bNextSect = kAccNoSection;
        if (h)
            h->notifySectionReserve(a.bSectNum, a.bNextSect);
    }
    acc_VDisarmSwitchHook();
}

} // namespace tess
