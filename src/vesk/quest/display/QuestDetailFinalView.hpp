#pragma once
// The departure's last two pages on its host's project: the help items, each a toggle with its
// price, with the total against her gold; then the final check with the party, the assist, the
// chosen items, the total HP, the stamina cost and the price. Go starts the quest (80210) after a
// local stamina test and hands the reply on as "viewDone"; refusals show their dialogs and a
// stamina shortage offers the recovery. Replies and pop-ups reach nothing once it is disposed.

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/quest/data/MissionData.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddSupportItem;
class Message;
} // namespace vesk::data
namespace vesk::engine {
class DisplayObject;
class TextField;
} // namespace vesk::engine
namespace vesk::model {
class AssistInfo;
class ICommandChannel;
class UserStatus;
} // namespace vesk::model

namespace vesk::quest {

class IAssistHost;

class QuestDetailFinalView : public common::SspjBasedControl {
public:
    static constexpr const char* VIEW_READY = "viewReady";
    static constexpr const char* VIEW_DONE = "viewDone";
    static constexpr const char* VIEW_CANCEL = "viewCancel";
    static constexpr const char* ANIME = "quest_1";
    static constexpr const char* OK_BUTTON = "quest_ok_btn";
    static constexpr const char* ITEM_BACK_BUTTON = "quest_back_btn_1_1";
    static constexpr const char* GO_BUTTON = "quest_go_btn";
    static constexpr const char* FINAL_BACK_BUTTON = "quest_back_btn_1";
    static constexpr const char* TOTAL_PART = "quest_coin_total";
    static constexpr const char* STAMINA_FIELD = "STAMINA_FIELD";
    static constexpr std::uint32_t HELP_ITEM_ID_START = 41;
    static constexpr int ITEM_PAGE = 1;
    static constexpr int FINAL_PAGE = 2;
    static constexpr std::int64_t UNPRICED_TOTAL = 2147483647;
    static constexpr const char* SHORT_OF_GOLD = "所持ゴールドが足りません";
    static constexpr const char* SHORT_OF_STAMINA = "行動力が足りません。\nアイテムを使って回復しますか？";
    static constexpr const char* EXPIRED = "有効期限切れのため、\nクエストの開始に失敗しました。";
    static constexpr const char* FAILED = "クエストの開始に失敗しました。";
    static constexpr const char* NETWORK_FAILED = "通信エラーのため、\nクエストの開始に失敗しました。";
    static constexpr const char* DESCRIPTION = "使用するアイテムを選択してください";

    struct HelpItemRow {
        const char* toggle;
        const char* price;
        const char* icon;
    };
    // Item 41 onwards.
    static constexpr std::array<HelpItemRow, 12> ROWS{{
        {"quest_item_att_up", "quest_coin_single", "quest_item_att_up"},
        {"quest_item_tim_plus", "quest_coin_single_1", "quest_item_tim_plus"},
        {"quest_item_gld_bon", "quest_coin_single_2", "quest_item_gld_bon"},
        {"quest_item_ex_up", "quest_coin_single_3", "quest_item_ex_up"},
        {"quest_item_sph_up", "quest_coin_single_4", "quest_item_sph_up"},
        {"quest_item_itm_up", "quest_coin_single_1_1", "quest_item_itm_up"},
        {"quest_item_att_up_2", "quest_coin_single_2_1", "quest_item_att_up_2"},
        {"quest_item_tim_plus_2", "quest_coin_single_3_1", "quest_item_tim_plus_2"},
        {"quest_item_gld_bon_2", "quest_coin_single_4_1", "quest_item_gld_bon_2"},
        {"quest_item_ex_up_2", "quest_coin_single_1_1_1", "quest_item_ex_up_2"},
        {"quest_item_sph_up_2", "quest_coin_single_2_1_1", "quest_item_sph_up_2"},
        {"quest_item_itm_up_2_1", "quest_coin_single_3_1_1", "quest_item_itm_up_2"},
    }};

    struct Services {
        std::shared_ptr<model::ICommandChannel> channel;
        // The party in slot order; defaults to the hub's cached formation.
        std::function<std::optional<model::FormationChar::List>()> party;
        // Her balances; defaults to the hub's current status.
        std::function<std::shared_ptr<model::UserStatus>()> status;
        // Runs the stamina recovery and calls back at its end; defaults to the healing dialog.
        std::function<void(std::function<void()>)> recoverStamina;
        // Whether a toggle part is selected; defaults to the toggle's button.
        std::function<bool(const std::string& part)> isSelected;
        // Calls back once the party is known; none calls back at once.
        std::function<void(std::function<void()> ready)> whenPartyReady;
    };

    // The host must outlive the view; hidden until restart.
    QuestDetailFinalView(const IAssistHost& host, Services services);
    ~QuestDetailFinalView() override;

    // Opens the help items for this assist and quest.
    void restart(std::shared_ptr<model::AssistInfo> assist, MissionData mission);
    // Removes both pages' fields, stops the animation and hides the view.
    void hide();

    std::shared_ptr<model::AssistInfo> selectedAssist;

    // The selected items in ascending id order.
    [[nodiscard]] std::vector<std::int32_t> selectedItems() const;
    [[nodiscard]] std::int64_t total() const { return total_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& description() const { return description_; }
    // The price fields of the open item page, the total last; empty while it is closed.
    [[nodiscard]] const std::vector<std::shared_ptr<engine::TextField>>& priceFields() const
    {
        return prices_;
    }
    // The objects of the open final check, in the order they were placed.
    [[nodiscard]] const std::vector<std::shared_ptr<engine::DisplayObject>>& finalControls() const
    {
        return finalControls_;
    }
    [[nodiscard]] std::shared_ptr<engine::TextField> finalField(const std::string& name) const;
    // The item id of a toggle part, none for another part.
    [[nodiscard]] static std::optional<std::uint32_t> itemIdOf(const std::string& toggle);

    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    void fetchItems();
    void playItemOpening();
    void buildItemPage();
    void removePriceFields();
    void recomputeTotal();
    void onToggle(const std::string& part);
    void onOk();
    // Builds the final check from the snapshot once the party is known.
    void whenPartyReady();
    void onItemBack();
    void buildFinalPage(const std::vector<std::int32_t>& items);
    void removeFinalControls();
    void refreshStaminaField();
    void onGo();
    void onStartReply(const std::shared_ptr<data::Message>& reply);
    void offerRecovery();
    void depart(const std::shared_ptr<data::Message>& reply);
    void onFinalBack();
    void showMessage(const std::string& text);
    // The retry dialog of a request that could not be sent: yes or any other answer.
    void offerRetry(std::function<void(QuestDetailFinalView&)> yes,
                    std::function<void(QuestDetailFinalView&)> no);
    [[nodiscard]] std::shared_ptr<model::UserStatus> status() const;
    [[nodiscard]] std::shared_ptr<engine::DisplayObjectContainer> part(const std::string& name) const;
    void addFinal(const std::shared_ptr<engine::DisplayObject>& object);
    // A reply callback that runs only until the view is disposed.
    [[nodiscard]] std::function<void(const std::shared_ptr<data::Message>&)>
    onReply(std::function<void(QuestDetailFinalView&, const std::shared_ptr<data::Message>&)> handler);
    // Shows a pop-up modally; `closed` gets its result, then it leaves the pop-up layer.
    void showPopUp(const std::shared_ptr<common::SspjBasedControl>& popUp,
                   std::function<void(int result)> closed);
    [[nodiscard]] ProjectPtr popUpProject() const;

    const IAssistHost& host_;
    Services services_;
    std::optional<MissionData> mission_;
    std::map<std::uint32_t, std::shared_ptr<data::CmddSupportItem>> items_;
    bool itemsKnown_ = false;
    std::int64_t total_ = UNPRICED_TOTAL;
    std::vector<std::int32_t> snapshot_;
    std::shared_ptr<engine::TextField> description_;
    std::vector<std::shared_ptr<engine::TextField>> prices_;
    std::vector<std::shared_ptr<engine::DisplayObject>> finalControls_;
    engine::ListenerGroup popUpListeners_;
};

} // namespace vesk::quest
