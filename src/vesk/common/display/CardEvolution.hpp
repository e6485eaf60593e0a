#pragma once
// A card's still before and after its evolution: the "after" still fades in over the "before"
// one, and the first touch ends the view at once, even during the fade. The view loads the stills
// into an asset store of its own and releases everything when it ends; the caller removes it.

#include "vesk/data/Messages.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class Image;
class Juggler;
class Quad;
class Tween;
} // namespace vesk::engine

namespace vesk::common {

class CardEvolution : public engine::DisplayObjectContainer {
public:
    static constexpr const char* BEFORE_EVOLUTION = "BEFORE_EVOLUTION";
    static constexpr const char* AFTER_EVOLUTION = "AFTER_EVOLUTION";
    static constexpr double FADE_DELAY = 1.0;
    static constexpr double FADE_SECONDS = 1.0;

    enum class State { Idle, Loading, Showing, Ended };
    // Makes the view's own store; none: a layer without parent over the resource directory.
    using StoreFactory = std::function<std::shared_ptr<utils::IAssetManager>()>;

    // The juggler runs the fade and must outlive the view.
    CardEvolution(data::CmddCardGacha card, engine::Juggler& juggler, StoreFactory makeStore = {});
    ~CardEvolution() override;

    // Loads and shows the two stills, waits for a touch, then releases everything and calls back.
    void start(std::function<void()> callback = {});

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& before() const { return before_; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& after() const { return after_; }
    // The file of a still, below "common/still" of the resource directory.
    [[nodiscard]] static std::string stillFile(const std::string& name);

    void dispose() override;

private:
    void show();
    void end();
    void release();

    data::CmddCardGacha card_;
    engine::Juggler& juggler_;
    StoreFactory makeStore_;
    std::function<void()> callback_;
    std::shared_ptr<utils::IAssetManager> store_;
    std::shared_ptr<engine::Quad> hitArea_;
    std::shared_ptr<engine::Image> before_;
    std::shared_ptr<engine::Image> after_;
    std::shared_ptr<engine::Tween> fade_;
    engine::ListenerHandle touch_;
    State state_ = State::Idle;
};

} // namespace vesk::common
