#pragma once
// The base directory of relative native file paths, shared by the extension's contexts and read
// from the loader's worker threads.

#include <mutex>
#include <string>

namespace vesk::native {

class DocumentPath {
public:
    void set(std::string path);
    // An absolute path as it stands; a relative one under the base (or as given while unset).
    [[nodiscard]] std::string resolve(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::string base_;
};

} // namespace vesk::native
