// Cutting one section out of the song into a section image.
#include "engine/parseSMF.h"

#include "document/CodeMaps.h"
#include "document/timeSigMngr.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/seqBuildUtil.h"
#include "model/CEvntAccessor.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

namespace tess {

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kSustain = 64;
constexpr uint8_t kNotes = 128;
constexpr uint8_t kNoPart = 16;
constexpr uint8_t kNeverOverridden = 255; // the one part code whose program changes the mixer never decides

bool isNoteOffEvent(const CEvnt& e)
{
    // MIDI lets a note-on with velocity 0 stand for a note-off, so both forms must end a note
    // here.
    return e.status() == kNoteOff || (e.status() == kNoteOn && e.data2() == 0);
}

bool isNoteOnEvent(const CEvnt& e)
{
    return e.status() == kNoteOn && e.data2() > 0;
}

bool isChordMeta(const CEvnt& e)
{
    const uint8_t* d = e.dataPtr();
    // The length is tested before the bytes are read, so a shorter meta event is never read past
    // its end.
    return e.dataLength() == 7 && d && d[0] == CEvntAccessor::kMakerManufacturerId
           && d[1] == CEvntAccessor::kChordMetaId && d[2] == CEvntAccessor::kChordMetaVersion;
}

bool startsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// What is known of one note number on the track being cut. `count` is the number of strokes still
// waiting for their note-off, while `velocity` and `time` belong to the first of them. `carried`
// marks a note held over the section start that is not struck again; its note-offs are dropped
// until a new stroke resets the record.
struct NoteRecord {
    uint8_t count = 0;
    uint8_t velocity = 0;
    uint32_t time = 0;
    bool carried = false;
};

// One section cut: the section-wide facts, and the state of the track being cut.
class SectionCut {
public:
    SectionCut(uint8_t styleMode, const CSecInfo& sec, const CSmf& source, const CInfoSmf& info,
               const mixerMngr& mixer, const OrvathConfig* config, CSetupData& chase, tStyleBuildPrm& buildPrm,
               tTempoPrm& tempoPrm, bool uniformTimeSig)
        : m_styleMode(styleMode), m_sec(sec), m_source(source), m_info(info), m_mixer(mixer), m_config(config),
          m_chase(chase), m_buildPrm(buildPrm), m_tempoPrm(tempoPrm), m_uniformTimeSig(uniformTimeSig)
    {
        m_timeS = uint32_t(sec.timeS);
        m_timeE = uint32_t(sec.timeE);
        m_kind = sec.getSecKind();
        m_fillOrIntro = startsWith(sec.name, "Fill") || startsWith(sec.name, "Intro");
        const uint32_t division = uint32_t(source.getHead().getDivision());
        // A zero numerator or denominator counts as 4. With division 480, a 6/8 section has a beat
        // of 240 ticks and a bar of 1440.
        const uint32_t den = sec.tsDenominator ? sec.tsDenominator : 4;
        m_beat = division * 4 / den;
        m_bar = m_beat * (sec.tsNumerator ? sec.tsNumerator : 4);
    }

    Result run(CSmf& out);

private:
    Result collectPartSysEx();
    Result cutTrack(uint8_t n, const CTrk& src, CTrk& dst);
    Result judgeNoteOn(CEvntList::const_iterator it, uint32_t t, bool& write, uint32_t& writeTime);
    Result releaseSustain(uint32_t t);
    Result flushPartSysEx(uint32_t t);
    Result writeChannelStart();
    Result writeChannelSetup();
    Result restrikeHeldNotes();
    Result writeSectionHeader();
    Result applyStartTick(CEvntList::const_iterator from);
    Result emit(const CEvnt& event, uint32_t t, bool& written);
    // A setting the chase missed would be wrong in every later section.
    Result applyToChase(const CEvnt& event) { return CSmfUtil::applyEventToSetup(&event, m_chase); }
    // Writes what must stand before the first event: the header once per section, the channel
    // start once per track. Both clear their flag, so calling this before every event costs
    // nothing once they are done.
    Result pendingStarts()
    {
        if (m_headerPending)
            if (Result r = writeSectionHeader())
                return nest(r, 8);
        if (m_channelStartPending)
            if (Result r = writeChannelStart())
                return nest(r, 9);
        return kOk;
    }
    // Slots 0 to 2 index the crash arrays; 3 means no crash, which is also the answer for any note
    // on a track that is not a drum track.
    int crashSlot(uint8_t note) const { return m_drum ? estimateMelodyPart::crashIndex(note) : 3; }
    void removeFromCrashList(uint8_t note)
    {
        auto it = std::find(m_crashList.begin(), m_crashList.end(), note);
        if (it != m_crashList.end())
            m_crashList.erase(it);
    }
    bool onCrashList(uint8_t note) const
    {
        return std::find(m_crashList.begin(), m_crashList.end(), note) != m_crashList.end();
    }
    // Forgets the held-back note-offs of a note together with the strokes they would have ended.
    // The smaller of the two numbers is taken, so the count can't wrap below zero: two note-offs
    // against a count of three leave one stroke open.
    void dropDeferred(uint8_t note)
    {
        auto& stack = m_deferred[note];
        const auto dropped = uint8_t(std::min<size_t>(stack.size(), m_notes[note].count));
        m_notes[note].count = uint8_t(m_notes[note].count - dropped);
        stack.clear();
    }

    // Section.
    uint8_t m_styleMode;
    const CSecInfo& m_sec;
    const CSmf& m_source;
    const CInfoSmf& m_info;
    const mixerMngr& m_mixer;
    const OrvathConfig* m_config;
    // The song's settings as followed so far. It belongs to the caller and is also updated by
    // events that the cut itself leaves out.
    CSetupData& m_chase;
    // Its `setup` is the other half of the comparison: it records what was written to the output,
    // while the chase records what the song asked for.
    tStyleBuildPrm& m_buildPrm;
    tTempoPrm& m_tempoPrm;
    bool m_uniformTimeSig;
    uint32_t m_timeS = 0;
    uint32_t m_timeE = 0;
    uint32_t m_beat = 480;
    uint32_t m_bar = 1920;
    uint8_t m_kind = CSecInfo::kNoKind;
    bool m_fillOrIntro = false;
    // Section-wide, so it is not reset in cutTrack: the first track cut carries the header for all
    // of them.
    bool m_headerPending = true;
    bool m_headerChord = false;
    // Pointers into the events of the source's first track, not owned; the source must stay
    // unchanged during the cut.
    std::vector<const CEvnt*> m_partSysEx;

    // Track being cut.
    uint8_t m_ch = 0;
    const CTrk* m_src = nullptr;
    CTrk* m_dst = nullptr;
    uint8_t m_part = kNoPart;
    bool m_drum = false;
    uint32_t m_early = 0;
    uint32_t m_late = 0;
    uint32_t m_startWindow = 0;
    bool m_channelStartPending = true;
    bool m_startTickApplied = false;
    bool m_pedalDown = false;
    // First tick whose part parameters have not been handled yet for this track.
    uint32_t m_partSysExProgress = 0;
    std::array<NoteRecord, kNotes> m_notes{};
    // Note-offs that arrived while the pedal was down, per note, waiting for the pedal to lift or
    // the note to be struck again.
    std::array<std::vector<const CEvnt*>, kNotes> m_deferred{};
    // Song ticks of the last crash stroke and crash note-off per slot, -1 while there was none.
    std::array<int64_t, 3> m_crashOn{};
    std::array<int64_t, 3> m_crashOff{};
    bool m_crashBeforeEnd = false;
    // Crash notes that ring at the section start and are left out of the cut. A note stays listed
    // until its note-off, so that emit drops its strokes meanwhile.
    std::vector<uint8_t> m_crashList;
};

Result SectionCut::collectPartSysEx()
{
    const CTrk* first = m_source.getTrack(0);
    if (!first)
        return kOk;
    for (const CEvnt* e : first->getEvents()) {
        if (!e)
            return fail(1);
        // Relies on the events being in time order. One exactly at timeE is still collected.
        if (e->time() > m_timeE)
            break;
        // These parameters are gathered from the first track only, yet may address any channel.
        // Each track later picks its own in flushPartSysEx.
        if (seqBuildUtil::isConvertibleXgPartParam(e))
            if (failed(noMemory(fail(2), [&] {
                    m_partSysEx.push_back(e);
                    return kOk;
                })))
                return fail(2);
    }
    return kOk;
}

Result SectionCut::run(CSmf& out)
{
    if (Result r = collectPartSysEx())
        return nest(r, 10);
    const uint32_t length = m_timeE - m_timeS;
    for (uint32_t n = 0; n < m_source.getTrackCount(); ++n) {
        const CTrk* src = m_source.getTrack(n);
        if (!src)
            continue;
        auto* dst = new (std::nothrow) CTrk;
        if (!dst)
            return fail(1);
        // Once pushed, the track belongs to `out`; only a failed push leaves it to be deleted
        // here.
        if (Result r = out.push(dst)) {
            delete dst;
            return nest(r, 1);
        }
        if (n == 0) {
            if (Result r = CSmfUtil::addMarkerMeta(m_sec.name, 0, dst, nullptr))
                return nest(r, 2);
            if (m_styleMode == 0 && m_kind < CSecInfo::kNoKind)
                if (Result r = CSmfUtil::addSectionControl(0, dst, m_sec.name))
                    return nest(r, 3);
        }
        if (Result r = cutTrack(uint8_t(n), *src, *dst))
            return nest(r, 5);
        // Closes the notes still sounding at the cut, one note-off per open stroke. This also
        // covers notes whose note-off is held back by a pedal that never lifted, since holding it
        // back leaves the count alone. Carried notes were never struck in the section and need
        // none.
        for (uint8_t note = 0; note < kNotes; ++note) {
            const NoteRecord& rec = m_notes[note];
            if (rec.count == 0 || rec.velocity == 0 || rec.carried)
                continue;
            for (uint8_t i = 0; i < rec.count; ++i)
                if (Result r = CSmfUtil::addNoteOff(note, 0, uint8_t(n), length, dst))
                    return nest(r, 7);
        }
        // The song's own end-of-track is never copied: one goes at the length.
        if (Result r = CSmfUtil::addEndOfTrackMeta(length, dst, nullptr))
            return nest(r, 8);
        if (Result r = dst->sortByTime())
            return nest(r, 9);
    }
    // Must follow all tracks: notes struck again at tick 0 and released on the same tick leave
    // pairs of no length.
    if (Result r = seqBuildUtil::removeZeroLengthNotesAll(out))
        return nest(r, 9);
    return kOk;
}

// Walks one source track from its very beginning. Before timeS events only update the chase, the
// note records and the pedal; from timeS on they are written through emit. All the state of the
// previous track is reset first, except the section-wide header flag and the chase.
Result SectionCut::cutTrack(uint8_t n, const CTrk& src, CTrk& dst)
{
    m_ch = uint8_t(n & 0x0F);
    m_src = &src;
    m_dst = &dst;
    m_notes = {};
    for (auto& d : m_deferred)
        d.clear();
    m_crashOn.fill(-1);
    m_crashOff.fill(-1);
    m_crashBeforeEnd = false;
    m_crashList.clear();
    m_pedalDown = false;
    m_channelStartPending = true;
    m_startTickApplied = false;
    m_partSysExProgress = 0;
    m_drum = m_info.isTrkAtriDrum(n);
    m_part = n < m_sec.trkInfo.size() ? m_sec.trkInfo[n].asgn.part : kNoPart;
    // The section's own quantise setting wins if it is enabled, then the configuration's, then the
    // defaults.
    tQntData setting = m_config ? m_config->qntData : tQntData{};
    if (n < m_sec.trkInfo.size() && m_sec.trkInfo[n].asgn.qntData.qntEnable)
        setting = m_sec.trkInfo[n].asgn.qntData;
    tQntWindow window;
    calcQuantizeWindow(m_source.getHead().getDivision(), setting, window);
    m_early = uint32_t(std::max(0, window.early));
    m_late = uint32_t(std::max(0, window.late));
    // Notes this close to a section border may have been played early or late, so the wider side
    // of the quantise window serves for both borders.
    m_startWindow = std::max(m_early, m_late);

    const CEvntList& events = src.getEvents();
    for (auto it = events.begin(); it != events.end(); ++it) {
        const CEvnt* e = *it;
        if (!e)
            return fail(1);
        const uint32_t t = e->time();
        // Must run before anything is written, since the header and the channel start are taken
        // from the chase.
        if (!m_startTickApplied && t >= m_timeS)
            if (Result r = applyStartTick(it))
                return nest(r, 2);
        // Strictly greater: note-offs, a pedal lift and a crash exactly at timeE can still matter
        // to this section.
        if (t > m_timeE)
            break;
        if (Result r = flushPartSysEx(t))
            return nest(r, 14);
        if (isNoteOffEvent(*e)) {
            const uint8_t note = e->data1();
            if (note >= kNotes)
                return fail(2);
            // The pedal keeps the note sounding, so its note-off waits and the stroke stays
            // counted as open.
            if (m_pedalDown) {
                if (failed(noMemory(fail(1), [&] {
                        m_deferred[note].push_back(e);
                        return kOk;
                    })))
                    return fail(6);
                continue;
            }
            NoteRecord& rec = m_notes[note];
            bool written = false;
            // A note-off without an open stroke, or for a carried note, is dropped; writing it
            // would end nothing.
            if (rec.count > 0 && !rec.carried) {
                if (t < m_timeS) {
                    if (Result r = applyToChase(*e))
                        return nest(r, 2);
                    --rec.count;
                } else {
                    const int slot = crashSlot(note);
                    if (slot < 3)
                        m_crashOff[size_t(slot)] = t;
                    // The channel start has to come before emit: it may find this very note-off
                    // close to the start and mark the note carried, and emit then drops the
                    // note-off.
                    if (m_channelStartPending)
                        if (Result r = writeChannelStart())
                            return nest(r, 9);
                    if (Result r = emit(*e, t, written))
                        return nest(r, 10);
                    // Lowered only after emit, which needs a count above zero to let the note-off
                    // through.
                    if (written)
                        --rec.count;
                }
            }
            removeFromCrashList(note);
            if (written && m_headerPending)
                if (Result r = writeSectionHeader())
                    return nest(r, 8);
            continue;
        }
        if (isNoteOnEvent(*e)) {
            const uint8_t note = e->data1();
            if (note >= kNotes)
                return fail(2);
            NoteRecord& rec = m_notes[note];
            if (m_channelStartPending && t >= m_timeS)
                if (Result r = writeChannelStart())
                    return nest(r, 9);
            // The note is struck again while the pedal still holds it. One held-back note-off is
            // written right before the new stroke, so the strokes don't overlap in the output;
            // before the section it is merely dropped and the count lowered.
            if (m_pedalDown && !m_deferred[note].empty() && !rec.carried) {
                if (t >= m_timeS) {
                    bool written = false;
                    if (Result r = emit(*m_deferred[note].back(), t, written))
                        return nest(r, 3);
                }
                m_deferred[note].pop_back();
                if (rec.count > 0)
                    --rec.count;
            }
            bool write = false;
            uint32_t writeTime = t;
            if (Result r = judgeNoteOn(it, t, write, writeTime))
                return nest(r, 3);
            bool written = false;
            if (write) {
                if (Result r = pendingStarts())
                    return r;
                if (Result r = emit(*e, writeTime, written))
                    return nest(r, 10);
                // The held-back note-offs belong to the old stroke, which was never written; left
                // in place they would cut the new one short.
                if (rec.carried)
                    m_deferred[note].clear();
            }
            // A stroke refused inside the section is not counted, so its note-off finds no open
            // stroke and is dropped as well. Before the section strokes are counted without being
            // written, since restrikeHeldNotes needs them.
            if (written || t < m_timeS || t > m_timeE) {
                if (rec.carried)
                    rec = NoteRecord{};
                if (rec.count == 0) {
                    rec.velocity = e->data2();
                    rec.time = t;
                }
                // Stops at 255 instead of wrapping to 0, which would make a sounding note look
                // ended.
                if (rec.count < 0xFF)
                    ++rec.count;
            }
            continue;
        }
        // An event at timeS is in the chase already (applyStartTick).
        if (e->status() == kControlChange && e->data1() == kSustain) {
            if (t < m_timeS)
                if (Result r = applyToChase(*e))
                    return nest(r, 2);
            // Pedal events are not copied to the section; their effect is worked into the
            // positions of the note-offs. Values from 64 up count as down.
            if (e->data2() >= 64) {
                m_pedalDown = true;
            } else if (m_pedalDown) {
                // The pedal is up before the release runs: a channel start the
                // release writes judges the held notes with the pedal up.
                m_pedalDown = false;
                if (Result r = releaseSustain(t))
                    return nest(r, 8);
            }
            continue;
        }
        // Part parameters were already handled by flushPartSysEx, and other events at timeE belong
        // to the section that follows.
        if (seqBuildUtil::isConvertibleXgPartParam(e) || t >= m_timeE)
            continue;
        if (t < m_timeS)
            if (Result r = applyToChase(*e))
                return nest(r, 2);
        if (t >= m_timeS) {
            if (Result r = pendingStarts())
                return r;
            bool written = false;
            if (Result r = emit(*e, t, written))
                return nest(r, 10);
        }
    }
    // The track ended before timeS or is empty, but part parameters from the first track may still
    // stand on the start tick.
    if (!m_startTickApplied)
        if (Result r = applyStartTick(events.end()))
            return nest(r, 2);
    // Catches part parameters later than this track's last event.
    if (Result r = flushPartSysEx(m_timeE))
        return nest(r, 14);
    // A track with no event in the range still gets its channel settings and the notes held into
    // it.
    if (Result r = pendingStarts())
        return r;
    if (Result r = dst.sortByTime())
        return nest(r, 1);
    return kOk;
}

// Decides whether a note-on belongs to this section and at which tick it is written. `write` stays
// false for a refused note and also for one before the section, which only goes to the chase;
// `writeTime` differs from `t` only for a crash pulled in from the end.
Result SectionCut::judgeNoteOn(CEvntList::const_iterator it, uint32_t t, bool& write, uint32_t& writeTime)
{
    write = false;
    writeTime = t;
    const uint8_t note = (*it)->data1();
    const int slot = crashSlot(note);
    if (t == m_timeE) {
        // On the end tick only a crash of a fill or an intro may be taken in, and only if no crash
        // was kept just before the end.
        if (!m_drum || !m_fillOrIntro || m_crashBeforeEnd || slot >= 3)
            return kOk;
        const int64_t pulled = seqBuildUtil::pullCrashIntoSection(t, m_crashOn[size_t(slot)],
                                                                  m_crashOff[size_t(slot)], m_pedalDown);
        if (pulled < 0)
            return kOk;
        writeTime = uint32_t(pulled);
    } else if (m_timeS < t && t + m_startWindow > m_timeE) {
        // A note-on near the end that rings well into the next section
        // belongs to it. A missing note-off counts as ringing on.
        int64_t offTime = -1;
        for (auto next = std::next(it); next != m_src->getEvents().end(); ++next) {
            const CEvnt* e = *next;
            if (e && isNoteOffEvent(*e) && e->data1() == note && e->channel() == (*it)->channel()) {
                offTime = e->time();
                break;
            }
        }
        const uint32_t d = m_timeE - t;
        const bool ringsOn = offTime < 0 || offTime > int64_t(m_timeE) + int64_t(m_startWindow);
        // The distance to the end is capped as well, so that a wide window doesn't push real notes
        // out. With a window of 60, division 480 and one 4/4 bar from 0 to 1920, a note at 1890 is
        // 30 ticks from the end. Released at 2000, past 1980, it is left out; released at 1970 it
        // stays and is closed at 1920.
        if (ringsOn && d <= (m_timeE - m_timeS) / 4 && d <= m_bar / 4 && d <= m_beat / 2)
            return kOk;
    }
    if (writeTime < m_timeS) {
        if (Result r = applyToChase(**it))
            return nest(r, 3);
        return kOk;
    }
    if (slot < 3) {
        // A crash at the very start is left out and listed. With a late side of 60 this reaches 30
        // ticks past timeS.
        if (writeTime <= m_timeS + m_late / 2)
            return noMemory(fail(4), [&] {
                m_crashList.push_back(note);
                return kOk;
            });
        // Remembered so that a further crash on the end tick isn't pulled in beside this one.
        if (writeTime + m_early / 2 >= m_timeE && writeTime < m_timeE)
            m_crashBeforeEnd = true;
        m_crashOn[size_t(slot)] = writeTime;
    }
    write = true;
    return kOk;
}

// Writes the held-back note-offs at the tick where the pedal lifts. A note whose key is still down
// has none held back, so its record stays open.
Result SectionCut::releaseSustain(uint32_t t)
{
    if (t >= m_timeS && t <= m_timeE)
        if (Result r = pendingStarts())
            return r;
    // Carried notes were not struck in the section. Their note-offs must go before the loop below,
    // which would otherwise treat them as due.
    for (uint8_t note = 0; note < kNotes; ++note)
        if (m_notes[note].carried)
            dropDeferred(note);
    for (uint8_t note = 0; note < kNotes; ++note) {
        auto& stack = m_deferred[note];
        if (stack.empty())
            continue;
        // At timeS too: a note the channel start struck again before its
        // note-off of this tick was held back needs that note-off, or it
        // hangs (the pair at tick 0 is removed as a zero-length note).
        if (t >= m_timeS) {
            if (m_channelStartPending)
                if (Result r = writeChannelStart())
                    return nest(r, 9);
            // The record is cleared only after this loop, because emit checks it for each
            // note-off.
            for (auto e = stack.rbegin(); e != stack.rend(); ++e) {
                bool written = false;
                if (Result r = emit(**e, t, written))
                    return nest(r, 10);
            }
        }
        stack.clear();
        m_notes[note] = NoteRecord{};
        removeFromCrashList(note);
    }
    return kOk;
}

// Brings the part parameters of this channel up to tick `t` into the chase or the section.
// cutTrack calls it before handling each event, so a parameter takes effect ahead of a note on the
// same tick.
Result SectionCut::flushPartSysEx(uint32_t t)
{
    for (const CEvnt* e : m_partSysEx) {
        const uint32_t time = e->time();
        if (time < m_partSysExProgress || time > t)
            continue;
        if (!CEvntAccessor(const_cast<CEvnt*>(e)).isXgPartParam(m_ch))
            continue;
        if (time < m_timeS) {
            if (Result r = applyToChase(*e))
                return nest(r, 0xE);
            continue;
        }
        if (Result r = pendingStarts())
            return nest(r, 0xE);
        bool written = false;
        if (Result r = emit(*e, time, written))
            return nest(r, 0xE);
    }
    // After a call for tick 480 the next one begins at 481, so several events on one tick don't
    // write the parameter twice.
    m_partSysExProgress = t + 1;
    return kOk;
}

Result SectionCut::writeChannelStart()
{
    // Cleared first, so that nothing reached from here starts the channel a second time.
    m_channelStartPending = false;
    if (Result r = writeChannelSetup())
        return nest(r, 1);
    if (Result r = restrikeHeldNotes())
        return nest(r, 2);
    return kOk;
}

// Writes the differences between a reference setup and the chase at the section start. The
// reference stands for what the player has already received, so a wrong one would either repeat
// settings or leave some out.
Result SectionCut::writeChannelSetup()
{
    CSetupData reference(true);
    if (m_kind < CSecInfo::kNoKind) {
        // A copy: what the song left unset stays unset.
        reference.setFallbackToDefaults(false);
        // A style image is compared with the song setup from the mixer; an exported sequence also
        // depends on what the earlier sections wrote and on the last section kind of this channel.
        reference.setFillWithDefaults(true);
        if (m_styleMode == 1)
            m_mixer.buildSmfSetup(reference);
        else
            m_mixer.buildSectionSetup(reference, m_buildPrm.setup, m_buildPrm.lastKind[m_ch]);
    }
    const bool useOverride = m_buildPrm.exportMode != 0;
    uint32_t cursor = 0;
    if (Result r = CSmfUtil::addVoiceSelectEvents(useOverride, m_kind, reference, m_chase, m_ch, 0, m_part, m_mixer,
                                                  m_dst, m_buildPrm.setup, cursor))
        return nest(r, 1);
    // These settings are not written per channel, so the track of channel 0 carries them for the
    // section.
    if (m_ch == 0) {
        if (Result r = CSmfUtil::addChangedXgVariationParams(reference, m_chase, 0, m_dst, m_buildPrm.setup, cursor))
            return nest(r, 2);
        if (Result r = CSmfUtil::addChangedXgChorusParams(reference, m_chase, 0, m_dst, m_buildPrm.setup, cursor))
            return nest(r, 3);
        if (Result r = CSmfUtil::addChangedXgMultiPartParams(reference, m_chase, 0, m_mixer.getChConv(), m_dst,
                                                             m_buildPrm.setup, cursor))
            return nest(r, 4);
    }
    if (Result r = CSmfUtil::addChannelSetupEvents(useOverride, m_kind, reference, m_chase, m_ch, 0, m_part,
                                                   m_buildPrm.lastKind[m_ch], m_mixer, m_dst, m_buildPrm.setup,
                                                   cursor))
        return nest(r, 5);
    // Set after the writers have used the old value; the next section compares against it.
    m_buildPrm.lastKind[m_ch] = m_kind;
    return kOk;
}

// Notes sounding across the section start are struck again at tick 0, unless they are crashes or
// end or restart so soon that the extra stroke would only be heard as a stutter. Those are marked
// carried instead.
Result SectionCut::restrikeHeldNotes()
{
    // The quantise window, capped like the one at the section end. With division 480, one 4/4 bar
    // and a window of 300, the half beat limits it to 240.
    const uint32_t window = std::min({m_startWindow, (m_timeE - m_timeS) / 4, m_bar / 4, m_beat / 2});
    const CEvntList& events = m_src->getEvents();
    auto from = events.begin();
    while (from != events.end() && (*from)->time() < m_timeS)
        ++from;
    for (uint8_t note = 0; note < kNotes; ++note) {
        NoteRecord& rec = m_notes[note];
        if (rec.count == 0 || rec.carried)
            continue;
        // A crash rings out by itself, so it isn't struck again, and listing it keeps emit from
        // writing it until its note-off.
        if (crashSlot(note) < 3) {
            if (failed(noMemory(fail(1), [&] {
                    m_crashList.push_back(note);
                    return kOk;
                })))
                return fail(1);
            rec.carried = true;
            continue;
        }
        for (auto it = from; it != events.end() && (*it)->time() <= m_timeS + window && !rec.carried; ++it) {
            const CEvnt& e = **it;
            // With the pedal up, a note-off this early means the note was meant to end at the
            // border.
            if (isNoteOffEvent(e) && e.data1() == note && !m_pedalDown) {
                // With the pedal down, a new stroke follows shortly and replaces the held one, so
                // its waiting note-offs are dropped too.
                rec.carried = true;
            } else if (isNoteOnEvent(e) && e.data1() == note && m_pedalDown) {
                rec.carried = true;
                dropDeferred(note);
            } else if (e.status() == kControlChange && e.data1() == kSustain && e.data2() < 64
                       && !m_deferred[note].empty()) {
                // The pedal lifts shortly after the border and ends every note it held alone, so
                // the held-back note-offs of all notes go. Those left without an open stroke are
                // then skipped by the outer loop.
                rec.carried = true;
                for (uint8_t other = 0; other < kNotes; ++other)
                    dropDeferred(other);
            }
        }
        if (rec.carried)
            continue;
        // One stroke is written with the velocity of the first open one. It ends by the song's own
        // note-off or, failing that, at the section's length.
        if (Result r = CSmfUtil::addNoteOn(note, rec.velocity, m_ch, 0, m_dst))
            return nest(r, 4);
    }
    return kOk;
}

// What is in force at the section start includes every event at exactly
// timeS: the header and the channel start are written from the chase before
// the walk reaches the later ones of that tick.
Result SectionCut::applyStartTick(CEvntList::const_iterator from)
{
    m_startTickApplied = true;
    for (const CEvnt* e : m_partSysEx)
        if (e->time() == m_timeS && CEvntAccessor(const_cast<CEvnt*>(e)).isXgPartParam(m_ch))
            if (Result r = applyToChase(*e))
                return nest(r, 1);
    // Notes are left out because judgeNoteOn has yet to decide on them, and part parameters
    // because the loop above took those of this channel.
    for (auto it = from; it != m_src->getEvents().end() && *it && (*it)->time() == m_timeS; ++it)
        if (!isNoteOffEvent(**it) && !isNoteOnEvent(**it) && !seqBuildUtil::isConvertibleXgPartParam(*it))
            if (Result r = applyToChase(**it))
                return nest(r, 2);
    return kOk;
}

Result SectionCut::writeSectionHeader()
{
    m_headerPending = false;
    CSetupData* style = &m_buildPrm.setup;
    // With one signature for the whole song the header can do without it.
    if (!m_uniformTimeSig) {
        tTimeSig ts;
        ts.numerator = m_sec.tsNumerator;
        ts.denominator = m_sec.tsDenominator;
        if (Result r = CSmfUtil::addTimeSigMeta(ts, 0, m_dst, style))
            return nest(r, 1);
    }
    const tChordInfo& chord = m_chase.chord();
    // Type 0x7F is treated as no chord. `m_headerChord` then stays false, and emit lets a chord
    // event on the start tick through.
    if (chord.type != 0x7F) {
        if (Result r = CSmfUtil::addChordMeta(chord, 0, m_dst, style))
            return nest(r, 2);
        m_headerChord = true;
    }
    tKeyInfo key;
    key.key = m_chase.keyRoot();
    key.mode = m_chase.keyMode();
    if (Result r = CSmfUtil::addKeySigMeta(key, 0, m_dst, style))
        return nest(r, 3);
    if (!m_tempoPrm.fixTempo) {
        tTempoInfo tempo;
        tempo.tempo = m_chase.tempo();
        if (Result r = CSmfUtil::addTempoMeta(tempo, 0, m_dst, style))
            return nest(r, 4);
    }
    // Recorded even if the tempo is fixed and no tempo event was written: 500000 microseconds per
    // quarter become 120.
    if (m_sec.name == "Main A" && m_chase.tempo() > 0)
        m_tempoPrm.tempoMainA = uint16_t(std::lround(60000000.0 / double(m_chase.tempo())));
    return kOk;
}

// The path for events copied from the song. It works on a copy, brings the chase up to date, then
// drops, changes or inserts the event. `written` tells the caller whether it reached the track,
// and the note counts depend on that. The caller must pass `t` at or after timeS.
Result SectionCut::emit(const CEvnt& event, uint32_t t, bool& written)
{
    written = false;
    auto* copy = new (std::nothrow) CEvnt;
    if (!copy)
        return fail(1);
    if (failed(copy->copyFrom(event))) {
        delete copy;
        return fail(1);
    }
    // Done before the filters below, so a dropped event still counts for what the song has set.
    if (Result r = applyToChase(*copy)) {
        delete copy;
        return nest(r, 12);
    }
    // With timeS 1920, an event at 2400 lands on tick 480. A smaller `t` would wrap, as both are
    // unsigned.
    if (Result r = copy->setTime(t - m_timeS)) {
        delete copy;
        return nest(r, 2);
    }
    bool keep = true;
    const uint8_t status = copy->status();
    const bool useOverride = m_buildPrm.exportMode != 0;
    if (isNoteOnEvent(*copy)) {
        keep = !onCrashList(copy->data1());
    } else if (isNoteOffEvent(*copy)) {
        const NoteRecord& rec = m_notes[copy->data1() & 0x7F];
        // Lets a note-off through only if an open stroke of the note stands in the section;
        // otherwise it would end a note that was never struck.
        keep = !rec.carried && rec.count > 0 && rec.velocity > 0;
    } else if (status == kControlChange) {
        if (copy->data1() == 3) {
            keep = false;
        } else if (useOverride && m_part < kNoPart) {
            // The mixer's answer: kind 1 drops the controller, kind 2 puts in the mixer's value,
            // and any other kind leaves the song's.
            uint8_t kind = 0;
            uint32_t value = 0;
            m_mixer.getEventOverride(m_kind, m_part, kControlChange, copy->data1(), true, kind, value);
            if (kind == 1)
                keep = false;
            else if (kind == 2 && value < 0x80)
                discard(copy->setDataBytes(copy->data1(), uint8_t(value), 0, 0), "infallible");
        }
    } else if (status == kProgramChange) {
        // Unlike a controller, a program change asks the mixer for part 16 too:
        // it drops a voice change on a channel that plays no part here.
        if (useOverride && m_part != kNeverOverridden) {
            uint8_t kind = 0;
            uint32_t value = 0;
            m_mixer.getEventOverride(m_kind, m_part, kProgramChange, 0, true, kind, value);
            keep = kind != 1;
        }
    } else if (status == kMeta) {
        switch (copy->metaType()) {
        // Markers and time signatures of the song are not copied, since the section brings its own
        // marker and, where needed, its own signature.
        case 0x06: case 0x58: keep = false; break;
        // The header already holds the tempo, key and chord of the first tick.
        case 0x51: keep = !m_tempoPrm.fixTempo && t != m_timeS; break;
        case 0x59: keep = t != m_timeS; break;
        case 0x7F: keep = !(t == m_timeS && m_headerChord && isChordMeta(*copy)); break;
        default: break;
        }
    }
    if (!keep || (status == kMeta && copy->metaType() == 0x2F)) {
        // The end-of-track is placed by the caller at the section's length.
        delete copy;
        return kOk;
    }
    // Only events that passed the filters get here, so the output's setup doesn't claim settings
    // that were dropped.
    if (Result r = CSmfUtil::applyEventToSetup(copy, m_buildPrm.setup)) {
        delete copy;
        return nest(r, 11);
    }
    uint8_t taken = 0;
    // `taken` tells who owns the copy afterwards, on failure as well. It must be checked in both
    // cases, or the event is leaked or deleted twice.
    if (Result r = seqBuildUtil::insertStyleEvent(m_chase, m_mixer.getChConv(), copy, m_dst, taken)) {
        if (!taken)
            delete copy;
        return nest(r, 9);
    }
    if (!taken)
        delete copy;
    written = taken != 0;
    return kOk;
}

} // namespace

Result parseSMF::cutSection(uint8_t styleMode, const CSecInfo& secRecord, const CSmf& source, const CInfoSmf& info,
                            const mixerMngr& mixer, CSmf& out, CSetupData& chaseSetup, tStyleBuildPrm& buildPrm,
                            tTempoPrm& tempoPrm, const CFabricateSec* sections) const
{
    // A range the song cannot hold would be cut into garbage.
    const int64_t songEnd = info.BarLine.empty() ? int64_t(info.SongLength) : int64_t(info.BarLine.back());
    // The lower bound of 1 lets a section from tick 0 pass when the song has no length. Only the
    // start is held against the song's end; timeE may lie beyond it.
    if (secRecord.timeS < 0 || secRecord.timeE <= secRecord.timeS || secRecord.timeS >= std::max<int64_t>(songEnd, 1))
        return fail(0xF);
    // The track number serves as the channel, which has only sixteen values.
    if (source.getTrackCount() > 16)
        return fail(0xE);
    // Without a section list it is unknown whether the others share the signature, so the header
    // writes it.
    bool uniform = false;
    if (sections) {
        // A working copy, because the manager takes a pointer to a setup it could change and the
        // mixer here is const.
        CSetupData songSetup(mixer.getSetup());
        timeSigMngr ts(const_cast<CFabricateSec*>(sections), &songSetup);
        uniform = ts.isUniform();
    }
    SectionCut cut(styleMode, secRecord, source, info, mixer, m_config, chaseSetup, buildPrm, tempoPrm, uniform);
    return cut.run(out);
}

} // namespace tess
