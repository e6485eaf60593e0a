#pragma once
// Random numbers over a replaceable random source, a random main character, a fade through
// black, and a forced memory collection.

#include <functional>

namespace vesk::utils {

class GameUtil {
public:
    GameUtil() = delete;

    // A source of uniform numbers in [0, 1).
    using RandomSource = std::function<double()>;
    // Replaces the random source; an empty function restores the default one.
    static void setRandomSource(RandomSource source);

    // 0 to n - 1; 0 for n = 0.
    [[nodiscard]] static int randomInt(int n);
    // min to max, both included.
    [[nodiscard]] static int randomIntRange(int min, int max);
    // A main character id 1 to 6, or 1 to 5 with the flag.
    [[nodiscard]] static int randomCharId(bool withoutMerith = false);
    // Nothing to collect: memory is released as it is dropped.
    static void gc() {}
};

} // namespace vesk::utils
