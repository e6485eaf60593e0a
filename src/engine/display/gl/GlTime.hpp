#pragma once
// Adds the wall time of the GL calls made while it lives to a running total. Work of ours
// between them, and the time another total gained inside it, are left out, so two totals never
// count the same call.

#include <chrono>

namespace vesk::engine::gl {

class GlTime {
public:
    using Clock = std::chrono::steady_clock;

    explicit GlTime(Clock::duration& total, const Clock::duration* apart = nullptr)
        : total_(total), apart_(apart), apartBefore_(apart ? *apart : Clock::duration{}),
          started_(Clock::now())
    {
    }
    GlTime(const GlTime&) = delete;
    GlTime& operator=(const GlTime&) = delete;
    ~GlTime() { total_ += Clock::now() - started_ - (apart_ ? *apart_ - apartBefore_ : Clock::duration{}); }

    template <typename Work>
    void outside(const Work& work)
    {
        const auto before = Clock::now();
        work();
        started_ += Clock::now() - before;
    }

private:
    Clock::duration& total_;
    const Clock::duration* apart_;
    Clock::duration apartBefore_;
    Clock::time_point started_;
};

} // namespace vesk::engine::gl
