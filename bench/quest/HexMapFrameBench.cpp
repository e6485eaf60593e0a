// One steady frame of the quest board: a page of twelve chips over the background, the leader's
// avatar on a long straight walk and the pick-up burst playing. The update (scheduler, walk,
// emitter) and the draw submission are timed apart on this thread's CPU clock; the figure is their
// sum against 10% of a 16.7 ms frame (1.67 ms), with no allocation in a steady walking frame. The
// baseline is an empty stage's frame.

#include "vesk/common/avatar/Walker.hpp"
#include "vesk/quest/hexmap/HexMapBase.hpp"
#include "vesk/quest/particle/HexMapParticleSystem.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include "support/AvatarScene.hpp"
#include "support/FakeAssets.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;
using quest::HexType;

// Simulated seconds handed to the juggler and the stage on each frame. The timing reads the CPU
// clock, so this step sets how far the walk and the emitter move, not what is measured.
constexpr double FRAME = 1.0 / 30;

// The board with its layer handed in, as the screen sets its own.
class Board : public quest::HexMapBase {
public:
    explicit Board(std::shared_ptr<common::IAssets> assets) { setAssets(std::move(assets)); }
};

// Fills a picture with one colour for Texture::fromBgra. The ARGB value is written lowest byte
// first, which gives blue, green, red, alpha: 0xFF203828 becomes the bytes 28 38 20 FF.
std::vector<std::uint8_t> flat(int width, int height, std::uint32_t argb)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(argb);
        pixels[i + 1] = static_cast<std::uint8_t>(argb >> 8);
        pixels[i + 2] = static_cast<std::uint8_t>(argb >> 16);
        pixels[i + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    return pixels;
}

// The page's twelve hexes, as q, r and type. The list holds pointers to the shared HexType
// constants, and each is dereferenced only when its item is made.
std::vector<quest::HexMapDataItem> samplePage()
{
    const std::vector<std::tuple<int, int, const HexType*>> hexes{
        {-3, 12, &HexType::BLANK},     {-3, 11, &HexType::LEFT_UP},    {-3, 10, &HexType::TREASURE_COMMON},
        {-3, 9, &HexType::RIGHT_UP},   {-2, 8, &HexType::TREASURE_R},  {-2, 7, &HexType::HORIZONTAL_BAR},
        {-1, 7, &HexType::ENEMY},      {-1, 6, &HexType::TREASURE_HR}, {0, 6, &HexType::RIGHT_DOWN},
        {0, 7, &HexType::TREASURE_SR}, {1, 7, &HexType::LEFT_DOWN},    {0, 8, &HexType::GOAL}};
    std::vector<quest::HexMapDataItem> items;
    for (const auto& [q, r, type] : hexes) {
        items.emplace_back(quest::HexPoint(q, r), *type, std::nullopt);
    }
    return items;
}

class Scene {
public:
    // With full false nothing is built and the stage stays empty, which is the baseline; both
    // kinds go through the same warm-up.
    explicit Scene(bool full)
    {
        if (full) {
            build();
        }
        // 240 frames are 8 simulated seconds. Drawing is part of the warm-up, so what the first
        // updates and draws set up falls outside the timed frames.
        for (int i = 0; i < 240; ++i) {
            frame();
            draw();
        }
    }
    ~Scene()
    {
        // The stage lets go of the board first, since stage_ itself outlives this body and would
        // otherwise still hold the board when the renderer goes. The renderer is reset last
        // because the textures were made with it. In the baseline the board, walker and particle
        // pointers are null and their resets do nothing.
        stage_->removeChildren(true);
        particle_.reset();
        walker_.reset();
        board_.reset();
        assets_.reset();
        renderer_.reset();
    }

    // Both clocks advance by the same step, in the baseline too, so its figure includes the cost
    // of these two calls.
    void frame()
    {
        juggler_.advanceTime(FRAME);
        stage_->advanceTime(FRAME);
    }
    void draw() { renderer_->renderStage(*stage_, 640, 1136); }

private:
    void build()
    {
        std::uint32_t colour = 0xFF408040;
        for (const char* chip : quest::HexMapBase::CHIP_ICON_NAMES) {
            assets_->putTexture(chip,
                                engine::Texture::fromBgra(*renderer_, flat(78, 105, colour), 78, 105, 1));
            // Raises red, green and blue by 16 each and leaves alpha opaque: 0xFF408040,
            // 0xFF509050, 0xFF609060. From the ninth chip green carries into red (0xFFC100C0),
            // which still gives a colour of its own.
            colour += 0x00101010;
        }
        assets_->putTexture(quest::HexMapBase::DEFAULT_BACKGROUND,
                            engine::Texture::fromBgra(*renderer_, flat(640, 1136, 0xFF203828), 640, 1136, 1));
        board_ = std::make_shared<Board>(assets_);
        stage_->addChild(board_);
        board_->showUI();
        board_->reload(samplePage());

        // A walk longer than the warm-up and the timed frames together: every frame is a walking one.
        walker_ = std::make_shared<common::Walker>(vesk::testing::avatar::buildBase(textures_, true),
                                                   sspjplayer::AnimePlayerContext{&juggler_, renderer_.get()},
                                                   false, false);
        walker_->moveTo(quest::HexMapBase::positionOf(quest::HexMapBase::START_HEX));
        board_->addChild(walker_);
        // The hex (0, 0) is not among the page's twelve; the walk needs only its position, not a
        // chip there.
        walker_->walkTo(quest::HexMapBase::positionOf({0, 0}), 3600);

        std::ifstream in(std::string(VESK_FIXTURES) + "/pex/sparkle.pex", std::ios::binary);
        files_->add("particle.xml", std::string(std::istreambuf_iterator<char>(in), {}));
        // The emitter's configuration is stored under a base name joined to CLASS_NAME, and its
        // texture below follows the same pattern. Both must be in the assets before the particle
        // system is constructed from them, so the code relies on loadQueue having finished when it
        // returns.
        assets_->enqueueWithName(std::string("particle.xml"),
                                 std::string(common::SimpleParticleBase::PARTICLE_CONFIG_BASE_NAME) +
                                     quest::HexMapParticleSystem::CLASS_NAME,
                                 nullptr);
        assets_->loadQueue({});
        assets_->putTexture(std::string(common::SimpleParticleBase::PARTICLE_TEXTURE_BASE_NAME) +
                                quest::HexMapParticleSystem::CLASS_NAME,
                            engine::Texture::fromBgra(*renderer_, flat(16, 16, 0xFFFFE080), 16, 16, 1));
        particle_ = std::make_shared<quest::HexMapParticleSystem>(*assets_, juggler_);
        // The burst sits on the page's TREASURE_COMMON hex, in the board's own coordinates because
        // the particle system is added as its child.
        const auto at = quest::HexMapBase::positionOf({-3, 10});
        particle_->setEmitterLocation(at.x, at.y);
        board_->addChild(particle_);
        particle_->play();
    }

    // Members are built in the order declared: textures_ takes a reference to *renderer_ and
    // assets_ takes files_, so each must stay below what it uses.
    engine::SdlWindow window_{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer_ = std::make_unique<engine::Renderer>();
    sspjplayer::RendererTextureBackend textures_{*renderer_};
    engine::Juggler juggler_;
    std::shared_ptr<engine::Stage> stage_ = std::make_shared<engine::Stage>();
    std::shared_ptr<vesk::testing::FakeFiles> files_ = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets_ =
        std::make_shared<vesk::testing::FakeAssets>(files_, nullptr);
    std::shared_ptr<Board> board_;
    std::shared_ptr<common::Walker> walker_;
    std::shared_ptr<quest::HexMapParticleSystem> particle_;
};

// Each run builds and warms up its own scene before timing starts; the update and the draw go in
// as separate callbacks so that they can be timed apart.
void run(benchmark::State& state, bool full)
{
    Scene scene(full);
    vesk::bench::timeFrames(
        state, [&] { scene.frame(); }, [&] { scene.draw(); });
}

// Initialising this constant registers the benchmarks before main runs; its value is not read
// again.
[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_HexMapWalkFrame", run);

} // namespace

BENCHMARK_MAIN();
