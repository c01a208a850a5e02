// Adapted note resolution: collisions, write-back of pitches, removals and
// cuts, portamento clean-up and the final order of the channel's events.
#include "engine/parts/adaptChord.h"

#include "model/CEvntListAccessor.h"

#include <algorithm>

namespace tess {

namespace {

bool isNoteOffEvent(const CEvnt* e)
{
    return e->status() == 0x80 || (e->status() == 0x90 && e->data2() == 0);
}

} // namespace

bool adaptChord::compareEventOrder(const CEvnt* a, const CEvnt* b)
{
    if (a->time() != b->time())
        return a->time() < b->time();
    return isNoteOffEvent(a) && !isNoteOffEvent(b);
}

Result adaptChord::resolve(tAdaptGroups& groups, int32_t /*sectionEnd*/, CEvntList& list, tPortamentoLinks& links)
{
    if (groups.empty())
        return fail(1);
    std::vector<tAdaptNote*> flat;
    for (tAdaptGroup& g : groups)
        for (auto& n : g.notes)
            flat.push_back(n.get());
    if (const Result c = resolveAndApply(list, flat, links))
        return nest(c, 2);
    return kOk;
}

Result adaptChord::resolveAndApply(CEvntList& list, const std::vector<tAdaptNote*>& flat, tPortamentoLinks& links)
{
    resolveCollisions(flat);
    if (const Result b = applyPitches(flat))
        return nest(b, 2);
    if (const Result c = applyRemovals(list, flat, links))
        return nest(c, 3);
    if (const Result d = cleanPortamento(list, flat, links))
        return nest(d, 6);
    std::vector<CEvnt*> events(list.begin(), list.end());
    events.erase(std::remove(events.begin(), events.end(), nullptr), events.end());
    std::stable_sort(events.begin(), events.end(), compareEventOrder);
    std::copy(events.begin(), events.end(), list.begin());
    list.resize(events.size());
    return kOk;
}

void adaptChord::resolveCollisions(const std::vector<tAdaptNote*>& flat)
{
    for (size_t j = 0; j < flat.size(); ++j) {
        int32_t pj = 0;
        if (!flat[j]->resultPitch(pj))
            continue;
        for (size_t k = j + 1; k < flat.size(); ++k) {
            if (flat[k]->timeOn >= flat[j]->timeOff)
                break;
            int32_t pk = 0;
            if (flat[k]->resultPitch(pk) && pk == pj)
                flat[j]->collision.push_back(flat[k]);
        }
    }
    for (tAdaptNote* n : flat)
        handleCollisions(*n);
}

void adaptChord::handleCollisions(tAdaptNote& n)
{
    std::vector<tAdaptNote*> l;
    for (tAdaptNote* c : n.collision)
        if (!c->isRemoved() && c->timeOn < n.timeRef)
            l.push_back(c);
    if (n.isRemoved()) {
        for (tAdaptNote* c : l)
            handleCollisions(*c);
        return;
    }
    for (tAdaptNote* c : l) {
        if (c->isRemoved())
            continue;
        if (c->timeOff > n.timeOff) {
            if (n.timeOn < c->timeOn - 1 && c->timeOn != 0) {
                n.adapt = static_cast<uint8_t>(n.adapt | kAdaptShortened);
                n.timeRef = c->timeOn - 1;
            } else {
                n.adapt = static_cast<uint8_t>(n.adapt | kAdaptRemoved);
            }
            return;
        }
        c->adapt = static_cast<uint8_t>(c->adapt | kAdaptRemoved);
    }
}

Result adaptChord::applyPitches(const std::vector<tAdaptNote*>& flat)
{
    for (tAdaptNote* n : flat) {
        CEvnt* on = *n->on;
        if (!on)
            return nest(fail(1), 1);
        if (n->isRemoved())
            continue;
        int32_t target = on->data1();
        if (n->adapt & kAdaptKeep)
            target = n->org + n->offset;
        if (n->adapt & kAdaptUp) {
            if (n->up == tAdaptNote::kNoNote)
                return fail(2);
            target = n->up;
        } else if (n->adapt & kAdaptLow) {
            if (n->low == tAdaptNote::kNoNote)
                return fail(3);
            target = n->low;
        }
        // Never write what is no note number.
        if (target < 0 || target > 127 || target == on->data1())
            continue;
        const auto t = static_cast<uint8_t>(target);
        uint8_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        if (const Result r = on->getDataBytes(&d1, &d2, &d3, &d4))
            return nest(r, 1);
        if (const Result e = on->setDataBytes(t, d2, d3, d4))
            return nest(e, 4);
        // The note-off may lie beyond the list.
        if (n->hasOff && *n->off) {
            if (const Result g = (*n->off)->setDataBytes(t, 0, d3, d4))
                return nest(g, 5);
        }
        if (n->hasPortamento && *n->portamento) {
            if (const Result r = (*n->portamento)->setDataBytes(84, t, 0, 0))
                return nest(r, 6);
        }
    }
    return kOk;
}

Result adaptChord::applyRemovals(CEvntList& list, const std::vector<tAdaptNote*>& flat, tPortamentoLinks& links)
{
    auto clearLink = [](tPortamentoLink& l) {
        l.used = false;
        l.hasNoteOn = l.hasNoteOff = l.hasNext = false;
    };
    std::vector<CEvnt*> doomed;
    for (tAdaptNote* n : flat) {
        if (n->isRemoved()) {
            doomed.push_back(*n->on);
            if (n->hasOff)
                doomed.push_back(*n->off);
            // No link may keep an event that is about to go.
            for (tPortamentoLink& l : links)
                if ((l.hasNext && l.next == n->on) || (l.hasNoteOn && l.noteOn == n->on) ||
                    (n->hasOff && l.hasNoteOff && l.noteOff == n->off) ||
                    (n->hasPortamento && l.control == n->portamento))
                    clearLink(l);
        } else if (n->adapt & kAdaptShortened) {
            if (n->hasOff && *n->off) {
                if (const Result a = (*n->off)->setTime(static_cast<uint32_t>(std::max(n->timeRef, 0))))
                    return nest(a, 1);
            }
            if (n->hasPortamento && *n->portamento && int64_t{(*n->portamento)->time()} >= n->timeRef)
                n->hasPortamento = false;
        }
    }
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    for (auto it = list.begin(); it != list.end();) {
        if (std::binary_search(doomed.begin(), doomed.end(), *it)) {
            delete *it;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    return kOk;
}

Result adaptChord::cleanPortamento(CEvntList& list, const std::vector<tAdaptNote*>& flat, tPortamentoLinks& links)
{
    CEvntListAccessor acc(&list);
    for (tPortamentoLink& l : links) {
        const CEvnt* control = *l.control;
        bool atEdge = false;
        if (l.used) {
            const uint32_t t = control->time();
            atEdge = (l.hasNoteOn && (*l.noteOn)->time() == t) || (l.hasNoteOff && (*l.noteOff)->time() == t) ||
                     (l.hasNext && (*l.next)->time() == t);
        }
        if (l.used && !atEdge)
            continue;
        if (l.used && l.hasNoteOn) {
            auto owner = std::find_if(flat.begin(), flat.end(), [&](const tAdaptNote* n) { return n->on == l.noteOn; });
            if (owner == flat.end())
                return fail(0x11);
            (*owner)->hasPortamento = false;
        }
        if (const Result a = acc.removeEqualEvent(control))
            return nest(a, 2);
        l.used = false;
    }
    return kOk;
}

} // namespace tess
