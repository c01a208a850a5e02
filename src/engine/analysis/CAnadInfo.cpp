/*
 * Empties the analysis results and carries their section list to and from XML; the other members
 * are reset by clear() but take no part in either XML direction.
 */
#include "engine/analysis/CAnadInfo.h"

namespace tess {

CAnadInfo::~CAnadInfo() = default;

void CAnadInfo::clear()
{
    anadValues = tAnadValues{};
    valuePairs.clear();
    fabriSec.clear();
    barFlags.resize(0);
    drumBarLabels.clear();
    chSuiteList.clear();
    chSuiteOrder.clear();
    rhythmFillMarks.clear();
    labelRecords.clear();
    rhythmRuns.clear();
}

Result CAnadInfo::writeXml(tXmlLines& out) const
{
    out.open("anadInfo");
    tXmlLines child;
    const Result e = fabriSec.writeXml(child);
    // On failure the lines so far stay, without the end line.
    xmllines::appendIndented(out, std::move(child));
    if (failed(e))
        return nest(e, 3);
    out.close("anadInfo");
    return kOk;
}

Result CAnadInfo::readFabSecXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        // An element with another name or without children is passed over, so neither counts as an
        // error.
        if (child.name != "fabSec" || child.children.empty())
            continue;
        // Sections taken in before the failing element are not undone here.
        if (const Result e = fabriSec.readXml(child.children); failed(e))
            return nest(e, 1);
    }
    return kOk;
}

} // namespace tess
