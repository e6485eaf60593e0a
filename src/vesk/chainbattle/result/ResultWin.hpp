#pragma once
// The navigator screen "win": a won quest is reported with status 1 and the tallies, its own sound
// layer (a child of the root layer) holds the four result sounds, the player's info and party are
// refreshed, and the panel counts up the treasure's gains before the rewards, the unlocked
// stories, the reward note and the friend offer to an assist who is not yet a friend.

#include "vesk/chainbattle/result/AbstractResult.hpp"

#include <array>

namespace vesk::common {
class LayeredAssets;
} // namespace vesk::common

namespace vesk::chainbattle {

class ResultWin : public AbstractResult {
public:
    static constexpr const char* SCREEN_NAME = "win";
    static constexpr const char* PANEL = "ResultWin";
    static constexpr const char* SE_START = "se_016";
    struct Sound {
        const char* file;
        const char* name;
    };
    static constexpr std::array<Sound, 4> SOUNDS = {{{"sound/se/battle/battle_result/se_016.mp3", "se_016"},
                                                     {"sound/se/battle/battle_result/se_018.mp3", "se_018"},
                                                     {"sound/se/battle/battle_result/se_019.mp3", "se_019"},
                                                     {"sound/se/common/se_020.mp3", "se_020"}}};

    // Takes in the refreshed player info and party; none: the hub's (the server event's player-info
    // handler and the cached party).
    using ApplyRefresh =
        std::function<void(const std::shared_ptr<data::CmdGetPlayerInfoResp>& player,
                           const std::shared_ptr<data::CmdGetCharacterListResp>& characters)>;

    explicit ResultWin(Services services, ApplyRefresh applyRefresh = {});
    ~ResultWin() override;

    // Plays "se_016", then the opening after the start delay.
    void start() override;

    [[nodiscard]] const std::shared_ptr<data::CmdEndQuestResp>& endReply() const { return endReply_; }
    [[nodiscard]] const std::shared_ptr<common::LayeredAssets>& soundAssets() const { return sounds_; }

    void dispose() override;

protected:
    [[nodiscard]] std::int32_t questStatus() const override { return 1; }
    [[nodiscard]] const char* panelName() const override { return PANEL; }
    void keepEndReply(const std::shared_ptr<data::CmdEndQuestResp>& reply) override;
    void addShowSteps(utils::FunctionChain& chain) override;
    // The quest's area, or the area the quest opened.
    void setNextScreenParameter() override;

private:
    void loadAssets(const Chain& chain);
    void setValues(const Chain& chain);
    void refresh(const Chain& chain);

    ApplyRefresh applyRefresh_;
    std::shared_ptr<data::CmdEndQuestResp> endReply_;
    std::shared_ptr<common::LayeredAssets> sounds_;
    bool soundsRegistered_ = false;
};

} // namespace vesk::chainbattle
