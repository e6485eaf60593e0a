#pragma once
// The sign-up form on POPUP's "popup_name_input": the heroine's name, a nickname and the birthday.
// Every button first checks the inputs; a failure opens a callout under the offending input and
// keeps the form open, a pass makes `signUpData` the typed record and closes the form.

#include "vesk/boot/SignUpData.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class Callout;
class TextInput;
} // namespace vesk::engine

namespace vesk::common {
class IAssets;
} // namespace vesk::common

namespace vesk::boot {

class SignUpFormDialog : public common::PopUpDialogBase {
public:
    static constexpr const char* ANIME_NAME = "popup_name_input";
    static constexpr int OPENING_END_FRAME = 7;
    static constexpr std::size_t NAME_LENGTH = 5;
    static constexpr std::size_t NICKNAME_LENGTH = 8;
    static constexpr std::size_t DATE_LENGTH = 2;

    static constexpr const char* EMPTY_NAME = "名前が入力されていません";
    static constexpr const char* EMPTY_NICKNAME = "ニックネームが入力されていません";
    static constexpr const char* EMPTY_MONTH = "誕生日の月が入力されていません";
    static constexpr const char* MONTH_OUT_OF_RANGE = "誕生日の月が範囲外の値です";
    static constexpr const char* EMPTY_DAY = "誕生日の日が入力されていません";
    static constexpr const char* DAY_OUT_OF_RANGE = "誕生日の日が範囲外の値です";

    enum class Field { None, Name, Nickname, Month, Day };

    // The outcome of checking the four texts: the record, or the input at fault with its message
    // and whether that input is cleared.
    struct Check {
        Field field = Field::None;
        std::string message;
        bool clear = false;
        std::optional<SignUpData> data;
    };
    [[nodiscard]] static Check check(const std::string& name, const std::string& nickname,
                                     const std::string& month, const std::string& day);

    // `data`: the record to show again, or none on the first opening.
    SignUpFormDialog(const std::shared_ptr<common::IAssets>& assets, std::optional<SignUpData> data);
    ~SignUpFormDialog() override;

    // The record opened with, replaced by the typed one once the form passed its check.
    std::optional<SignUpData> signUpData;

    // Null until the opening has played.
    [[nodiscard]] const std::shared_ptr<engine::TextInput>& input(Field field) const;
    // The open callout, or null.
    [[nodiscard]] const std::shared_ptr<engine::Callout>& callout() const { return callout_; }

    void dispose() override;

protected:
    void onButtonTriggered(const std::string& partName) override;
    void onInitialAnimationEnd() override;

private:
    void buildContent();
    void showCallout(Field field, const std::string& message);
    void closeCallout();

    std::shared_ptr<engine::TextInput> inputs_[4];
    std::shared_ptr<engine::Callout> callout_;
    engine::ListenerGroup inputListeners_;
};

} // namespace vesk::boot
