/*
 * Draws random numbers from one replaceable process-wide source and runs a fade through black.
 * Every draw goes through random(), so replacing the source steers the integer and character picks
 * too. The fade needs setFadeServices to have been called first; it then continues through juggler
 * callbacks after fadeInOut has returned.
 */
#include "vesk/utils/GameUtil.hpp"

#include "vesk/Constants.hpp"

#include "engine/app/IllegalOperationError.hpp"
#include "engine/display/Juggler.hpp"

#include <cmath>
#include <memory>
#include <random>

namespace vesk::utils {

namespace {

GameUtil::RandomSource defaultSource()
{
    // Held by shared_ptr so that copies of the returned function advance one common generator.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

GameUtil::RandomSource& source()
{
    static GameUtil::RandomSource instance = defaultSource();
    return instance;
}

FadeServices& fadeServices()
{
    static FadeServices instance;
    return instance;
}

} // namespace

void GameUtil::setFadeServices(FadeServices services)
{
    fadeServices() = std::move(services);
}

void GameUtil::fadeInOut(std::function<void()> offstageHandler, double duration, double delay)
{
    const auto& services = fadeServices();
    if (!services.addCover || !services.juggler) {
        throw engine::IllegalOperationError("GameUtil.fadeInOut: no stage to fade");
    }
    // Copied out of the services, so a fade under way keeps its juggler even if setFadeServices is
    // called meanwhile.
    engine::Juggler* juggler = services.juggler;
    const std::shared_ptr<IFadeCover> cover = services.addCover();
    cover->setAlpha(0.0);
    juggler->tween(duration)
        ->animate(cover, &IFadeCover::alpha, &IFadeCover::setAlpha, 1.0)
        .onComplete([juggler, cover, handler = std::move(offstageHandler), duration, delay] {
            // The way back is scheduled first, so a throwing handler cannot leave the screen black.
            juggler->tween(duration)
                ->animate(cover, &IFadeCover::alpha, &IFadeCover::setAlpha, 0.0)
                .setDelay(delay)
                .onComplete([cover] { cover->removeFromStage(); });
            if (handler) {
                handler();
            }
        });
}

void GameUtil::setRandomSource(RandomSource value)
{
    source() = value ? std::move(value) : defaultSource();
}

double GameUtil::random()
{
    return source()();
}

// With n = 6, a draw of 0 gives floor(1) - 1 = 0 and a draw of 0.99 gives floor(6.94) - 1 = 5.
int GameUtil::randomInt(int n)
{
    // (random x n + 0.5) rounded halves up, minus 1.
    return static_cast<int>(std::floor(random() * n + 0.5 + 0.5)) - 1;
}

int GameUtil::randomIntRange(int min, int max)
{
    // The + 1 makes max reachable: for 3 to 5, a draw of 0.99 gives floor(2.97) + 3 = 5.
    return static_cast<int>(std::floor(random() * (max - min + 1))) + min;
}

int GameUtil::randomCharId(bool withoutMerith)
{
    const auto& ids = Constants::ALL_MAIN_CHAR_ID;
    int id = 0;
    // Redraws on the excluded id, which keeps the remaining ids equally likely.
    do {
        id = ids[static_cast<std::size_t>(randomInt(static_cast<int>(ids.size())))];
    } while (withoutMerith && id == Constants::CHAR_ID_MERITH);
    return id;
}

} // namespace vesk::utils
