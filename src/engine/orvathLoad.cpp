// Loading a song into the engine: the file's checks, the parse into the song
// images and the checks of what the parse found.
#include "engine/orvath.h"

#include "model/fileIO.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <utility>

namespace tess {

namespace {

constexpr char kReadError[] = "read SMF error!";
constexpr char kSizeError[] = "read SMF error! (invalid file size)";
constexpr char kNoSize[] = "SMF no size!";
constexpr char kSmfError[] = "SMF read error!";
constexpr char kDivisionError[] = "SMF read error! ( invalid division )";
constexpr char kTempoError[] = "SMF read error! ( invalid tempo )";
constexpr char kTimeSigError[] = "SMF read error!( invalid timeSignature )";

constexpr int32_t kMinDivision = 48;
constexpr int32_t kMaxDivision = 1920;
constexpr uint32_t kMinBpm = 5;
constexpr uint32_t kMaxBpm = 500;
constexpr uint32_t kMicrosPerMinute = 60000000;
constexpr uint8_t kMaxNumerator = 32;
constexpr uint8_t kMinDenominator = 2;
constexpr uint8_t kMaxDenominator = 16;

// splitPath hands back the extension before the name, so the order of the three arguments matters.
std::u16string baseName(const std::u16string& path)
{
    std::u16string folder, extension, name;
    fileIO::splitPath(path, folder, extension, name);
    return name;
}

// The size test comes first, so shorter input is refused without reading past its end. "MThd" is
// the tag that opens a Standard MIDI File.
bool startsWithMThd(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'M' && bytes[1] == 'T' && bytes[2] == 'h' && bytes[3] == 'd';
}

} // namespace

// Clears the engine on the way out unless the load got through.
class errProc2 : public orvath::errProc {
public:
    using orvath::errProc::errProc;
    // Runs on every return path. While still armed it clears the engine, so a load that fails
    // halfway leaves no partly filled song behind.
    ~errProc2() override
    {
        if (m_armed)
            m_owner.clear();
    }
};

// Reads the file into SmfBuf and hands it to loadChecked. The guard is armed before the file is
// opened, so even a path that cannot be opened clears the song loaded before.
Result orvath::openSmf(const std::u16string& path)
{
    errorString.clear();
    errProc2 guard(*this);
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file.is_open()) {
        errorString = kReadError;
        return fail(2);
    }
    const uint64_t size = fileIO::getFileSize(&file);
    // Tested before the buffer is sized, so the file cannot ask for more than kMaxSmfBytes of
    // memory.
    if (size == 0 || size > kMaxSmfBytes) {
        errorString = kSizeError;
        return fail(3);
    }
    // Must come before SmfBuf is filled, since it resets the engine the new song goes into.
    clear();
    SmfBuf.resize(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(SmfBuf.data()), static_cast<std::streamsize>(size));
    // A short read puts the stream into a failed state although bytes arrived, so the count
    // decides and not the stream.
    const std::streamsize got = file.gcount();
    if (got <= 0) {
        errorString = kNoSize;
        return fail(4);
    }
    // A shorter read is taken as the song.
    SmfBuf.resize(static_cast<std::size_t>(got));
    if (!startsWithMThd(SmfBuf)) {
        errorString = kSmfError;
        return fail(5);
    }
    FileName = baseName(path);
    file.close();
    // loadChecked has already set errorString, so its result goes out as it is.
    if (const Result e = loadChecked())
        return e;
    // The last step before success; a return added above it would still clear the engine.
    guard.disarm();
    return kOk;
}

// The checks of openSmf for bytes in memory, with the same codes 3 and 5. The text goes to
// message, so the check can run without loading anything.
Result orvath::checkSongBytes(const std::vector<uint8_t>& bytes, std::string& message, uint32_t maxBytes)
{
    if (bytes.empty() || bytes.size() > maxBytes) {
        message = kSizeError;
        return fail(3);
    }
    if (!startsWithMThd(bytes)) {
        message = kSmfError;
        return fail(5);
    }
    return kOk;
}

// Loads a song from memory along the same path as openSmf. The bytes come by value, so clear()
// cannot empty them before they are moved into SmfBuf.
Result orvath::loadSmfBytes(std::vector<uint8_t> bytes, const std::u16string& name)
{
    errorString.clear();
    errProc2 guard(*this);
    if (const Result e = checkSongBytes(bytes, errorString))
        return e;
    clear();
    SmfBuf = std::move(bytes);
    FileName = baseName(name);
    if (const Result e = loadChecked())
        return e;
    guard.disarm();
    return kOk;
}

// The part shared by both ways of loading: parses SmfBuf, checks the header, then sets the tempo
// and both mixers from the result. Each error path sets errorString, and the caller's guard does
// the clearing.
Result orvath::loadChecked()
{
    if (const Result e = parser.readSmf(SmfBuf, srcImage, smf, smfQnt, smfInfo, mixer)) {
        // The parser stops at a tempo or meter it cannot count with, having
        // listed it: that is the header check's to name.
        if (const Result h = checkTempoAndMeter(smfInfo))
            return nest(h, 7);
        errorString = kSmfError;
        return nest(e, 6);
    }
    if (const Result e = checkSmfHeader(smfInfo))
        return nest(e, 7);
    // The song's tempo at its first note, rounded to whole beats per minute;
    // the header check has bounded every tempo to 5..500.
    const uint32_t us = mixer.getSetup().tempo();
    // Adding half the divisor rounds to nearest: 700000 microseconds give 86, where plain division
    // gives 85. The cap is needed because the header check rounds down: 119780 passes there as 500
    // but rounds to 501 here.
    const uint16_t bpm = us == 0 ? kDefaultTempo
                                 : static_cast<uint16_t>(std::min<uint32_t>(
                                       (kMicrosPerMinute + us / 2) / us, kMaxBpm));
    editTempo = bpm;
    tempoMainA = bpm;
    // Reads the channel blocks of smfInfo, so it has to follow the parse.
    rebuildSmfMixer();
    mixer.resetStyleMixer();
    return kOk;
}

Result orvath::checkSmfHeader(const CInfoSmf& info)
{
    if (info.division < kMinDivision || info.division > kMaxDivision) {
        errorString = kDivisionError;
        return fail(1);
    }
    return checkTempoAndMeter(info);
}

// Gathers the extremes of the tempos and meters and tests those, so one entry out of range refuses
// the song. A song without entries is judged as 120 beats per minute in 4/4 and passes.
Result orvath::checkTempoAndMeter(const CInfoSmf& info)
{
    uint32_t slowest = 120, fastest = 120;
    if (!info.tempo.empty()) {
        slowest = UINT32_MAX;
        fastest = 0;
        for (const tTempoInfo& t : info.tempo) {
            // 0 microseconds per quarter is no tempo at all.
            const uint32_t bpm = t.tempo == 0 ? 0 : kMicrosPerMinute / t.tempo;
            // The starting values are reversed, so the first entry replaces both. A tempo of 0
            // sets both extremes out of range, and later entries cannot bring them back.
            slowest = std::min(slowest, bpm);
            fastest = t.tempo == 0 ? UINT32_MAX : std::max(fastest, bpm);
        }
    }
    // The division above drops the fraction, so 12000000 microseconds count as 5 and pass, while
    // 12000001 count as 4 and fail.
    if (slowest < kMinBpm || fastest > kMaxBpm) {
        errorString = kTempoError;
        return fail(2);
    }
    // The denominator is the note value itself, 4 for a quarter, and not the power of two that the
    // file format stores.
    uint8_t minNum = 4, maxNum = 4, minDen = 4, maxDen = 4;
    if (!info.TS.empty()) {
        minNum = minDen = 0xFF;
        maxNum = maxDen = 0;
        for (const tTimeSig& ts : info.TS) {
            minNum = std::min(minNum, ts.numerator);
            maxNum = std::max(maxNum, ts.numerator);
            minDen = std::min(minDen, ts.denominator);
            maxDen = std::max(maxDen, ts.denominator);
        }
    }
    if (minNum < 1 || maxNum > kMaxNumerator || minDen < kMinDenominator || maxDen > kMaxDenominator) {
        errorString = kTimeSigError;
        return fail(3);
    }
    return kOk;
}

// Fills the song mixer's original values from the channel blocks. A value of 255 means the song
// did not set it, and a default takes its place.
void orvath::rebuildSmfMixer()
{
    constexpr uint8_t kUnset = 255;
    constexpr uint32_t kDrumChannel = 9;
    // Pairs of MIDI controller and default: volume 100, pan 64 (center), reverb 40, and 0 for
    // controllers 93 and 94.
    constexpr std::array<std::pair<uint8_t, uint8_t>, 5> kControllerDefaults = {
        {{7, 100}, {10, 64}, {91, 40}, {93, 0}, {94, 0}}};
    mixerEditorForSmf& songMixer = mixer.getSmfMixer();
    songMixer.reset();
    // The mixer is filled for at most 16 channels, however many track entries the song has.
    const uint32_t count = static_cast<uint32_t>(std::min<std::size_t>(smfInfo.trkInfo.size(), 16));
    for (uint32_t ch = 0; ch < count; ++ch) {
        const mixerChMngr& block = smfInfo.trkInfo[ch].mixerChMngr;
        uint8_t msb = kUnset, lsb = kUnset, program = kUnset;
        block.getVoice(msb, lsb, program);
        // Controllers 0 and 32 select the voice bank. Without a bank of its own, index 9, which is
        // MIDI channel 10, gets 127 and the others get 0.
        songMixer.setOrgValue(ch, 0, msb != kUnset ? msb : ch == kDrumChannel ? 127 : 0);
        songMixer.setOrgValue(ch, 32, lsb != kUnset ? lsb : 0);
        songMixer.setOrgProgram(ch, program != kUnset ? program : 0);
        for (const auto& [controller, fallback] : kControllerDefaults) {
            const uint8_t v = block.getValue(controller);
            songMixer.setOrgValue(ch, controller, v != kUnset ? v : fallback);
        }
    }
}

} // namespace tess
