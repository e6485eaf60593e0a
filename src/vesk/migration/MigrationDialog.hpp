#pragma once
// The first page of the transfer: COMMON6's "common_foundation" at rest with the explanation and
// an issue button skinned with the cell "common_issue_btn". The button closes the page at once.

#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Button;
} // namespace vesk::engine

namespace vesk::migration {

class MigrationDialog : public common::SspjBasedControl {
public:
    static constexpr const char* ANIME_NAME = "common_foundation";
    static constexpr const char* ISSUE_CELL = "common_issue_btn";

    explicit MigrationDialog(ProjectPtr project);
    ~MigrationDialog() override;

    // Set before the page is added.
    std::string title;
    std::string text;

    // Null before initialization.
    [[nodiscard]] const std::shared_ptr<engine::Button>& issueButton() const { return issueButton_; }
    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    std::shared_ptr<engine::Button> issueButton_;
    engine::ListenerHandle issueListener_;
};

} // namespace vesk::migration
