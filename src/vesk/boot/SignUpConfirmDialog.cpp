/*
 * Shows a typed sign-up record back to the player as a fixed column of text fields and waits for
 * an answer. The constructor keeps its own copy of the record and sets the opening animation;
 * initialize() then lays the fields out from that copy, which is only read here.
 */
#include "vesk/boot/SignUpConfirmDialog.hpp"

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

namespace vesk::boot {
namespace {

constexpr float kTextX = 40;
constexpr float kTextWidth = 560;

} // namespace

SignUpConfirmDialog::SignUpConfirmDialog(const std::shared_ptr<common::IAssets>& assets,
                                         SignUpData signUpData)
    : PopUpDialogBase(assets ? assets->getProject(common::Projects::POPUP().id) : nullptr),
      signUpData_(std::move(signUpData))
{
    animeName = ANIME_NAME;
    initialAnimationEndFrame = OPENING_END_FRAME;
    animatedClosing = true;
}

// Month 4 and day 9 give "4月9日", without padding.
std::string SignUpConfirmDialog::birthdayText(const SignUpData& data)
{
    return std::to_string(data.month) + "月" + std::to_string(data.dayOfMonth) + "日";
}

void SignUpConfirmDialog::initialize()
{
    PopUpDialogBase::initialize();
    auto group = std::make_shared<engine::DisplayObjectContainer>();
    // Each value stands 40 below its heading, such as 340 and 380 for the name.
    const struct {
        float y;
        std::string text;
        float size;
    } lines[] = {
        {250, "確認画面", 30},
        {340, "名前", 22},
        {380, signUpData_.givenName, 28},
        {450, "ニックネーム", 22},
        {490, signUpData_.nickname, 28},
        {560, "生年月日", 22},
        {600, birthdayText(signUpData_), 28},
        {690, "ゲームをスタートしますか？", 24},
    };
    for (const auto& line : lines) {
        group->addChild(makeTextField(kTextX, line.y, kTextWidth, 40, line.text, line.size));
    }
    setContent(group, true);
}

} // namespace vesk::boot
