// The grouping driver of the chord adaptation.
#include "engine/parts/adaptChord.h"

#include "engine/parts/groupingNoteArp.h"
#include "engine/parts/groupingNoteChord.h"
#include "engine/parts/groupingNoteGrace.h"
#include "model/CEvntListAccessor.h"

#include <algorithm>
#include <limits>

namespace tess {

namespace {

constexpr uint8_t kConvStableMin11LowCut = 15;
constexpr uint8_t kLowCutNote = 48;  // notes at or below are the low notes
constexpr uint8_t kLowCutAbove = 49; // notes counted against them lie above this
constexpr uint32_t kLowCutCrowd = 2; // more note-ons than this remove the low note

int32_t clampTime(uint64_t t)
{
    return static_cast<int32_t>(std::min<uint64_t>(t, std::numeric_limits<int32_t>::max()));
}

} // namespace

adaptChord::adaptChord(const OrvathConfig* config) : m_config(config) {}

adaptChord::~adaptChord() = default;

void adaptChord::makePortamentoLinks(CEvntList& list, tPortamentoLinks& links)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        CEvnt* e = *it;
        if (e && CEvntAccessor(e).isControlChange(84)) {
            tPortamentoLink l;
            l.control = it;
            links.push_back(l);
        }
    }
}

Result adaptChord::groupNotes(CEvntList& list, int32_t from, int32_t sectionLength, const CInfoSmf& master,
                              const tTrkAssign& asgn, tAdaptGroups& out, tPortamentoLinks& links) const
{
    const auto division = static_cast<uint16_t>(std::clamp(master.division, 1, 0xFFFF));
    const uint16_t step = quantizeStepTicks(division, asgn.qntData.qntLen);
    const double ratio = quantizeRatio(asgn.qntData.qntSlitRatio);
    tQntWindow chordWindow;
    chordWindow.qntEnable = asgn.qntData.qntEnable;
    chordWindow.step = step;
    chordWindow.early = static_cast<int32_t>((ratio * 1.9) * step);
    chordWindow.late = chordWindow.early;
    const auto graceWindow = static_cast<int32_t>(ratio * step);

    const tNoteIndex index(list);
    tNoteGroups groups;
    if (const Result g = groupingNoteChord().group(index, chordWindow, groups))
        return nest8(g, 0x11);
    if (const Result h = groupingNoteGrace().group(index, graceWindow, groups))
        return nest8(h, 0x31);
    if (const Result l = groupingNoteArp().group(index, step, groups))
        return nest8(l, 0x21);
    if (const Result m = buildAdaptGroups(index, groups, from, sectionLength, out, links))
        return nest(m, 2);

    if (asgn.prmMain.conv == kConvStableMin11LowCut) {
        // Onsets of the notes above the low range, for the crowd count.
        std::vector<uint32_t> highOnsets;
        for (size_t i = 0; i < index.size(); ++i)
            if (index.isNoteOn(i) && index.event(i)->data1() > kLowCutAbove)
                highOnsets.push_back(index.event(i)->time());
        std::sort(highOnsets.begin(), highOnsets.end());
        for (tAdaptGroup& g : out)
            for (auto& n : g.notes) {
                if (n->org > kLowCutNote)
                    continue;
                const int64_t lo = std::max<int64_t>(0, int64_t{n->timeOn} - graceWindow);
                const int64_t hi = int64_t{n->timeOn} + graceWindow;
                const auto first = std::lower_bound(highOnsets.begin(), highOnsets.end(), lo);
                const auto last = std::upper_bound(highOnsets.begin(), highOnsets.end(), hi);
                if (last - first > static_cast<std::ptrdiff_t>(kLowCutCrowd))
                    n->adapt = kAdaptRemoved;
            }
    }
    linkOverlaps(out, false);
    return kOk;
}

Result adaptChord::buildAdaptGroups(const tNoteIndex& index, const tNoteGroups& groups, int32_t from,
                                    int32_t sectionLength, tAdaptGroups& out, tPortamentoLinks& links) const
{
    CEvntListAccessor acc(&index.list());
    for (const tNoteGroup& ng : groups) {
        tAdaptGroup ag;
        ag.kind = ng.kind;
        for (size_t i : ng.notes) {
            if (i >= index.size() || !index.event(i))
                continue;
            CEvnt* e = index.event(i);
            const int64_t t = e->time();
            if (t < from)
                continue;
            if (t > sectionLength)
                break;
            if (!index.isNoteOn(i))
                continue;
            if (t >= sectionLength)
                break;
            auto n = std::make_unique<tAdaptNote>();
            n->on = index.pos(i);
            n->org = e->data1();
            n->timeOn = clampTime(static_cast<uint64_t>(t));
            const size_t off = index.offOf(i);
            n->hasOff = off != tNoteIndex::kNone;
            if (n->hasOff) {
                n->off = index.pos(off);
                n->timeOff = clampTime(index.event(off)->time());
            } else {
                n->timeOff = sectionLength;
            }
            n->timeRef = n->timeOff;

            if (!links.empty()) {
                tEvPos control = index.list().end();
                tEvPos source = index.list().end();
                bool found = false;
                const tEvPos limit = n->hasOff ? n->off : index.list().end();
                if (const Result r = acc.findPortamentoSource(n->on, limit, &control, &source, &found))
                    return nest(r, 7);
                if (found) {
                    auto link = std::find_if(links.begin(), links.end(),
                                             [&](const tPortamentoLink& l) { return l.control == control; });
                    if (link != links.end()) {
                        if (link->hasNoteOn)
                            return fail(0x18);
                        if (link->hasNoteOff)
                            return fail(0x28);
                        if (link->hasNext)
                            return fail(0x38);
                        link->used = true;
                        link->hasNoteOn = true;
                        link->noteOn = n->on;
                        link->hasNoteOff = n->hasOff;
                        link->noteOff = n->off;
                        link->hasNext = true;
                        link->next = source;
                        n->hasPortamento = true;
                        n->portamento = control;
                    }
                }
            }
            ag.notes.push_back(std::move(n));
        }
        if (!ag.notes.empty())
            out.push_back(std::move(ag));
    }
    return kOk;
}

void adaptChord::linkOverlaps(tAdaptGroups& groups, bool bothWays)
{
    std::vector<tAdaptNote*> flat;
    for (tAdaptGroup& g : groups)
        for (auto& n : g.notes)
            flat.push_back(n.get());
    for (size_t i = 0; i < flat.size(); ++i) {
        tAdaptNote* s = flat[i];
        if (s->adapt == kAdaptRemoved)
            continue;
        for (size_t j = i + 1; j < flat.size(); ++j) {
            tAdaptNote* p = flat[j];
            if (p->adapt == kAdaptRemoved || p->timeOn >= s->timeOff)
                continue;
            s->crossover.push_back(p);
            if (bothWays)
                p->crossover.push_back(s);
        }
    }
}

} // namespace tess
