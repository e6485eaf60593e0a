#pragma once
// The AMF3 type markers and the limits of the format's 29-bit integer.

#include <cstdint>

namespace vesk::engine::amf {

enum class Marker : std::uint8_t {
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDocument = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0A,
    Xml = 0x0B,
    ByteArray = 0x0C,
    VectorInt = 0x0D,
    VectorUint = 0x0E,
    VectorDouble = 0x0F,
    VectorObject = 0x10,
    Dictionary = 0x11,
};

inline constexpr std::int32_t INTEGER_MIN = -(1 << 28);
inline constexpr std::int32_t INTEGER_MAX = (1 << 28) - 1;
inline constexpr std::uint32_t U29_MAX = (1u << 29) - 1;

} // namespace vesk::engine::amf
