/*
 * Tracks jobs by two numbers only, names added and jobs finished, and reports through events. Add
 * the jobs that belong together before finishing them, or "complete" comes early.
 */
#include "vesk/sspjplayer/util/JobManager.hpp"

namespace vesk::sspjplayer {

int JobManager::add(const std::string& name)
{
    names_.push_back(name);
    return static_cast<int>(names_.size()) - 1;
}

void JobManager::done(int)
{
    ++finished_;
    if (isComplete()) {
        dispatchEventWith(COMPLETE);
    }
}

void JobManager::fail(int id)
{
    dispatchEventWith(FAILED, false, name(id));
}

const std::string& JobManager::name(int id) const
{
    // Gives an unknown id something lasting to refer to.
    static const std::string none;
    return id >= 0 && id < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(id)] : none;
}

} // namespace vesk::sspjplayer
