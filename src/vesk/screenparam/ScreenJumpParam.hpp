#pragma once
// A jump to a screen state named by a URN ("urn:", an area word and further fields, separated by
// ":"), handed to the next screen through the navigator's hand-over slot.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::screenparam {

class ScreenJumpParam {
public:
    // Raises an argument error "empty URN" for an empty URN; an empty `prevScreen` is kept as none.
    explicit ScreenJumpParam(std::string urn, const std::optional<std::string>& prevScreen = std::nullopt);

    // "urn:quest:area:{areaId}".
    [[nodiscard]] static ScreenJumpParam
    buildForQuestArea(int areaId, const std::optional<std::string>& prevScreen = std::nullopt);
    // Story categories 1 to 4: "urn:adv:main", "urn:adv:special", "urn:adv:cloths", "urn:adv:card";
    // any other raises "Unknown story category: " and the value.
    [[nodiscard]] static ScreenJumpParam buildForStoryCategory(int category);
    // True for a text that begins with "urn:" (case-sensitive).
    [[nodiscard]] static bool isValidUrn(const std::optional<std::string_view>& text);

    [[nodiscard]] const std::string& urn() const { return urn_; }
    [[nodiscard]] const std::optional<std::string>& prevScreen() const { return prevScreen_; }
    [[nodiscard]] const std::optional<std::string>& affiliationCode() const { return affiliationCode_; }
    void setAffiliationCode(std::optional<std::string> code) { affiliationCode_ = std::move(code); }

private:
    std::string urn_;
    std::optional<std::string> prevScreen_;
    std::optional<std::string> affiliationCode_;
};

} // namespace vesk::screenparam
