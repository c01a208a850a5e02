/*
 * Puts channel-table records back to their defaults through one shared helper, which also widens
 * the note limits to 0..127.
 */
#include "document/tCTabPrm.h"

namespace tess {

namespace {

void initRange(tCTabPrm& p, uint8_t ctab)
{
    p.ctab = ctab;
    p.conv = 0;
    p.convAdjust = 0;
    p.HiKey = 7;
    p.LoLim = 0;
    p.HiLim = 127;
}

} // namespace

tCTabPrm::~tCTabPrm() = default;

void tCTabPrm::init()
{
    initRange(*this, 13);
}

void tCTabPrmLo::init()
{
    initRange(*this, 0);
}

void tCTabPrmHi::init()
{
    initRange(*this, 0);
}

} // namespace tess
