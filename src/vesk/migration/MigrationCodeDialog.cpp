/*
 * Shows the issued transfer code on a page played from an animation project. The constructor
 * declares the OK part as the button that closes the page, startPlayer shows the animation centred
 * without playing it, and initialize adds the texts.
 */
#include "vesk/migration/MigrationCodeDialog.hpp"

#include "vesk/migration/detail/PageText.hpp"

#include "engine/display/text/TextField.hpp"

namespace vesk::migration {

MigrationCodeDialog::MigrationCodeDialog(ProjectPtr project) : SspjBasedControl(std::move(project))
{
    common::ControlPart ok;
    ok.objectType = "button";
    // The same name keys the part's entry below, so both have to change together.
    closeButtonName = OK_PART;
    (*partsConfig)[OK_PART] = ok;
}

std::string MigrationCodeDialog::textFor(const std::string& code)
{
    return "引き継ぎID：\n" + code +
           "\n\n"
           "引き継ぎIDを発行いたしました。\n"
           "新しい端末のタイトル画面\n"
           "『データ引き継ぎ』を選択し\n"
           "ゲームデータを引き継いでください。\n"
           "\n"
           "この画面のコードをメモやスクリーンショットで\n"
           "記録をお願いします。\n"
           "\n"
           "＊このコードを第三者へ公開することは絶対に禁止です。\n\n";
}

void MigrationCodeDialog::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME_NAME);
    player->layoutAtCenter();
}

void MigrationCodeDialog::initialize()
{
    SspjBasedControl::initialize();
    // Kept so that textField() can hand it out.
    textField_ = detail::addPageTexts(*this, title, text, true);
}

} // namespace vesk::migration
