#pragma once
// What the turn timer shows: base time with at least 5 s left, its last seconds, fever time or
// bonus time. One shared constant per type, compared by identity; the name is the frame label of
// the dial's background.

#include <string>

namespace vesk::chainbattle {

class ChainBattleTimerType {
public:
    static const ChainBattleTimerType Base;
    static const ChainBattleTimerType Limit;
    static const ChainBattleTimerType Fever;
    static const ChainBattleTimerType Point;
    static constexpr int NUM_TYPES = 4;

    ChainBattleTimerType(const ChainBattleTimerType&) = delete;
    ChainBattleTimerType& operator=(const ChainBattleTimerType&) = delete;

    // The type of an id 1 to 4; null for any other id.
    [[nodiscard]] static const ChainBattleTimerType* fromId(int id);

    [[nodiscard]] int id() const { return id_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    bool operator==(const ChainBattleTimerType& other) const { return this == &other; }

private:
    ChainBattleTimerType(int id, std::string name) : id_(id), name_(std::move(name)) {}

    int id_;
    std::string name_;
};

} // namespace vesk::chainbattle
