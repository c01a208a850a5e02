// Image walks and channel analysis of the melody estimation.
#include "engine/parts/estimateMelodyPart.h"

#include "document/CodeMaps.h"
#include "engine/parts/ctabAssigner.h"
#include "engine/parts/groupingNoteChord.h"
#include "model/CEvntAccessor.h"
#include "model/CEvntListAccessor.h"
#include "model/CNoteOnsetGroups.h"
#include "model/CSmfUtil.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

constexpr uint8_t kChannels = 16;
constexpr uint8_t kDrumChannel = 9;
constexpr uint8_t kFlarenoteTop = 96;   // Flarenote notes from here are not counted
constexpr uint8_t kVocalLow = 48;
constexpr uint8_t kVocalHigh = 89;
constexpr int32_t kOnsetWindow480 = 80; // onset-group window at 480 ticks per quarter
constexpr int32_t kBendCentre = 8192;
constexpr std::array<uint8_t, 5> kMixControllers = {7, 10, 91, 93, 94};

bool isDrumKitVoice(uint8_t msb, uint8_t lsb, uint8_t program)
{
    // The upper bounds reject values such as 255, which is used elsewhere here for a voice that is
    // not set.
    return (msb == 54 || msb == 62 || msb == 120 || msb == 127) && lsb < 128 && program < 128;
}

bool isSfxKitVoice(uint8_t msb, uint8_t lsb, uint8_t program)
{
    return msb == 126 && lsb < 128 && program < 128;
}

uint16_t divisionWord(int32_t division)
{
    // Keeps the division usable as a divisor and within 16 bits: 0 becomes 1 and 70000 becomes
    // 65535.
    return static_cast<uint16_t>(std::clamp(division, 1, 0xFFFF));
}

// none has to stay the first value, because the walk's array is zero-initialised and relies on
// that meaning no event yet.
enum class tLast : uint8_t { none, on, off };

} // namespace

// State of one pass over one channel's events. The pointers are borrowed from analyzeChannel's
// arguments and locals, so a walk must not outlive that call.
struct estimateMelodyPart::tWalk {
    uint8_t channel = 0;
    const CInfoSmf* info = nullptr;
    bool wholeSong = true;
    // Added to event times, so that a section's events, counted from its start, land on the song's
    // time line.
    uint32_t offset = 0;
    CTrkInfo* rec = nullptr;
    CEvntListAccessor* acc = nullptr;
    // Position of the current event, which the accessor needs to look up the quantised times; it
    // is set before each analyzeEvent call.
    CEvntList::iterator pos{};
    uint8_t bankMsb = 0;
    uint8_t bankLsb = 0;
    // 127/127 is the MIDI null parameter, so data entry is ignored until a parameter has been
    // selected.
    uint8_t rpnMsb = 127;
    uint8_t rpnLsb = 127;
    // In semitones; 2 is the usual MIDI default until the channel sends its own range.
    int32_t bendRange = 2;
    CNoteOnsetGroups groups;
    tQntWindow half;
    uint32_t distStep = 0;
    // Counters of the image.
    int32_t upper = 0, lower = 0, longNotes = 0, shortNotes = 0, tooShort = 0, vocal = 0, croma = 0;
    // runLength counts steps, not notes, and runDirection is +1 or -1 and only has meaning while
    // runLength is above 0.
    int32_t runLength = 0, runDirection = 0, previousNote = 0;
    // The last event of each note number and the time of its last note-on,
    // for note lengths without searching back through the list.
    std::array<tLast, 128> last{};
    // Valid only while the matching entry of last is on.
    std::array<uint32_t, 128> lastOn{};
    // The last note-on of each note number as its note-off's quantising looks
    // it up, while known (the walk quantised that very note-on).
    std::array<CEvntListAccessor::tQuantizedOn, 128> quantizedOn{};
    std::array<bool, 128> knownOn{};
};

estimateMelodyPart::estimateMelodyPart(const OrvathConfig* config) : m_config(config) {}

int estimateMelodyPart::crashIndex(uint8_t note)
{
    for (size_t i = 0; i < kCrashNotes.size(); ++i)
        if (kCrashNotes[i] == note)
            return static_cast<int>(i);
    // 3 means not a crash note, and isCrash tests for an index below 3, so both must change
    // together with the size of kCrashNotes.
    return 3;
}

Result estimateMelodyPart::judgeImage(const CSmf& image, int mode, const CSetupData& setup, const CInfoSmf& info,
                                      uint32_t timeOffset, uint8_t flags, std::vector<CTrkInfo>& list) const
{
    if (mode == 0)
        return fail(1);
    if (mode != 1)
        return kOk;
    if (const Result c = analyzeImage(image, setup, info, timeOffset, flags, true, nullptr, list))
        return nest(c, 2);
    return kOk;
}

Result estimateMelodyPart::judgeSection(const CSmf& image, int mode, const CSetupData& setup, const CInfoSmf& info,
                                        uint32_t sectionStart, uint32_t sectionEnd, uint8_t flags,
                                        const std::vector<CTrkInfo>& songList,
                                        std::vector<CTrkInfo>& sectionList) const
{
    if (mode == 0)
        return fail(1);
    if (mode != 1)
        return kOk;
    // The section start serves as the time offset, and the song's records are handed on because
    // the attribute tests read their distribution.
    if (const Result c = analyzeImage(image, setup, info, sectionStart, flags, false, &songList, sectionList))
        return nest(c, 2);
    // Must follow the analysis, which creates or replaces the section records. The section walk
    // itself enters nothing in the distribution, so the bars are copied from the song.
    if (const Result c = copySectionDistribution(info, sectionStart, sectionEnd, songList, sectionList))
        return nest(c, 2);
    return kOk;
}

Result estimateMelodyPart::analyzeImage(const CSmf& image, const CSetupData& setup, const CInfoSmf& info,
                                        uint32_t offset, uint8_t flags, bool wholeSong,
                                        const std::vector<CTrkInfo>* songList, std::vector<CTrkInfo>& list) const
{
    std::array<bool, kChannels> marked{};
    // Remembered before the walk, because the records are overwritten below and their attributes
    // estimated anew.
    if (flags & kOnlyUnset)
        for (size_t j = 0; j < list.size() && j < kChannels; ++j)
            marked[j] = list[j].asgn.atri == kAtriNone;
    const bool analyse = (flags & (kAnalyze | kOnlyUnset)) != 0;

    for (uint32_t j = 0; j < image.getTrackCount(); ++j) {
        // The tracks before the seventeenth have already been handled by then, so a failure can
        // leave the list partly filled.
        if (j >= kChannels)
            return nest(fail(0xf), 1);
        CTrk* track = image.getTrack(j);
        if (!track)
            return nest(fail(1), 1);
        const bool exists = j < list.size();
        // Without an analysing flag the list is only brought up to one record per track, and
        // existing records stay as they are.
        if (!analyse) {
            if (!exists)
                list.emplace_back();
            continue;
        }
        // An existing record's own quantise settings are used again, so a new analysis does not
        // fall back to the configuration's values.
        const tQntData qnt = exists ? list[j].getQuantize() : m_config->qntData;
        CTrkInfo rec;
        if (const Result c = analyzeChannel(static_cast<uint8_t>(j), *track, setup, info, offset, wholeSong, qnt, rec))
            return nest(c, 1);
        // A new channel always takes the full result. An existing one is replaced only if it was
        // marked, otherwise it takes at most the mixer values. With kAnalyze alone an existing
        // record is left as it was by this step, though its events are still walked and can still
        // fail.
        if (!exists) {
            list.push_back(std::move(rec));
        } else if ((flags & kOnlyUnset) && marked[j]) {
            list[j] = std::move(rec);
        } else if (flags & kMixOnly) {
            list[j].copyMix(rec);
        }
    }

    if (!analyse)
        return kOk;
    // The distribution tests read the song's records; for the song image
    // that is this very list.
    const std::vector<CTrkInfo>& song = songList ? *songList : list;
    estimateAttributes(setup, song, list, flags, marked);
    for (size_t j = 0; j < list.size() && j < kChannels; ++j) {
        if ((flags & kOnlyUnset) && !marked[j])
            continue;
        // An ignored channel is switched off here, unless the caller asked to keep the present
        // enable states.
        if (!(flags & kKeepEnable))
            list[j].setEnable(!list[j].isIgnored());
    }
    return kOk;
}

Result estimateMelodyPart::analyzeChannel(uint8_t channel, CTrk& track, const CSetupData& setup, const CInfoSmf& info,
                                          uint32_t offset, bool wholeSong, const tQntData& qnt, CTrkInfo& rec) const
{
    if (channel >= kChannels)
        return fail(0xf);
    const uint16_t division = divisionWord(info.division);
    rec = CTrkInfo();
    const tVoice v = setup.getVoice(channel);
    rec.asgn.pro = {v.msb, v.lsb, v.prog};
    rec.setQuantize(qnt);
    // Reversed limits let the first note set both. A channel without notes keeps 127 and 0, so
    // minimum above maximum means that it is empty.
    rec.agregate.minNote = 127;
    rec.agregate.maxNote = 0;

    // Mixer values the setup already gives.
    uint8_t msb = 255, lsb = 255, prog = 255;
    rec.mixerChMngr.getVoice(msb, lsb, prog);
    // 255 lies outside the MIDI data range and stands for no value, so the setup fills only gaps
    // and a voice with an unset part is not added.
    if (msb == 255 && v.msb < 128 && v.lsb < 128 && v.prog < 128)
        rec.mixerChMngr.addVoice(false, v.msb, v.lsb, v.prog);
    for (uint8_t cc : kMixControllers) {
        const uint8_t value = setup.getControlValue(channel, cc);
        if (rec.mixerChMngr.getValue(cc) == 255 && value < 128)
            rec.mixerChMngr.addControlChange(false, cc, value);
    }

    tWalk w;
    w.channel = channel;
    w.info = &info;
    w.wholeSong = wholeSong;
    w.offset = offset;
    w.rec = &rec;
    // The drum channel starts in a drum bank, so a program change without a bank select before it
    // still gives a voice that isDrumKitVoice accepts.
    w.bankMsb = channel == kDrumChannel ? 127 : 0;
    // Scales the window to the division: 80 ticks at 480, 160 at 960 and 16 at 96.
    w.groups.setWindow(static_cast<int32_t>(division) * kOnsetWindow480 / 480);
    calcQuantizeHalfWindow(division, qnt, w.half);
    w.distStep = quantizeStepTicks(division, qnt.qntLen) / 2u;
    CEvntListAccessor acc(&track.getEvents());
    w.acc = &acc;
    // Events are taken in list order, since voice, bank and bend range at each point decide how
    // the later notes are counted.
    for (auto it = track.getEvents().begin(); it != track.getEvents().end(); ++it) {
        w.pos = it;
        if (!*it)
            return nest(fail(1), 2);
        if (const Result c = analyzeEvent(w, *it))
            return nest(c, 2);
    }

    int32_t f = 0, d = 0, e = 0, j = 0;
    w.groups.getStats(f, d, e, j);
    CTrkAgregate& a = rec.agregate;
    // The ratios use f as their base. With f = 200, d = 5 gives 0.025 and sets monoMelo, while d =
    // 6 does not; mono needs e = 191 and meloSeq j = 21. With f = 0, monoMelo is 1 and the other
    // two are 0.
    const double fd = f > 0 ? static_cast<double>(f) : 1.0;
    a.monoMelo = (f > 0 ? d / fd : 0.0) <= 0.025 ? 1 : 0;
    a.mono = (f > 0 ? e / fd : 0.0) > 0.95 ? 1 : 0;
    a.meloSeq = (f > 0 ? j / fd : 0.0) > 0.1 ? 1 : 0;
    a.multiMeloCount = d;
    a.meloSeqCount = j;

    int32_t chordNotes = 0;
    if (const Result c = countChordNotes(track, info, qnt, chordNotes))
        return nest(c, 3);

    if (wholeSong) {
        int32_t attacks = 0;
        // Only notes that sound somewhere can be held: the walk set no
        // note-on cell outside the notes it counted.
        const auto& used = rec.agregate.usedNotes;
        // usedNotes is sorted, so its ends are the lowest and highest note. With no notes, 1 to 0
        // forms an empty range.
        const uint8_t low = used.empty() ? 1 : used.front();
        const uint8_t high = used.empty() ? 0 : used.back();
        if (const Result c = rec.fillHeldCells(w.distStep, info.BarLine, attacks, low, high))
            return nest(c, 4);
        if (const Result c = rec.updateAreaHalfFlags())
            return nest(c, 5);
        // Tests the voice in force at the end of the track, as the walk has updated pro with every
        // program change.
        if (isDrumKitVoice(rec.asgn.pro[0], rec.asgn.pro[1], rec.asgn.pro[2])) {
            std::vector<int32_t> beats;
            if (const Result c = CSmfUtil::getBeatsPerBarList(info, beats))
                return nest(c, 6);
            const std::vector<uint8_t> crash(kCrashNotes.begin(), kCrashNotes.end());
            std::vector<tNoteBar> pairs;
            // The pairs are collected before the shift below changes the distribution, and are
            // removed only after it.
            if (const Result c = rec.findRepeatedNoteBars(crash, static_cast<int32_t>(crash.size()), beats, pairs))
                return nest(c, 7);
            if (const Result c = rec.shiftEarlyNotesBack(crash, static_cast<int32_t>(crash.size())))
                return nest(c, 8);
            rec.removeCountNotes(pairs);
        }
    }

    a.sumUpperBass = w.upper;
    a.sumLowerBass = w.lower;
    a.sumLongNote = w.longNotes;
    a.sumShortNote = w.shortNotes;
    a.sumTooShortNote = w.tooShort;
    a.sumChord = chordNotes;
    a.sumVocalRange = w.vocal;
    a.sumCroma = w.croma;
    const auto& pro = rec.asgn.pro;
    // A crash may have been noted while an earlier kit voice was active. The mark is dropped if
    // the channel ends on a voice that is no kit.
    if (!isDrumKitVoice(pro[0], pro[1], pro[2]) && !isSfxKitVoice(pro[0], pro[1], pro[2]))
        a.hasCrashNote = 0;
    return kOk;
}

Result estimateMelodyPart::analyzeEvent(tWalk& w, CEvnt* e) const
{
    CTrkInfo& rec = *w.rec;
    const uint32_t t = e->time() + w.offset;
    const uint8_t status = e->status();
    const uint8_t d1 = e->data1();
    const uint8_t d2 = e->data2();
    if (status == 0xC0) {
        // Bank selects are only stored when they arrive and take effect here, as in MIDI, where
        // the program change makes the new bank sound.
        rec.asgn.pro = {w.bankMsb, w.bankLsb, d1};
        rec.mixerChMngr.addVoice(false, w.bankMsb, w.bankLsb, d1);
        return kOk;
    }
    if (status == 0xB0) {
        switch (d1) {
        case 0: w.bankMsb = d2; break;
        case 32: w.bankLsb = d2; break;
        case 101: w.rpnMsb = d2; break;
        case 100: w.rpnLsb = d2; break;
        case 98:
        // Selecting a non-registered parameter cancels the registered one. Otherwise its data
        // entry would be read as a new bend range.
        case 99: w.rpnMsb = w.rpnLsb = 127; break;
        case 6:
            // Registered parameter 0/0 is the pitch bend range, and its coarse data byte gives
            // whole semitones.
            if (w.rpnMsb == 0 && w.rpnLsb == 0)
                w.bendRange = d2;
            break;
        case 7:
        case 10:
        case 91:
        case 93:
        case 94:
            if (d2 < 128)
                rec.mixerChMngr.addControlChange(false, d1, d2);
            break;
        default: break;
        }
        return kOk;
    }
    if (status == 0xE0) {
        // A bend of a semitone or more at the current bend range.
        const int32_t value = (int32_t{d2 & 0x7F} << 7) | (d1 & 0x7F);
        const int32_t dev = value - kBendCentre;
        // The 14-bit range is uneven around its centre: 8191 steps up and 8192 down.
        const double full = dev >= 0 ? 8191.0 : 8192.0;
        // At range 2 the value 12288 is 4096 steps up, about 1.0001 semitones, and counts; 12287
        // gives about 0.9999 and does not. The small allowance keeps a bend of exactly one
        // semitone from being lost to rounding.
        if (std::abs(dev) / full * w.bendRange >= 1.0 - 1e-9)
            rec.agregate.hasPbMoreHalfTone = 1;
        return kOk;
    }
    // Any note-on the note-off lookup would find, until quantised below.
    if (status == 0x90 && d2 != 0 && d1 < 128)
        w.knownOn[d1] = false;
    // CEvntAccessor's note tests, inline: every event of the song asks them.
    const bool on = status == 0x90 && d1 < 128 && d2 < 128 && d2 != 0;
    // A note-on with velocity 0 is a note-off in MIDI.
    const bool off = status == 0x80 || (status == 0x90 && d1 < 128 && d2 == 0);
    if (!on && !off)
        return kOk;
    if (d1 > 127)
        return kOk;
    // Returns before any counter, range or distribution is touched, so these high notes leave no
    // trace in the record.
    if (d1 >= kFlarenoteTop && ctabAssigner::isFlarenoteVoice(rec.asgn.pro[0], rec.asgn.pro[1], rec.asgn.pro[2]))
        return kOk;
    // A bar needs two bar lines to have a length, and only the song walk fills the distribution.
    const bool quantized = w.wholeSong && w.info->BarLine.size() >= 2;
    // Negative halves are raised to 0 first, since the cast to unsigned would turn them into huge
    // tolerances.
    const tQntTolerance tol{0, static_cast<uint32_t>(std::max(w.half.early, 0)),
                            static_cast<uint32_t>(std::max(w.half.late, 0))};
    if (on) {
        uint32_t qt = t;
        if (quantized) {
            CEvntListAccessor::tQuantizedOn& q = w.quantizedOn[d1];
            if (const Result c = w.acc->getQuantizedOnTime(w.pos, tol, w.info->BarLine, w.half.step, 0, &q))
                return nest(c, 0xa);
            // From here until the next note-on of this number, the note-off can use the stored
            // result instead of searching for its note-on.
            w.knownOn[d1] = true;
            qt = q.quantized + w.offset;
        }
        // Gets both times: the played one for the groups and the crash test, the quantised one for
        // the distribution.
        if (const Result c = analyzeNoteOn(w, d1, t, qt))
            return nest(c, 4);
        if (d1 >= kVocalLow && d1 <= kVocalHigh)
            ++w.vocal;
        w.last[d1] = tLast::on;
        w.lastOn[d1] = t;
        return kOk;
    }
    if (quantized) {
        // The stored note-on only saves a search; the other overload finds the note-on from the
        // event's position.
        uint32_t qt = t;
        const Result looked =
            w.knownOn[d1]
                ? w.acc->getQuantizedOffTime(w.pos, w.quantizedOn[d1], tol, w.info->BarLine, w.half.step, 0, &qt)
                : w.acc->getQuantizedOffTime(w.pos, tol, w.info->BarLine, w.half.step, 0, &qt);
        if (looked)
            return nest(looked, 0xb);
        qt += w.offset;
        // Done before noteOff below, so the distribution is given the groups as they stood before
        // this event. Note-ons keep the same order.
        if (const Result c = rec.addNoteToDistribute(qt, w.info->BarLine, false, d1, w.groups, w.distStep))
            return nest8(c, 0x15);
    }
    w.groups.noteOff(d1, t);
    // A note-off that does not end a note-on (a stray or a repeated one)
    // has no length to count.
    if (w.last[d1] == tLast::on) {
        // The minimum prevents unsigned wrap-around: an end before its start gives length 0. After
        // two note-ons in a row, the length runs from the later one.
        const uint32_t length = t - std::min(t, w.lastOn[d1]);
        const auto division = static_cast<double>(w.info->division);
        if (length > static_cast<uint32_t>(division * m_config->meloRatio4))
            ++w.longNotes;
        else
            ++w.shortNotes;
        // Counted in addition to long or short. At division 480 the limit is 120 ticks, so 119 is
        // too short and 120 is not.
        if (length < static_cast<uint32_t>(w.info->division / 4))
            ++w.tooShort;
    }
    w.last[d1] = tLast::off;
    return kOk;
}

Result estimateMelodyPart::analyzeNoteOn(tWalk& w, uint8_t note, uint32_t t, uint32_t qt) const
{
    CTrkInfo& rec = *w.rec;
    CTrkAgregate& a = rec.agregate;
    a.existNote = 1;
    if (w.wholeSong && w.info->BarLine.size() >= 2) {
        if (const Result c = rec.addNoteToDistribute(qt, w.info->BarLine, true, note, w.groups, w.distStep))
            return nest(c, 1);
    }
    w.groups.noteOn(note, t);
    a.minNote = std::min(a.minNote, note);
    a.maxNote = std::max(a.maxNote, note);
    // Keeps the list sorted and free of duplicates, which analyzeChannel needs when it takes the
    // first and last entries as the note range.
    auto at = std::lower_bound(a.usedNotes.begin(), a.usedNotes.end(), note);
    if (at == a.usedNotes.end() || *at != note)
        a.usedNotes.insert(at, note);
    // A note equal to the limit counts as lower.
    if (note > m_config->lowNoteLimit)
        ++w.upper;
    else
        ++w.lower;

    // Chromatic runs: four steps in one direction count 4, each further step 1.
    if (w.runLength == 0) {
        // Playing 60, 61, 62, 63, 64 makes four steps and adds 4 at note 64; 65 then adds 1. A run
        // of three steps adds nothing.
        if (note == w.previousNote + 1) {
            w.runLength = 1;
            w.runDirection = 1;
        } else if (note == w.previousNote - 1) {
            w.runLength = 1;
            w.runDirection = -1;
        }
    } else if (note == w.previousNote + w.runDirection) {
        ++w.runLength;
        if (w.runLength == 4)
            w.croma += 4;
        else if (w.runLength > 4)
            ++w.croma;
    } else {
        // The breaking note is not tested as the start of a new run, so after a turn the count
        // begins with the note after it.
        w.runLength = 0;
    }
    w.previousNote = note;

    const auto& pro = rec.asgn.pro;
    if (isDrumKitVoice(pro[0], pro[1], pro[2]) && isCrash(note)) {
        a.hasCrashNote = 1;
        const uint32_t b = CSmfUtil::nearestBar(divisionWord(w.info->division), w.info->TS, t);
        // A crash is listed only from the bar line up to the late half-window after it. With the
        // bar at 1920 and late = 20, times 1920 to 1940 count, while 1910 does not. The 64-bit sum
        // cannot overflow.
        if (b <= t && int64_t{t} <= int64_t{b} + w.half.late) {
            const auto bar = static_cast<int32_t>(CSmfUtil::getBarIndex(b, w.info->BarLine));
            a.DBC.push_back(tNoteBar{note, bar});
        }
    }
    return kOk;
}

Result estimateMelodyPart::countChordNotes(CTrk& track, const CInfoSmf& info, const tQntData& qnt,
                                           int32_t& chordNotes) const
{
    chordNotes = 0;
    tQntWindow w;
    w.qntEnable = qnt.qntEnable;
    w.step = quantizeStepTicks(divisionWord(info.division), qnt.qntLen);
    // The window is the same on both sides and is computed here on its own, not taken from the
    // walk's half-window.
    w.early = static_cast<int32_t>(w.step * quantizeRatio(qnt.qntSlitRatio) * 1.9);
    w.late = w.early;
    tNoteGroups groups;
    if (const Result c = groupingNoteChord().group(track.getEvents(), info, w, groups))
        return nest(c, 2);
    for (const tNoteGroup& g : groups)
        if (g.notes.size() >= 3)
            chordNotes += static_cast<int32_t>(g.notes.size());
    return kOk;
}

Result estimateMelodyPart::copySectionDistribution(const CInfoSmf& info, uint32_t start, uint32_t end,
                                                   const std::vector<CTrkInfo>& songList,
                                                   std::vector<CTrkInfo>& list) const
{
    const uint16_t division = divisionWord(info.division);
    int32_t firstBar = 0, lastBar = 0;
    uint16_t beat = 0, tick = 0;
    if (const Result c = CSmfUtil::tickToBarBeatTick(start, info.TS, division, firstBar, beat, tick))
        return nest(c, 1);
    // beat and tick are overwritten by this second call, and the test below depends on them
    // holding the end position.
    if (const Result c = CSmfUtil::tickToBarBeatTick(end, info.TS, division, lastBar, beat, tick))
        return nest(c, 1);
    const int32_t first = firstBar - 1;
    // Bars are turned into zero-based indexes. An end exactly on a bar line does not take in the
    // bar that begins there: from bar 5 to bar 9, beat 1, tick 0, the indexes are 4 to 7. An end
    // later in bar 9 gives 8.
    const int32_t last = lastBar - ((beat == 1 && tick == 0 && lastBar > 1) ? 2 : 1);
    // Records are matched by index, and the shorter list sets how many are copied.
    for (size_t i = 0; i < songList.size() && i < list.size(); ++i)
        if (const Result c = songList[i].copyDistributeBars(first, last, list[i]))
            return nest(c, 2);
    return kOk;
}

} // namespace tess
