/*
 * Gives the project loaders a one-shot native read and small helpers for names and paths.
 * readNative() turns the async loader's two events into two plain handlers. The others work on
 * text alone: a name read from a file is tested with isSafeFileName() before fileUrl() resolves it
 * against the project.
 */
#include "vesk/sspjplayer/xml/detail/LoaderSupport.hpp"

#include "vesk/external/AsyncLoader.hpp"
#include "vesk/external/NativeUtil.hpp"

#include "native/common/ConfinedPath.hpp"

namespace vesk::sspjplayer::detail {

void readNative(const LoaderContext& context, const std::string& file, int type,
                std::function<void(external::AsyncLoaderEventData&)> onComplete,
                std::function<void()> onIoError)
{
    auto loader = std::make_shared<external::AsyncLoader>(context.native());
    // The listeners are stored in the loader, so a shared pointer captured there would make it
    // keep itself alive.
    external::AsyncLoader* raw = loader.get();
    loader->addEventListener(external::AsyncLoaderEvent::COMPLETE,
                             [raw, onComplete = std::move(onComplete)](engine::Event& event) {
                                 // Both listeners go first, so that no second event can reach
                                 // either handler.
                                 raw->removeEventListeners();
                                 external::AsyncLoaderEvent* loaded = external::AsyncLoaderEvent::from(event);
                                 // Stands in when the event carries no data, so the handler gets a
                                 // valid reference and sees error -1.
                                 external::AsyncLoaderEventData empty{.errorNumber = -1};
                                 external::AsyncLoaderEventData* data = loaded ? loaded->loadData() : nullptr;
                                 onComplete(data ? *data : empty);
                                 if (loaded) {
                                     // The data belongs to the event, so onComplete must take what
                                     // it needs before it returns.
                                     loaded->dispose();
                                 }
                             });
    loader->addEventListener(external::AsyncLoaderEvent::IO_ERROR,
                             [raw, onIoError = std::move(onIoError)](engine::Event&) {
                                 raw->removeEventListeners();
                                 onIoError();
                             });
    loader->load(file, type);
}

bool isSafeFileName(std::string_view name)
{
    // Only one slash is taken off: "//a" is checked as "/a".
    if (name.starts_with('/')) {
        name.remove_prefix(1);
    }
    return native::ConfinedPath::isSafeName(name);
}

std::string fileUrl(const Project& project, const std::string& name, bool native)
{
    std::string url = project.createRelativeUrl(name);
    // "/img/a.ssce" returned unchanged becomes "img/a.ssce"; a URL the resolver altered is kept.
    if (native && name.starts_with('/') && url == name) {
        url.erase(0, 1);
    }
    return url;
}

std::string withoutLeadingSlash(const std::string& path)
{
    return path.starts_with('/') ? path.substr(1) : path;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a/b/c.png" gives "a/b"; "/c.png" gives an empty text, just as "c.png" does.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace vesk::sspjplayer::detail
