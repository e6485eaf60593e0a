#pragma once
// A full advert picture shown until it is tapped. The picture loads when the viewer is first
// shown; a picture that cannot be loaded, or a tap on the viewer, removes and releases it. The
// caller acts when the viewer leaves the stage.

#include "engine/ui/LayoutGroup.hpp"

#include <memory>
#include <string>

namespace vesk::common {

class CustomImageLoader;

class ADImageViewer : public engine::LayoutGroup {
public:
    // The picture's name without directory or extension, as the server sends it.
    explicit ADImageViewer(std::string imagePath);

    [[nodiscard]] const std::string& imagePath() const { return imagePath_; }
    [[nodiscard]] const std::shared_ptr<CustomImageLoader>& image() const { return image_; }
    // The file the picture is read from: below "common/image/ad" of the resource directory.
    [[nodiscard]] static std::string fileOf(const std::string& imagePath);

    void dispose() override;

protected:
    void initialize() override;

private:
    void close();

    std::string imagePath_;
    std::shared_ptr<CustomImageLoader> image_;
    engine::ListenerHandle ioError_;
    engine::ListenerHandle touch_;
};

} // namespace vesk::common
