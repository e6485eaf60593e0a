#pragma once
// The menu screen "migration": explains the data transfer, sends the device's transferable data
// for a code (10500) when the issue button is pressed, and shows the code the server returns.
// The back button leaves at any time; "closed" once its closing label has played.

#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/display/ScreenWithTitleBar.hpp"

#include <memory>
#include <string>

namespace vesk::data {
class Message;
} // namespace vesk::data

namespace vesk::migration {

class MigrationCodeDialog;
class MigrationDialog;

class MigrationScreen : public common::ScreenWithTitleBar, public common::IGameScreen {
public:
    static constexpr const char* SCREEN_NAME = "migration";
    static constexpr const char* TITLE_BAR_ANIME = "common_title_tutorial";
    static constexpr const char* CLOSING_LABEL = "t_tutorial_end";
    static constexpr const char* FIRST_TITLE = "データの引継ぎ";
    static constexpr const char* FIRST_TEXT =
        "現在、プレイされているゲームのデータを\n別の端末に移行する\n『引き継ぎコード』を発行します。";
    static constexpr const char* CODE_TITLE = "IDは発行されてから24時間有効です";

    enum class State { Explanation, Waiting, CodeShown, Closing };

    MigrationScreen();
    ~MigrationScreen() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override;

    [[nodiscard]] State state() const { return state_; }
    // The open page, else null.
    [[nodiscard]] const std::shared_ptr<MigrationDialog>& firstPage() const { return firstPage_; }
    [[nodiscard]] const std::shared_ptr<MigrationCodeDialog>& codePage() const { return codePage_; }

    void dispose() override;

protected:
    void initialize() override;
    void startClosing() override;

private:
    void requestCode();
    void onCode(const std::shared_ptr<data::Message>& reply);

    std::shared_ptr<common::ScreenArgs> args_;
    State state_ = State::Explanation;
    std::shared_ptr<MigrationDialog> firstPage_;
    std::shared_ptr<MigrationCodeDialog> codePage_;
    engine::ListenerGroup pages_;
    std::shared_ptr<MigrationScreen*> self_ = std::make_shared<MigrationScreen*>(this);
};

} // namespace vesk::migration
