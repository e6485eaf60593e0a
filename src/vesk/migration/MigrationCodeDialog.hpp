#pragma once
// The second page of the transfer: COMMON6's "common_foundation_2" at rest with the issued code
// and the notes under it, left-aligned. Its part "common_ok_btn" closes the page.

#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class TextField;
} // namespace vesk::engine

namespace vesk::migration {

class MigrationCodeDialog : public common::SspjBasedControl {
public:
    static constexpr const char* ANIME_NAME = "common_foundation_2";
    static constexpr const char* OK_PART = "common_ok_btn";

    explicit MigrationCodeDialog(ProjectPtr project);

    // Set before the page is added.
    std::string title;
    std::string text;

    // The page's text for an issued code, line by line.
    [[nodiscard]] static std::string textFor(const std::string& code);
    // Null before initialization.
    [[nodiscard]] const std::shared_ptr<engine::TextField>& textField() const { return textField_; }

protected:
    void initialize() override;
    void startPlayer() override;

private:
    std::shared_ptr<engine::TextField> textField_;
};

} // namespace vesk::migration
