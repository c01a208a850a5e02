/*
 * Keeps the musical clock of the running style and decides when one section gives way to the next.
 * acc_ScheduleStep plays the events due now and returns how many ticks may pass, acc_AdvanceTime
 * moves the counters by that amount, and acc_BeatStep folds full half-beats, beats and bars back
 * to zero. They must run in that order: a half-beat counter left full makes the next step 0, which
 * is taken for a section end. Section changes go through acc_StartNextSection, and the shared
 * state is g_acc.state.
 */
#include "styleplayer/AccScheduler.h"

#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccEventOutput.h"
#include "styleplayer/AccHost.h"
#include "styleplayer/AccTrackReaders.h"

#include <algorithm>
#include <cstring>

namespace tess {

namespace {

AccPlayState& st() noexcept
{
    return g_acc.state;
}

// Distance to the next point of an eighth-note grid with points at 0, 320,
// 480 and 640 ticks.
uint32_t gridDistance(uint32_t pos) noexcept
{
    pos %= 960;
    if (pos == 0)
        return 0;
    if (pos <= 320)
        return 320 - pos;
    if (pos <= 480)
        return 480 - pos;
    if (pos <= 640)
        return 640 - pos;
    return 960 - pos;
}

bool sequenceMode() noexcept
{
    AccHost* h = acc_Host();
    return h && h->isSongSequenceMode();
}

bool present(uint32_t s) noexcept
{
    return s < kAccSections && g_acc.pCurStyle && (g_acc.pCurStyle->dwSectPresent >> s & 1u);
}

const uint8_t* setupArea() noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    if (!s || s->dwSetupOfs == 0 || s->dwTotalSize < kSetupAreaSize || s->dwSetupOfs > s->dwTotalSize - kSetupAreaSize)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(s) + s->dwSetupOfs;
}

// Bar, beat and half-beat lengths of section s, the positions kept within
// the new bar.
void takeLengths(uint32_t s) noexcept
{
    AccPlayState& a = st();
    const uint16_t w = awSectTimeSig[s < kAccSections ? s : 0];
    const uint32_t num = std::max<uint32_t>(1, w >> 8);
    // 7680 is a whole note at 1920 ticks per quarter. For 6/8, w is 0x0603, which gives a beat of
    // 960, a bar of 5760 and a half-beat of 480. The floor of 1 keeps the remainders below from
    // dividing by zero.
    a.dwBeatLen = std::max<uint32_t>(1, 7680u >> std::min<uint32_t>(w & 0x1F, 12));
    a.dwBarLen = a.dwBeatLen * num;
    a.dwHalfBeatLen = std::max<uint32_t>(1, a.dwBeatLen / 2);
    a.dwOutTick %= a.dwBarLen;
    a.dwBarTick %= a.dwBarLen;
    // The section clock restarts at the place within the bar, so a switch in mid-bar joins the new
    // section at the same spot.
    a.dwSectTick = a.dwBarTick;
    a.dwLastHalfBeat = a.dwBarLen - a.dwHalfBeatLen;
    a.dwBeatTick = a.dwSectTick % a.dwBeatLen;
    a.dwHalfBeatTick = a.dwSectTick % a.dwHalfBeatLen;
}

void sectionSwitchHook() noexcept
{
    st().bMainInUse = st().bMainSect;
}

} // namespace

void acc_InitScheduler(AccPlayState& a) noexcept
{
    a = AccPlayState{};
}

// Returns how far the output has to move, measured from dwOutTick within the bar. With a bar of
// 7680 and dwOutTick at 7520, a step of 160 brings q to 0 and dwBarTick to 7680, so the bar's last
// 160 ticks are returned. dwBarTick stays full until acc_BeatStep subtracts the bar.
uint32_t acc_AdvanceTime(uint32_t step) noexcept
{
    AccPlayState& a = st();
    a.dwSectTick += step;
    a.dwBarTick += step;
    a.dwBeatTick += step;
    a.dwHalfBeatTick += step;
    a.lChordWindow = std::min<int32_t>(0, a.lChordWindow + int32_t(std::min<uint32_t>(step, 0x7FFFFFFF)));
    const uint32_t q = a.dwSectTick % a.dwBarLen;
    if (q == 0 && a.dwBarTick == a.dwBarLen) {
        const uint32_t n = a.dwBarLen - a.dwOutTick;
        a.dwOutTick = 0;
        return n;
    }
    if (q < a.dwOutTick)
        return 0;
    const uint32_t n = q - a.dwOutTick;
    a.dwOutTick = q;
    return n;
}

void acc_BeatStep() noexcept
{
    AccPlayState& a = st();
    // An exact match is enough, since acc_ScheduleStep returns no step that passes the next
    // half-beat.
    if (a.dwHalfBeatTick != a.dwHalfBeatLen)
        return;
    a.dwHalfBeatTick = 0;
    // Mode 'B' switches at the middle or the end of a bar's first beat; otherwise it waits for the
    // bar line below.
    if (a.cSwitchMode == 'B' && a.dwBarTick <= a.dwBeatLen)
        acc_StartNextSection();
    if (a.dwBeatTick < a.dwBeatLen)
        return;
    a.dwBeatTick -= a.dwBeatLen;
    if (a.dwBarTick < a.dwBarLen)
        return;
    if (a.bBarsLeft > 0)
        --a.bBarsLeft;
    a.dwBarTick -= a.dwBarLen;
    // Mode 'T' sections do not change here but when their main track ends, in acc_ScheduleStep.
    if (a.cSwitchMode != 'T')
        acc_StartNextSection();
}

uint32_t acc_ScheduleStep() noexcept
{
    AccPlayState& a = st();
    uint32_t step = gridDistance(a.dwSectTick);
    // On a grid point the distance is 0, which would read as a section end, so 160 takes its
    // place: from 0 the grid leads to 160, 320, 480, 640, 800 and 960.
    if (step == 0)
        step = 160;
    step = std::min(step, a.dwHalfBeatLen - std::min(a.dwHalfBeatTick, a.dwHalfBeatLen));
    for (uint32_t k = 0; k < 17; ++k) {
        AccTrackReader& r = g_acc.readers[k];
        if (!r.pStart)
            break;
        if (r.nNextTime >= 0 && uint32_t(r.nNextTime) == a.dwSectTick && acc_StepReader(r) == 0) {
            // The main reader waits for the bar end at its end of track (and
            // reads it again there); any other reader goes idle.
            if (k != 0)
                r.nNextTime = -1;
            else if (a.dwBarTick != 0)
                r.nNextTime += int32_t(a.dwBarLen - a.dwBarTick);
        }
        const uint32_t distance = uint32_t(r.nNextTime) - a.dwSectTick; // idle readers wrap to huge
        step = std::min(step, distance);
    }
    // At the bar line the main reader meets its track end again and keeps its time, so its
    // distance, and with it the step, becomes 0.
    if (step == 0 && !sequenceMode()) {
        a.dwOutTick = a.dwBarTick = a.dwBeatTick = a.dwHalfBeatTick = 0;
        // Without bAutoNext the section repeats, unless an intro or ending is next. With it, a
        // missing next section stops the play.
        if (a.bAutoNext == 0 && (a.bNextSect >= kAccNoSection || !(accIsIntro(a.bNextSect) || accIsEnding(a.bNextSect))))
            a.bNextSect = a.bSectNum;
        if (a.bNextSect >= kAccNoSection)
            acc_VPlayStop(-1);
        else
            acc_StartNextSection();
    }
    return step;
}

// Wraps into the section when its bar count is known. With 4 bars of 7680, tick 40000 becomes
// 9280: bar tick 1600, half-beat tick 640 and 3 bars left. The track readers are not moved.
void acc_SetPosition(uint32_t tick) noexcept
{
    AccPlayState& a = st();
    if (a.bBars != 0)
        tick %= uint32_t(a.bBars) * a.dwBarLen;
    a.dwSectTick = tick;
    a.lChordWindow = 0;
    a.dwBarTick = a.dwOutTick = tick % a.dwBarLen;
    a.dwBeatTick = tick % a.dwBeatLen;
    a.dwHalfBeatTick = tick % a.dwHalfBeatLen;
    const uint32_t bars = tick / a.dwBarLen;
    a.bBarsLeft = uint8_t(a.bBars > bars ? a.bBars - bars : 0);
}

void acc_SetCurrentSection() noexcept
{
    st().bSectNum = st().bNextSect;
    st().bLastStarted = st().bSectNum;
}

uint8_t acc_NextAfterSection() noexcept
{
    return accIsEnding(st().bSectNum) ? kAccNoSection : st().bMainSect;
}

void acc_StartNextSection() noexcept
{
    AccPlayState& a = st();
    const uint8_t next = a.bNextSect;
    if (next >= kAccNoSection)
        return;
    takeLengths(next);
    const StyleHeader* style = g_acc.pCurStyle;
    // A fill that follows itself takes the full switch below; other repeats keep the section
    // tables and restart setups, effects and readers.
    if (next == a.bSectNum && !accIsFill(next)) {
        acc_ClearAllSlots();
        acc_SetTempoFromEvent(nullptr);
        if (accIsIntro(next) || accIsEnding(next))
            acc_SetCurrentSection();
        // Starting the readers performs the events up to the position on the parts, so the setups
        // must be reloaded first or those changes would be overwritten.
        acc_ReloadAllSetups();
        acc_SendEffectDiff(setupArea());
        acc_StartSectionReaders(style, next, a.dwSectTick);
    } else {
        acc_StopAllParts();
        sectionSwitchHook();
        if (!accIsFill(next))
            acc_SetTempoFromEvent(nullptr);
        acc_SetCurrentSection();
        acc_SetupSectionTables(style, a.bSectNum, &g_acc.wUsedChannels);
        acc_ReloadAllSetups();
        acc_SendEffectDiff(setupArea());
        acc_StartSectionReaders(style, a.bSectNum, a.dwSectTick);
        acc_SetChordAll(g_acc.dwCurChord);
    }
    if (a.bPlay)
        acc_EvalChordMute();
    else
        acc_SendAllSetups();
    acc_AfterSectionStart();
}

void acc_AfterSectionStart() noexcept
{
    AccPlayState& a = st();
    const uint8_t s = a.bSectNum;
    if (s >= kAccSections)
        return;
    a.bSwitchPending = 0;
    a.bBars = a.bBarsLeft = g_acc.pCurStyle ? g_acc.pCurStyle->abSectBars[s] : 0;
    a.bNextSect = !a.bPlay ? a.bMainSect : (accIsEnding(s) ? kAccNoSection : a.bMainSect);
    a.cSwitchMode = accSectionStartMode(s);
    // With bAutoNext off a fill names itself as the next section, so it repeats from bar line to
    // bar line.
    if (a.bAutoNext == 0 && a.cSwitchMode == 'M')
        a.bNextSect = s;
    if (!present(a.bNextSect))
        a.bNextSect = kAccNoSection;
    if (AccHost* h = acc_Host())
        h->notifySectionReserve(a.bSectNum, a.bNextSect);
}

// Needs a non-null pNextStyle. Starts the style in the section already held in bSectNum and does
// not itself choose the next section or the switch mode.
void acc_StartStyle() noexcept
{
    AccPlayState& a = st();
    acc_StopAllParts();
    g_acc.pCurStyle = g_acc.pNextStyle;
    acc_SetTempoFromEvent(nullptr);
    sectionSwitchHook();
    const StyleHeader* style = g_acc.pCurStyle;
    const uint8_t s = a.bSectNum < kAccSections ? a.bSectNum : 0;
    a.bBars = a.bBarsLeft = style->abSectBars[s];
    acc_SetReceiveMask(0xFF00);
    // The first 704 bytes are the effect blocks, 128 + 8 * 72; the channel records behind them go
    // to acc_InstallSetupSources.
    if (const uint8_t* setup = setupArea())
        std::memcpy(g_acc.effectMirror, setup, kChannelSetupOfs);
    if (a.bPrepState == 1)
        a.bPrepState = 0;
    g_acc.wPartMaskB = 0xFF00;
    acc_SetPartMaskB(0xFF00);
    acc_SetVoicePartMask(style->wVoicePartMask);
    acc_SetPartSwitchMask(0xFF00);
    acc_SetGlideMask(style->wPartFlagMask);
    takeLengths(s);
    if (const uint8_t* setup = setupArea())
        acc_InstallSetupSources(setup + kChannelSetupOfs);
    acc_SetupSectionTables(style, s, &g_acc.wUsedChannels);
    acc_StartSectionReaders(style, s, a.dwSectTick);
    acc_SetChordAll(g_acc.dwCurChord);
    acc_BindOverrides(style);
    for (uint8_t c = 0; c < 16; ++c)
        if (style->abChanSetA[c] != 0xFF)
            acc_SendEvent(accParamWord(0x0A, c, 0x60, style->abChanSetA[c] & 0x7F));
    for (uint8_t c = 0; c < 16; ++c) {
        if (style->abChanSetB[c] != 0xFF)
            acc_SendPartParam(0x60, c, style->abChanSetB[c]);
        if (style->abChanSetC[c] != 0xFF)
            acc_SendPartParam(0x61, c, style->abChanSetC[c]);
        if (style->abChanSetD[c] != 0xFF)
            acc_SendPartParam(0x62, c, style->abChanSetD[c]);
    }
    acc_ResendDrumSetups(style);
    if (a.bPlay)
        acc_EvalChordMute();
    else
        acc_SendAllSetups();
}

} // namespace tess
