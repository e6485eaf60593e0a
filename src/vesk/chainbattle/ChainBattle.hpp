#pragma once
// The puzzle half of one battle: a walled 640 x 908 board on which up to 30 spheres drift and
// bounce, the turn cycle against the side-view scene, fever and the special spheres, the touch
// handling with its chains and fever clears, and the damage they deal. It owns the scene, the
// header, the timer and the gauges. While it runs, the board steps once per 1/30 s of the
// scheduler's clock, one step a frame at most. Every delayed call and tween belongs to its
// schedule group, so a disposed puzzle does nothing more.

#include "vesk/chainbattle/AvatarBattleScreen.hpp"
#include "vesk/chainbattle/ComboCounter.hpp"
#include "vesk/chainbattle/FeverChainCounter.hpp"
#include "vesk/chainbattle/IBattleScene.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::data {
class CmddChainBattleParty;
} // namespace vesk::data

namespace vesk::engine {
class ColorMatrixFilter;
class Image;
class MovieClip;
class PhysicsSpace;
class TimelineBundle;
class Touch;
class TouchEvent;
class Tween;
} // namespace vesk::engine

namespace vesk::model {
class QuestScore;
} // namespace vesk::model

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::chainbattle {

class AttackGauge;
class ChainBattleBean;
class ChainBattleCharacterBean;
class ChainBattleEnemyBean;
class ChainBattleHeader;
class ChainBattleSspjProjectsBean;
class ChainBattleTimer;
class ChainBattleTreasureBox;
class ColorSphereType;
class FeverEffect;
class ISphere;
class NormalSphere;
class SpecialSphere;
class SpecialSphereType;
class TouchCanvas;
class TouchStart;

class ChainBattle : public engine::DisplayObjectContainer {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;
    using SpherePtr = std::shared_ptr<ISphere>;

    static constexpr double ELAPSED_TIME = 1.0 / 30;
    static constexpr std::size_t MAX_SPHERE = 30;
    static constexpr std::size_t MAX_SPECIAL_SPHERE = 1;
    static constexpr std::int32_t BASE_TIME = 10;
    static constexpr float STAGE_W = 640;
    static constexpr float STAGE_H = 1136;
    static constexpr float HEADER_H = 100;
    static constexpr float FOOTER_H = 128;
    static constexpr float CANVAS_H = STAGE_H - HEADER_H - FOOTER_H;
    // Where the touch prompt and the cut-ins stand, in board coordinates.
    static constexpr engine::Point BOARD_CENTRE{STAGE_W / 2, CANVAS_H / 2};

    // A sphere put on the board by a test: a colour or a special kind, at a board point.
    struct Placement {
        const ColorSphereType* colour = nullptr;
        const SpecialSphereType* special = nullptr;
        engine::Point at;
    };

    // Keeps its arguments and builds nothing; the set-up runs when it is first put on the stage.
    // The quest score is updated in place and must outlive the puzzle. `services` reach the scene
    // and give the puzzle its scheduler and the battle's random source; without a factory the
    // scene is the real `AvatarBattleScreen`. Throws Error without a scheduler or a party.
    ChainBattle(Bundle bundle, std::shared_ptr<utils::IAssetManager> assetManager,
                std::shared_ptr<ChainBattleSspjProjectsBean> projects,
                std::shared_ptr<ChainBattleBean> battle, model::QuestScore& questScore,
                std::function<void()> win, std::function<void()> lose, AvatarBattleScreen::Services services,
                BattleSceneFactory sceneFactory = {});
    ~ChainBattle() override;
    ChainBattle(const ChainBattle&) = delete;
    ChainBattle& operator=(const ChainBattle&) = delete;

    // Starts the battle: the scene's entrance of the current enemy, then the first turn. Runs the
    // set-up first if the puzzle has not been on the stage yet.
    void start();
    // Releases the children, the listeners, the pending calls and the board.
    void dispose() override;

    // The board runs or stops; nothing else changes.
    void play();
    void stop();
    // Takes a sphere off the board's lists and its body out of the space; nothing for a sphere no
    // longer on the board. Its view leaves at the end of its last animation.
    void removeSphere(const SpherePtr& sphere);

    // The turn cycle's reactions.
    void turnStart();
    void turnEnd();
    void hpUpdate();
    void treasureBoxUpdate();
    // Closes the chain being drawn and scores it.
    void chainEnd();
    // The timer's callbacks: the large countdown digit (1 to 5, else none) and the background's
    // red blink.
    void setLastCount(std::int32_t v);
    void bgBlinkStart();
    void bgBlinkStop();

    // The first member, in party order, of a colour; null when none has it.
    [[nodiscard]] std::shared_ptr<ChainBattleCharacterBean>
    getCharacterByColor(const ColorSphereType& colour) const;

    // Test seam: puts the spheres on the board at the points, entered and enabled, and freezes
    // the physics (no step, kick or put-back) and, unless asked to go on, the spawning.
    void placeSpheres(const std::vector<Placement>& spheres, bool keepSpawning = false);

    [[nodiscard]] bool isPlay() const { return _isPlay; }
    [[nodiscard]] bool isChaining() const { return _isChaining; }
    [[nodiscard]] bool isFever() const { return _isFever; }
    [[nodiscard]] bool isTouchStart() const { return _isTouchStart; }
    [[nodiscard]] std::int32_t battleTime() const { return _battleTime; }
    [[nodiscard]] const std::vector<SpherePtr>& sphereList() const { return _sphere_list; }
    [[nodiscard]] const std::vector<SpherePtr>& specialSphereList() const { return _special_sphere_list; }
    [[nodiscard]] const std::vector<std::shared_ptr<NormalSphere>>& chainSphereList() const
    {
        return _chain_sphere_list;
    }
    [[nodiscard]] const engine::PhysicsSpace* physicalSpace() const { return _physicalSpace.get(); }
    [[nodiscard]] const ComboCounter& comboCounter() const { return _comboCounter; }
    [[nodiscard]] const FeverChainCounter& feverChainCounter() const { return _feverChainCounter; }
    [[nodiscard]] const std::shared_ptr<IBattleScene>& scene() const { return _avatarBattleScreen; }
    [[nodiscard]] const std::shared_ptr<ChainBattleTimer>& timer() const { return _chainBattleTimer; }
    [[nodiscard]] const std::shared_ptr<ChainBattleHeader>& header() const { return _chainBattleHeader; }
    [[nodiscard]] const std::shared_ptr<ChainBattleTreasureBox>& treasureBox() const
    {
        return _chainBattleTreasureBox;
    }
    [[nodiscard]] const std::shared_ptr<AttackGauge>& attackGauge() const { return _attackGauge; }
    [[nodiscard]] const std::shared_ptr<TouchCanvas>& touchCanvas() const { return _touchCanvas; }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& lastCount() const { return _lastCount; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& background() const { return _bg; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& bgLayer() const { return _BGLayer; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& sphereLayer() const
    {
        return _sphereLayer;
    }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& effectLayer() const
    {
        return _effectLayer;
    }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& feverFrontLayer() const
    {
        return _feverFrontLayer;
    }

private:
    using Layer = std::shared_ptr<engine::DisplayObjectContainer>;

    // Set-up.
    void initialize();
    void initScene();
    void initLayers();
    void initSpace();
    void initBG();
    void initHeader();
    void treasureBoxInit();
    void listenToScene();
    void listenToTimer();

    // The frame loop and the board's step.
    void onEnterFrame();
    void stepBoard();
    void moveSpheres();
    void generateSphere();
    [[nodiscard]] const SpecialSphereType* generateSpecialSphereType();
    [[nodiscard]] const ColorSphereType& drawColour();
    void addSphere(const SpherePtr& sphere, engine::Point at, engine::Point velocity);
    [[nodiscard]] std::shared_ptr<NormalSphere> makeNormal(const ColorSphereType& colour);
    [[nodiscard]] std::shared_ptr<SpecialSphere> makeSpecial(const SpecialSphereType& kind);
    void enter(const SpherePtr& sphere);
    [[nodiscard]] std::vector<std::shared_ptr<NormalSphere>> enabledNormals() const;

    // The turn cycle.
    struct FadeEnds {
        double timer;
        double treasureBox;
        double background;
        double sphereY;
        double sphereAlpha;
    };
    void sphereFadeIn();
    // Tweens the timer, the treasure box, the background and the sphere layer to the ends over 2 s.
    void fadeBoard(const FadeEnds& ends, std::function<void()> then);
    void sphereFadeOut();
    void turnBegins();
    void firstTouch();
    void onFeverStart();
    void onFeverEnd();
    void feverStart();
    void feverEnd();
    void tapSpecialSphere(const std::shared_ptr<SpecialSphere>& sphere);
    void tapChangeSphere();
    void tapFeverSphere();
    void tapHealSphere(const std::shared_ptr<SpecialSphere>& sphere);
    void tapTimeSphere();
    void tweenTreasureBox(double seconds);
    void tweenHeaderHp(std::function<void()> then);

    // Touches, chains and damage.
    void onTouch(const engine::TouchEvent& event);
    [[nodiscard]] const engine::Touch* takeTouch(const engine::TouchEvent& event) const;
    void touchBegins(const engine::Touch& touch, engine::Point point);
    void chainMoves(const engine::Touch& touch, engine::Point point);
    void chainSphere(const std::shared_ptr<NormalSphere>& sphere);
    void feverTouch(const std::shared_ptr<NormalSphere>& sphere);
    void clearSpheres(const std::vector<std::shared_ptr<NormalSphere>>& spheres);
    void popComboEffect(const ColorSphereType& colour, std::int32_t chainNum, std::int32_t comboNum, float x,
                        float y, const std::vector<std::shared_ptr<NormalSphere>>& spheres);
    void memberHits(ChainBattleCharacterBean& member, ChainBattleEnemyBean& enemy, std::int32_t chainNum,
                    std::int32_t comboNum, float x,
                    const std::vector<std::shared_ptr<NormalSphere>>& spheres);
    void showDamagePoint(const ColorSphereType& colour, std::int32_t point, float x, std::int32_t hp,
                         std::int32_t attackPoint);
    void popUp(const ColorSphereType& colour, std::int32_t comboNum, float x, float y);
    void playAttackGaugeParticle(float x, float y);
    // Puts an effect, untouchable, at a board point of the effect layer.
    void addEffect(const std::shared_ptr<engine::DisplayObject>& effect, engine::Point at);
    void sparkArrives(const std::shared_ptr<engine::DisplayObject>& trail, engine::Point at);

    // A draw of the battle's random source, in [0, 1).
    [[nodiscard]] double random();
    // Runs `then` after `seconds` on the puzzle's group.
    void after(double seconds, std::function<void()> then);

    Bundle bundle_;
    std::shared_ptr<utils::IAssetManager> assetManager_;
    std::shared_ptr<ChainBattleSspjProjectsBean> projects_;
    std::shared_ptr<ChainBattleBean> battle_;
    model::QuestScore& questScore_;
    std::function<void()> win_;
    std::function<void()> lose_;
    AvatarBattleScreen::Services services_;
    BattleSceneFactory sceneFactory_;
    std::optional<engine::ScheduleGroup> schedule_;
    // The sparks' seeds, apart from the battle's draws.
    utils::GameUtil::RandomSource sparkRandom_;
    std::shared_ptr<data::CmddChainBattleParty> ratios_;

    std::int32_t _battleTime = BASE_TIME;
    bool initialized_ = false;
    bool _isPlay = false;
    bool _isChaining = false;
    const ColorSphereType* _chainColor = nullptr;
    int chainTouchId_ = -1;
    bool _isFever = false;
    bool _isTouchStart = false;
    bool physicsFrozen_ = false;
    bool spawnsHeld_ = false;
    // The scheduler time of the last step, or of the moment the board last began to run.
    double lastStep_ = 0;

    std::vector<SpherePtr> _sphere_list;
    std::vector<SpherePtr> _special_sphere_list;
    std::vector<std::shared_ptr<NormalSphere>> _chain_sphere_list;
    std::unique_ptr<engine::PhysicsSpace> _physicalSpace;
    ComboCounter _comboCounter;
    FeverChainCounter _feverChainCounter;

    std::shared_ptr<IBattleScene> _avatarBattleScreen;
    std::shared_ptr<ChainBattleHeader> _chainBattleHeader;
    std::shared_ptr<ChainBattleTimer> _chainBattleTimer;
    std::shared_ptr<ChainBattleTreasureBox> _chainBattleTreasureBox;
    std::shared_ptr<AttackGauge> _attackGauge;
    std::shared_ptr<TouchCanvas> _touchCanvas;
    std::shared_ptr<TouchStart> _touchStart;
    std::unique_ptr<FeverEffect> _feverEffect;
    std::shared_ptr<engine::MovieClip> _lastCount;
    std::shared_ptr<engine::Image> _bg;

    Layer _BGLayer;
    Layer _feverBackLayer;
    Layer _chainLayer;
    Layer _sphereLayer;
    Layer _headerLayer;
    Layer _footerLayer;
    Layer _effectLayer;
    Layer _feverFrontLayer;

    std::shared_ptr<engine::ColorMatrixFilter> _colorMatrixFilter;
    std::optional<double> _bgBlink;
    std::shared_ptr<engine::Tween> blinkTween_;
    std::shared_ptr<engine::Tween> fadeTween_;
    engine::ListenerGroup listeners_;
    engine::ListenerHandle addedToStage_;
};

} // namespace vesk::chainbattle
