#include "vesk/utils/GameUtil.hpp"

#include "vesk/Constants.hpp"

#include <cmath>
#include <memory>
#include <random>

namespace vesk::utils {

namespace {

GameUtil::RandomSource defaultSource()
{
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

GameUtil::RandomSource& source()
{
    static GameUtil::RandomSource instance = defaultSource();
    return instance;
}

} // namespace

void GameUtil::setRandomSource(RandomSource value)
{
    source() = value ? std::move(value) : defaultSource();
}

int GameUtil::randomInt(int n)
{
    // (random x n + 0.5) rounded halves up, minus 1.
    return static_cast<int>(std::floor(source()() * n + 0.5 + 0.5)) - 1;
}

int GameUtil::randomIntRange(int min, int max)
{
    return static_cast<int>(std::floor(source()() * (max - min + 1))) + min;
}

int GameUtil::randomCharId(bool withoutMerith)
{
    const auto& ids = Constants::ALL_MAIN_CHAR_ID;
    int id = 0;
    do {
        id = ids[static_cast<std::size_t>(randomInt(static_cast<int>(ids.size())))];
    } while (withoutMerith && id == Constants::CHAR_ID_MERITH);
    return id;
}

} // namespace vesk::utils
