#pragma once
// Flush-to-zero and denormals-are-zero for the sample path. On a steady input
// the high-pass output decays into subnormal numbers, which the processor
// handles many times slower; as zeros they change no curve value that is
// ever shown or stored (their squares are zero either way).
#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define ZORV_DENORMALS_MXCSR 1
#endif

namespace zorv {

// The floating-point control bits that flush subnormal results and inputs.
class FloatControl {
public:
#if defined(ZORV_DENORMALS_MXCSR)
    using Word = unsigned int;
    static constexpr Word kFlushBits = 0x8040; // FTZ (bit 15) and DAZ (bit 6)
    static Word Get() { return _mm_getcsr(); }
    static void Set(Word w) { _mm_setcsr(w); }
#elif defined(__aarch64__)
    using Word = unsigned long;
    static constexpr Word kFlushBits = 1UL << 24; // FZ: inputs and results
    static Word Get()
    {
        Word w;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(w));
        return w;
    }
    static void Set(Word w) { __asm__ __volatile__("msr fpcr, %0" : : "r"(w)); }
#else
    using Word = unsigned int;
    static constexpr Word kFlushBits = 0;
    static Word Get() { return 0; }
    static void Set(Word) {}
#endif
    static bool IsFlushing() { return kFlushBits != 0 && (Get() & kFlushBits) == kFlushBits; }
};

// Flushes subnormals on the calling thread from now on (a reading thread's
// whole life).
inline void FlushDenormalsOnThisThread()
{
    const FloatControl::Word w = FloatControl::Get();
    if ((w & FloatControl::kFlushBits) != FloatControl::kFlushBits)
        FloatControl::Set(w | FloatControl::kFlushBits);
}

// Flushes subnormals for a scope and gives the caller's mode back after it;
// costs nothing more than one read on a thread that flushes already.
class ScopedFlushDenormals {
public:
    ScopedFlushDenormals() : m_saved(FloatControl::Get())
    {
        if ((m_saved & FloatControl::kFlushBits) != FloatControl::kFlushBits)
            FloatControl::Set(m_saved | FloatControl::kFlushBits);
    }
    ~ScopedFlushDenormals()
    {
        if ((m_saved & FloatControl::kFlushBits) != FloatControl::kFlushBits)
            FloatControl::Set((FloatControl::Get() & ~FloatControl::kFlushBits) |
                              (m_saved & FloatControl::kFlushBits));
    }
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    FloatControl::Word m_saved;
};

} // namespace zorv
