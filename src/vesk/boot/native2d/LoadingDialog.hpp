#pragma once
// The start-up logo overlay: the maker's logo and the version text over black, shown while the
// first packaged assets load; "complete" once their queue is done.

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::boot {

class LoadingDialog : public engine::DisplayObjectContainer {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* LOGO_TEXT = "VESK";

    explicit LoadingDialog(float scale);

    // Loads the store's queue; "complete" when its progress reaches 1.
    void startWithAssetManager(utils::IAssetManager& store);
    [[nodiscard]] double progress() const { return progress_; }
    [[nodiscard]] const std::string& versionText() const { return versionText_; }

private:
    double progress_ = 0;
    std::string versionText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vesk::boot
