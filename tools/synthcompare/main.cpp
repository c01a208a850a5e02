// synthcompare: songs for comparing our synthesizer with a reference player.
//   synthcompare song SEED DENSE OUT.mid OUT.wav   writes a generated song as an
//       SMF and renders the same events through sendMidi in 64-frame blocks
//       into a WAV; prints the render's real-time factor.
//   synthcompare compare A.wav B.wav   prints the correlation of the two
//       files' 100 ms RMS envelopes and of their chromagrams.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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

constexpr int kRate = 44100;

struct Event {
    double seconds;
    std::vector<std::uint8_t> bytes;
};

// A song of 16 channels: drums, bass, chords, pad, arpeggio and melody over a
// four-chord loop; DENSE adds repeated chords on every channel.
std::vector<Event> makeSong(unsigned seed, bool dense, double& length)
{
    std::mt19937 rng(seed);
    std::vector<Event> ev;
    const double beat = 0.5; // 120 bpm
    const int bars = 12;
    static constexpr int kChords[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    const int key = static_cast<int>(rng() % 12);
    static constexpr int kPrograms[16] = {0, 33, 48, 89, 4, 24, 40, 56, 73, 0, 11, 19, 26, 61, 81, 52};
    for (int ch = 0; ch < 16; ++ch) {
        ev.push_back({0.0, {static_cast<std::uint8_t>(0xB0 | ch), 7, 100}});
        if (ch != 9)
            ev.push_back({0.0, {static_cast<std::uint8_t>(0xC0 | ch),
                                static_cast<std::uint8_t>((kPrograms[ch] + rng() % 3) % 128)}});
    }
    auto note = [&ev](double t, double d, int ch, int n, int v) {
        if (n < 0 || n > 127)
            return;
        ev.push_back({t, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(v)}});
        ev.push_back({t + d, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(n), 0}});
    };
    for (int bar = 0; bar < bars; ++bar) {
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
        for (int s = 0; s < 8; ++s) // arpeggio
            note(t0 + s * beat / 2, beat / 2 * 0.9, 4, root + 12 + c[s % 3] + (s / 3) * 12, 80);
        for (int s = 0; s < 4; ++s) { // melody
            const int step = static_cast<int>(rng() % 3);
            note(t0 + s * beat, beat * 0.9, 5, root + 24 + c[step], 90);
        }
        if (dense) {
            for (int ch = 6; ch < 16; ++ch) {
                if (ch == 9)
                    continue;
                for (int s = 0; s < 8; ++s)
                    for (int i = 0; i < 3; ++i)
                        note(t0 + s * beat / 2, beat / 2 * 0.95, ch, root + (ch % 3) * 12 + c[i], 60);
            }
        }
    }
    length = 1.0 + bars * 4 * beat + 2.0;
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
    return ev;
}

void put32be(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> toSmf(const std::vector<Event>& ev)
{
    // Format 0, 480 ticks per quarter, 120 bpm: 960 ticks per second.
    std::vector<std::uint8_t> track;
    std::uint32_t last = 0;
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
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (const Event& e : ev) {
        const auto t = static_cast<std::uint32_t>(std::lround(e.seconds * 960.0));
        vlq(t - last);
        last = t;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    vlq(960);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> smf{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    smf.insert(smf.end(), {'M', 'T', 'r', 'k'});
    put32be(smf, static_cast<std::uint32_t>(track.size()));
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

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
        p16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(l[i], -1.0f, 1.0f) * 32767.0f))));
        p16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(r[i], -1.0f, 1.0f) * 32767.0f))));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

// Mono samples of a 16-bit PCM or 32-bit float WAV (checked as it is read).
bool readWav(const std::string& path, std::vector<float>& mono)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    int format = 0, channels = 0, bits = 0;
    std::size_t pos = 12;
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
            const std::size_t frames = size / static_cast<std::size_t>(width * channels);
            mono.resize(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                float s = 0.0f;
                for (int ch = 0; ch < channels; ++ch) {
                    const std::uint8_t* p = c + (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)) * static_cast<std::size_t>(width);
                    if (width == 2) {
                        s += static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
                    } else if (format == 3) {
                        float v;
                        std::memcpy(&v, p, 4);
                        s += v;
                    } else {
                        s += static_cast<float>(static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)) / 2147483648.0f;
                    }
                }
                mono[f] = s / static_cast<float>(channels);
            }
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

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
    for (std::size_t f = 0; f + window <= x.size(); f += kHop) {
        double pc[12] = {};
        for (int n = 36; n < 96; ++n) {
            const double freq = 440.0 * std::pow(2.0, (n - 69) / 12.0);
            const double w = 2.0 * std::numbers::pi * freq / kRate;
            const double coeff = 2.0 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (int i = 0; i < window; ++i) {
                const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / window);
                const double s0 = x[f + static_cast<std::size_t>(i)] * hann + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            pc[n % 12] += s1 * s1 + s2 * s2 - coeff * s1 * s2;
        }
        double norm = 0;
        for (double v : pc)
            norm += v * v;
        norm = std::sqrt(norm) + 1e-12;
        for (double v : pc)
            out.push_back(v / norm);
    }
    return out;
}

int song(unsigned seed, bool dense, const std::string& midPath, const std::string& wavPath)
{
    double length = 0;
    const auto events = makeSong(seed, dense, length);
    const auto smf = toSmf(events);
    std::ofstream(midPath, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
    std::ifstream in(TESS_WAVETABLE_IMAGE, std::ios::binary);
    std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tess::kvsyn::WaveTableInfo info;
    if (!tess::kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info)) {
        std::fprintf(stderr, "synthcompare: no usable %s\n", TESS_WAVETABLE_IMAGE);
        return 1;
    }
    std::unique_ptr<tess::kvsyn::CKvsynIF> tg(tess::kvsyn::createToneGenerator(&info));
    if (!tg || tg->setSampleRate(44100.0f) != 0)
        return 1;
    const auto frames = static_cast<std::size_t>(length * kRate);
    std::vector<float> l(frames), r(frames);
    std::size_t next = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t pos = 0; pos < frames; pos += 64) {
        while (next < events.size() && events[next].seconds * kRate < static_cast<double>(pos + 64)) {
            (void)tg->sendMidi(events[next].bytes.data(), static_cast<int>(events[next].bytes.size())); // always 0
            ++next;
        }
        float* out[2] = {l.data() + pos, r.data() + pos};
        (void)tg->render(out, static_cast<int>(std::min<std::size_t>(64, frames - pos))); // always 0
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!writeWav(wavPath, l, r))
        return 1;
    std::printf("ours: %.1f s of audio in %.3f s: %.1fx real time\n", length, secs, length / secs);
    return 0;
}

int compare(const std::string& a, const std::string& b)
{
    std::vector<float> x, y;
    if (!readWav(a, x) || !readWav(b, y)) {
        std::fprintf(stderr, "synthcompare: cannot read the WAV files\n");
        return 1;
    }
    std::printf("envelope correlation %.3f, chromagram correlation %.3f\n", correlation(envelope(x), envelope(y)),
                correlation(chromagram(x), chromagram(y)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "song") == 0)
        return song(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), std::strcmp(argv[3], "1") == 0, argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: synthcompare song SEED DENSE OUT.mid OUT.wav | compare A.wav B.wav\n");
    return 2;
}
