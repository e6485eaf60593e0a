#pragma once
// Base of the animation enumerations: one constant per value with its id and declared name,
// compared by identity.

#include "vesk/sspjplayer/data/IEnum.hpp"

#include <string_view>

namespace vesk::sspjplayer {

// How a text form matches a declared name: the lower-case name exactly, or the name in any case.
enum class TextCase { Lower, Any };

template <typename T>
class EnumValue : public IEnum {
public:
    EnumValue(const EnumValue&) = delete;
    EnumValue& operator=(const EnumValue&) = delete;

    [[nodiscard]] int id() const final { return id_; }
    [[nodiscard]] constexpr std::string_view name() const { return name_; }

    friend bool operator==(const T& a, const T& b) { return &a == &b; }

protected:
    constexpr EnumValue(int id, std::string_view name) : id_(id), name_(name) {}
    ~EnumValue() = default;

private:
    int id_;
    std::string_view name_;
};

} // namespace vesk::sspjplayer
