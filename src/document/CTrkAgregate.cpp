/*
 * Resets the statistics by assigning a default object, covering every field.
 */
#include "document/CTrkAgregate.h"

namespace tess {

void CTrkAgregate::reset()
{
    *this = CTrkAgregate{};
}

} // namespace tess
