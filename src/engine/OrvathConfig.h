#pragma once
// The engine's analysis and conversion options. The engine holds one for the
// whole process; every stage gets its address and reads the current values.
// Projects neither store nor restore it.
#include "model/SongTypes.h"

#include <array>
#include <cstdint>

namespace tess {

// Values of `estimateSplit`.
enum class EstimateSplitMode : uint8_t { off = 0, automatic = 1, fixCs2 = 2 };
// Values of `atrb`.
enum class TrackAttributeMode : uint8_t { smf = 0, section = 1 };
// Values of `forceConvMode`.
enum class ForceConvMode : uint8_t { simple = 0, keyTrns = 1, areaSimple = 2, areaKeyTrns = 3, areaCrTrns = 4 };
// Values of `defaultConvMode`.
enum class DefaultConvMode : uint8_t { snapChordNote = 0, chordConversion = 1, fixChordProgression = 2,
                                       snapChordNoteLowSplit = 3 };
// Values of `nextLocationMode`.
enum class NextLocationMode : uint8_t { sameAsPrevious = 0, stoppedLocation = 1 };

// The 28 option bytes that the developer configuration dialog edits as one
// block and the key pass copies into a temporary configuration. Each byte is
// a flag (0/1), a small index or a count of bars.
struct tOrvathOptions {
    uint8_t qnt = 1;
    uint8_t asgnInterlude = 1;         // the section analysis's Intro C pass
    uint8_t progSfx = 0;               // program (0-based) above 94 is SFX
    uint8_t progSynthDrum = 1;         // program (0-based) 117 is Drum
    uint8_t allowCrossAsgn = 1;
    uint8_t allowSubMelody = 0;
    uint8_t notTranspose = 0;          // chord adaptation of snap+chord parts
    uint8_t variableMeter = 0;         // views only
    uint8_t autoScroll = 1;            // views only
    uint8_t snapBarLineStart = 1;      // views; the dialog keeps it the opposite of snapBarLineEnd
    uint8_t snapBarLineEnd = 0;
    uint8_t keySigAffect = 1;          // a key change re-derives the key-dependent channel-table values
    uint8_t consolidateChordDetect = 1;
    uint8_t introTest = 0;
    uint8_t convSelFree = 0;           // all 15 part kinds offered
    uint8_t inhibitHasPbForPart = 1;   // no part for channels bending more than a half tone
    uint8_t asgnSoloMelody = 0;
    uint8_t estimateSplit = static_cast<uint8_t>(EstimateSplitMode::fixCs2);
    uint8_t xgonAsSmfPlay = 1;
    uint8_t atrb = static_cast<uint8_t>(TrackAttributeMode::smf);
    uint8_t forceConvMode = static_cast<uint8_t>(ForceConvMode::areaSimple);
    uint8_t maxLenMain = 4;            // bars
    uint8_t maxLenFill = 1;            // bars
    uint8_t maxLenIntro = 12;          // bars
    uint8_t maxLenEnding = 8;          // bars
    uint8_t limitLenFill = 1;          // bars
    uint8_t defaultConvMode = static_cast<uint8_t>(DefaultConvMode::snapChordNote);
    uint8_t nextLocationMode = static_cast<uint8_t>(NextLocationMode::sameAsPrevious);

    static constexpr std::size_t kByteCount = 28;
    using Bytes = std::array<uint8_t, kByteCount>;

    // The block in field order, as the developer dialog edits it.
    Bytes toBytes() const noexcept;
    void fromBytes(const Bytes& bytes) noexcept;

    bool operator==(const tOrvathOptions&) const = default;
};
static_assert(sizeof(tOrvathOptions) == tOrvathOptions::kByteCount, "the option bytes are one contiguous block");

class OrvathConfig : public tOrvathOptions {
public:
    // The default quantise setting of every channel without its own; the
    // builder's grid choice writes qntLen and qntOffsetRatio when it reads a song.
    tQntData qntData{};
    uint8_t songKey = 0;        // 0..23: root + 12 for minor; the song scan writes the key at the first note
    uint8_t lowNoteLimit = 48;  // note number splitting a section's melody counts
    double meloRatio1 = 0.6;    // attribute Bass
    double meloRatio2 = 0.1;    // MeloChord or Other
    double meloRatio3 = 0.6;    // attribute Chord
    double meloRatio4 = 2.65;   // melody estimation of a song image
    double meloRatio5 = 0.6;    // attribute Pad
    double meloRatio6 = 0.9;    // melody sequence tests
    double meloRatio7 = 0.9;    // melody sequence tests
    // The song scan refuses a song whose last note-on or note-off is not below it (ticks).
    int32_t MaxSumDeltaTime = kDefaultMaxSumDeltaTime;

    static constexpr int32_t kDefaultMaxSumDeltaTime = 6912000;

    OrvathConfig() = default;
    OrvathConfig(const OrvathConfig&) = default;
    OrvathConfig& operator=(const OrvathConfig&) = default;
    virtual ~OrvathConfig();

    tOrvathOptions& options() noexcept { return *this; }
    const tOrvathOptions& options() const noexcept { return *this; }
};

} // namespace tess
