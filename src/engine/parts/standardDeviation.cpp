/*
 * Computes sum, mean and population deviation in two passes, then scores each value against them.
 * The range and matrix calls copy their selection and pass it to calc or calcPooled. Scores are
 * appended to what the caller's list holds, while stats is overwritten.
 */
#include "engine/parts/standardDeviation.h"

#include <cmath>
#include <utility>

namespace tess {

namespace {

// Checks each index by itself, not their order; an empty list refuses every index.
bool outside(long first, long last, std::size_t size)
{
    const long n = static_cast<long>(size);
    return last < 0 || last >= n || first < 0 || first >= n;
}

// For 2, 4, 6 the mean is 4, the squares add up to 8 and sd is about 1.63, so 6 scores about 62.2.
void statsOf(const double* values, std::size_t n, tStdDevStats& stats)
{
    stats = tStdDevStats{};
    for (std::size_t i = 0; i < n; ++i)
        stats.sum += values[i];
    stats.count = static_cast<int>(n);
    if (n == 0)
        return;
    stats.mean = stats.sum / static_cast<double>(n);
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = stats.mean - values[i];
        squares += d * d;
    }
    stats.sd = std::pow(squares / static_cast<double>(n), 0.5);
}

} // namespace

void standardDeviation::calc(const Row& values, Row& scores, tStdDevStats& stats) const
{
    statsOf(values.data(), values.size(), stats);
    scores.reserve(scores.size() + values.size());
    for (double v : values)
        scores.push_back(score(v, stats));
}

void standardDeviation::calcRange(const Row& values, long first, long last, Row& scores,
                                  tStdDevStats& stats) const
{
    if (outside(first, last, values.size()))
        return;
    // Stays empty when first > last; calc then zeroes stats and appends nothing.
    Row selected;
    if (first <= last)
        selected.assign(values.begin() + first, values.begin() + last + 1);
    calc(selected, scores, stats);
}

void standardDeviation::calcPooled(const std::vector<Row>& rows, std::vector<Row>& scores,
                                   tStdDevStats& stats) const
{
    Row pooled;
    std::size_t total = 0;
    for (const Row& r : rows)
        total += r.size();
    pooled.reserve(total);
    for (const Row& r : rows)
        pooled.insert(pooled.end(), r.begin(), r.end());
    statsOf(pooled.data(), pooled.size(), stats);
    // A second walk, because no value can be scored before the statistics of all rows are
    // complete.
    for (const Row& r : rows) {
        Row out;
        out.reserve(r.size());
        for (double v : r)
            out.push_back(score(v, stats));
        scores.push_back(std::move(out));
    }
}

void standardDeviation::calcMatrixRange(const std::vector<Row>& matrix, long first, long last,
                                        std::vector<Row>& scores, tStdDevStats& stats) const
{
    if (outside(first, last, matrix.size()))
        return;
    std::vector<Row> block;
    for (long r = first; r <= last; ++r) {
        const Row& src = matrix[static_cast<std::size_t>(r)];
        Row row;
        // Columns missing from a short row enter as 0.0 and count towards the mean and deviation.
        for (long c = first; c <= last; ++c)
            row.push_back(static_cast<std::size_t>(c) < src.size() ? src[static_cast<std::size_t>(c)] : 0.0);
        block.push_back(std::move(row));
    }
    calcPooled(block, scores, stats);
}

} // namespace tess
