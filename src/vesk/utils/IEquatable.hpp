#pragma once
// The value-equality contract of records that compare by content.

namespace vesk::utils {

class IEquatable {
public:
    virtual ~IEquatable() = default;
    [[nodiscard]] virtual bool equals(const IEquatable& other) const = 0;
};

} // namespace vesk::utils
