#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define TESS_KVLIB_HAS_MXCSR 1
#endif

namespace tess::kvsyn {

// Scope guard: flush-to-zero and denormals-are-zero on (when asked) for the
// scope, the caller's floating-point control word back afterwards.
class KvlibFtzDaz {
public:
    static constexpr unsigned kFtz = 0x8000;
    static constexpr unsigned kDaz = 0x0040;

    explicit KvlibFtzDaz(bool enable)
    {
#ifdef TESS_KVLIB_HAS_MXCSR
        m_saved = _mm_getcsr();
        unsigned word = m_saved & ~(kFtz | kDaz);
        if (enable)
            word |= kFtz | kDaz;
        _mm_setcsr(word);
#else
        (void)enable;
#endif
    }
    ~KvlibFtzDaz()
    {
#ifdef TESS_KVLIB_HAS_MXCSR
        _mm_setcsr(m_saved);
#endif
    }
    KvlibFtzDaz(const KvlibFtzDaz&) = delete;
    KvlibFtzDaz& operator=(const KvlibFtzDaz&) = delete;

    // The current control word's two bits (tests and assertions).
    static unsigned currentBits()
    {
#ifdef TESS_KVLIB_HAS_MXCSR
        return _mm_getcsr() & (kFtz | kDaz);
#else
        return 0;
#endif
    }

private:
    unsigned m_saved = 0;
};

} // namespace tess::kvsyn
