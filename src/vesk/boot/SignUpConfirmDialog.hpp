#pragma once
// The sign-up confirmation on POPUP's "popup_confirmation": the typed name, nickname and birthday
// with "ゲームをスタートしますか？". `result` is RESULT_YES when the player confirmed.

#include "vesk/boot/SignUpData.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"

#include <memory>

namespace vesk::common {
class IAssets;
} // namespace vesk::common

namespace vesk::boot {

class SignUpConfirmDialog : public common::PopUpDialogBase {
public:
    static constexpr const char* ANIME_NAME = "popup_confirmation";
    static constexpr int OPENING_END_FRAME = 7;

    SignUpConfirmDialog(const std::shared_ptr<common::IAssets>& assets, SignUpData signUpData);

    [[nodiscard]] const SignUpData& signUpData() const { return signUpData_; }
    // "{month}月{day}日".
    [[nodiscard]] static std::string birthdayText(const SignUpData& data);

protected:
    void initialize() override;

private:
    SignUpData signUpData_;
};

} // namespace vesk::boot
