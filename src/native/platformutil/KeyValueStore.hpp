#pragma once
// The key-value store of texts, kept in one JSON file readable by the owner only. Every change is
// one write of the whole file to a temporary file, flushed and renamed over the old one, so a
// crash mid-write never loses the last good content. A file that does not parse is kept aside
// with ".corrupt" appended and the store starts empty.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "native/platformutil/IPlatformContext.hpp"

namespace vesk::native {

class KeyValueStore {
public:
    static constexpr int kFormatVersion = 1;

    explicit KeyValueStore(std::string path);

    [[nodiscard]] std::optional<std::string> get(const std::string& key) const;
    // Applies the records in order and writes once.
    void apply(const std::vector<DefaultsRecord>& records);
    void clear();

    [[nodiscard]] const std::string& path() const { return path_; }
    // How many times the file was written by this store.
    [[nodiscard]] std::uint64_t writes() const { return writes_; }

private:
    void load();
    void save();

    std::string path_;
    std::map<std::string, std::string> entries_;
    std::uint64_t writes_ = 0;
};

} // namespace vesk::native
