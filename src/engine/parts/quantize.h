#pragma once
// Moves note onsets onto a rhythmic grid: the choice of the grid that fits a
// whole song, and the quantising of a song or of a section image channel by
// channel. Stateless; every call builds and frees its own working copies and
// leaves the source image untouched. Runs on the caller's thread.
#include "document/CInfoSmf.h"
#include "document/CodeMaps.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tess {

// A grid whose step may be a fraction of a tick (triplets at divisions that
// are not multiples of 3): point k lies at floor(k * num / den).
struct tQntGrid {
    uint64_t num = 480;
    uint64_t den = 480;

    // The exact grid of a window's step at this division; a step that is no
    // length index's gives a grid of whole steps.
    static tQntGrid fromWindow(int32_t division, const tQntWindow& window);
    // fromWindow keeps the fraction in lowest terms, so that whole-tick
    // steps (den 1) need no division here.
    uint64_t point(uint64_t k) const { return den == 1 ? k * num : k * num / den; }
    // Index of the cell [point(k), point(k + 1)) holding t.
    uint64_t cellOf(uint64_t t) const { return den == 1 ? t / num : ((t + 1) * den - 1) / num; }
};

class quantize {
public:
    // Number of candidate grids chooseGrid tries: 12 lengths x 3 offsets.
    static constexpr int kLengths = 12;
    static constexpr int kOffsets = 3;
    // What chooseGrid answers when no candidate could be evaluated: the
    // default setting's "8th" and "backward".
    static constexpr uint8_t kDefaultLength = 4;
    static constexpr uint8_t kDefaultOffset = 1;

    // `progress` is called once before each candidate of the grid search;
    // without one the engine's progress report is.
    explicit quantize(std::function<void()> progress = {});
    virtual ~quantize();

    // Best length index (0..11) for the song, and its offset ratio (0..2).
    // When the song cannot be evaluated at all the default grid is answered
    // and `failure`, when given, receives the code.
    uint8_t chooseGrid(const CSmf& song, const CInfoSmf& master, const tQntData& setting,
                       uint8_t& offsetRatio, Result* failure = nullptr) const;
    // A 16-track copy of the song (one track per channel) with every note
    // quantised by one window made from `setting`.
    Result quantizeSong(const CSmf& song, CSmf& output, const CInfoSmf& master,
                        const tQntData& setting) const;
    // quantizeSong in two steps, for callers that want several copies of
    // one song: the merged copy of the song's tracks (one track, time order),
    // a copy of such a merged track, and the rest of quantizeSong on a merged
    // copy, which the output takes over.
    static Result mergeSong(const CSmf& song, std::unique_ptr<CTrk>& merged);
    static Result copyMerged(const CTrk& merged, std::unique_ptr<CTrk>& copy);
    Result quantizeMerged(const CSmf& song, std::unique_ptr<CTrk> merged, CSmf& output, const CInfoSmf& master,
                          const tQntData& setting) const;
    // A 16-track copy of a 16-track section image, channel i quantised with
    // windows[i] (a clear enable byte leaves the channel as it is).
    Result quantizeSection(const CSmf& section, const CInfoSmf& master,
                           const std::array<tQntWindow, 16>& windows, CSmf& output) const;

    // Steps, open for tests. Onsets are the note-on times of one merged
    // track, ascending.
    struct tScores {
        double deviation = 0;
        double coverage = 0;
        double capture = 0;
    };
    using tScoreTable = std::array<std::array<tScores, kOffsets>, kLengths>;
    using tOkTable = std::array<std::array<bool, kOffsets>, kLengths>;
    // The grid choice from the 36 evaluations (ok: the evaluation succeeded);
    // returns the length index and writes the offset ratio.
    static uint8_t chooseFromScores(tScoreTable scores, const tOkTable& ok, uint8_t& offsetRatio);
    static Result collectOnsets(const CSmf& song, std::vector<uint32_t>& onsets);
    static Result evaluateGrid(const std::vector<uint32_t>& onsets, const tQntWindow& window,
                               const tQntGrid& grid, const CInfoSmf& master, tScores& out);
    static double scoreDeviation(const std::vector<uint32_t>& onsets, const tQntGrid& grid);
    static Result scoreCoverage(const std::vector<uint32_t>& onsets, const tQntWindow& window,
                                const tQntGrid& grid, const CInfoSmf& master, double& coverage);
    static double scoreCapture(const std::vector<uint32_t>& onsets, const tQntWindow& window,
                               const tQntGrid& grid);
    // Quantises one track in place (event times change, the list order not).
    static Result quantizeTrack(CTrk& track, const CInfoSmf& master, const tQntWindow& window);

    // The nearest grid point of t and whether the window captures t there.
    struct tSnap {
        uint64_t point = 0;
        bool above = false;
        bool captured = false;
        uint64_t cellStep = 0;
    };
    static tSnap snap(uint64_t t, const tQntWindow& window, const tQntGrid& grid);

private:
    // Equal onsets side by side, as one time and how many there are.
    struct tOnsetRun {
        uint32_t time = 0;
        uint32_t count = 0;
    };
    static void collectRuns(const std::vector<uint32_t>& onsets, std::vector<tOnsetRun>& runs);
    static Result evaluateRuns(const std::vector<tOnsetRun>& runs, size_t onsetCount, const tQntWindow& window,
                               const tQntGrid& grid, const CInfoSmf& master, tScores& out);
    using tEvents = std::vector<CEvnt*>;
    static Result quantizeEvents(tEvents& events, const std::vector<uint32_t>& barLines,
                                 const tQntWindow& window, const tQntGrid& grid);
    static Result quantizeNote(tEvents& events, size_t pos, const tQntWindow& window,
                               const tQntGrid& grid, size_t& handedBack, bool& skipped);
    static Result moveEvents(tEvents& events, size_t first, size_t end, uint32_t g);

    std::function<void()> m_progress;
};

} // namespace tess
