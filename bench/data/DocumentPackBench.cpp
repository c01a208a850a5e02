// The undo history writes, deflates, inflates and parses the whole project
// document on every edit; these measure the last three on a 2 MB document.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/CXmlTree.h"
#include "model/CSmfUtil.h"

namespace {

// Element lines in the writers' form: a parent's lines indented by two blanks
// per level, leaf values on one line, lists as indented entry lines.
std::string makeDocument(size_t targetBytes)
{
    std::string doc = "<VelbrookProject>\n  <Ver>V1_2_0_001</Ver>\n  <fabSec>\n";
    // Has to hold the longest block written below, the track's, which runs to more than 200
    // characters. snprintf cuts anything longer without a sign, which would leave tags unclosed,
    // so enlarge this when adding elements there.
    char line[256];
    // The size is tested between sections, so the last one is always finished and the text ends
    // somewhat above the target, never in the middle of an element.
    for (int sec = 0; doc.size() < targetBytes; ++sec) {
        std::snprintf(line, sizeof line, "    <secInfo no=\"%d\">\n", sec);
        doc += line;
        std::snprintf(line, sizeof line, "      <Start>%d</Start>\n      <End>%d</End>\n", sec * 7680,
                      sec * 7680 + 7680);
        doc += line;
        doc += "      <chord>\n";
        for (int c = 0; c < 8; ++c) {
            // The root letter moves on with both section and entry: section 3, entry 5 gives index
            // 8 % 7 = 1 and the line "4800,D,Maj7,-,-". Times count from the start of the section.
            std::snprintf(line, sizeof line, "        %d,%c,Maj7,-,-\n", c * 960, "CDEFGAB"[(sec + c) % 7]);
            doc += line;
        }
        doc += "      </chord>\n";
        for (int trk = 0; trk < 16; ++trk) {
            std::snprintf(line, sizeof line, "      <trkInfo no=\"%d\">\n", trk);
            doc += line;
            // The histogram carries both track and section number, so no two track blocks in the
            // document are the same text and the deflater can't fold them into exact repeats.
            std::snprintf(line, sizeof line,
                          "        <role>%d</role>\n        <NoteCount>%d</NoteCount>\n"
                          "        <distribute>\n          <Hist>%d,%d,%d,%d</Hist>\n        </distribute>\n"
                          "        <mixChMngr>\n          <Vol>%d</Vol>\n          <Pan>64</Pan>\n"
                          "        </mixChMngr>\n",
                          trk % 4, sec * 13 + trk, trk, sec, trk + sec, 3, 100 - trk);
            doc += line;
            doc += "      </trkInfo>\n";
        }
        doc += "    </secInfo>\n";
    }
    doc += "  </fabSec>\n</VelbrookProject>\n";
    return doc;
}

// Built on the first call and then kept, because the library may call a benchmark function several
// times while it looks for an iteration count. 2 << 20 is 2,097,152 bytes.
const std::string& document()
{
    static const std::string doc = makeDocument(2 << 20);
    return doc;
}

// Packs the shared document once. Both unpacking benchmarks ask for it ahead of their loops, so
// neither the generator nor the deflater is timed there.
const std::vector<uint8_t>& packedDocument()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        tess::CSmfUtil::deflateString(document(), b);
        return b;
    }();
    return bytes;
}

void BM_Deflate(benchmark::State& state)
{
    const std::string& doc = document();
    for (auto _ : state) {
        // A new vector in every pass, so the growth of the output buffer is part of the measured
        // cost.
        std::vector<uint8_t> bytes;
        tess::CSmfUtil::deflateString(doc, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Counts the unpacked size, as the other throughput figures here do, so that the MB/s values
    // can be compared with one another.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    state.counters["packed_KiB"] = static_cast<double>(packedDocument().size()) / 1024.0;
}

void BM_Inflate(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = packedDocument();
    for (auto _ : state) {
        std::string text;
        // Zero means success here.
        if (tess::CSmfUtil::inflateString(bytes, text) != 0)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

// Passes the shared text as it is, since other benchmarks still need it. Building and destroying
// the tree fall inside the timing.
void BM_Parse(benchmark::State& state)
{
    const std::string& doc = document();
    for (auto _ : state) {
        tess::CXmlTree tree;
        if (tree.parse(doc) != tess::kOk)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

// One undo step's worth: unpack a snapshot and parse it.
void BM_InflateAndParse(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = packedDocument();
    for (auto _ : state) {
        std::string text;
        tess::CSmfUtil::inflateString(bytes, text);
        tess::CXmlTree tree;
        // The text isn't read again after this, so it can be moved into the parser, which BM_Parse
        // can't do with the shared document.
        if (tree.parse(std::move(text)) != tess::kOk)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

// Parses once ahead of the loop, so the passes measure copying and freeing a finished tree.
void BM_CopyTree(benchmark::State& state)
{
    tess::CXmlTree tree;
    discard(tree.parse(document()), "bench");
    for (auto _ : state) {
        tess::CXmlTree copy;
        // Assigning to an empty tree exercises copy assignment; an initialiser would call the copy
        // constructor instead.
        copy = tree;
        benchmark::DoNotOptimize(copy.nodes.data());
    }
}

} // namespace

BENCHMARK(BM_Deflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTree)->Unit(benchmark::kMillisecond);
