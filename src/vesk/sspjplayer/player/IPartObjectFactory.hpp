#pragma once
// Lets a screen make the buttons and images of an animation player's parts itself; a null answer
// gives the default object.

#include <memory>
#include <string>

namespace vesk::engine {
class DisplayObject;
class Texture;
} // namespace vesk::engine

namespace vesk::sspjplayer {

class ImageButton;
class PartAnimePlayer;
struct PartConfig;

class IPartObjectFactory {
public:
    IPartObjectFactory() = default;
    IPartObjectFactory(const IPartObjectFactory&) = delete;
    IPartObjectFactory& operator=(const IPartObjectFactory&) = delete;
    virtual ~IPartObjectFactory() = default;

    // `texture` is the up texture; `config` may be null.
    virtual std::shared_ptr<ImageButton> createButton(PartAnimePlayer& partPlayer,
                                                      const std::string& partName,
                                                      const std::shared_ptr<engine::Texture>& texture,
                                                      const std::shared_ptr<PartConfig>& config) = 0;
    // `texture` is the cell's texture.
    virtual std::shared_ptr<engine::DisplayObject>
    createImage(PartAnimePlayer& partPlayer, const std::string& partName,
                const std::shared_ptr<engine::Texture>& texture,
                const std::shared_ptr<PartConfig>& config) = 0;
};

} // namespace vesk::sspjplayer
