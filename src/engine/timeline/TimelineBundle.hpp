#pragma once
// A converted timeline-animation bundle: its configuration, the texture sources of its atlases
// and the textures of the regions at the chosen scale. It makes clips by linkage name within a
// timeline group, and images of a group's named regions.

#include "engine/timeline/BundleConfig.hpp"
#include "engine/timeline/TextureSource.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

class Image;
class MovieClip;
namespace detail {
struct BundleContent;
}

class TimelineBundle {
public:
    TimelineBundle(std::shared_ptr<const detail::BundleContent> content,
                   std::vector<std::shared_ptr<TextureSource>> sources);
    ~TimelineBundle();

    [[nodiscard]] const BundleConfig& config() const;
    [[nodiscard]] bool hasClip(const std::string& timeline, const std::string& linkage) const;
    // Throws Error "Unknown clip: " + timeline + "/" + linkage.
    [[nodiscard]] std::shared_ptr<MovieClip> createClip(const std::string& timeline,
                                                        const std::string& linkage) const;
    // An image of a region that the timeline lists by name; throws Error "Unknown region: "
    // + timeline + "/" + name for any other.
    [[nodiscard]] std::shared_ptr<Image> createImage(const std::string& timeline,
                                                     const std::string& name) const;
    // The texture of any region, or null.
    [[nodiscard]] std::shared_ptr<Texture> regionTexture(const std::string& name) const;

    [[nodiscard]] const std::vector<std::shared_ptr<TextureSource>>& sources() const { return sources_; }

private:
    std::shared_ptr<const detail::BundleContent> content_;
    std::vector<std::shared_ptr<TextureSource>> sources_;
};

} // namespace vesk::engine
