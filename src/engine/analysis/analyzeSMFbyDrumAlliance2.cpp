#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"

#include <algorithm>
#include <bit>
#include <map>
#include <unordered_map>
#include <utility>

namespace tess {

analyzeSMFbyDrumAlliance2::analyzeSMFbyDrumAlliance2(const CInfoSmf* songInfo,
                                                     std::vector<CNoteAlncLabel>* drumBarLabels)
    : analyzeSMFbyDrumAllianceSupper(songInfo), out(drumBarLabels)
{
    out->clear();
    std::vector<tDrumNoteCells> cells;
    collectNoteCells(cells);
    if (cells.empty())
        return;
    labelBarPatterns(cells);
    cells.clear();
    std::vector<Resolution> merges;
    findSimilarPatterns(merges);
    mergeSimilarPatterns(merges);
    groupBars();
    assignSubLabels();
}

void analyzeSMFbyDrumAlliance2::labelBarPatterns(const std::vector<tDrumNoteCells>& cells)
{
    barCount = 0;
    for (const tDrumNoteCells& c : cells)
        barCount = std::max(barCount, c.masks.size());
    tables.resize(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        NoteTable& t = tables[r];
        t.trk = cells[r].trk;
        t.note = cells[r].note;
        t.pattern.resize(barCount);
        std::unordered_map<uint32_t, int32_t> known;
        for (std::size_t b = 0; b < barCount; ++b) {
            const uint32_t mask = cells[r].maskAt(b);
            auto [it, fresh] = known.try_emplace(mask, static_cast<int32_t>(t.dictionary.size()));
            if (fresh)
                t.dictionary.push_back(mask);
            t.pattern[b] = it->second;
        }
        t.label = t.pattern;
        t.subLabel.assign(barCount, 0);
    }
}

// The merges of a note are the pairs (q -> p) of a non-empty pattern p and
// another pattern q at most maxPatternDistance steps apart, listed by p, then
// q; a bar's label walks the list once, taking every merge whose from-label
// it holds. Walking from label q takes first the smallest p similar to q,
// then from each p the smallest similar p' above it, so the walk's end is
// found per pattern without listing the pairs (a note of thousands of
// patterns would have millions of them). A merge's variant is its rank among
// the merges into the same p.
void analyzeSMFbyDrumAlliance2::findSimilarPatterns(std::vector<Resolution>& merges) const
{
    merges.assign(tables.size(), {});
    bool seen[128] = {};
    for (std::size_t r = 0; r < tables.size(); ++r) {
        const NoteTable& t = tables[r];
        // Only the lowest channel that plays a note number is merged.
        if (seen[t.note])
            continue;
        seen[t.note] = true;
        const auto& dict = t.dictionary;
        const auto u = static_cast<int32_t>(dict.size());
        auto similar = [&](int32_t p, int32_t q) {
            return std::popcount(dict[static_cast<std::size_t>(p)] ^ dict[static_cast<std::size_t>(q)]) <=
                   maxPatternDistance;
        };
        auto nonEmpty = [&](int32_t p) { return dict[static_cast<std::size_t>(p)] != 0; };
        // From p (reached by a merge into p), the walk ends at tailEnd[p],
        // having come there from tailPrev[p] (-1: p itself is the end).
        std::vector<int32_t> tailEnd(static_cast<std::size_t>(u)), tailPrev(static_cast<std::size_t>(u), -1);
        for (int32_t p = u - 1; p >= 0; --p) {
            int32_t next = -1;
            for (int32_t q = p + 1; q < u && next < 0; ++q)
                if (nonEmpty(q) && similar(q, p))
                    next = q;
            const auto pi = static_cast<std::size_t>(p);
            if (next < 0) {
                tailEnd[pi] = p;
            } else {
                const auto ni = static_cast<std::size_t>(next);
                tailEnd[pi] = tailEnd[ni];
                tailPrev[pi] = tailPrev[ni] < 0 ? p : tailPrev[ni];
            }
        }
        Resolution& res = merges[r];
        res.label.resize(static_cast<std::size_t>(u));
        res.variant.assign(static_cast<std::size_t>(u), 0);
        bool any = false;
        for (int32_t q = 0; q < u; ++q) {
            const auto qi = static_cast<std::size_t>(q);
            res.label[qi] = q;
            int32_t first = -1;
            for (int32_t p = 0; p < u && first < 0; ++p)
                if (p != q && nonEmpty(p) && similar(p, q))
                    first = p;
            if (first < 0)
                continue;
            const auto fi = static_cast<std::size_t>(first);
            const int32_t end = tailEnd[fi];
            const int32_t from = tailPrev[fi] < 0 ? q : tailPrev[fi];
            int32_t rank = 0;
            for (int32_t x = 0; x <= from; ++x)
                if (x != end && similar(end, x))
                    ++rank;
            res.label[qi] = end;
            res.variant[qi] = rank;
            any = true;
        }
        if (!any)
            merges[r] = Resolution{};
    }
}

void analyzeSMFbyDrumAlliance2::mergeSimilarPatterns(const std::vector<Resolution>& merges)
{
    for (std::size_t r = 0; r < tables.size(); ++r) {
        const Resolution& res = merges[r];
        if (res.label.empty())
            continue;
        NoteTable& t = tables[r];
        for (std::size_t b = 0; b < barCount; ++b) {
            const auto own = static_cast<std::size_t>(t.label[b]);
            if (res.label[own] == t.label[b] && res.variant[own] == 0)
                continue;
            t.label[b] = res.label[own];
            t.subLabel[b] = res.variant[own];
        }
    }
}

bool analyzeSMFbyDrumAlliance2::growTemplate(std::vector<TemplateNote>& tmpl) const
{
    std::vector<TemplateNote> tally;
    std::vector<std::vector<std::size_t>> tallyOf(tables.size()); // tally indexes per note table
    bool inTemplate[128] = {};
    for (const TemplateNote& n : tmpl)
        inTemplate[n.note] = true;
    for (std::size_t b = 0; b < barCount; ++b) {
        if (b < out->size() && (*out)[b].label != 0)
            continue;
        // The bar must play every template note's pattern.
        bool agrees = true;
        for (const TemplateNote& n : tmpl)
            if (tables[n.table].label[b] != n.label) {
                agrees = false;
                break;
            }
        if (!agrees)
            continue;
        for (std::size_t r = 0; r < tables.size(); ++r) {
            const NoteTable& t = tables[r];
            if (inTemplate[t.note])
                continue;
            const int32_t label = t.label[b];
            const uint32_t mask = t.maskAt(b);
            bool found = false;
            for (std::size_t i : tallyOf[r]) {
                TemplateNote& e = tally[i];
                if (e.label == label) {
                    ++e.count;
                    if (e.pattern == 0)
                        e.pattern = mask;
                    found = true;
                    break;
                }
                if (e.pattern == 0)
                    ++e.count;
            }
            if (!found) {
                tallyOf[r].push_back(tally.size());
                tally.push_back({t.trk, t.note, label, 1, mask, r});
            }
        }
    }
    const TemplateNote* best = nullptr;
    for (const TemplateNote& e : tally) {
        if (tmpl.empty() && e.pattern == 0)
            continue;
        if (best == nullptr || e.count > best->count)
            best = &e;
    }
    if (best == nullptr || best->count <= 0)
        return false;
    tmpl.push_back(*best);
    return true;
}

void analyzeSMFbyDrumAlliance2::labelBarsByTemplate(const std::vector<TemplateNote>& tmpl, int32_t& g)
{
    if (out->size() < barCount)
        out->resize(barCount);
    // The first table of each note number stands for it, whatever the channel.
    std::vector<std::size_t> firstOf(128, tables.size());
    for (std::size_t r = tables.size(); r-- > 0;)
        firstOf[tables[r].note] = r;
    bool any = false;
    for (std::size_t b = 0; b < barCount; ++b) {
        CNoteAlncLabel& bar = (*out)[b];
        if (bar.label != 0)
            continue;
        int32_t mismatches = 0;
        for (const TemplateNote& n : tmpl)
            if (tables[firstOf[n.note]].label[b] != n.label)
                ++mismatches;
        if (mismatches > maxTemplateMismatches)
            continue;
        bar.label = g;
        for (const NoteTable& t : tables)
            bar.members.push_back({t.trk, t.note, 0, 0});
        any = true;
    }
    if (any)
        ++g;
}

void analyzeSMFbyDrumAlliance2::groupBars()
{
    int32_t g = 1, a = 1;
    for (;;) {
        std::vector<TemplateNote> tmpl;
        while (growTemplate(tmpl)) {
        }
        labelBarsByTemplate(tmpl, g);
        bool open = false;
        for (std::size_t b = 0; b < out->size() && !open; ++b) {
            if ((*out)[b].label != 0)
                continue;
            for (const NoteTable& t : tables)
                if (t.maskAt(b) != 0) {
                    open = true;
                    break;
                }
        }
        if (!open || a == g)
            return;
        a = g;
    }
}

void analyzeSMFbyDrumAlliance2::assignSubLabels()
{
    // A variant is the bar's (label, subLabel) of every note; numbered per
    // group in order of first appearance.
    std::map<int32_t, std::map<std::vector<int32_t>, int32_t>> variants;
    std::vector<int32_t> key(tables.size() * 2);
    for (std::size_t b = 0; b < out->size(); ++b) {
        for (std::size_t r = 0; r < tables.size(); ++r) {
            key[2 * r] = tables[r].label[b];
            key[2 * r + 1] = tables[r].subLabel[b];
        }
        CNoteAlncLabel& bar = (*out)[b];
        auto& known = variants[bar.label];
        auto it = known.try_emplace(key, static_cast<int32_t>(known.size())).first;
        bar.subLabel = it->second;
    }
}

} // namespace tess
