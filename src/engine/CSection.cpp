/*
 * Holds a section's channel tables, its Cntt entries and its list of names. Both pointer lists own
 * their objects: the add methods take them over, copyFrom duplicates them, and clear and the
 * destructor delete them. The names travel as one comma-separated text, built by getSdecText and
 * split by parseSdecText.
 */
#include "engine/CSection.h"

#include <new>

namespace tess {

CSection::~CSection()
{
    discard(deleteEntries(m_tables), "cleanup");
    discard(deleteEntries(m_cntts), "cleanup");
}

CSection& CSection::copyFrom(const CSection& other)
{
    if (&other == this)
        return *this; // deleting our own tables first would lose them
    discard(deleteEntries(m_tables), "cleanup");
    for (const CCtabData* t : other.m_tables) {
        // Null entries are dropped, so positions in the copy can differ from those in the source.
        if (!t)
            continue;
        if (CCtabData* copy = new (std::nothrow) CCtabData(*t))
            m_tables.push_back(copy);
    }
    discard(deleteEntries(m_cntts), "cleanup");
    for (const CCnttData* c : other.m_cntts) {
        if (!c)
            continue;
        if (CCnttData* copy = new (std::nothrow) CCnttData(*c))
            m_cntts.push_back(copy);
    }
    m_names = other.m_names;
    return *this;
}

// Ownership passes to the section, so the table must come from new and be added only once.
Result CSection::addCtab(CCtabData* table)
{
    if (!table)
        return fail(1);
    m_tables.push_back(table);
    return kOk;
}

Result CSection::addCntt(CCnttData* entry)
{
    if (!entry)
        return fail(1);
    m_cntts.push_back(entry);
    return kOk;
}

Result CSection::clear()
{
    // The nested number tells which list failed, 1 for tables and 2 for Cntt entries; the names
    // are cleared only after both succeed.
    if (const Result e = deleteEntries(m_tables))
        return nest(e, 1);
    if (const Result e = deleteEntries(m_cntts))
        return nest(e, 2);
    m_names.clear();
    return kOk;
}

Result CSection::setNames(const std::vector<std::string>& names)
{
    m_names = names;
    return kOk;
}

Result CSection::getNames(std::vector<std::string>* names) const
{
    if (names)
        *names = m_names;
    return kOk;
}

Result CSection::getSdecText(std::vector<uint8_t>* out) const
{
    if (!out)
        return fail(1);
    out->clear();
    for (const std::string& name : m_names) {
        // Tests the output, not the position, so empty names at the front add no comma: "", "A"
        // gives "A".
        if (!out->empty())
            out->push_back(',');
        out->insert(out->end(), name.begin(), name.end());
    }
    return kOk;
}

Result CSection::parseSdecText(const uint8_t* text, uint32_t length)
{
    if (!text || length == 0)
        return fail(1);
    m_names.clear();
    uint32_t start = 0;
    // Runs one step past the end so that the last name is stored without a closing comma; the i <
    // length test keeps that step from reading text[length].
    for (uint32_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != ',')
            continue;
        // Skips empty runs: "A,,B" stores A at i = 1, nothing at 2 and B at 4.
        if (i > start)
            m_names.emplace_back(reinterpret_cast<const char*>(text + start), i - start);
        start = i + 1;
    }
    return kOk;
}

// Gives the first match in list order, or null. The section still owns the table, so the pointer
// dies with clear or copyFrom.
CCtabData* CSection::findCtabBySrcCh(uint8_t channel) const
{
    for (CCtabData* t : m_tables) {
        uint8_t ch = 0;
        if (t && t->getSrcCh(&ch) == kOk && ch == channel)
            return t;
    }
    return nullptr;
}

} // namespace tess
