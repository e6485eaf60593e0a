/*
 * Builds a TimelineBundle in steps driven by convert() and then advanceTime(). The file is read
 * and parsed either inline or on a worker, build() turns the configuration into sources and region
 * textures, and the result waits in pending_ until the asked sources are ready. state_ goes from
 * Parsing to Loading to Complete, and the later steps run only from advanceTime(), so even an
 * inline conversion needs at least one frame step to finish.
 */
#include "engine/timeline/BundleConverter.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Texture.hpp"
#include "engine/timeline/BundleConfig.hpp"
#include "engine/timeline/PngFileSource.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/timeline/detail/BundleContent.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace vesk::engine {
namespace {

constexpr std::uintmax_t kMaxBundleFile = 64U << 20;

// Touches no converter member, so it can run on the worker; there, a thrown Error is stored in the
// future and rethrown by get() in advanceTime().
BundleConfig readConfig(const std::filesystem::path& file)
{
    std::error_code error;
    // The error_code form does not throw, so a missing file and one that cannot be opened end in
    // the same message.
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) {
        throw Error("File or directory not found: '" + file.string() + "'");
    }
    if (size > kMaxBundleFile) {
        throw Error("Invalid timeline bundle: file too large");
    }
    std::stringstream text;
    text << in.rdbuf();
    return BundleConfig::parse(text.str());
}

// NaN accepts any value; otherwise 2 matches 2 but not 1, the tolerance only absorbing rounding.
bool matches(double wanted, double value)
{
    return std::isnan(wanted) || std::abs(wanted - value) < 1e-9;
}

} // namespace

// The lookup keeps a reference to the renderer, which must therefore outlive it.
BundleConverter::AtlasLookup BundleConverter::defaultLookup(Renderer& renderer)
{
    return
        [&renderer](const std::filesystem::path& png, const AtlasConfig&) -> std::shared_ptr<TextureSource> {
            if (!std::filesystem::is_regular_file(png)) {
                throw Error("File or directory not found: '" + png.string() + "'");
            }
            return std::make_shared<PngFileSource>(renderer, png);
        };
}

BundleConverter::BundleConverter(AtlasLookup lookup) : lookup_(std::move(lookup)) {}

BundleConverter::~BundleConverter()
{
    if (parsing_.valid()) {
        parsing_.wait();
    }
}

void BundleConverter::convert(const std::filesystem::path& file, double scale, double contentScaleFactor)
{
    file_ = file;
    scale_ = scale;
    contentScaleFactor_ = contentScaleFactor;
    bundle_.reset();
    if (async_) {
        parsing_ = std::async(std::launch::async, readConfig, file);
        state_ = State::Parsing;
        return;
    }
    state_ = State::Parsing;
    build(readConfig(file));
}

void BundleConverter::build(BundleConfig config)
{
    if (config.atlases.empty() && !config.regionNames.empty()) {
        throw Error("Invalid timeline bundle: regions without an atlas");
    }
    if (!config.atlases.empty()) {
        // NaN settles on the first atlas: with atlases at scales 1 and 2 in that order, 1 is
        // chosen and the second is not asked for a texture.
        scale_ = std::isnan(scale_) ? config.atlases.front().scale : scale_;
        contentScaleFactor_ =
            std::isnan(contentScaleFactor_) ? config.atlases.front().contentScaleFactor : contentScaleFactor_;
    }
    auto content = std::make_shared<detail::BundleContent>();
    const auto shared = std::make_shared<const BundleConfig>(std::move(config));
    content->config = shared;
    // One slot per region name, in the same order, so an index from regionIndex() fits both lists.
    content->regions.resize(shared->regionNames.size());

    // One source per picture, in the order named; the chosen scale's are asked for textures.
    std::vector<std::shared_ptr<TextureSource>> sources;
    std::map<std::string, std::shared_ptr<TextureSource>> byName;
    asked_.clear();
    for (const AtlasConfig& atlas : shared->atlases) {
        if (atlas.image == "no_atlas" || byName.contains(atlas.image)) {
            continue;
        }
        auto source = lookup_(file_.parent_path() / atlas.image, atlas);
        byName.emplace(atlas.image, source);
        // Kept before the scale test, so the bundle also holds the sources of scales that were not
        // chosen.
        sources.push_back(source);
        if (!matches(scale_, atlas.scale) || !matches(contentScaleFactor_, atlas.contentScaleFactor)) {
            continue;
        }
        // Must come before texture(), because a source reads its scale when it makes the texture.
        source->setTextureScale(atlas.contentScaleFactor);
        const std::shared_ptr<Texture> texture = source->texture();
        asked_.push_back(source);
        const float csf = static_cast<float>(atlas.contentScaleFactor);
        for (const auto& [name, r] : atlas.regions) {
            const auto index = shared->regionIndex(name);
            if (!index) {
                continue;
            }
            detail::RegionTexture& region = content->regions[static_cast<std::size_t>(*index)];
            // Atlas rectangles are in pixels, while textures are cut in points: at a factor of 2,
            // x = 100 becomes 50. The pivots are divided likewise.
            region.texture = Texture::fromTexture(
                texture, Rectangle{static_cast<float>(r.x) / csf, static_cast<float>(r.y) / csf,
                                   static_cast<float>(r.width) / csf, static_cast<float>(r.height) / csf});
            region.pivotX = static_cast<float>(r.pivotX) / csf;
            region.pivotY = static_cast<float>(r.pivotY) / csf;
        }
    }
    for (std::size_t i = 0; i < content->regions.size(); ++i) {
        if (!content->regions[i].texture) {
            throw Error("Invalid timeline bundle: region \"" + shared->regionNames[i] +
                        "\" has no atlas at the chosen scale");
        }
    }
    pending_ = std::make_shared<TimelineBundle>(std::move(content), std::move(sources));
    state_ = State::Loading;
}

// Also true when no parse is outstanding, since get() leaves the future invalid. It does not build
// anything; advanceTime() still has to run.
bool BundleConverter::waitForParse(std::chrono::milliseconds limit) const
{
    return !parsing_.valid() || parsing_.wait_for(limit) == std::future_status::ready;
}

// True for an empty list, so a bundle without atlases completes on the next step.
bool BundleConverter::allAskedReady() const
{
    return std::all_of(asked_.begin(), asked_.end(), [](const auto& s) { return s->ready(); });
}

void BundleConverter::advanceTime(double /*seconds*/)
{
    // A zero wait only polls, so the frame is not held up by the worker.
    if (state_ == State::Parsing && parsing_.valid() &&
        parsing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        build(parsing_.get());
    }
    if (state_ == State::Loading && allAskedReady()) {
        // All members are settled before the event goes out, so a listener can read bundle() or
        // start another conversion.
        state_ = State::Complete;
        bundle_ = std::move(pending_);
        asked_.clear();
        dispatchEventWith(COMPLETE);
    }
}

} // namespace vesk::engine
