/*
 * Reads and writes the song's signature and the sections' own through two borrowed objects, so a
 * change lands directly in the caller's data. A section query falls back to the song's signature
 * when the section list reports a failure.
 */
#include "document/timeSigMngr.h"

namespace tess {

tTimeSig timeSigMngr::getSongTimeSignature() const
{
    return m_setup->timeSig();
}

void timeSigMngr::setSongTimeSignature(const tTimeSig& ts)
{
    m_setup->setTimeSig(ts);
}

void timeSigMngr::setAllTimeSignature(const tTimeSig& ts)
{
    setSongTimeSignature(ts);
    m_sections->setAllSecTimeSignature(ts);
}

tTimeSig timeSigMngr::getSecTimeSignature(uint32_t kind) const
{
    tTimeSig ts{0, 4, 4};
    if (m_sections->getSecTimeSignature(kind, ts) != 0)
        return getSongTimeSignature();
    return ts;
}

int32_t timeSigMngr::setSecTimeSignature(const tTimeSig& ts, uint32_t kind)
{
    return m_sections->setSecTimeSignature(ts, kind);
}

bool timeSigMngr::isUniform() const
{
    const tTimeSig song = getSongTimeSignature();
    // Kinds without a section are skipped, so a list with no sections counts as uniform.
    for (uint32_t kind = 0; kind < 20; ++kind) {
        const CSecInfo* s = m_sections->findSecInfo(kind);
        if (s != nullptr && (s->tsNumerator != song.numerator || s->tsDenominator != song.denominator))
            return false;
    }
    return true;
}

} // namespace tess
