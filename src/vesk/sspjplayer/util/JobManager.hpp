#pragma once
// Counts the named asynchronous jobs of one project load. It dispatches "complete" whenever the
// finished count reaches the added count, and "failed" with the job's name for each failed job;
// a failed job is never counted, so its counter never completes.

#include "engine/display/EventDispatcher.hpp"

#include <string>
#include <vector>

namespace vesk::sspjplayer {

class JobManager : public engine::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    // Its data is the failed job's name (std::string).
    static constexpr const char* FAILED = "failed";

    // The job's id: the number of jobs added before it.
    int add(const std::string& name);
    // Counts one finished job, whatever the id.
    void done(int id);
    // Dispatches "failed" with the job's name; counts nothing.
    void fail(int id);

    [[nodiscard]] bool isComplete() const { return finished_ >= static_cast<int>(names_.size()); }
    [[nodiscard]] const std::string& name(int id) const;
    [[nodiscard]] int added() const { return static_cast<int>(names_.size()); }
    [[nodiscard]] int finished() const { return finished_; }

private:
    std::vector<std::string> names_;
    int finished_ = 0;
};

} // namespace vesk::sspjplayer
