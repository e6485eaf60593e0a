/*
 * Maps names to scalable faces and bitmap fonts, and fills a process-wide registry with the system
 * font. That registry is loaded inside a static initialiser, so whichever thread comes first does
 * the work and the others wait for it. Look-ups hand out shared pointers, so a font that is
 * replaced or unregistered lives on for those still holding it. The maps have no lock of their
 * own.
 */
#include "engine/display/text/FontRegistry.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/text/FontLocator.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/TextFormat.hpp"

#include <future>

namespace vesk::engine {

namespace {

constexpr const char* kSystemFamily = "Noto Sans CJK JP";

[[nodiscard]] std::shared_ptr<const FontFace> openSystemFace(const char* style)
{
    const std::optional<FontFileRef> file = FontLocator::find(kSystemFamily, style);
    return file ? std::make_shared<const FontFace>(*file) : nullptr;
}

} // namespace

FontRegistry& FontRegistry::shared()
{
    static FontRegistry registry;
    // Kept apart from the registry's own initialisation: when loading throws, this static stays
    // uninitialised and the next call tries again on the same registry.
    static const bool loaded = [] {
        registry.loadSystemFonts();
        return true;
    }();
    static_cast<void>(loaded);
    return registry;
}

// The future is static because the destructor of one made by std::async waits for its task, which
// would make this call block. An exception stays in the future unread; a later shared() repeats
// the load and throws to its caller.
void FontRegistry::prepareShared()
{
    // Waited for at exit when still loading.
    static const std::future<void> preparing =
        std::async(std::launch::async, [] { static_cast<void>(shared()); });
}

void FontRegistry::loadSystemFonts()
{
    std::shared_ptr<const FontFace> regular = openSystemFace("Medium");
    if (!regular) {
        regular = openSystemFace("Regular");
    }
    if (!regular) {
        throw Error(std::string("font not found: ") + kSystemFamily + " (install fonts-noto-cjk)");
    }
    // The bold face may be null here; face() then answers bold requests with the regular one.
    registerFace(kDefaultFontName, regular, openSystemFace("Bold"));
}

void FontRegistry::registerFace(const std::string& name, std::shared_ptr<const FontFace> regular,
                                std::shared_ptr<const FontFace> bold)
{
    faces_[name] = Family{std::move(regular), std::move(bold)};
}

void FontRegistry::registerBitmapFont(const std::string& name, std::shared_ptr<const BitmapFont> font,
                                      std::shared_ptr<Texture> page)
{
    bitmapFonts_[name] = RegisteredBitmapFont{std::move(font), std::move(page)};
}

void FontRegistry::unregisterBitmapFont(const std::string& name)
{
    bitmapFonts_.erase(name);
}

std::shared_ptr<const FontFace> FontRegistry::face(const std::string& name, bool bold) const
{
    auto found = faces_.find(name);
    if (found == faces_.end()) {
        found = faces_.find(kDefaultFontName);
    }
    if (found == faces_.end()) {
        // Without the default font, the family whose name sorts first serves, in its regular face
        // even when bold was asked for.
        return faces_.empty() ? nullptr : faces_.begin()->second.regular;
    }
    const Family& family = found->second;
    return bold && family.bold ? family.bold : family.regular;
}

std::shared_ptr<const BitmapFont> FontRegistry::bitmapFont(const std::string& name) const
{
    const auto found = bitmapFonts_.find(name);
    return found == bitmapFonts_.end() ? nullptr : found->second.font;
}

std::shared_ptr<Texture> FontRegistry::bitmapFontPage(const std::string& name) const
{
    const auto found = bitmapFonts_.find(name);
    return found == bitmapFonts_.end() ? nullptr : found->second.page;
}

} // namespace vesk::engine
