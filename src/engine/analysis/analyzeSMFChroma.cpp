// The chroma step of the section analysis: repeated passages in harmony and
// melody, as weighted copies of the rhythm runs that cover them.
#include "engine/analysis/ChromaSimilarity.h"
#include "engine/analysis/analyzeSMF.h"

#include <algorithm>

namespace tess {

// Needs the song as well as its information, so the driver calls it only with a non-null song.
// Drums count towards the bar energy E but not towards the distance matrix, which compares
// accompaniment and melody alone.
void analyzeSMF::findChromaRegions(const std::vector<tRhythmRun>& rhythmRuns, std::vector<tRhythmRun>& regions)
{
    const CInfoSmf& info = *smfInfo;
    Velbrook::tBeatChroma accomp, melody, drums;
    Velbrook::ChromaVectorExtractor(song, &info).extract(accomp, melody, drums);

    auto normalised = [&](const Velbrook::tBeatChroma& t) {
        std::vector<double> e = ChromaSimilarity::barEnergy(t, info.BarLine, info.division);
        double top = e.empty() ? 0.0 : *std::max_element(e.begin(), e.end());
        // An empty or silent part would otherwise divide by zero; with 1.0 its energies stay zero.
        if (top == 0.0)
            top = 1.0;
        for (double& x : e)
            x /= top;
        return e;
    };
    const std::vector<double> eA = normalised(accomp), eM = normalised(melody), eD = normalised(drums);
    std::vector<double> E;
    // The parts can be mixed only bar by bar; if their lengths differ, E stays empty. Bar energies
    // of 1.0, 0.5 and 0 give 0.5 + 0.15 + 0 = 0.65.
    if (eA.size() == eM.size() && eM.size() == eD.size())
        for (std::size_t i = 0; i < eA.size(); ++i)
            E.push_back(0.5 * eA[i] + 0.3 * eM[i] + 0.2 * eD[i]);

    const tBarMatrix dA = ChromaSimilarity::barDistanceMatrix(accomp, info.BarLine, info.division);
    const tBarMatrix dM = ChromaSimilarity::barDistanceMatrix(melody, info.BarLine, info.division);
    const tBarMatrix M = ChromaSimilarity::combineDistances(dA, dM, 0.3, 0.7);
    const std::vector<int32_t> repeatBars = ChromaSimilarity::findRepeatBars(M, E, 0.2, 0.5);

    ChromaSimilarity::regionsFromRuns(repeatBars, rhythmRuns, E, regions);
}

} // namespace tess
