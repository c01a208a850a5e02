// synthcompare: songs for comparing our synthesizer with a reference player.
//   synthcompare song SEED DENSE OUT.mid OUT.wav   writes a generated song as an
//       SMF and renders the same events through sendMidi in 64-frame blocks
//       into a WAV; prints the render's real-time factor.
//   synthcompare compare A.wav B.wav   prints the correlation of the two
//       files' 100 ms RMS envelopes and of their chromagrams, both files'
//       clipped samples and the ratio of their spectral centroids.
//   synthcompare smf IN.mid OUT.wav   renders a Standard MIDI File.
//   synthcompare notes OUT.mid OUT.wav   one note of every General MIDI program
//       (note 60) and of every standard-kit note (35..81), each in its own slot.
//   synthcompare notestats OURS.wav REF.wav   per slot of the notes file: level
//       offset (dB), centroid ratio and pitch offset (cents) against the reference,
//       and how far the release's first half second strays from that offset.
// The image is the build's, or the one the environment's TESS_WAVETABLE names.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "synth/CKvsynIF.h"

namespace {

// Makes or reads timed MIDI events, renders them offline and measures WAV files against each
// other. The song, smf and notes commands all end in render, which needs its events sorted by
// time; song and notes also pass the same list through toSmf, so that a reference player can play
// the same material. compare and notestats load two WAVs through readWav, which folds them to
// mono, and measure them without aligning them. Both files must therefore start at the same moment
// and run at kRate, as readWav doesn't report a file's rate.
constexpr int kRate = 44100;

// One message and its time from the start of the song. render passes the bytes to sendMidi in a
// single call, so a channel message here carries its own status byte; readSmf expands running
// status for this reason.
struct Event {
    double seconds;
    std::vector<std::uint8_t> bytes;
};

// A song of 16 channels: drums, bass, chords, pad, arpeggio and melody over a
// four-chord loop; DENSE adds repeated chords on every channel.
std::vector<Event> makeSong(unsigned seed, bool dense, double& length)
{
    // The order of the rng() calls decides what a seed means: first the key, then a program per
    // channel, then four melody steps a bar. A call added in between changes the songs of existing
    // seeds. The dense part draws nothing, so one seed gives the same basic song with and without
    // it.
    std::mt19937 rng(seed);
    std::vector<Event> ev;
    const double beat = 0.5; // 120 bpm
    const int bars = 12;
    static constexpr int kChords[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    const int key = static_cast<int>(rng() % 12);
    static constexpr int kPrograms[16] = {0, 33, 48, 89, 4, 24, 40, 56, 73, 0, 11, 19, 26, 61, 81, 52};
    for (int ch = 0; ch < 16; ++ch) {
        ev.push_back({0.0, {static_cast<std::uint8_t>(0xB0 | ch), 7, 100}});
        // Channel index 9 is the General MIDI drum channel and keeps its default kit. The others
        // take their table program plus 0 to 2, so channel 1 gets 33, 34 or 35.
        if (ch != 9)
            ev.push_back({0.0, {static_cast<std::uint8_t>(0xC0 | ch),
                                static_cast<std::uint8_t>((kPrograms[ch] + rng() % 3) % 128)}});
    }
    // Pushes the note-on and its note-off together, so the list is out of time order until the
    // sort at the end. A note outside 0..127 is dropped whole, because a data byte above 127 would
    // read as a status byte.
    auto note = [&ev](double t, double d, int ch, int n, int v) {
        if (n < 0 || n > 127)
            return;
        ev.push_back({t, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(v)}});
        ev.push_back({t + d, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(n), 0}});
    };
    for (int bar = 0; bar < bars; ++bar) {
        // A bar lasts 4 * 0.5 = 2 seconds after a lead-in of one second, so bar 3 starts at 7.0.
        // The program changes at time 0 thus come a full second before the first note.
        const double t0 = 1.0 + bar * 4 * beat;
        const auto& c = kChords[bar % 4];
        const int root = 48 + key;
        for (int b = 0; b < 4; ++b) {
            const double t = t0 + b * beat;
            note(t, 0.1, 9, b % 2 ? 38 : 36, 110);
            note(t, 0.05, 9, 42, 80);
            note(t + beat / 2, 0.05, 9, 42, 70);
            note(t, beat * 0.9, 1, root - 12 + c[0], 100); // bass
        }
        for (int i = 0; i < 3; ++i) {
            note(t0, 4 * beat * 0.95, 2, root + c[i], 70);  // strings
            note(t0, 4 * beat * 0.95, 3, root + 12 + c[i], 60); // pad
        }
        // s % 3 walks the chord and s / 3 lifts it an octave after three notes. Over the chord {0,
        // 4, 7} the eight offsets are 0, 4, 7, 12, 16, 19, 24 and 28.
        for (int s = 0; s < 8; ++s) // arpeggio
            note(t0 + s * beat / 2, beat / 2 * 0.9, 4, root + 12 + c[s % 3] + (s / 3) * 12, 80);
        for (int s = 0; s < 4; ++s) { // melody
            const int step = static_cast<int>(rng() % 3);
            note(t0 + s * beat, beat * 0.9, 5, root + 24 + c[step], 90);
        }
        if (dense) {
            // Nine more channels play 8 * 3 = 216 notes in each bar. ch % 3 spreads them over
            // three octaves, and the 0.95 length puts each note-off before the same key is struck
            // again.
            for (int ch = 6; ch < 16; ++ch) {
                if (ch == 9)
                    continue;
                for (int s = 0; s < 8; ++s)
                    for (int i = 0; i < 3; ++i)
                        note(t0 + s * beat / 2, beat / 2 * 0.95, ch, root + (ch % 3) * 12 + c[i], 60);
            }
        }
    }
    // One second of lead-in, 12 bars of 2 seconds and 2 seconds for the last releases make 27
    // seconds.
    length = 1.0 + bars * 4 * beat + 2.0;
    // The sort must be stable: events with equal times keep the order they were pushed in, such as
    // the volume before the program at time 0.
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
    return ev;
}

// Big-endian, as SMF chunk lengths are; the WAV writer has its own little-endian helpers.
void put32be(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes the events as a single track. They must be sorted by time, since the unsigned delta t -
// last would wrap for an event earlier than the one before. The bytes are copied as they stand,
// which suits channel messages; a system-exclusive event would need a length after its first byte.
std::vector<std::uint8_t> toSmf(const std::vector<Event>& ev)
{
    // Format 0, 480 ticks per quarter, 120 bpm: 960 ticks per second.
    std::vector<std::uint8_t> track;
    std::uint32_t last = 0;
    // Variable-length quantity: seven bits a byte, highest group first, with the top bit set on
    // all but the last byte. The groups are collected from the low end and pushed in reverse, so
    // 480 (0x1E0) gives 0x60, then 0x83, and is stored as 83 60. Zero still yields one byte.
    auto vlq = [&track](std::uint32_t v) {
        std::uint8_t buf[5];
        int n = 0;
        buf[n++] = static_cast<std::uint8_t>(v & 0x7F);
        while (v >>= 7)
            buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
        while (n)
            track.push_back(buf[--n]);
    };
    vlq(0);
    // The tempo event holds 0x07A120 = 500000 microseconds a quarter. Together with the 480
    // (0x01E0) in the header it gives the 960 ticks a second used below, so the three numbers must
    // change together.
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (const Event& e : ev) {
        // The absolute time is rounded, not the delta, so rounding errors don't add up over the
        // song. Events at 1.0 and 1.45 s land on ticks 960 and 1392, a delta of 432.
        const auto t = static_cast<std::uint32_t>(std::lround(e.seconds * 960.0));
        vlq(t - last);
        last = t;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    // The end-of-track event comes one second after the last message.
    vlq(960);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> smf{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    smf.insert(smf.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes the data, which is why the track is built in its own buffer first.
    put32be(smf, static_cast<std::uint32_t>(track.size()));
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

// Writes 16-bit stereo PCM at kRate. The frame count comes from l, so r must be at least as long.
// The result is false if the file couldn't be opened or the write failed.
bool writeWav(const std::string& path, const std::vector<float>& l, const std::vector<float>& r)
{
    std::vector<std::uint8_t> b;
    auto p32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto p16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Four bytes a frame: two channels of two bytes. The RIFF size adds 36 for the header bytes
    // that follow that size field.
    const auto data = static_cast<std::uint32_t>(l.size() * 4);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    p32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    p32(16);
    p16(1);
    p16(2);
    p32(kRate);
    p32(kRate * 4);
    p16(4);
    p16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    p32(data);
    for (std::size_t i = 0; i < l.size(); ++i) {
        // The clamp comes before the conversion because a value outside the 16-bit range would not
        // survive the cast. 0.5 becomes 16384 and -1.0 becomes -32767.
        p16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(l[i], -1.0f, 1.0f) * 32767.0f))));
        p16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(r[i], -1.0f, 1.0f) * 32767.0f))));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

// One frame clips when the output stage's clamp (or a 16-bit file's full
// scale) holds it.
bool clips(float v) { return v >= 32767.0f / 32768.0f || v <= -1.0f; }

// Mono samples of a 16-bit PCM or 32-bit float WAV (checked as it is read).
bool readWav(const std::string& path, std::vector<float>& mono, std::size_t& clipped)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    clipped = 0;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    int format = 0, channels = 0, bits = 0;
    std::size_t pos = 12;
    // Walks the RIFF chunks and skips unknown ones. The loop condition guarantees a full 8-byte
    // chunk header, which also keeps the subtraction in the size check from going below zero.
    while (pos + 8 <= b.size()) {
        const std::uint32_t size = b[pos + 4] | b[pos + 5] << 8 | b[pos + 6] << 16 | static_cast<std::uint32_t>(b[pos + 7]) << 24;
        if (size > b.size() - pos - 8)
            return false;
        const std::uint8_t* c = b.data() + pos + 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16) {
            format = c[0] | c[1] << 8;
            channels = c[2] | c[3] << 8;
            bits = c[14] | c[15] << 8;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0 && channels > 0) {
            const int width = bits / 8;
            if (width != 2 && width != 4)
                return false;
            // Integer division drops an incomplete last frame. The clipped count is per channel
            // sample, not per frame, so a stereo frame can add two.
            const std::size_t frames = size / static_cast<std::size_t>(width * channels);
            mono.resize(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                float s = 0.0f;
                for (int ch = 0; ch < channels; ++ch) {
                    const std::uint8_t* p = c + (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)) * static_cast<std::size_t>(width);
                    if (width == 2) {
                        const auto v = static_cast<std::int16_t>(p[0] | p[1] << 8);
                        clipped += v >= 32767 || v <= -32768 ? 1 : 0;
                        s += static_cast<float>(v) / 32768.0f;
                    } else if (format == 3) {
                        float v;
                        std::memcpy(&v, p, 4);
                        clipped += clips(v) ? 1 : 0;
                        s += v;
                    } else {
                        // Four-byte samples that aren't marked as float are read as 32-bit
                        // integers and scaled by 2^31. The top byte is widened to unsigned before
                        // the shift, so it can't overflow an int.
                        s += static_cast<float>(static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)) / 2147483648.0f;
                    }
                }
                // The mono value is the mean of the channels, so it stays in their range; a sound
                // in only one of two channels comes out at half its amplitude.
                mono[f] = s / static_cast<float>(channels);
            }
            return true;
        }
        // Chunks are padded to an even length, and the pad byte isn't part of the stored size: a
        // chunk of 5 bytes moves pos on by 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

// Pearson correlation over the common length; the tail of the longer list is ignored. Subtracting
// the means and dividing by both spreads makes it blind to a constant offset or gain. Empty or
// constant input gives 0, since the test on saa and sbb then avoids the division.
double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

constexpr int kHop = kRate / 10; // 100 ms

// One RMS value for each 4410 samples, without overlap. A last stretch shorter than that is
// dropped, so a file under 100 ms gives an empty list.
std::vector<double> envelope(const std::vector<float>& x)
{
    std::vector<double> e;
    for (std::size_t f = 0; f + kHop <= x.size(); f += kHop) {
        double s = 0;
        for (int i = 0; i < kHop; ++i)
            s += static_cast<double>(x[f + static_cast<std::size_t>(i)]) * x[f + static_cast<std::size_t>(i)];
        e.push_back(std::sqrt(s / kHop));
    }
    return e;
}

// 12 pitch-class energies per 100 ms frame (Goertzel at the notes 36..95),
// each frame normalised; flattened.
std::vector<double> chromagram(const std::vector<float>& x)
{
    std::vector<double> out;
    const int window = 4096;
    // The window of 4096 samples is a little shorter than the hop of 4410, so 314 samples between
    // two frames are not looked at.
    for (std::size_t f = 0; f + window <= x.size(); f += kHop) {
        double pc[12] = {};
        for (int n = 36; n < 96; ++n) {
            const double freq = 440.0 * std::pow(2.0, (n - 69) / 12.0);
            const double w = 2.0 * std::numbers::pi * freq / kRate;
            const double coeff = 2.0 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (int i = 0; i < window; ++i) {
                const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / window);
                // Goertzel recursion: two state values per note are enough to get the power at one
                // frequency. The Hann weight lowers leakage from neighbouring notes.
                const double s0 = x[f + static_cast<std::size_t>(i)] * hann + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            // The squared magnitude follows from the last two states alone. n % 12 adds up the
            // five octaves, so notes 36, 48, 60, 72 and 84 all count for pitch class 0.
            pc[n % 12] += s1 * s1 + s2 * s2 - coeff * s1 * s2;
        }
        double norm = 0;
        for (double v : pc)
            norm += v * v;
        // Normalising makes loud and soft frames weigh the same in the comparison. The small
        // constant leaves a silent frame at twelve zeros instead of dividing by zero.
        norm = std::sqrt(norm) + 1e-12;
        for (double v : pc)
            out.push_back(v / norm);
    }
    return out;
}

// Renders timed events through the synthesizer in 64-frame blocks.
int render(const std::vector<Event>& events, double length, const std::string& wavPath)
{
    const auto l0 = std::chrono::steady_clock::now();
    // TESS_WAVETABLE names another image (one converted with other options).
    const char* imagePath = std::getenv("TESS_WAVETABLE") ? std::getenv("TESS_WAVETABLE") : TESS_WAVETABLE_IMAGE;
    std::ifstream in(imagePath, std::ios::binary);
    in.seekg(0, std::ios::end);
    // tellg gives -1 for a file that couldn't be opened. Raising it to 0 yields an empty image
    // instead of a huge allocation, and prepareWaveTable then decides whether the image is usable.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    tess::kvsyn::WaveTableInfo info;
    if (!tess::kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info)) {
        std::fprintf(stderr, "synthcompare: no usable %s\n", imagePath);
        return 1;
    }
    std::unique_ptr<tess::kvsyn::CKvsynIF> tg(tess::kvsyn::createToneGenerator(&info));
    if (!tg || tg->setSampleRate(44100.0f) != 0)
        return 1;
    const double loadSecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
    const auto frames = static_cast<std::size_t>(length * kRate);
    std::vector<float> l(frames), r(frames);
    std::size_t next = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t pos = 0; pos < frames; pos += 64) {
        // Events due before the end of a block are sent before it is rendered, so they take effect
        // at its start, less than 64 frames (about 1.5 ms) early. An event at frame 70 waits
        // through the first block and goes out before the one starting at 64.
        while (next < events.size() && events[next].seconds * kRate < static_cast<double>(pos + 64)) {
            (void)tg->sendMidi(events[next].bytes.data(), static_cast<int>(events[next].bytes.size())); // always 0
            ++next;
        }
        float* out[2] = {l.data() + pos, r.data() + pos};
        (void)tg->render(out, static_cast<int>(std::min<std::size_t>(64, frames - pos))); // always 0
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < frames; ++i)
        clipped += (clips(l[i]) ? 1 : 0) + (clips(r[i]) ? 1 : 0);
    if (!writeWav(wavPath, l, r))
        return 1;
    std::printf("ours: %.1f s of audio in %.3f s: %.1fx real time; %zu clipped samples; image %zu bytes read and set up in %.3f s\n",
                length, secs, length / secs, clipped, image.size(), loadSecs);
    return 0;
}

// The SMF and the WAV come from the same event list, so a reference player given the SMF plays
// what was rendered here, with times rounded to 1/960 s.
int song(unsigned seed, bool dense, const std::string& midPath, const std::string& wavPath)
{
    double length = 0;
    const auto events = makeSong(seed, dense, length);
    const auto smf = toSmf(events);
    std::ofstream(midPath, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
    return render(events, length, wavPath);
}

// The timed channel and system-exclusive events of a Standard MIDI File
// (formats 0 and 1, tempo map applied); false for a damaged file.
bool readSmf(const std::string& path, std::vector<Event>& out, double& length)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads n big-endian bytes without a bounds check of its own; the callers test the range
    // first.
    const auto be = [&b](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[at + static_cast<std::size_t>(i)];
        return v;
    };
    if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0)
        return false;
    const std::uint32_t division = be(12, 2);
    // A set top bit means SMPTE time instead of ticks per quarter, which the tempo sums below
    // don't handle. Zero would make them divide by zero.
    if (division == 0 || (division & 0x8000))
        return false;
    // An event still in ticks. Tempo changes stay in the list beside the messages, because seconds
    // can be worked out only after all tracks are merged.
    struct Tick {
        std::uint64_t tick;
        int order;
        std::vector<std::uint8_t> bytes;
        std::uint32_t tempo; // set for tempo events
    };
    std::vector<Tick> all;
    // Uses the stored header length instead of a fixed 14, so a longer header is stepped over.
    std::size_t pos = 8 + be(4, 4);
    int order = 0;
    while (pos + 8 <= b.size()) {
        const std::uint32_t size = be(pos + 4, 4);
        const bool track = std::memcmp(b.data() + pos, "MTrk", 4) == 0;
        pos += 8;
        if (size > b.size() - pos)
            return false;
        const std::size_t end = pos + size;
        if (!track) {
            pos = end;
            continue;
        }
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        // Reads a variable-length number of at most four bytes (28 bits) and moves pos past it. It
        // fails if the track ends first or the fourth byte still announces another.
        const auto vlq = [&b, &pos, end](std::uint32_t& v) {
            v = 0;
            for (int i = 0; i < 4 && pos < end; ++i) {
                const std::uint8_t c = b[pos++];
                v = v << 7 | (c & 0x7F);
                if (!(c & 0x80))
                    return true;
            }
            return false;
        };
        while (pos < end) {
            std::uint32_t delta = 0;
            if (!vlq(delta) || pos >= end)
                return false;
            tick += delta;
            // A byte below 0x80 here is already the first data byte of a message that reuses the
            // last channel status. pos then stays on it for the data loop; without an earlier
            // status the file counts as damaged.
            std::uint8_t status = b[pos];
            if (status & 0x80)
                ++pos;
            else if (running)
                status = running;
            else
                return false;
            if (status == 0xFF) {
                if (pos >= end)
                    return false;
                const std::uint8_t type = b[pos++];
                std::uint32_t len = 0;
                if (!vlq(len) || len > end - pos)
                    return false;
                // Only the tempo is kept from the meta events. The others are stepped over by
                // their length.
                if (type == 0x51 && len == 3)
                    all.push_back({tick, order++, {}, be(pos, 3)});
                pos += len;
                if (type == 0x2F)
                    break;
            } else if (status == 0xF0 || status == 0xF7) {
                std::uint32_t len = 0;
                if (!vlq(len) || len > end - pos)
                    return false;
                std::vector<std::uint8_t> msg;
                // In the file a length stands between 0xF0 and its data. The message is put
                // together again without that length; after 0xF7 the data are passed on as they
                // stand.
                if (status == 0xF0)
                    msg.push_back(0xF0);
                msg.insert(msg.end(), b.begin() + static_cast<std::ptrdiff_t>(pos), b.begin() + static_cast<std::ptrdiff_t>(pos + len));
                all.push_back({tick, order++, msg, 0});
                pos += len;
            } else {
                running = status;
                // Program change (0xC0) and channel pressure (0xD0) have one data byte, the other
                // channel messages two. The mask 0xE0 catches both kinds on all 16 channels.
                const int n = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (pos + static_cast<std::size_t>(n) > end)
                    return false;
                std::vector<std::uint8_t> msg{status};
                for (int i = 0; i < n; ++i)
                    msg.push_back(b[pos++]);
                all.push_back({tick, order++, msg, 0});
            }
        }
        // Goes to the stored end of the chunk, so bytes after an end-of-track event are ignored.
        pos = end;
    }
    // Tracks were read one after another, so this merges them. Being stable, it keeps file order
    // for events on the same tick, with earlier tracks first.
    std::stable_sort(all.begin(), all.end(), [](const Tick& x, const Tick& y) { return x.tick < y.tick; });
    // Until a tempo event comes, a quarter lasts 0.5 s. Each gap is charged at the tempo in force
    // before the event that ends it. With division 480, 480 ticks take 0.5 s; after a tempo of
    // 1000000 microseconds the next 480 take 1.0 s.
    double seconds = 0, perTick = 0.5 / division;
    std::uint64_t last = 0;
    for (const Tick& t : all) {
        seconds += static_cast<double>(t.tick - last) * perTick;
        last = t.tick;
        if (t.bytes.empty())
            perTick = t.tempo / 1e6 / division;
        else
            out.push_back({seconds, t.bytes});
    }
    // Three seconds are added so the last notes can ring out.
    length = seconds + 3.0;
    return true;
}

int smf(const std::string& midPath, const std::string& wavPath)
{
    std::vector<Event> events;
    double length = 0;
    if (!readSmf(midPath, events, length)) {
        std::fprintf(stderr, "synthcompare: %s is not a readable MIDI file\n", midPath.c_str());
        return 1;
    }
    return render(events, length, wavPath);
}

// The notes file: 128 programs (note 60, velocity 100) then the standard
// kit's notes 35..81 (velocity 100), each in its own slot with the note held
// for the first part of it.
constexpr double kSlot = 3.0, kHeld = 1.5, kFirst = 0.5;
constexpr int kPrograms = 128, kDrumFirst = 35, kDrumLast = 81;
// 128 + 81 - 35 + 1 = 175 slots. notes and notestats both take their timing from these constants,
// so WAVs made before a change to them no longer fit the slots.
constexpr int kSlots = kPrograms + kDrumLast - kDrumFirst + 1;

int notes(const std::string& midPath, const std::string& wavPath)
{
    std::vector<Event> ev;
    ev.push_back({0.0, {0xB0, 7, 100}});
    ev.push_back({0.0, {0xB9, 7, 100}});
    for (int i = 0; i < kSlots; ++i) {
        // Slot i starts at 0.5 + 3 * i seconds: slot 2 at 6.5, with its key released at 8.0 and
        // 1.5 s left for the release. The events come out in time order, so no sort is needed
        // before toSmf and render.
        const double t = kFirst + i * kSlot;
        if (i < kPrograms) {
            // The program change comes 0.2 s before its note, which is 1.3 s after the previous
            // key went up.
            ev.push_back({t - 0.2, {0xC0, static_cast<std::uint8_t>(i)}});
            ev.push_back({t, {0x90, 60, 100}});
            ev.push_back({t + kHeld, {0x80, 60, 0}});
        } else {
            // Slot 128 is drum note 35 and slot 174 is note 81, played on the drum channel (status
            // 0x99).
            const auto n = static_cast<std::uint8_t>(kDrumFirst + i - kPrograms);
            ev.push_back({t, {0x99, n, 100}});
            ev.push_back({t + kHeld, {0x89, n, 0}});
        }
    }
    const auto smfBytes = toSmf(ev);
    std::ofstream(midPath, std::ios::binary).write(reinterpret_cast<const char*>(smfBytes.data()), static_cast<std::streamsize>(smfBytes.size()));
    return render(ev, kFirst + kSlots * kSlot, wavPath);
}

// In-place radix-2 FFT of n = 2^k complex values (re, im interleaved).
void fft(std::vector<double>& re, std::vector<double>& im)
{
    const std::size_t n = re.size();
    // Puts the values in bit-reversed order; j counts upwards with its bits mirrored. The test i <
    // j swaps each pair once, as a second swap would undo the first. The length must be a power of
    // two.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // Joins transforms of len / 2 into transforms of len. The new q values must be stored before p
    // is updated, since both are made from the old p.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double a = -2.0 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                const double wr = std::cos(a * static_cast<double>(k)), wi = std::sin(a * static_cast<double>(k));
                const std::size_t p = i + k, q = i + k + len / 2;
                const double xr = re[q] * wr - im[q] * wi, xi = re[q] * wi + im[q] * wr;
                re[q] = re[p] - xr;
                im[q] = im[p] - xi;
                re[p] += xr;
                im[p] += xi;
            }
    }
}

// Power spectrum of x[from, from + n) under a Hann window (n a power of two).
std::vector<double> power(const std::vector<float>& x, std::size_t from, std::size_t n)
{
    std::vector<double> re(n, 0.0), im(n, 0.0);
    // Samples past the end of x stay zero, so a window that runs over the end is still valid.
    for (std::size_t i = 0; i < n && from + i < x.size(); ++i)
        re[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    fft(re, im);
    // For real input the upper half mirrors the lower, so n / 2 bins are enough. Bin k stands for
    // k * kRate / n Hz.
    std::vector<double> p(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        p[k] = re[k] * re[k] + im[k] * im[k];
    return p;
}

// Energy-weighted mean frequency of x[from, to) over 4096-sample frames.
double centroid(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    constexpr std::size_t n = 4096;
    double num = 0, den = 0;
    // Frames overlap by half, and only whole frames inside the range count. A range shorter than
    // 4096 samples therefore gives 0, as silence does.
    for (std::size_t f = from; f + n <= std::min(to, x.size()); f += n / 2) {
        const auto p = power(x, f, n);
        // Starts at bin 1 so that a constant offset in the signal doesn't pull the mean down. Loud
        // frames weigh more, since the sums run over all frames before the division.
        for (std::size_t k = 1; k < p.size(); ++k) {
            num += p[k] * static_cast<double>(k) * kRate / static_cast<double>(n);
            den += p[k];
        }
    }
    return den > 0 ? num / den : 0.0;
}

double rmsDb(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double s = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i, ++n)
        s += static_cast<double>(x[i]) * x[i];
    // The small term keeps the logarithm finite: silence or an empty range gives -200 dB. An RMS
    // of 0.1 gives -20 dB.
    return 10.0 * std::log10(s / static_cast<double>(std::max<std::size_t>(n, 1)) + 1e-20);
}

// Pitch of b relative to a in cents: the shift that best lines up their
// log-frequency spectra (10-cent bins, 40 Hz to 8 kHz, +-2400 cents).
int pitchOffset(const std::vector<float>& a, const std::vector<float>& b, std::size_t from)
{
    // 32768 samples are about 0.74 s, which fits in the 1.5 s a slot's note is held.
    constexpr std::size_t n = 32768;
    const auto logSpectrum = [from](const std::vector<float>& x) {
        const auto p = power(x, from, n);
        std::vector<double> out;
        for (double c = 0; ; c += 10) {
            // On a logarithmic axis a change of pitch moves all partials by the same number of
            // bins, so one shift can line them all up.
            const double f = 40.0 * std::pow(2.0, c / 1200.0);
            if (f > 8000)
                break;
            const double k = f * n / kRate;
            const auto k0 = static_cast<std::size_t>(k);
            // Interpolates between the two nearest FFT bins. The highest, at 8 kHz, is near 5944,
            // well inside the 16384 available, so k0 + 1 stays in range. The logarithm lets weak
            // partials count too, and 1e-9 keeps it finite.
            out.push_back(std::log(1e-9 + p[k0] + (p[k0 + 1] - p[k0]) * (k - static_cast<double>(k0))));
        }
        return out;
    };
    const auto sa = logSpectrum(a), sb = logSpectrum(b);
    double best = -1e300;
    int bestShift = 0;
    for (int s = -240; s <= 240; ++s) {
        std::vector<double> x, y;
        for (std::size_t i = 0; i < sa.size(); ++i) {
            // Pairs bin i of a with bin i + s of b and drops bins without a partner. The
            // correlation is normalised, so the shorter overlaps of large shifts can be compared
            // with the longer ones.
            const auto j = static_cast<std::ptrdiff_t>(i) + s;
            if (j >= 0 && j < static_cast<std::ptrdiff_t>(sb.size())) {
                x.push_back(sa[i]);
                y.push_back(sb[static_cast<std::size_t>(j)]);
            }
        }
        const double c = correlation(x, y);
        if (c > best) {
            best = c;
            bestShift = s;
        }
    }
    return -bestShift * 10; // b shifted by s bins lines up with a: b is s bins higher
}

// Measures each slot in both files, prints a row for it and then sums up the outliers. Both files
// must follow the timing of the notes command from their first sample. The exit code tells only
// whether the files could be read, not how well they match.
int notestats(const std::string& oursPath, const std::string& refPath)
{
    std::vector<float> x, y;
    std::size_t cx = 0, cy = 0;
    if (!readWav(oursPath, x, cx) || !readWav(refPath, y, cy)) {
        std::fprintf(stderr, "synthcompare: cannot read the WAV files\n");
        return 1;
    }
    std::vector<double> melodic, drums;
    std::printf("slot        level dB  ref dB  offset  centroid  pitch  release\n");
    std::vector<double> offsets(kSlots, 0.0), ratios(kSlots, 0.0);
    std::vector<int> pitches(kSlots, 0);
    int releasesOff = 0, releasesHeard = 0;
    for (int i = 0; i < kSlots; ++i) {
        const auto from = static_cast<std::size_t>((kFirst + i * kSlot) * kRate);
        const auto to = from + static_cast<std::size_t>(kHeld * kRate);
        const double a = rmsDb(x, from, to), b = rmsDb(y, from, to);
        offsets[static_cast<std::size_t>(i)] = a - b;
        const double ca = centroid(x, from, to), cb = centroid(y, from, to);
        ratios[static_cast<std::size_t>(i)] = cb > 0 ? ca / cb : 0.0;
        pitches[static_cast<std::size_t>(i)] = pitchOffset(y, x, from);
        (i < kPrograms ? melodic : drums).push_back(a - b);
        // The first half second after the key goes up, against the held offset:
        // a release cut short or drawn out shows here.
        const auto tail = to + static_cast<std::size_t>(0.5 * kRate);
        const double ra = rmsDb(x, to, tail), rb = rmsDb(y, to, tail);
        // The held offset is taken out, so a plain level difference doesn't count as a release
        // fault. If the note is 2 dB louder than the reference while held and 6 dB softer after,
        // the result is -8 and counts as off. Where the reference tail is at or below -80 dB the
        // slot isn't judged.
        const double release = rb > -80.0 ? (ra - rb) - (a - b) : 0.0;
        releasesHeard += rb > -80.0 ? 1 : 0;
        releasesOff += std::fabs(release) > 6.0 ? 1 : 0;
        std::printf("%s %3d  %8.1f %7.1f %7.1f %9.2f %6d %8.1f\n", i < kPrograms ? "program" : "drum   ",
                    i < kPrograms ? i : kDrumFirst + i - kPrograms, a, b, a - b,
                    ratios[static_cast<std::size_t>(i)], pitches[static_cast<std::size_t>(i)], release);
    }
    // Takes a copy, so sorting doesn't disturb the caller's list. With an even count it gives the
    // upper of the two middle values.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double mm = median(melodic), md = median(drums);
    int drumsOut = 0, programsOut = 0, dark = 0;
    // A second pass is needed because the medians are known only after all slots. Notes are judged
    // against their own group's median, so an overall level difference between the files counts
    // for nothing: with a median of 3 dB, an offset of 9.5 is out and 8 isn't.
    for (int i = 0; i < kSlots; ++i) {
        const double o = offsets[static_cast<std::size_t>(i)];
        if (i >= kPrograms && std::fabs(o - md) > 6.0)
            ++drumsOut;
        if (i < kPrograms && std::fabs(o - mm) > 6.0)
            ++programsOut;
        // Counts programs that are too bright as well as too dark. A slot whose reference has no
        // centroid holds ratio 0 and is counted too.
        if (i < kPrograms && (ratios[static_cast<std::size_t>(i)] < 0.7 || ratios[static_cast<std::size_t>(i)] > 1.4))
            ++dark;
    }
    std::printf("median offset: programs %.1f dB, standard kit %.1f dB (difference %.1f dB)\n", mm, md, md - mm);
    std::printf("kit notes beyond +-6 dB of the kit's median: %d of %d; programs beyond +-6 dB of theirs: %d of %d\n",
                drumsOut, kDrumLast - kDrumFirst + 1, programsOut, kPrograms);
    std::printf("programs with a centroid ratio outside 0.7..1.4: %d; pitch of programs 115..118: %d %d %d %d cents\n", dark,
                pitches[115], pitches[116], pitches[117], pitches[118]);
    std::printf("release tails beyond +-6 dB of their note's offset: %d of %d heard\n", releasesOff,
                releasesHeard);
    std::printf("clipped samples: ours %zu, reference %zu\n", cx, cy);
    return 0;
}

// Level and centroid use the common length n, and correlation cuts its lists to the shorter one,
// so files of unequal length can be compared.
int compare(const std::string& a, const std::string& b)
{
    std::vector<float> x, y;
    std::size_t cx = 0, cy = 0;
    if (!readWav(a, x, cx) || !readWav(b, y, cy)) {
        std::fprintf(stderr, "synthcompare: cannot read the WAV files\n");
        return 1;
    }
    const std::size_t n = std::min(x.size(), y.size());
    const double ca = centroid(x, 0, n), cb = centroid(y, 0, n);
    std::printf("envelope correlation %.3f, chromagram correlation %.3f, clipped samples %zu / %zu, "
                "centroid %.0f / %.0f Hz (ratio %.2f), level %.1f / %.1f dB\n",
                correlation(envelope(x), envelope(y)), correlation(chromagram(x), chromagram(y)), cx, cy, ca, cb,
                cb > 0 ? ca / cb : 0.0, rmsDb(x, 0, n), rmsDb(y, 0, n));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // DENSE is on only for exactly "1". A SEED that isn't a number becomes 0 through strtoul.
    if (argc == 6 && std::strcmp(argv[1], "song") == 0)
        return song(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), std::strcmp(argv[3], "1") == 0, argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "smf") == 0)
        return smf(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "notes") == 0)
        return notes(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "notestats") == 0)
        return notestats(argv[2], argv[3]);
    std::fprintf(stderr, "usage: synthcompare song SEED DENSE OUT.mid OUT.wav | compare A.wav B.wav | smf IN.mid OUT.wav |"
                         " notes OUT.mid OUT.wav | notestats OURS.wav REF.wav\n");
    return 2;
}
