/*
 * Plain byte accessors for one entry: a getter given a null pointer writes nothing yet returns
 * kOk, and the setters accept any value.
 */
#include "engine/CCnttData.h"

namespace tess {

Result CCnttData::getCnttSrcCh(uint8_t* out) const
{
    if (out)
        *out = m_cnttSrcCh;
    return kOk;
}

Result CCnttData::getCnttBits(uint8_t* out) const
{
    if (out)
        *out = m_cnttBits;
    return kOk;
}

Result CCnttData::setCnttSrcCh(uint8_t v)
{
    m_cnttSrcCh = v;
    return kOk;
}

Result CCnttData::setCnttBits(uint8_t v)
{
    m_cnttBits = v;
    return kOk;
}

} // namespace tess
