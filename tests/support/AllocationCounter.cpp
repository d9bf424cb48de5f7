/*
 * Replaces the program's allocation functions with ones that add to a per-thread total while a
 * counter is alive on that thread. Plain operator new reaches the total through the replaced
 * malloc, aligned new adds to it directly, and a ScopedAllocationCounter reports how far the total
 * has moved since it was built.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// A depth rather than a flag, so the end of an inner counter doesn't stop the one around it.
thread_local int countingDepth = 0;
thread_local std::size_t allocations = 0;

void count() noexcept
{
    if (countingDepth > 0)
        ++allocations;
}

// Counted in malloc below, which operator new calls.
void* allocate (std::size_t size)
{
    // malloc may answer a request for 0 bytes with null, which would look like a failure here, so
    // one byte is asked for instead.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // aligned_alloc is not among the functions replaced below, so this path has to count for
    // itself.
    count();
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at alignment
    // 64 become 163 / 64 * 64 = 128.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

// JUCE's own containers (HeapBlock, so AudioBuffer, MidiBuffer, Array) take their memory
// with malloc, not operator new: count the C allocator too. glibc lets a program replace it and
// reach its own implementation under these names.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (std::size_t numElements, std::size_t size)
{
    count();
    return __libc_calloc (numElements, size);
}

void* realloc (void* p, std::size_t size)
{
    // Each call counts as one allocation, even if the block shrinks or stays in place.
    count();
    return __libc_realloc (p, size);
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

// free takes blocks from both malloc and aligned_alloc, so every form of delete can end in it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace pemo::test
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept : start (allocations)
{
    ++countingDepth;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --countingDepth;
}

std::size_t ScopedAllocationCounter::count() const noexcept
{
    // The total is never set back, so what an inner counter saw is part of the outer one's result
    // too. Read it on the thread that built the counter, since another thread has its own total.
    return allocations - start;
}
} // namespace pemo::test
