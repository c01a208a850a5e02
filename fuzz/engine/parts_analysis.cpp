// Runs a song from arbitrary bytes through the part analysis: grid search
// and quantising, channel analysis and melody choice, part assignment, and
// the chord adaptation of every channel with conversion rules and chords
// taken from the input. Any result code is fine; nothing may crash, hang or
// write a note number outside 0..127.
#include "engine/parts/adaptChord.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/partAssigner.h"
#include "engine/parts/quantize.h"
#include "model/CEvntAccessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    // The shift binds tighter than the comparison, so the limit is 65536 bytes, which bounds the
    // time spent per input.
    if (size > 1 << 16)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CSmf song;
    discard(song.readFromBytes(bytes), "fuzz");

    CInfoSmf info;
    const uint16_t division = song.getHead().getDivision();
    // Zero would make every bar line fall on tick 0, and a set top bit means SMPTE timing in a
    // MIDI file, not ticks per quarter note.
    info.division = division == 0 || division > 0x7FFF ? 480 : division;
    info.TS = {tTimeSig{0, 4, 4}};
    uint32_t end = 0;
    bool any = false;
    for (const CTrk* t : song.getTracks())
        for (CEvnt* e : t->getEvents()) {
            if (!e)
                continue;
            end = std::max(end, e->time());
            if (CEvntAccessor(e).isNoteOn()) {
                // Clamped before the cast, so a late event cannot turn into a negative time.
                const auto time = static_cast<int32_t>(std::min<uint32_t>(e->time(), 0x7FFFFFFF));
                // The first note replaces the field's initial value, which could otherwise win the
                // minimum.
                info.FirstNoteOnTime = any ? std::min(info.FirstNoteOnTime, time) : time;
                info.LastNoteOnTime = std::max(info.LastNoteOnTime, time);
                any = true;
            }
        }
    const uint32_t bar = uint32_t(info.division) * 4;
    // With division 480 and end 4000 this gives 0, 1920 and 3840. An empty song still gets one
    // line at 0.
    for (uint64_t b = 0; b <= end && info.BarLine.size() < 512; b += bar)
        info.BarLine.push_back(uint32_t(b));

    const quantize q([] {});
    tQntData setting{1, 4, 1, 1};
    // The grid must be stored before quantizeSong, which reads it from setting; the later stages
    // work on image, not on song.
    setting.qntLen = q.chooseGrid(song, info, setting, setting.qntOffsetRatio);
    CSmf image;
    if (q.quantizeSong(song, image, info, setting) != kOk)
        return 0;

    OrvathConfig config;
    CSetupData setup(true);
    const estimateMelodyPart est(&config);
    if (est.judgeImage(image, 1, setup, info, 0, estimateMelodyPart::kAnalyze, info.trkInfo) != kOk)
        return 0;
    discard(est.judgeSong(info.trkInfo), "fuzz");

    CFabricateSec list;
    const char* names[] = {"Intro A", "Main A", "Fill In AA", "Ending A"};
    const int32_t length = static_cast<int32_t>(std::min<uint32_t>(end, 0x3FFFFFFF)) + 1;
    for (int s = 0; s < 4; ++s) {
        CSecInfo sec;
        sec.name = names[s];
        // Multiplied in 64 bits because length can reach 0x40000000, and four times that
        // overflows. Length 1921 splits at 480, 960 and 1440, each end being the next start;
        // length 1 leaves the first three sections empty.
        sec.timeS = static_cast<int32_t>(int64_t{length} * s / 4);
        sec.timeE = static_cast<int32_t>(int64_t{length} * (s + 1) / 4);
        sec.trkInfo = info.trkInfo;
        for (size_t c = 0; c < 3 && size > 0; ++c)
            sec.chord.push_back(tChordInfo{uint32_t(c * bar), data[(c * 7 + 1) % size], data[(c * 5 + 2) % size],
                                           data[(c * 3 + 3) % size], 127});
        list.addSecInfo(sec);
    }
    mixerMngr mixer(&list);
    // Divisibility of the size by 2 and 3 selects the two flags, so six consecutive sizes cover
    // all four combinations.
    discard(partAssigner(&config, size % 2 == 0, size % 3 == 0).assignStyleParts(info, list, mixer), "fuzz");

    // The whole image as one section: every channel with a part, a rule
    // from the input.
    CSecInfo& sec = list.sections[1];
    sec.timeS = 0;
    sec.timeE = length;
    for (size_t ch = 0; ch < sec.trkInfo.size() && size > 0; ++ch) {
        tTrkAssign& a = sec.trkInfo[ch].asgn;
        // Parts stay within 8 to 15, so channels 0 and 8 share part 8.
        a.part = uint8_t(8 + ch % 8);
        a.prmMain.conv = data[ch % size] % 16;
        a.prmMain.ctab = data[(ch + 1) % size] % 15;
        // Kept signed and unreduced: a byte of 200 becomes -56.
        a.prmMain.convAdjust = int8_t(data[(ch + 2) % size]);
        a.split = data[(ch + 3) % size] % 128;
        a.prmHi.ctab = data[(ch + 4) % size] % 2;
    }
    // Changed only now, after the melody and part stages have run with the default config.
    config.forceConvMode = size > 0 ? data[0] % 5 : 2;
    config.notTranspose = size > 1 ? data[1] % 2 : 0;
    discard(adaptChord(&config).adapt(info, sec, image), "fuzz");
    for (const CTrk* t : image.getTracks())
        for (CEvnt* e : t->getEvents())
            if (e && (e->status() == 0x90 || e->status() == 0x80) && e->data1() > 127)
                std::abort();
    return 0;
}
