#pragma once

#include <cstddef>

namespace tess::kvsyn {

// Fixed array stored inside the owning object, so the renderer never allocates
// after construction. 16-byte aligned for the four-lane loops.
template <typename T, std::size_t N>
class CKvlibArray {
public:
    CKvlibArray() : m_items{} {}
    virtual ~CKvlibArray() = default;

    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    static constexpr std::size_t size() { return N; }

private:
    alignas(16) T m_items[N];
};

} // namespace tess::kvsyn
