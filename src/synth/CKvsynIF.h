#pragma once

#include <cstdint>

namespace tess::kvsyn {

// Results of the tone generator's interface.
inline constexpr std::uint32_t kKvsynOk = 0;
inline constexpr std::uint32_t kKvsynRejected = 0x80000002u; // a rejected argument

// setParameter / exchangeParameter kinds and their records (16 bytes each on
// a 64-bit build; the size argument must match).
inline constexpr int kSetRawEvent = 0;      // RawEventRecord
inline constexpr int kSetOutputGain = 3;    // float
inline constexpr int kSetEffectTableSet = 5; // int
inline constexpr int kExchangeQuery = 1;    // ParameterQueryRecord
inline constexpr int kExchangeVoiceKind = 2; // VoiceKindRecord

struct RawEventRecord {
    const std::uint8_t* event; // four bytes: kind, data 1, data 2, address
    std::int32_t count;        // executed only when 4
};

struct ParameterQueryRecord {
    const std::uint8_t* query; // four bytes as an internal event
    std::uint8_t result;       // written by the call
};

struct VoiceKindRecord {
    std::uint8_t bankMsb;
    std::uint8_t bankLsb;
    std::uint8_t program;
    std::uint8_t* result; // 8 bytes: cleared, then byte 0 drum/element flags, byte 1 the voice kind
};

// The synthesizer as its host sees it. sendMidi and render run on the audio
// thread only, never at the same time; neither allocates, locks or throws.
class CKvsynIF {
public:
    virtual ~CKvsynIF() = default;
    [[nodiscard]] virtual std::uint32_t getInfo(int* a, int* b, int* c, int* d) = 0;
    // Silences everything and resets the controllers of the 16 channels.
    [[nodiscard]] virtual std::uint32_t reset() = 0;
    // 11025, 22050, 44100, 48000 or 96000 reach the renderer; any rate sets the control clock.
    [[nodiscard]] virtual std::uint32_t setSampleRate(float rate) = 0;
    [[nodiscard]] virtual std::uint32_t setMasterVolume(int selector, int unused, float volume) = 0;
    [[nodiscard]] virtual std::uint32_t getMasterVolume(int selector, int unused, float* volume) = 0;
    [[nodiscard]] virtual std::uint32_t setParameter(int kind, void* data, int size) = 0;
    [[nodiscard]] virtual std::uint32_t exchangeParameter(int kind, void* data, int size) = 0;
    // One complete MIDI message per call (running status and a system-exclusive
    // message split over calls are put together); any length is accepted.
    [[nodiscard]] virtual std::uint32_t sendMidi(const std::uint8_t* bytes, int length) = 0;
    // Fills exactly `frames` frames of out[0] (left) and out[1] (right).
    [[nodiscard]] virtual std::uint32_t render(float* const* out, int frames) = 0;
};

// What a prepared wave-table image offers the tone generator. The image buffer
// belongs to the host and must outlive the tone generator.
struct WaveTableInfo {
    const std::uint8_t* imageBase = nullptr; // first byte of the sample area
    std::uint32_t sampleAreaLength = 0;
    const std::uint8_t* voiceData = nullptr; // voice-data bank
    std::uint32_t voiceDataLength = 0;       // bytes from voiceData to the end of the image
    std::int32_t count = 0;                  // header count, carried through
};

// Layout of our image header (all little-endian).
inline constexpr std::uint32_t kWaveTableHeaderLength = 256;
inline constexpr std::uint32_t kWaveTableLengthField = 16;
inline constexpr std::uint32_t kWaveTableCountField = 32;
inline constexpr char kWaveTableMagic[8] = {'S', 'O', 'R', 'R', 'E', 'L', 'W', 'T'};
inline constexpr std::uint32_t kWaveTableVersion = 1; // 32-bit field at byte 8

// Checks the image and fills info. Our images are stored plain, so the two
// scrambling parameters must be 0. False (info cleared) when the image is
// shorter than its header, has another magic or version, or its sample area
// runs past the end.
[[nodiscard]] bool parseWaveTableImage(std::uint32_t headerLength, std::uint32_t lengthField,
                                       std::uint32_t countField, std::uint8_t scramble1, std::uint8_t scramble2,
                                       std::uint8_t* buffer, std::uint32_t bufferLength, WaveTableInfo* info);

// The host's entry: our fixed positions, then parseWaveTableImage.
[[nodiscard]] bool prepareWaveTable(std::uint8_t* buffer, std::uint32_t bufferLength, WaveTableInfo* info);

// Builds the tone generator on a prepared image; null for a null or damaged
// image (the voice bank is checked in full here) or when allocation fails.
// The caller owns the result.
[[nodiscard]] CKvsynIF* createToneGenerator(const WaveTableInfo* info);

} // namespace tess::kvsyn
