#pragma once
// The common work of the quest's two result screens: the end of the quest sent over 80310 (with
// the retry question when it cannot go out), the panel clip of the battle bundle with its counters
// and rank gauge, the count-up, the one tap, the pop-ups of rewards, stories, the reward note and
// the friend offer, and the closing back to the quest's area. The quest's record and its battle
// resources are released with the screen.

#include "vesk/chainbattle/result/RankWalk.hpp"
#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/timeline/OneBundleLoad.hpp"
#include "vesk/data/Messages.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/ui/Component.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace vesk::engine {
class DisplayObject;
class Juggler;
class MovieClip;
class Quad;
class Renderer;
class ScheduleGroup;
class TimelineBundle;
} // namespace vesk::engine
namespace vesk::common {
class PopUpDialogBase;
} // namespace vesk::common
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model
namespace vesk::net {
class CommandResponseBundle;
} // namespace vesk::net
namespace vesk::screenparam {
class HexMapScreenParam;
} // namespace vesk::screenparam
namespace vesk::utils {
class FunctionChain;
} // namespace vesk::utils

namespace vesk::chainbattle {

class DigitPlaces;

class AbstractResult : public engine::Component, public common::IGameScreen {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr const char* NOT_A_RECORD = "Not a HexMapScreenParam object";
    static constexpr const char* PREV_SCREEN = "win";
    static constexpr double START_DELAY = 1.0;
    static constexpr double COUNT_SECONDS = 1.5;
    static constexpr float GAUGE_HEIGHT = 192;
    static constexpr const char* SE_RANK_UP = "se_018";

    struct Services {
        // 80310, 150500 and the refresh's two requests.
        std::shared_ptr<model::ICommandChannel> channel;
        // Installs a reply bundle on the client the channel sends through; none: it never completes.
        std::function<void(std::shared_ptr<net::CommandResponseBundle>)> collectResponses;
        // The scheduler of the count-up, the waits and the bundle load.
        engine::Juggler* juggler = nullptr;
        engine::Renderer* renderer = nullptr;
        // The loaded bundle's atlas pictures; none: the RQZ-first lookup over the root layer's services.
        engine::BundleConverter::AtlasLookup atlasLookup;
    };

    // The panel's counters, in the order of `Counter`.
    enum class Counter {
        Gold,
        TotalGold,
        FriendPoint,
        TotalFriendPoint,
        Exp,
        CurrentExp,
        NextExp,
        CBox,
        RBox,
        HrBox,
        SrBox,
    };
    static constexpr std::size_t COUNTERS = 11;

    enum class State { Sending, Loading, Opening, Counting, PopUps, Closing, Closed };

    ~AbstractResult() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }

    // Plays the panel's opening after the start delay.
    virtual void start();

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& panel() const { return panel_; }
    [[nodiscard]] std::int64_t counter(Counter which) const
    {
        return counters_[static_cast<std::size_t>(which)];
    }
    [[nodiscard]] std::int64_t totalExp() const { return totalExp_; }
    [[nodiscard]] std::int32_t rank() const { return rank_; }
    [[nodiscard]] double rankGauge() const { return rankGauge_; }
    [[nodiscard]] const RankWalk& rankWalk() const { return walk_; }

    // Number displays: the value cut to 0 .. 10^digits - 1, leading zeros shown (setNumberMC) or
    // the leading places hidden (setNumberMC2).
    static void setNumberMC(DigitPlaces& places, std::int64_t value);
    static void setNumberMC2(DigitPlaces& places, std::int64_t value);

    void dispose() override;

protected:
    using Chain = std::shared_ptr<utils::FunctionChain>;

    explicit AbstractResult(Services services);

    void initialize() override;

    // 1 won, 2 lost.
    [[nodiscard]] virtual std::int32_t questStatus() const = 0;
    // The panel clip's linkage.
    [[nodiscard]] virtual const char* panelName() const = 0;
    // The reply to 80310 arrived.
    virtual void keepEndReply(const std::shared_ptr<data::CmdEndQuestResp>& reply) = 0;
    // The screen's own steps of the show chain after the panel: sounds, values and refresh.
    virtual void addShowSteps(utils::FunctionChain& chain) = 0;
    virtual void setNextScreenParameter();

    // The show chain's shared steps.
    void takeBundle(const Chain& chain);
    void loadBundle(const Chain& chain);
    void makePanel(const Chain& chain);
    // The exp table, the rank before and the totals before the quest.
    void setValuesBefore(const data::CmddChainBattleTreasure& treasure);

    void inPlay();
    void paramTween();
    void loopPlay();
    void showDropItems();
    void outPlay();

    // Setters of the panel's counters; the displays follow.
    void setCounter(Counter which, std::int64_t value);
    void setTotalExp(std::int64_t value);
    void setRank(std::int32_t value);
    void setRankGauge(double ratio);

    // Sends and, on a send that cannot go out, asks to retry; the reply goes to `onReply`.
    void sendWithRetry(std::function<std::shared_ptr<data::Message>()> build, int commandNo,
                       std::function<void(AbstractResult&, const std::shared_ptr<data::Message>&)> onReply);
    // Shows a dialog on the pop-up layer and calls back once it has closed, while the screen lives.
    void showDialog(const std::shared_ptr<common::PopUpDialogBase>& dialog,
                    std::function<void(AbstractResult&, int)> closed);
    [[nodiscard]] std::shared_ptr<common::PopUpDialogBase> okDialog(const std::string& message) const;

    // A call that runs only while the screen is alive and not disposed.
    template <class... Args>
    [[nodiscard]] std::function<void(Args...)>
    guarded(std::type_identity_t<std::function<void(AbstractResult&, Args...)>> callback)
    {
        return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()),
                callback = std::move(callback)](Args... args) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                callback(static_cast<AbstractResult&>(*alive), args...);
            }
        };
    }

    // A step of the show chain that runs only while the screen is alive and not disposed.
    template <class Screen>
    [[nodiscard]] std::function<void(const Chain&)> step(void (Screen::*method)(const Chain&))
    {
        return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), method](const Chain& chain) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                (static_cast<Screen&>(*alive).*method)(chain);
            }
        };
    }

    Services services_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::shared_ptr<screenparam::HexMapScreenParam> record_;
    // What the pop-up chain shows; the win screen fills them.
    std::deque<std::shared_ptr<data::CmddChainBattleReward>> rewards_;
    std::deque<std::shared_ptr<data::CmddHomeStoryPopup>> stories_;
    bool present_ = false;
    bool offer_ = false;

private:
    void sendEndQuest();
    void runShowChain();
    void bindDisplays();
    void onTouch(engine::Event& event);
    void showNextReward();
    void showEvolution(const data::CmddChainBattleReward& reward);
    void showNextStory();
    void showPresent();
    void showOffer();
    void sendOffer();
    void showOfferAnswer(const std::shared_ptr<data::Message>& reply);

    std::unique_ptr<engine::ScheduleGroup> group_;
    std::shared_ptr<engine::TimelineBundle> bundle_;
    common::OneBundleLoad bundleLoad_;
    std::shared_ptr<engine::MovieClip> panel_;
    std::shared_ptr<engine::Quad> hitArea_;
    engine::ListenerHandle touch_;
    std::shared_ptr<engine::DisplayObject> evolution_;
    Chain chain_;

    std::array<std::int64_t, COUNTERS> counters_{};
    std::array<std::unique_ptr<DigitPlaces>, COUNTERS> displays_;
    std::array<std::shared_ptr<engine::MovieClip>, 3> rankClips_;
    std::array<std::unique_ptr<DigitPlaces>, 3> rankDigits_;
    std::shared_ptr<engine::DisplayObject> gauge_;
    float gaugeBottom_ = 0;
    float gaugeNaturalHeight_ = GAUGE_HEIGHT;
    RankWalk walk_;
    std::int64_t totalExp_ = 0;
    std::int32_t rank_ = 0;
    double rankGauge_ = 0;
    State state_ = State::Sending;
    bool tapped_ = false;
};

} // namespace vesk::chainbattle
