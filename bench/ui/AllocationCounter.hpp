#pragma once
// Counts every allocation through the global operator new, for benchmarks that report the
// allocations of a warm path. Include it in one file of a benchmark program only: it replaces the
// global operator new and delete of that program.

#include <atomic>
#include <cstdlib>
#include <new>

// The counting operator new below pairs with its own operator delete; GCC cannot see that when
// it inlines both into static initialisation.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace vesk::bench {

inline std::atomic<long>& allocationCounter()
{
    static std::atomic<long> count{0};
    return count;
}

// Allocations since the program started.
inline long allocationCount()
{
    return allocationCounter().load(std::memory_order_relaxed);
}

} // namespace vesk::bench

void* operator new(std::size_t size)
{
    vesk::bench::allocationCounter().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
