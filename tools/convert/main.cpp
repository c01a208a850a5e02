// Developer converter: drives the engine's facade as the main window does —
// load a song, analyse it, export the style with the default configuration —
// and prints the named sections. Exits non-zero with the engine's message.
//
//   convert SONG.mid OUT.sty [--sff1|--sff2]
#include "engine/VelbrookCore.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: convert SONG.mid OUT.sty [--sff1|--sff2]\n");
    return 2;
}

int failure(const char* step, tess::Result r, const tess::VelbrookCore& core)
{
    std::fprintf(stderr, "%s failed: 0x%08X %s\n", step, static_cast<unsigned>(r.code), core.getErrorString().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
        return usage();
    tess::StyleEnvPrm env; // the upper family: newer format, four variations
    if (argc == 4) {
        if (std::strcmp(argv[3], "--sff1") == 0)
            env = tess::StyleEnvPrm{0, 0, 1, 1};
        else if (std::strcmp(argv[3], "--sff2") != 0)
            return usage();
    }
    auto core = std::make_unique<tess::VelbrookCore>();
    core->setStyleEnvPrm(env);
    const std::u16string song = std::filesystem::path(argv[1]).u16string();
    const std::u16string out = std::filesystem::path(argv[2]).u16string();
    if (const tess::Result r = core->loadSmf(song))
        return failure("load", r, *core);
    // The window's song-open command: no marker information, with melody estimation.
    if (const tess::Result r = core->analyze(0, true))
        return failure("analyse", r, *core);
    for (const tess::CSecInfo& s : core->getAnadInfo()->fabriSec.sections)
        std::printf("%s %d..%d\n", s.name.c_str(), s.timeS, s.timeE);
    if (const tess::Result r = core->exportStyle(out))
        return failure("export", r, *core);
    std::printf("ok %s\n", argv[2]);
    return 0;
}
