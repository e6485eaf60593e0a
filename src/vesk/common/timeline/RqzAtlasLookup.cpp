/*
 * Turns the PNG path of an atlas into a texture source by testing which file exists on disk. The
 * tests run on each call of the returned function, not in make(), so a file that arrives in
 * between is found. That function keeps a reference to the renderer, which must outlive it, and
 * its own services, which it hands to each RQZ source.
 */
#include "vesk/common/timeline/RqzAtlasLookup.hpp"

#include "vesk/common/timeline/RqzAtlasSource.hpp"
#include "vesk/common/timeline/TimelineFileUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/timeline/PngFileSource.hpp"

namespace vesk::common {
namespace {

std::filesystem::path withExtension(const std::filesystem::path& png, const std::string& extension)
{
    const std::string text = png.string();
    // Cuts at the last ".png": "a/hero.png" becomes "a/hero.rqz", while "a/hero" just gets the
    // extension appended.
    const auto at = text.rfind(".png");
    return at == std::string::npos ? std::filesystem::path(text + extension)
                                   : std::filesystem::path(text.substr(0, at) + extension);
}

} // namespace

engine::BundleConverter::AtlasLookup RqzAtlasLookup::make(engine::Renderer& renderer, AssetServices services)
{
    return [&renderer, services = std::move(services)](
               const std::filesystem::path& png,
               const engine::AtlasConfig&) -> std::shared_ptr<engine::TextureSource> {
        std::error_code error;
        const auto rqz = withExtension(png, ".rqz");
        // With the error code, a failed file test gives false instead of an exception, so the next
        // candidate is tried.
        if (std::filesystem::is_regular_file(rqz, error)) {
            const auto header = TimelineFileUtil::getRQZSize(rqz);
            return std::make_shared<RqzAtlasSource>(rqz.string(), header.size, header.scale, renderer,
                                                    services);
        }
        if (std::filesystem::is_regular_file(png, error)) {
            return std::make_shared<engine::PngFileSource>(renderer, png);
        }
        const auto atf = withExtension(png, ".atf");
        if (std::filesystem::is_regular_file(atf, error)) {
            throw engine::Error("unsupported texture file: '" + atf.string() + "'");
        }
        throw engine::Error("File or directory not found: '" + atf.string() + "'");
    };
}

} // namespace vesk::common
