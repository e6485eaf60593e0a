#pragma once
// A value of a closed enumeration with an integer id. Values are shared constants, compared by
// identity; holders keep references or pointers, never copies.

namespace vesk::sspjplayer {

class IEnum {
public:
    [[nodiscard]] virtual int id() const = 0;

protected:
    constexpr IEnum() = default;
    IEnum(const IEnum&) = default;
    IEnum& operator=(const IEnum&) = default;
    ~IEnum() = default;
};

} // namespace vesk::sspjplayer
