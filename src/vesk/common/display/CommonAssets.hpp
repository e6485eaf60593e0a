#pragma once
// The two shared UI pictures that boot puts into the root asset layer.

#include <string>

namespace vesk::common {

class IAssets;

class CommonAssets {
public:
    CommonAssets() = delete;

    static constexpr const char* COMMON_BACKGROUND1 = "COMMON_BACKGROUND1";
    static constexpr const char* POPUP_BUTTON = "popup_btn";

    // Enqueues "common/background/bg_ui_001.jpg" and "common/image/popup_btn.rqz" under their names.
    static void enqueueAssets(IAssets& assets);
};

} // namespace vesk::common
