#pragma once
// Random numbers over a replaceable random source, a random main character, a fade through
// black, and a forced memory collection.

#include "vesk/utils/IFadeCover.hpp"

#include <functional>
#include <memory>

namespace vesk::engine {
class Juggler;
} // namespace vesk::engine

namespace vesk::utils {

// What the fade needs of the display list: a cover at alpha 0 on top of the stage, and the
// scheduler that runs its tweens (which must outlive every fade).
struct FadeServices {
    std::function<std::shared_ptr<IFadeCover>()> addCover;
    engine::Juggler* juggler = nullptr;
};

class GameUtil {
public:
    GameUtil() = delete;

    static void setFadeServices(FadeServices services);

    // A source of uniform numbers in [0, 1).
    using RandomSource = std::function<double()>;
    // Replaces the random source; an empty function restores the default one.
    static void setRandomSource(RandomSource source);
    // One draw of the process's random source, in [0, 1).
    [[nodiscard]] static double random();

    // 0 to n - 1; 0 for n = 0.
    [[nodiscard]] static int randomInt(int n);
    // min to max, both included.
    [[nodiscard]] static int randomIntRange(int min, int max);
    // A main character id 1 to 6, or 1 to 5 with the flag.
    [[nodiscard]] static int randomCharId(bool withoutMerith = false);
    // Fades the whole display through black: in over `duration` seconds, then `offstageHandler`,
    // then after `delay` seconds out over `duration`, and the cover leaves the stage.
    static void fadeInOut(std::function<void()> offstageHandler, double duration = 1, double delay = 0);
    // Nothing to collect: memory is released as it is dropped.
    static void gc() {}
};

} // namespace vesk::utils
