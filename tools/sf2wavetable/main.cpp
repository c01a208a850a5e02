// sf2wavetable [--stereo-pairs] IN.sf2 OUT.tbl: converts a General MIDI
// SoundFont into the synthesizer's wave-table image; with --stereo-pairs a
// stereo sample plays both halves as an element pair (twice the elements).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Sf2Reader.h"
#include "WaveTableWriter.h"

// Converts one SoundFont file into one wave-table image on disk, in a single pass held in memory.
// The input bytes go through readSf2 into an Sf2File, buildWaveTable turns that into the image and
// fills the report, and the image is then written under a temporary name and renamed. The exit
// code is 2 for wrong arguments, 1 for a step that failed and 0 after the rename.
int main(int argc, char** argv)
{
    tess::tools::ConversionOptions options;
    if (argc == 4 && std::string(argv[1]) == "--stereo-pairs") {
        options.stereoPairs = true;
        // Dropping the option by moving argv and argc on by one leaves IN at argv[1] and OUT at
        // argv[2] in both forms. The option is therefore accepted only as the first argument.
        ++argv;
        --argc;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: sf2wavetable [--stereo-pairs] IN.sf2 OUT.tbl\n");
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sf2wavetable: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tess::tools::Sf2File sf;
    std::string error;
    if (!tess::tools::readSf2(bytes.data(), bytes.size(), sf, error)) {
        std::fprintf(stderr, "sf2wavetable: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> image;
    tess::tools::ConversionReport report;
    if (!tess::tools::buildWaveTable(sf, image, report, error, options)) {
        std::fprintf(stderr, "sf2wavetable: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The image is written beside the target as OUT.part, so a failed write doesn't touch an
    // existing OUT. The inner block closes the stream before the rename needs the finished file.
    const std::string tmp = std::string(argv[2]) + ".part";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::fprintf(stderr, "sf2wavetable: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "sf2wavetable: cannot write %s\n", argv[2]);
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("sf2wavetable: %d voices, %d drum kits, %d waves, %d zones left out, %zu bytes, %.0f ms\n",
                report.voices, report.drumKits, report.waves, report.skippedZones, image.size(), ms);
    return 0;
}
