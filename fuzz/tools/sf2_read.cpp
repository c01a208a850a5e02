// Fuzzes the SoundFont reader and the image writer: any file must give an
// image or a clear error, and an image the tone generator accepts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sf2Reader.h"
#include "WaveTableWriter.h"
#include "synth/CKvsynIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
    for (size_t i = 0; i < size; ++i)
        copy[i] = data[i];
    tools::Sf2File sf;
    std::string error;
    if (!tools::readSf2(copy.get(), size, sf, error))
        return 0;
    std::vector<std::uint8_t> image;
    tools::ConversionReport report;
    tools::ConversionOptions options;
    options.stereoPairs = (data[size - 1] & 1) != 0; // size > 0: the read succeeded
    if (!tools::buildWaveTable(sf, image, report, error, options))
        return 0;
    kvsyn::WaveTableInfo info;
    if (!kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info))
        __builtin_trap(); // the writer made an image the loader refuses
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    if (!tg)
        __builtin_trap();
    return 0;
}
