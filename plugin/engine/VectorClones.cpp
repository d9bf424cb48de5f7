#include "VectorClones.h"

#include <atomic>

namespace skiv::vector
{
namespace
{
bool processorHasAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

// Looked up once, during the module's static initialisation.
const bool hasAvx2 = processorHasAvx2();
std::atomic<bool> plainForced { false };
} // namespace

bool avx2InUse() noexcept
{
    return hasAvx2 && ! plainForced.load (std::memory_order_relaxed);
}

ScopedPlainCopies::ScopedPlainCopies() noexcept
    : previous (plainForced.exchange (true))
{
}

ScopedPlainCopies::~ScopedPlainCopies()
{
    plainForced.store (previous);
}
} // namespace skiv::vector
