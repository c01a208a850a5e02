#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"

#include <algorithm>
#include <bit>
#include <map>
#include <unordered_map>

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
    std::vector<std::vector<Merge>> merges;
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

void analyzeSMFbyDrumAlliance2::findSimilarPatterns(std::vector<std::vector<Merge>>& merges) const
{
    merges.assign(tables.size(), {});
    bool seen[128] = {};
    for (std::size_t r = 0; r < tables.size(); ++r) {
        const NoteTable& t = tables[r];
        // Only the lowest channel that plays a note number is merged.
        if (seen[t.note])
            continue;
        seen[t.note] = true;
        std::map<int32_t, int32_t> intoCount; // merges recorded per to-label
        const auto& dict = t.dictionary;
        for (std::size_t p = 0; p < dict.size(); ++p) {
            if (dict[p] == 0)
                continue;
            for (std::size_t q = 0; q < dict.size(); ++q) {
                if (q == p || std::popcount(dict[p] ^ dict[q]) > maxPatternDistance)
                    continue;
                const int32_t variant = ++intoCount[static_cast<int32_t>(p)];
                merges[r].push_back({static_cast<int32_t>(q), static_cast<int32_t>(p), variant});
            }
        }
    }
}

void analyzeSMFbyDrumAlliance2::mergeSimilarPatterns(const std::vector<std::vector<Merge>>& merges)
{
    for (std::size_t r = 0; r < tables.size(); ++r) {
        const auto& list = merges[r];
        if (list.empty())
            continue;
        // Positions of the merges by from-label: a walk through the list in
        // order jumps from one matching merge to the next.
        std::unordered_map<int32_t, std::vector<std::size_t>> byFrom;
        for (std::size_t i = 0; i < list.size(); ++i)
            byFrom[list[i].from].push_back(i);
        // The walk depends only on the starting label: resolve each once.
        std::unordered_map<int32_t, std::pair<int32_t, int32_t>> resolved;
        NoteTable& t = tables[r];
        for (std::size_t b = 0; b < barCount; ++b) {
            const int32_t start = t.label[b];
            auto it = resolved.find(start);
            if (it == resolved.end()) {
                int32_t label = start, sub = t.subLabel[b];
                std::size_t pos = 0;
                for (;;) {
                    auto f = byFrom.find(label);
                    if (f == byFrom.end())
                        break;
                    auto next = std::lower_bound(f->second.begin(), f->second.end(), pos);
                    if (next == f->second.end())
                        break;
                    label = list[*next].to;
                    sub = list[*next].variant;
                    pos = *next + 1;
                }
                it = resolved.emplace(start, std::make_pair(label, sub)).first;
            }
            t.label[b] = it->second.first;
            t.subLabel[b] = it->second.second;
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
