#pragma once
// Textures shared by key (a file path or URL) with retain counts. A released texture that nobody
// retains stays cached until more than `maxUnretained` such textures are kept; the oldest goes first.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace vesk::engine {

class Texture;

class TextureCache {
public:
    explicit TextureCache(std::size_t maxUnretained = 16) : maxUnretained_(maxUnretained) {}

    [[nodiscard]] bool hasTexture(const std::string& key) const { return entries_.contains(key); }
    // The texture, or null; does not retain it.
    [[nodiscard]] std::shared_ptr<Texture> textureForKey(const std::string& key) const;
    // Adds (or replaces) a texture; retained once when asked.
    void addTexture(const std::string& key, std::shared_ptr<Texture> texture, bool retain = true);
    // Retains and returns the texture, or null when the key is unknown.
    std::shared_ptr<Texture> retainTexture(const std::string& key);
    // Releases one retain; an unknown key or one not retained does nothing.
    void releaseTexture(const std::string& key);
    void removeTexture(const std::string& key);
    [[nodiscard]] int retainCount(const std::string& key) const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    void clear();

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        int retains = 0;
    };
    void trimUnretained();

    std::map<std::string, Entry> entries_;
    std::list<std::string> unretained_; // oldest first
    std::size_t maxUnretained_;
};

} // namespace vesk::engine
