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
} // namespace

namespace detail
{
// Looked up once, during the module's static initialisation.
const bool hasAvx2 = processorHasAvx2();
std::atomic<bool> plainForced { false };
} // namespace detail

ScopedPlainCopies::ScopedPlainCopies() noexcept
    : previous (detail::plainForced.exchange (true))
{
}

ScopedPlainCopies::~ScopedPlainCopies()
{
    detail::plainForced.store (previous);
}
} // namespace skiv::vector
