/*
 * Holds all entries in memory and mirrors them to one JSON file. The constructor loads the file
 * once, lookups then touch only the map, and each apply or clear rewrites the whole file through
 * AtomicFile.
 */
#include "native/platformutil/KeyValueStore.hpp"

#include "native/platformutil/AtomicFile.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace vesk::native {
namespace {

// Keys and values may be player data: only the file and the failure are logged.
void logStore(const std::string& message, const std::string& path)
{
    std::fprintf(stderr, "[platform] key-value store %s: %s\n", message.c_str(), path.c_str());
}

} // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path))
{
    load();
}

std::optional<std::string> KeyValueStore::get(const std::string& key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? std::nullopt : std::optional(found->second);
}

// Later records win: setting a key and then deleting it in one list leaves it absent. An empty
// list still causes a write.
void KeyValueStore::apply(const std::vector<DefaultsRecord>& records)
{
    for (const auto& record : records) {
        if (record.value) {
            entries_[record.key] = *record.value;
        } else {
            entries_.erase(record.key);
        }
    }
    save();
}

void KeyValueStore::clear()
{
    entries_.clear();
    save();
}

void KeyValueStore::load()
{
    // A temporary file is what a killed writer left behind; the last good content is the file.
    std::remove((path_ + ".tmp").c_str());
    const auto text = AtomicFile::read(path_);
    // A missing or unreadable file simply means an empty store.
    if (!text) {
        return;
    }
    try {
        const auto document = nlohmann::json::parse(*text);
        // The object test must come first because value() throws on other types. A missing version
        // reads as 0 and is rejected.
        if (!document.is_object() || document.value("version", 0) != kFormatVersion ||
            !document.contains("entries") || !document["entries"].is_object()) {
            throw std::runtime_error("unexpected layout");
        }
        // Filled separately so entries_ changes only once every value has proved to be a string;
        // get throws on any other type.
        std::map<std::string, std::string> entries;
        for (const auto& [key, value] : document["entries"].items()) {
            entries[key] = value.get<std::string>();
        }
        entries_ = std::move(entries);
    } catch (const std::exception&) {
        // Moving the file away keeps the next save from overwriting it.
        const std::string aside = path_ + ".corrupt";
        std::rename(path_.c_str(), aside.c_str());
        logStore("did not parse and was kept aside", aside);
        entries_.clear();
    }
}

void KeyValueStore::save()
{
    // Created explicitly as an object: an empty store must be written as {} because load rejects
    // null entries.
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [key, value] : entries_) {
        entries[key] = value;
    }
    const nlohmann::json document = {{"version", kFormatVersion}, {"entries", entries}};
    // With the replace handler, invalid UTF-8 becomes U+FFFD in the file instead of making dump
    // throw. If the write fails, the map keeps the change, and the next successful save includes
    // it.
    if (!AtomicFile::write(path_, document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
        logStore("could not be written", path_);
        return;
    }
    ++writes_;
}

} // namespace vesk::native
