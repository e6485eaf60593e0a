#pragma once
// What a board hex holds: a path piece, a treasure, a battle, the goal, a page passage, or no hex
// at all. A stop hex halts a walking avatar; the others are passed over. Compared by identity.

#include "vesk/sspjplayer/data/IEnum.hpp"

#include <array>
#include <string>

namespace vesk::quest {

class HexType final : public sspjplayer::IEnum {
public:
    HexType(const HexType&) = delete;
    HexType& operator=(const HexType&) = delete;

    static const HexType UNUSED;
    static const HexType BLANK;
    static const HexType LEFT_UP;
    static const HexType RIGHT_UP;
    static const HexType HORIZONTAL_BAR;
    static const HexType RIGHT_DOWN;
    static const HexType LEFT_DOWN;
    static const HexType TREASURE_COMMON;
    static const HexType TREASURE_R;
    static const HexType TREASURE_HR;
    static const HexType TREASURE_SR;
    static const HexType ENEMY;
    static const HexType BOSS;
    static const HexType GOAL;
    static const HexType NEXT_PAGE;
    // Marks a cell outside the board.
    static const HexType INVALID;
    static const std::array<const HexType*, 16> VALUES;

    // The ids of the kinds a board places.
    static constexpr int MIN_ID = 1;
    static constexpr int MAX_ID = 14;

    // Any of the 16 kinds, UNUSED and INVALID included; ArgumentError "Unknown id: {id}" else.
    [[nodiscard]] static const HexType& getById(int id);
    // "HexType(13)".
    [[nodiscard]] static std::string toString(const HexType& type) { return type.toString(); }

    [[nodiscard]] int id() const override { return id_; }
    [[nodiscard]] bool stop() const { return stop_; }
    [[nodiscard]] std::string toString() const;

    friend bool operator==(const HexType& a, const HexType& b) { return &a == &b; }

private:
    constexpr HexType(int id, bool stop) : id_(id), stop_(stop) {}
    ~HexType() = default;

    int id_;
    bool stop_;
};

inline constexpr HexType HexType::UNUSED{0, false};
inline constexpr HexType HexType::BLANK{1, true};
inline constexpr HexType HexType::LEFT_UP{2, false};
inline constexpr HexType HexType::RIGHT_UP{3, false};
inline constexpr HexType HexType::HORIZONTAL_BAR{4, false};
inline constexpr HexType HexType::RIGHT_DOWN{5, false};
inline constexpr HexType HexType::LEFT_DOWN{6, false};
inline constexpr HexType HexType::TREASURE_COMMON{7, true};
inline constexpr HexType HexType::TREASURE_R{8, true};
inline constexpr HexType HexType::TREASURE_HR{9, true};
inline constexpr HexType HexType::TREASURE_SR{10, true};
inline constexpr HexType HexType::ENEMY{11, true};
inline constexpr HexType HexType::BOSS{12, true};
inline constexpr HexType HexType::GOAL{13, true};
inline constexpr HexType HexType::NEXT_PAGE{14, true};
inline constexpr HexType HexType::INVALID{9999, false};
inline constexpr std::array<const HexType*, 16> HexType::VALUES{
    &UNUSED,          &BLANK,      &LEFT_UP,     &RIGHT_UP,    &HORIZONTAL_BAR, &RIGHT_DOWN, &LEFT_DOWN,
    &TREASURE_COMMON, &TREASURE_R, &TREASURE_HR, &TREASURE_SR, &ENEMY,          &BOSS,       &GOAL,
    &NEXT_PAGE,       &INVALID};

} // namespace vesk::quest
