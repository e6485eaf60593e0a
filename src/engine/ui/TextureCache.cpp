/*
 * Keeps textures by key with a count of retains, and lists in unretained_ exactly the keys whose
 * count is zero, each once. Methods that change a count or drop an entry update the map and the
 * list together.
 */
#include "engine/ui/TextureCache.hpp"

#include "engine/display/Texture.hpp"

#include <algorithm>

namespace vesk::engine {

std::shared_ptr<Texture> TextureCache::textureForKey(const std::string& key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.texture;
}

void TextureCache::addTexture(const std::string& key, std::shared_ptr<Texture> texture, bool retain)
{
    // Replacing a texture keeps the key's existing count, so earlier holders can still release it.
    Entry& entry = entries_[key];
    entry.texture = std::move(texture);
    // Removing the key first avoids a duplicate and makes a re-added texture the newest.
    unretained_.remove(key);
    if (retain) {
        ++entry.retains;
    } else if (entry.retains == 0) {
        unretained_.push_back(key);
        trimUnretained();
    }
}

std::shared_ptr<Texture> TextureCache::retainTexture(const std::string& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    if (found->second.retains++ == 0) {
        unretained_.remove(key);
    }
    return found->second.texture;
}

void TextureCache::releaseTexture(const std::string& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.retains == 0) {
        return;
    }
    if (--found->second.retains == 0) {
        unretained_.push_back(key);
        trimUnretained();
    }
}

// Drops the entry whatever its count; a later release of the key does nothing.
void TextureCache::removeTexture(const std::string& key)
{
    entries_.erase(key);
    unretained_.remove(key);
}

int TextureCache::retainCount(const std::string& key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? 0 : found->second.retains;
}

void TextureCache::clear()
{
    entries_.clear();
    unretained_.clear();
}

void TextureCache::trimUnretained()
{
    while (unretained_.size() > maxUnretained_) {
        // Erase before popping, as the key is read from the list's front.
        entries_.erase(unretained_.front());
        unretained_.pop_front();
    }
}

} // namespace vesk::engine
