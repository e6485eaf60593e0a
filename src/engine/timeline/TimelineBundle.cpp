/*
 * Hands out clips, images and textures by name from the shared content. Clips and images are new
 * objects on each call, while the configuration and region textures behind them are shared.
 */
#include "engine/timeline/TimelineBundle.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/detail/BundleContent.hpp"

#include <algorithm>

namespace vesk::engine {

TimelineBundle::TimelineBundle(std::shared_ptr<const detail::BundleContent> content,
                               std::vector<std::shared_ptr<TextureSource>> sources)
    : content_(std::move(content)), sources_(std::move(sources))
{
}

TimelineBundle::~TimelineBundle() = default;

const BundleConfig& TimelineBundle::config() const
{
    return *content_->config;
}

// An unknown timeline gives false, not an error.
bool TimelineBundle::hasClip(const std::string& timeline, const std::string& linkage) const
{
    const auto group = config().timelines.find(timeline);
    return group != config().timelines.end() && group->second.clips.contains(linkage);
}

std::shared_ptr<MovieClip> TimelineBundle::createClip(const std::string& timeline,
                                                      const std::string& linkage) const
{
    // Checked first, so the at() lookups below cannot fail.
    if (!hasClip(timeline, linkage)) {
        throw Error("Unknown clip: " + timeline + "/" + linkage);
    }
    const TimelineGroup& group = config().timelines.at(timeline);
    // The clip shares ownership of the content, so it may outlive this bundle.
    return std::make_shared<MovieClip>(content_, group, group.clips.at(linkage));
}

std::shared_ptr<Image> TimelineBundle::createImage(const std::string& timeline, const std::string& name) const
{
    const auto group = config().timelines.find(timeline);
    // The region must be listed under this timeline; one known only to another timeline is refused
    // with the same error as an unknown name.
    const bool listed = group != config().timelines.end() &&
                        std::find(group->second.regions.begin(), group->second.regions.end(), name) !=
                            group->second.regions.end();
    auto texture = listed ? regionTexture(name) : nullptr;
    if (!texture) {
        throw Error("Unknown region: " + timeline + "/" + name);
    }
    return std::make_shared<Image>(std::move(texture));
}

// Looks across all timelines and returns null for an unknown name, where createImage() throws.
std::shared_ptr<Texture> TimelineBundle::regionTexture(const std::string& name) const
{
    const auto index = config().regionIndex(name);
    return index ? content_->regions[static_cast<std::size_t>(*index)].texture : nullptr;
}

} // namespace vesk::engine
