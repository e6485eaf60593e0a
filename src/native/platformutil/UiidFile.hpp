#pragma once
// The device's UIID, made at first run from random bytes and kept in a file of its own, so that
// clearing the key-value store never changes it.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::native {

class UiidFile {
public:
    static constexpr std::size_t kTextLength = 36;

    explicit UiidFile(std::string path);

    // The kept UIID, made and written first when the file is missing or does not hold one.
    // Nothing when it cannot be kept.
    [[nodiscard]] std::optional<std::string> get();

    // True for 8-4-4-4-12 hexadecimal digits with dashes.
    [[nodiscard]] static bool isWellFormed(std::string_view text);
    [[nodiscard]] static std::string makeRandom();

private:
    std::string path_;
    std::optional<std::string> cached_;
};

} // namespace vesk::native
