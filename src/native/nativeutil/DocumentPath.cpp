/*
 * Guards the base with a mutex because workers resolve paths while set may replace it; "/d" and
 * "/d/" both turn "a" into "/d/a".
 */
#include "native/nativeutil/DocumentPath.hpp"

namespace vesk::native {

void DocumentPath::set(std::string path)
{
    const std::lock_guard lock(mutex_);
    base_ = std::move(path);
}

std::string DocumentPath::resolve(const std::string& path) const
{
    if (path.starts_with('/')) {
        return path;
    }
    const std::lock_guard lock(mutex_);
    if (base_.empty()) {
        return path;
    }
    return base_.ends_with('/') ? base_ + path : base_ + '/' + path;
}

} // namespace vesk::native
