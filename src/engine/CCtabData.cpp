/*
 * Copies the byte-array fields of a channel table in and out and keeps the count of special pairs
 * in step with the pairs written. The named getters and setters only choose a field and its fill
 * byte; the two templates do the checking and clamping. Both templates are defined here, so code
 * in other files reaches these arrays through the named methods.
 */
#include "engine/CCtabData.h"

#include <algorithm>
#include <cstring>

namespace tess {

template <size_t N>
Result CCtabData::getBytes(const std::array<uint8_t, N>& a, uint8_t* buffer, uint32_t* length)
{
    // The null test on length has to come before the read through it.
    if (!buffer || !length || *length == 0)
        return fail(1);
    const uint32_t n = std::min<uint32_t>(*length, N);
    std::memcpy(buffer, a.data(), n);
    *length = n;
    return kOk;
}

template <size_t N>
Result CCtabData::setBytes(std::array<uint8_t, N>& a, uint8_t fill, const uint8_t* buffer, uint32_t length)
{
    // Refused before the fill, so a bad call leaves the field as it was.
    if (!buffer || length == 0)
        return fail(1);
    // Clears what a shorter input would leave behind: "Bass" with length 4 over an older
    // eight-letter name gives "Bass" and four blanks.
    a.fill(fill);
    std::memcpy(a.data(), buffer, std::min<uint32_t>(length, N));
    return kOk;
}

Result CCtabData::getChunkId(uint8_t* buffer, uint32_t* length) const { return getBytes(m_chunkId, buffer, length); }
Result CCtabData::getName(uint8_t* buffer, uint32_t* length) const { return getBytes(m_name, buffer, length); }
Result CCtabData::getNoteMute(uint8_t* buffer, uint32_t* length) const { return getBytes(m_noteMute, buffer, length); }
Result CCtabData::getChordMute(uint8_t* buffer, uint32_t* length) const
{
    return getBytes(m_chordMute, buffer, length);
}
Result CCtabData::getExt2(uint8_t* buffer, uint32_t* length) const { return getBytes(m_ext2, buffer, length); }
Result CCtabData::getSpecialWord(uint8_t* buffer, uint32_t* length) const
{
    return getBytes(m_specialWord, buffer, length);
}

Result CCtabData::setChunkId(const uint8_t* buffer, uint32_t length) { return setBytes(m_chunkId, ' ', buffer, length); }
Result CCtabData::setName(const uint8_t* buffer, uint32_t length) { return setBytes(m_name, ' ', buffer, length); }
Result CCtabData::setNoteMute(const uint8_t* buffer, uint32_t length) { return setBytes(m_noteMute, 0, buffer, length); }
Result CCtabData::setChordMute(const uint8_t* buffer, uint32_t length)
{
    return setBytes(m_chordMute, 0, buffer, length);
}
Result CCtabData::setExt2(const uint8_t* buffer, uint32_t length) { return setBytes(m_ext2, 0, buffer, length); }
Result CCtabData::setSpecialWord(const uint8_t* buffer, uint32_t length)
{
    return setBytes(m_specialWord, 0, buffer, length);
}

Result CCtabData::setSpecialFirst(uint32_t index, uint8_t v)
{
    // An index of 4 or more returns here, before the count is touched, which also keeps index + 1
    // within a byte.
    if (const Result e = setAt(m_specialFirst, index, v))
        return e;
    // Raises the count but never lowers it: index 2 on a count of 0 gives 3, so pairs 0 and 1
    // count as used with whatever they hold, while index 0 on a count of 4 leaves 4.
    m_specialCount = std::max<uint8_t>(m_specialCount, uint8_t(index + 1));
    return kOk;
}

Result CCtabData::setSpecialSecond(uint32_t index, uint8_t v)
{
    if (const Result e = setAt(m_specialSecond, index, v))
        return e;
    m_specialCount = std::max<uint8_t>(m_specialCount, uint8_t(index + 1));
    return kOk;
}

} // namespace tess
