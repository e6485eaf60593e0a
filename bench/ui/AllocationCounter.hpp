#pragma once
// Counts every allocation through the global operator new, for benchmarks that report the
// allocations of a warm path. Include it in one file of a benchmark program only: it replaces the
// global operator new and delete of that program. Under a sanitizer, whose allocator must stay in
// place, nothing is replaced and nothing is counted.

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_BENCH_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VESK_BENCH_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef VESK_BENCH_COUNTS_ALLOCATIONS
#define VESK_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace vesk::bench {

// Whether allocationCount() counts in this build.
inline constexpr bool countsAllocations = VESK_BENCH_COUNTS_ALLOCATIONS != 0;

inline std::atomic<long>& allocationCounter()
{
    static std::atomic<long> count{0};
    return count;
}

// Allocations since the program started; always 0 where nothing is counted.
inline long allocationCount()
{
    return allocationCounter().load(std::memory_order_relaxed);
}

// Runs `frame` `count` times: how many of the runs allocate at all, and how often in all.
template <typename Frame>
std::pair<int, long> allocatingFrames(int count, Frame&& frame)
{
    int frames = 0;
    long total = 0;
    for (int i = 0; i < count; ++i) {
        const long before = allocationCount();
        frame();
        const long made = allocationCount() - before;
        frames += made > 0 ? 1 : 0;
        total += made;
    }
    return {frames, total};
}

} // namespace vesk::bench

#if VESK_BENCH_COUNTS_ALLOCATIONS

// The counting operator new below pairs with its own operator delete; GCC cannot see that when
// it inlines both into static initialisation.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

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

#endif
