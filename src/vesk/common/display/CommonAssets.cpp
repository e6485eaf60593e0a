/*
 * Queues the shared background and popup button under the header's constants, so lookups need not
 * know the file paths.
 */
#include "vesk/common/display/CommonAssets.hpp"

#include "vesk/common/display/IAssets.hpp"

namespace vesk::common {

void CommonAssets::enqueueAssets(IAssets& assets)
{
    assets.enqueueWithName(std::string("common/background/bg_ui_001.jpg"), std::string(COMMON_BACKGROUND1));
    assets.enqueueWithName(std::string("common/image/popup_btn.rqz"), std::string(POPUP_BUTTON));
}

} // namespace vesk::common
