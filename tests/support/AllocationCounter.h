#pragma once

#include <cstddef>

namespace pemo::test
{
// Counts heap allocations made by the current thread while an instance is alive. Linking the
// counter replaces the global operator new and the C allocator (malloc, calloc, realloc) of the
// test program.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::size_t count() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t start;
};
} // namespace pemo::test
