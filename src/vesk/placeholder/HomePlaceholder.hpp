#pragma once
// The home screen's stand-in: its menu events lead to the other screens; while the first player
// information and marquee list have not arrived it fetches them (50000 and 110430) itself; it
// asks for its marquee position 1. The preload lists name only the files the home screen has so
// far, none.

#include "vesk/placeholder/PlaceholderScreen.hpp"

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::placeholder {

class HomePlaceholder : public PlaceholderScreen {
public:
    static constexpr std::uint32_t MARQUEE_NORMAL = 1;

    HomePlaceholder();

    static void enqueueAssets(utils::IAssetManager& store);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loader);

protected:
    void opened() override;

private:
    void fetchInitialData();

    std::shared_ptr<HomePlaceholder*> self_ = std::make_shared<HomePlaceholder*>(this);
};

} // namespace vesk::placeholder
