#pragma once
// The data of "partChange": which check-box part changed and its new state.

#include <string>

namespace vesk::sspjplayer {

class CheckBoxEventArgs {
public:
    CheckBoxEventArgs(std::string partName, bool checked) : partName_(std::move(partName)), checked_(checked)
    {
    }

    [[nodiscard]] const std::string& partName() const { return partName_; }
    [[nodiscard]] bool checked() const { return checked_; }

private:
    std::string partName_;
    bool checked_;
};

} // namespace vesk::sspjplayer
