#pragma once
// The loaded style image: one contiguous block that the streaming loader
// writes and the engine plays from. Every offset in StyleHeader is a byte
// offset from the header's first byte; 0 means absent. All times inside the
// image are at 1920 ticks per quarter.
#include <cstddef>
#include <cstdint>

namespace tess {

inline constexpr uint32_t kAccTag = 0x53494E54u;
inline constexpr uint16_t kAccResolution = 1920;
inline constexpr uint32_t kAccSections = 20;
inline constexpr uint32_t kAccChannels = 16;
inline constexpr uint32_t kAccWorkAreaSize = 8u * 1024u * 1024u;

// Section tables: bit 31 marks a reference to data outside the image.
inline constexpr uint32_t kAccGhostBit = 0x80000000u;
// adwSectTrackOfs entry whose tracks are per channel.
inline constexpr uint32_t kAccPerChannelTracks = 0xFFFFFFFFu;

struct StyleHeader {
    uint32_t dwTag;
    uint32_t dwTotalSize;
    uint32_t dwSetupOfs;
    uint32_t dwSetupEventOfs;
    uint32_t dwSectPresent;
    uint32_t dwSectPending;
    uint8_t abTimeSig[4]; // numerator, denominator exponent, clocks per click, 32nds per quarter
    uint32_t dwTempo;     // microseconds per quarter
    uint16_t wResolution;
    uint8_t bTriplet;
    uint8_t bVelocityAdjust;
    uint8_t abGroupDefault[8]; // (section, priority) for Main, Intro, Ending, Fill In
    uint8_t abSectBars[kAccSections];
    uint32_t dwGhostStyleOfs;
    uint32_t adwSectTrackOfs[kAccSections];
    uint32_t adwSectCtabOfs[kAccSections];
    uint16_t wPartSwitchMask;
    uint16_t wPartFlagMask;
    uint32_t dwVoiceSetupOfs;
    uint32_t dwVoiceEventOfs;
    uint32_t dwVoiceTempo;
    uint16_t wVoicePartMask;
    uint16_t wSelMarker;
    uint32_t adwChanTrackOfs[kAccSections][kAccChannels];
    uint32_t adwChanCtabOfs[kAccSections][kAccChannels];
    uint8_t abChanSetA[kAccChannels];
    uint8_t abChanSetB[kAccChannels];
    uint8_t abChanSetC[kAccChannels];
    uint8_t abChanSetD[kAccChannels];
};
// The event storage starts right behind the header, on an even offset.
static_assert(sizeof(StyleHeader) % 8 == 0);

// Group pairs in abGroupDefault, by position.
inline constexpr uint8_t kGroupMain = 0;
inline constexpr uint8_t kGroupIntro = 1;
inline constexpr uint8_t kGroupEnding = 2;
inline constexpr uint8_t kGroupFill = 3;
inline constexpr uint8_t kGroupNone = 0xFF;
// Pair index of section s's group (Main 0-3, Fill In 4-7, Intro 8-11,
// Ending 12-15; 16-19 belong to none).
constexpr uint8_t accGroupOfSection(uint32_t s) noexcept
{
    constexpr uint8_t byQuarter[5] = {kGroupMain, kGroupFill, kGroupIntro, kGroupEnding, kGroupNone};
    return s < kAccSections ? byQuarter[s / 4] : kGroupNone;
}

// SetupArea layout (1344 bytes).
inline constexpr uint32_t kSetupAreaSize = 1344;
inline constexpr uint32_t kEffectBlockSize = 128;
inline constexpr uint32_t kInsertionBlockOfs = 128;
inline constexpr uint32_t kInsertionBlockSize = 72;
inline constexpr uint32_t kInsertionBlocks = 8;
inline constexpr uint32_t kChannelSetupOfs = 704;
inline constexpr uint32_t kChannelSetupSize = 40;
inline constexpr uint32_t kVoiceSetupAreaSize = 640;
// Channel records run in reverse channel order in both areas.
constexpr uint32_t accChannelSetupOffset(uint32_t ch) noexcept
{
    return kChannelSetupOfs + (15u - ch) * kChannelSetupSize;
}
constexpr uint32_t accVoiceSetupOffset(uint32_t ch) noexcept
{
    return 600u - 40u * ch;
}

// AccChannelSetup byte positions.
namespace acs {
inline constexpr uint8_t kVolume = 0, kModulation = 1, kPan = 2, kExpression = 3, kReverb = 4, kChorus = 5,
                         kVariation = 6, kXg11 = 7, kCc71 = 8, kCc72 = 9, kCc73 = 10, kCc74 = 11, kBankMsb = 12,
                         kBankLsb = 13, kProgram = 14, kRpn0 = 15, kRpn1 = 16, kRpn2 = 17, kNrpn8 = 18, kNrpn9 = 19,
                         kNrpn10 = 20, kNrpn100 = 21, kBendMsb = 22, kBendLsb = 23, kXg73 = 24, kXg72 = 25,
                         kXg77 = 26, kXg76 = 27, kCc80 = 28, kCc81 = 29, kXg20 = 30, kXg21 = 31, kXg22 = 32,
                         kCc82 = 33, kCc16 = 34, kUnused = 35, kNrpnMsb = 36, kNrpnLsb = 37, kRpnMsb = 38,
                         kRpnLsb = 39;
} // namespace acs

// Default AccChannelSetup record (byte 12 is 127 on channel 9).
inline constexpr uint8_t kAccChannelSetupDefault[kChannelSetupSize] = {
    100, 0, 64, 127, 40, 0, 0, 127, 64, 64, 64, 64, 0, 0, 0, 2, 64, 64, 64, 64,
    64, 64, 64, 0, 64, 64, 54, 12, 0, 0, 10, 0, 0, 0, 0, 0, 127, 127, 127, 127};

// Ctb2Record layout (65 bytes).
inline constexpr uint32_t kCtb2RecordSize = 65;
inline constexpr uint32_t kCtb2DataLength = 57;
namespace ctb {
inline constexpr uint8_t kSrcCh = 8, kName = 9, kDstCh = 17, kEditable = 18, kNoteMute = 19, kChordMute = 21,
                         kSrcRoot = 26, kSrcType = 27, kMidLow = 28, kMidHigh = 29, kRange0 = 30, kRangeSize = 6;
// Within a range block.
inline constexpr uint8_t kNtr = 0, kNtt = 1, kHighKey = 2, kLowLimit = 3, kHighLimit = 4, kRtr = 5;
} // namespace ctb

// The built-in channel table of source channel c (used where a "CSEG" gives
// none).
void accDefaultCtb2Record(uint32_t ch, uint8_t out[kCtb2RecordSize]) noexcept;

// Loader results.
inline constexpr int kAccLoadOk = 0;
inline constexpr int kAccLoadNoRoom = -1;
inline constexpr int kAccLoadBadFormat = -2;

// The engine's work area and the section time signatures (numerator << 8 |
// denominator exponent), written by the loader. Touched by one thread at a
// time: the one holding the accompaniment wrapper's lock.
alignas(8) extern uint8_t StyleWorkArea[kAccWorkAreaSize];
extern uint16_t awSectTimeSig[kAccSections];

} // namespace tess
