// Must not compile: a dropped Result.
#include "model/ResultCode.h"

tess::Result step() { return tess::fail(1); }

void caller()
{
#ifndef TESS_DISCARD
    step();
#else
    discard(step(), TESS_DISCARD);
#endif
}
