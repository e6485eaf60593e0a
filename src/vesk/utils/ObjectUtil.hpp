#pragma once
// Equality through IEquatable, and shallow merging and cloning of maps.

#include "vesk/utils/IEquatable.hpp"

#include <memory>
#include <optional>
#include <type_traits>

namespace vesk::utils {

class ObjectUtil {
public:
    ObjectUtil() = delete;

    // Both none: true; one none: false; an IEquatable value decides by `equals`; otherwise ==.
    template <typename T>
    [[nodiscard]] static bool checkEquality(const std::optional<T>& a, const std::optional<T>& b)
    {
        if (!a || !b) {
            return !a && !b;
        }
        return equalValues(*a, *b);
    }

    // Both null: true; one null: false; an IEquatable object decides by `equals`; otherwise the
    // same object.
    template <typename T>
    [[nodiscard]] static bool checkEquality(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
    {
        if (!a || !b) {
            return !a && !b;
        }
        if constexpr (std::is_base_of_v<IEquatable, T>) {
            return a->equals(*b);
        } else {
            return a == b;
        }
    }

    // Copies every entry of `b` onto `a` (existing keys are overwritten) and returns `a`.
    template <typename Map>
    static Map& merge(Map& a, const Map& b)
    {
        for (const auto& [key, value] : b) {
            a.insert_or_assign(key, value);
        }
        return a;
    }

    // A shallow copy, or null for null.
    template <typename Map>
    [[nodiscard]] static std::shared_ptr<Map> clone(const std::shared_ptr<const Map>& src)
    {
        return src ? std::make_shared<Map>(*src) : nullptr;
    }

    // A new map with the entries of `a`, overwritten and extended by those of `b`.
    template <typename Map>
    [[nodiscard]] static Map mergeClone(const Map& a, const Map& b)
    {
        Map result = a;
        return merge(result, b);
    }

private:
    template <typename T>
    static bool equalValues(const T& a, const T& b)
    {
        if constexpr (std::is_base_of_v<IEquatable, T>) {
            return a.equals(b);
        } else {
            return a == b;
        }
    }
};

} // namespace vesk::utils
