/*
 * Holds the settings of a load and derives changed copies from them, so that options already
 * shared need not be altered. Missing values are filled with defaults: texture options when set,
 * the path resolver when first asked for.
 */
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"

#include "vesk/utils/AssetUtil.hpp"

namespace vesk::sspjplayer {

namespace {

std::shared_ptr<const engine::TextureOptions> orDefault(std::shared_ptr<const engine::TextureOptions> options)
{
    return options ? std::move(options) : std::make_shared<const engine::TextureOptions>();
}

} // namespace

LoaderOptions::LoaderOptions(std::string algorithm,
                             std::shared_ptr<const engine::TextureOptions> textureOptions)
    : compressionAlgorithm_(std::move(algorithm)), textureOptions_(orDefault(std::move(textureOptions)))
{
}

const LoaderOptions::NativePathResolver& LoaderOptions::nativePathResolver() const
{
    // The default is stored, not just returned, because callers receive a reference.
    if (!nativePathResolver_) {
        nativePathResolver_ = [](const std::string& path) {
            return utils::AssetUtil::resolveNativeResFile(path);
        };
    }
    return nativePathResolver_;
}

void LoaderOptions::setTextureOptions(std::shared_ptr<const engine::TextureOptions> options)
{
    textureOptions_ = orDefault(std::move(options));
}

std::shared_ptr<LoaderOptions> LoaderOptions::clone() const
{
    auto copy = std::make_shared<LoaderOptions>(compressionAlgorithm_, textureOptions_);
    copy->targetAnimes_ = targetAnimes_;
    copy->replaceCellMaps_ = replaceCellMaps_;
    // Read through the getter, so the copy receives a usable resolver even if none was set.
    copy->nativePathResolver_ = nativePathResolver();
    return copy;
}

std::shared_ptr<LoaderOptions> LoaderOptions::withTargetAnimes(std::vector<std::string> names) const
{
    auto copy = clone();
    // Replaces the pointer and leaves the source's list untouched. An empty `names` still gives a
    // list, unlike null, which means every animation.
    copy->targetAnimes_ = std::make_shared<const TargetList>(std::move(names));
    return copy;
}

} // namespace vesk::sspjplayer
