#pragma once
// Standard scores of a set of values: mean 50, one population standard
// deviation 10. The analysis compares channels, bars and similarity matrices
// with them; below 45 reads as low, above 55 as high.
#include <cstddef>
#include <vector>

namespace tess {

struct tStdDevStats {
    double sum = 0.0;
    int count = 0;
    double mean = 0.0;
    double sd = 0.0; // population standard deviation
};

class standardDeviation {
public:
    using Row = std::vector<double>;

    standardDeviation() = default;
    virtual ~standardDeviation() = default;

    // Appends one score per value, in input order. An empty list gives zero
    // statistics and no scores.
    void calc(const Row& values, Row& scores, tStdDevStats& stats) const;
    // The same over values[first..last]; nothing changes (not even `stats`)
    // when either index lies outside the list. first > last selects nothing.
    void calcRange(const Row& values, long first, long last, Row& scores, tStdDevStats& stats) const;
    // All rows pooled; one score row per input row, as long as its input.
    void calcPooled(const std::vector<Row>& rows, std::vector<Row>& scores, tStdDevStats& stats) const;
    // Pooled scores of the square block rows and columns first..last, appended
    // as last - first + 1 rows; same range rule as calcRange.
    void calcMatrixRange(const std::vector<Row>& matrix, long first, long last, std::vector<Row>& scores,
                         tStdDevStats& stats) const;

    static double score(double value, const tStdDevStats& stats)
    {
        return stats.sd > 0.0 ? (value - stats.mean) * 10.0 / stats.sd + 50.0 : 50.0;
    }
};

} // namespace tess
