#pragma once
// The stamina recovery: a chooser pop-up with one button per recovery item (jewels, half and full
// tea), and through start() the whole flow: ask the server for the counts, offer the items,
// confirm, use the item and show the server's answer. The flow calls its callback exactly once,
// at whichever step it ends.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/model/data/ItemCount.hpp"

#include <functional>
#include <vector>

namespace vesk::engine {
class Button;
class PopUpManager;
class TextField;
} // namespace vesk::engine

namespace vesk::model {
class ICommandChannel;
class ItemService;
} // namespace vesk::model

namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::common {

class IAssets;

class HealingItemDialog : public PopUpDialogBase {
public:
    static constexpr int COUNTS_COMMAND = 81300;
    static constexpr const char* TITLE = "行動力回復";
    static constexpr const char* NO_ITEMS = "行動力回復アイテムを持っていません。";
    static constexpr const char* CONFIRM_SUFFIX = "を1個使って\n行動力を回復しますか？";

    // What the flow runs on; all must outlive it.
    struct Flow {
        model::ICommandChannel& channel;
        model::ItemService& items;
        engine::PopUpManager& popUps;
    };

    // Needs COMMON6 and POPUP, the small item icons and the skin "popup_btn" in the store or its
    // parents.
    static void start(std::shared_ptr<IAssets> assets, const Flow& flow, std::function<void()> callback);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loaderManager);
    // The small icons of items 32, 33 and 1, under their default names.
    static void enqueueAssets(IAssets& assets, const model::ItemService& items);
    // The button label of a recovery item; raises "Unknown item: <id>" for any other id.
    [[nodiscard]] static const char* buttonLabel(std::uint32_t itemId);

    // `result` becomes the tapped item's id, or stays 0 when the chooser is dismissed. The item
    // service names the icons and must outlive the chooser.
    HealingItemDialog(std::shared_ptr<IAssets> assets, std::vector<model::ItemCount> counts,
                      const model::ItemService& items);

    [[nodiscard]] const std::vector<std::shared_ptr<engine::Button>>& buttons() const { return buttons_; }
    void dispose() override;

protected:
    void initialize() override;

private:
    void addRow(engine::DisplayObjectContainer& group, const model::ItemCount& count);
    void listenToOverlay();

    std::shared_ptr<IAssets> assets_;
    std::vector<model::ItemCount> counts_;
    const model::ItemService& items_;
    std::shared_ptr<engine::TextField> title_;
    std::vector<std::shared_ptr<engine::Button>> buttons_;
    engine::ListenerGroup buttonListeners_;
    engine::ListenerHandle overlayTouch_;
};

} // namespace vesk::common
