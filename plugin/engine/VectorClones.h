#pragma once

#include <atomic>

// The engine's long loops over samples and bins are written so that the compiler runs them on
// several values at once. Each such loop is written once, as an always-inline body
// (SKIV_VECTOR_BODY), and compiled twice: inside a function built for processors with AVX2
// (SKIV_VECTOR_AVX2), where it takes eight values at a time, and inside a plain one for all
// others, which takes four. Which copy runs is decided once, when the module loads, from what
// the processor supports (skiv::vector::avx2InUse). Both copies give the same results bit for
// bit: the same operations in the same order, only in wider registers (the engine is compiled
// with -ffp-contract=off, and AVX2 alone brings no fused multiply-add, so no copy fuses a
// multiply and an add into one rounding).
//
// The plain copies are kept out of line (SKIV_VECTOR_PLAIN): inlined, a copy that only runs
// without AVX2 swells its caller's hot loops.
//
// The choice is the module's own rather than the loader's (GCC's target_clones): Windows modules
// have no indirect functions to resolve at load time, and on Linux the loader's resolver runs
// before a sanitizer's runtime has started.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define SKIV_VECTOR_BODY [[gnu::always_inline]] inline
 #define SKIV_VECTOR_AVX2 [[gnu::target ("avx2")]]
 #define SKIV_VECTOR_PLAIN [[gnu::noinline]]
#else
 #define SKIV_VECTOR_BODY inline
 #define SKIV_VECTOR_AVX2
 #define SKIV_VECTOR_PLAIN
#endif

namespace skiv::vector
{
namespace detail
{
extern const bool hasAvx2;
extern std::atomic<bool> plainForced;
} // namespace detail

// True when the AVX2 copies run: the processor has AVX2 (looked up once, when the module
// loads) and no ScopedPlainCopies is alive. Inline, since the audio road asks it several times
// a block. Asked during another file's static initialisation it may say false, which only means
// the plain copies, with the same results.
inline bool avx2InUse() noexcept
{
    return detail::hasAvx2 && ! detail::plainForced.load (std::memory_order_relaxed);
}

// Runs the plain copies while it lives, so that a test can compare them with the AVX2 ones on
// the same processor. Not for the audio road: it is meant for one test thread at a time.
class ScopedPlainCopies
{
public:
    ScopedPlainCopies() noexcept;
    ~ScopedPlainCopies();
    ScopedPlainCopies (const ScopedPlainCopies&) = delete;
    ScopedPlainCopies& operator= (const ScopedPlainCopies&) = delete;

private:
    bool previous;
};
} // namespace skiv::vector
