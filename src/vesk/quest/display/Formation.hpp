#pragma once
// The formation view of the quest screen on the FORMATION project: the party of five as walking
// dressed avatars in slot order with a level badge per slot and the party's total HP; a touched
// avatar opens its detail panel, from which the swap dialog moves it to another slot once the
// server has confirmed (81010), with the mover's line in a balloon and its voice. The view owns
// its asset layer and voice layers; bursts, replies, voices and avatar loads reach nothing once it
// is disposed, though a late avatar load still fills the avatar cache.

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Button;
class Image;
class Renderer;
class TextField;
class Texture;
} // namespace vesk::engine
namespace vesk::common {
class CharIconManager;
class IAssets;
class Walker;
} // namespace vesk::common
namespace vesk::data {
class Message;
} // namespace vesk::data
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model
namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::quest {

class FormationBalloon;
class FormationDetailDialog;

class Formation : public common::SspjBasedControl {
public:
    static constexpr const char* PACK = "formation";
    static constexpr const char* ANIME = "formation";
    static constexpr const char* BACKGROUND = "bg_cs_001";
    static constexpr const char* CLOSE_BUTTON = "formation_title_back";
    static constexpr const char* SHIFT_BUTTON = "formation_shift";
    static constexpr const char* SWAP_CLOSE_BUTTON = "formation_close";
    static constexpr const char* PANEL_CLOSE_BUTTON = "formation_close_1";
    static constexpr const char* SELECTION = "formation_selection";
    static constexpr const char* HP_PART = "formation_hp";
    static constexpr const char* PARTY_SIZE_ERROR = "party size error";
    static constexpr double BURST_SECONDS = 0.5;
    static constexpr float BURST_DROP = 72;
    static constexpr std::size_t SLOTS = 5;

    struct Services {
        // The swap requests.
        std::shared_ptr<model::ICommandChannel> channel;
        // The players of the walkers.
        engine::Renderer* renderer = nullptr;
        // The loads of the dressed avatars that the cache lacks.
        sspjplayer::LoaderContextPtr loaderContext;
        // A voice layer over its parent; none makes a LayeredAssets.
        std::function<std::shared_ptr<common::IAssets>(const std::shared_ptr<common::IAssets>& parent)>
            makeLayer;
    };

    // The slot's part: "formation_position" for 0, else "formation_position_" and the slot.
    [[nodiscard]] static std::string slotPart(std::size_t slot);
    // "formation_lv_ch0" and the character id: the badge part of slot id - 1 and its cell.
    [[nodiscard]] static std::string badgeName(int charId);
    // Queues the background and the burst's two files; answers the store.
    static utils::IAssetManager& enqueueAssets(utils::IAssetManager& assets);

    // The party is read from the hub: raises "party size error" unless it holds five members. The
    // view owns the layer; the icon manager must outlive the view.
    Formation(std::shared_ptr<common::IAssets> assets, ProjectPtr formationProject, ProjectPtr avatarProject,
              ProjectPtr assistDetailProject, const common::CharIconManager& charIconManager,
              Services services);
    ~Formation() override;

    // Pauses and hides every walker.
    void onTransitionOutStart();

    [[nodiscard]] const model::FormationChar::List& party() const { return party_; }
    // By slot; empty where no avatar was shown.
    [[nodiscard]] const std::array<std::shared_ptr<common::Walker>, SLOTS>& walkers() const
    {
        return walkers_;
    }
    [[nodiscard]] std::uint32_t totalHp() const { return totalHp_; }
    [[nodiscard]] const std::shared_ptr<FormationBalloon>& balloon() const { return balloon_; }
    // Null until the player built the panel.
    [[nodiscard]] std::shared_ptr<FormationDetailDialog> panel() const { return panel_.lock(); }
    [[nodiscard]] std::optional<int> selectedCharId() const { return selectedCharId_; }
    // The swap dialog's icon buttons in slot order; empty while it is closed.
    [[nodiscard]] const std::vector<std::shared_ptr<engine::Button>>& swapButtons() const
    {
        return swapButtons_;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<common::IAssets>>& voiceLayers() const
    {
        return voiceLayers_;
    }
    // The bursts still shown.
    [[nodiscard]] std::size_t burstCount() const;
    // The level texts by slot; null until its badge was shown.
    [[nodiscard]] const std::array<std::shared_ptr<engine::TextField>, SLOTS>& levelTexts() const
    {
        return levelTexts_;
    }

    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    void configureParts(ProjectPtr assistDetailProject);
    void collectParts();
    void showTotalHp();
    void showBadges();
    void loadAvatar(std::size_t slot);
    void showWalker(std::size_t slot, const std::shared_ptr<sspjplayer::Project>& project);
    void setWalkersShown(bool shown);

    void onWalkerTouched(int charId);
    void closePanel();
    void openSwapDialog();
    void showSwapButtons();
    void onSwapButton(std::size_t slot);
    void closeSwapDialog();
    void clearSwapButtons();
    [[nodiscard]] std::optional<std::size_t> slotOf(int charId) const;

    void requestSwap(std::size_t from, std::size_t to);
    void onSwapReply(std::size_t from, std::size_t to, const std::shared_ptr<data::Message>& reply);
    void applySwap(std::size_t from, std::size_t to);
    void burstAt(const common::Walker& walker);
    void playVoice(const std::string& voiceFileName);

    std::shared_ptr<common::IAssets> assets_;
    ProjectPtr avatarProject_;
    const common::CharIconManager& icons_;
    Services services_;
    model::FormationChar::List party_;
    std::uint32_t totalHp_ = 0;
    std::array<std::shared_ptr<common::Walker>, SLOTS> walkers_;
    std::array<engine::ListenerHandle, SLOTS> walkerTouches_;
    std::array<std::shared_ptr<engine::DisplayObjectContainer>, SLOTS> slotParts_;
    std::array<std::shared_ptr<engine::DisplayObjectContainer>, SLOTS> badgeParts_;
    std::map<int, std::shared_ptr<engine::Texture>> badgeCells_;
    std::array<std::shared_ptr<engine::TextField>, SLOTS> levelTexts_;
    std::shared_ptr<engine::TextField> hpText_;
    std::shared_ptr<engine::Image> background_;
    std::shared_ptr<FormationBalloon> balloon_;
    std::weak_ptr<FormationDetailDialog> panel_;
    std::optional<int> selectedCharId_;
    std::vector<std::shared_ptr<engine::Button>> swapButtons_;
    std::vector<std::shared_ptr<engine::DisplayObject>> swapObjects_;
    engine::ListenerGroup swapListeners_;
    std::vector<std::shared_ptr<engine::DisplayObject>> bursts_;
    std::vector<std::shared_ptr<common::IAssets>> voiceLayers_;
};

} // namespace vesk::quest
