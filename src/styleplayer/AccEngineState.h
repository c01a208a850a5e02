#pragma once
// The style playback engine's file-scope state: play state, part channels,
// output channels, overrides, the effect mirror and the style pointers. Every
// entry point runs under the accompaniment wrapper's lock, one at a time.
#include "styleplayer/AccStyleImage.h"

#include <cstdint>

namespace tess {

inline constexpr uint32_t kAccPartChannels = 32;
inline constexpr uint32_t kAccOutputChannels = 8;
inline constexpr uint32_t kAccSlots = 16;
inline constexpr uint8_t kAccOn = 127;
inline constexpr uint8_t kAccNoSection = 20; // bNextSect: stop when the section ends
inline constexpr uint32_t kAccChordNone = 0x22002200; // root 0, type 34, bass 0, bass type 34
inline constexpr uint8_t kNoChordTypeCode = 34;

struct AccPlayState {
    uint32_t dwSectTick = 0;
    uint32_t dwOutTick = 0;
    uint32_t dwBarTick = 0;
    uint32_t dwBeatTick = 0;
    uint32_t dwHalfBeatTick = 0;
    int32_t lChordWindow = 0; // open while below 0
    uint32_t dwBarLen = 7680;
    uint32_t dwBeatLen = 1920;
    uint32_t dwHalfBeatLen = 960;
    uint32_t dwLastHalfBeat = 6720;
    uint8_t bBars = 1;
    uint8_t bBarsLeft = 1;
    uint8_t bPlay = 0;
    uint8_t bAutoNext = kAccOn;
    uint8_t bSwitchPending = 0;
    char cSwitchMode = 'T';
    uint8_t bMainInUse = 0;
    uint8_t bLastStarted = 0;
    uint8_t bSectNum = 0;
    uint8_t bNextSect = 0;
    uint8_t bMainSect = 0;
    uint8_t bPrepState = 0;
};

struct AccNoteSlot {
    uint8_t bSrc = 255;
    uint8_t bOut = 255;
    uint8_t bOut2 = 255;
    uint8_t bVel = 0;
    uint8_t bVel2 = 0;
};

struct AccOutputChannel;

struct AccPartChannel {
    const uint8_t* pCtb2 = nullptr; // bound "Ctb2" chunk inside the image or the built-in list
    AccOutputChannel* pOutCh = nullptr;
    AccPlayState* pState = nullptr;
    uint8_t bSrcCh = 0;
    uint8_t bInactive = kAccOn;
    uint8_t bMute = 3;
    uint8_t bBassRanges = 0;
    uint8_t bSetupDirty = 0;
    uint8_t bNoteCnt = 0;
    uint8_t bRoot = 0, bType = 34, bBassRoot = 0, bBassType = 34;
    uint8_t bGlideNote = 255;
    uint8_t bHoldCnt = 0;
    int32_t nHoldLen = 0;
    int32_t nHoldTimer = 0;
    uint8_t abHoldOut[4] = {255, 255, 255, 255};
    uint8_t bNoChordOn = 0;
    int32_t nNoChordLen = 0;
    int32_t nNoChordTimer = 0;
    uint8_t bNoChordOut = 255;
    const uint8_t* pSetupSrc = nullptr;
    uint8_t abSetup[kChannelSetupSize] = {};
    AccNoteSlot aSlot[kAccSlots];
};

using AccVelocityFn = uint8_t (*)(const AccOutputChannel&, uint32_t sectTick, uint8_t velocity);
using AccVolumeFn = uint8_t (*)(uint8_t value);

struct AccOutputChannel {
    uint8_t abSent[kChannelSetupSize] = {};
    uint8_t* pOverride = nullptr;
    uint8_t bMidiCh = 8;
    uint8_t bOutMuted = 0;
    uint8_t bGlideOk = kAccOn;
    const uint16_t* const* ppVelCurve = nullptr;
    uint16_t wVelDepth = 656, wVelScale1 = 32, wVelScale2 = 32;
    AccVelocityFn velocity = nullptr;
    AccVolumeFn volume = nullptr;
    bool preSetupSoundOff = false; // the armed pre-setup hook
};

// A track reader walks one track of the playing section in section time.
struct AccTrackReader {
    const uint8_t* pCur = nullptr;
    const uint8_t* pStart = nullptr;
    const uint8_t* pEnd = nullptr; // reads stop here: the track's stored length
    int32_t nNextTime = -1;        // -1 = idle
    uint32_t nResRem = 0;
    uint32_t dwPartMask = 0;
    uint8_t bRunStatus = 255;
    uint8_t bStatus = 255;
    uint8_t bData1 = 255;
    bool bRunning = false; // the step function: stepping, or idle
    bool bMainTable = false; // reader 0's handlers (tempo, effects) or the channel ones
};

inline constexpr uint32_t kAccReaders = 34;

struct AccEngine {
    AccPlayState state;
    AccTrackReader readers[kAccReaders];
    AccPartChannel parts[kAccPartChannels];
    AccOutputChannel outs[kAccOutputChannels];
    uint8_t overrides[kAccOutputChannels][kChannelSetupSize] = {};
    uint8_t effectMirror[kChannelSetupOfs] = {}; // EffectBlock and eight InsertionBlocks
    uint32_t dwCurChord = kAccChordNone;
    const StyleHeader* pCurStyle = nullptr; // null before the first acc_VInit
    const StyleHeader* pNextStyle = nullptr;
    uint8_t bLoadState = 2;
    uint8_t bStartCode = 255;
    uint16_t wPartMaskA = 0xFF00, wPartMaskB = 0xFF00;
    uint16_t wUsedChannels = 0;
};

// The engine (one per process).
extern AccEngine g_acc;

// The style being played as bytes; offsets of its header index these.
inline const uint8_t* accStyleBytes() noexcept
{
    return reinterpret_cast<const uint8_t*>(g_acc.pCurStyle);
}

// True when the part sounds and its output channel is on.
inline bool accSounds(const AccPartChannel& p) noexcept
{
    return p.bInactive == 0 && p.pOutCh && p.pOutCh->bOutMuted == 0;
}

} // namespace tess
