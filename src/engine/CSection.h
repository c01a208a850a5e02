#pragma once
// One "CSEG" of a "CASM" chunk: the names of the style sections it applies
// to (its "Sdec") and the section's channel tables and "Cntt" entries, which
// it owns.
#include "engine/CCnttData.h"
#include "engine/CCtabData.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

class CSection {
public:
    CSection() = default;
    CSection(const CSection&) = delete;
    CSection& operator=(const CSection&) = delete;
    virtual ~CSection();

    // Deep copy; null entries of the other section are skipped.
    CSection& copyFrom(const CSection& other);

    // Take ownership; null gives 0x80000001.
    Result addCtab(CCtabData* table);
    Result addCntt(CCnttData* entry);
    template <class T>
    static Result deleteEntries(std::vector<T*>& list)
    {
        for (T* p : list)
            delete p;
        list.clear();
        return kOk;
    }
    Result clear();

    Result setNames(const std::vector<std::string>& names);
    Result getNames(std::vector<std::string>* names) const;
    const std::vector<std::string>& names() const noexcept { return m_names; }

    // The names joined by single commas; empty names before the first
    // character leave no trace.
    Result getSdecText(std::vector<uint8_t>* out) const;
    // Splits at "," and drops empty names; blanks stay. Null or empty text
    // gives 0x80000001.
    Result parseSdecText(const uint8_t* text, uint32_t length);

    // First table of that source channel, or null.
    CCtabData* findCtabBySrcCh(uint8_t channel) const;
    const std::vector<CCtabData*>& getCtabList() const noexcept { return m_tables; }
    const std::vector<CCnttData*>& getCnttList() const noexcept { return m_cntts; }

private:
    std::vector<std::string> m_names;
    std::vector<CCtabData*> m_tables; // owned, file order
    std::vector<CCnttData*> m_cntts;  // owned, file order
};

} // namespace tess
