#pragma once
// The options of one project load: plain or native mode, the textures' options, the animations
// to read, image replacements and the native path rule. Shared by many loads and changed by none;
// copies share the target list, the replacement table and the resolver with their source.

#include "engine/display/TextureOptions.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::sspjplayer {

class LoaderOptions {
public:
    using NativePathResolver = std::function<std::string(const std::string&)>;
    using TargetList = std::vector<std::string>;
    using ReplaceTable = std::map<std::string, std::string>;

    // Null texture options get the defaults: scale 1, no mipmaps, render-to-texture, no repeat.
    explicit LoaderOptions(std::string algorithm = {},
                           std::shared_ptr<const engine::TextureOptions> textureOptions = nullptr);

    // "" plain mode, "nativeLz4" native mode.
    [[nodiscard]] const std::string& compressionAlgorithm() const { return compressionAlgorithm_; }
    [[nodiscard]] const std::shared_ptr<const engine::TextureOptions>& textureOptions() const
    {
        return textureOptions_;
    }
    // The animations to read in native mode; null means every animation of the pack.
    [[nodiscard]] const std::shared_ptr<const TargetList>& targetAnimes() const { return targetAnimes_; }
    // Image paths by cell-map name, in place of the maps' own; may be null.
    [[nodiscard]] const std::shared_ptr<const ReplaceTable>& replaceCellMaps() const
    {
        return replaceCellMaps_;
    }
    // Turns a native-mode path into the file to read; the resource-tree rule when none is set.
    [[nodiscard]] const NativePathResolver& nativePathResolver() const;

    void setTextureOptions(std::shared_ptr<const engine::TextureOptions> options);
    void setReplaceCellMaps(std::shared_ptr<const ReplaceTable> table)
    {
        replaceCellMaps_ = std::move(table);
    }
    void setNativePathResolver(NativePathResolver resolver) { nativePathResolver_ = std::move(resolver); }

    [[nodiscard]] std::shared_ptr<LoaderOptions> clone() const;
    // A clone whose target list holds exactly these names, in order.
    [[nodiscard]] std::shared_ptr<LoaderOptions> withTargetAnimes(std::vector<std::string> names) const;

private:
    std::string compressionAlgorithm_;
    std::shared_ptr<const engine::TextureOptions> textureOptions_;
    std::shared_ptr<const TargetList> targetAnimes_;
    std::shared_ptr<const ReplaceTable> replaceCellMaps_;
    mutable NativePathResolver nativePathResolver_;
};

} // namespace vesk::sspjplayer
