/*
 * Shows one assist in a window that plays an opening, carries its content while it stands still
 * and is stripped before it closes. start() plays the opening and its end leads to buildContent(),
 * which places texts and icons at once and leaves the avatar to a load whose result arrives in
 * showAvatar(). What is added on top of the window is recorded in content_, so removeContent() can
 * take it down both when a button is tapped and on disposal.
 */
#include "vesk/quest/display/AssistDetailView.hpp"

#include "vesk/Constants.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/display/FormationDetailDialog.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::quest {
namespace {

// Box, font size, colour and alignment of one text. The vertical alignment comes last with a
// default, so only a text that isn't centred has to name it.
struct Line {
    float x;
    float y;
    float width;
    float height;
    float size;
    std::uint32_t color;
    engine::HAlign align;
    engine::VAlign valign = engine::VAlign::Center;
};

// In the view's space (the 640 x 1136 canvas): name, rank, level, the fixed "HP" and its value,
// the fixed "攻撃" and its value, and the message.
constexpr Line NAME{70, 230, 360, 36, 24, Constants::RED_FONT_COLOR, engine::HAlign::Left};
constexpr Line RANK{440, 230, 130, 30, 20, 0xFFFFFF, engine::HAlign::Left};
constexpr Line LEVEL{360, 300, 200, 30, 20, 0xFFFFFF, engine::HAlign::Right};
// Caption and value share the same left edge and row: the caption is aligned left from x 360,
// while the value's 200 wide box aligns it right, ending at x 560. ATTACK_CAPTION and ATTACK work
// the same way 40 lower.
constexpr Line HP_CAPTION{360, 340, 80, 30, 20, 0xFFFFFF, engine::HAlign::Left};
constexpr Line HP{360, 340, 200, 30, 20, 0xFFFFFF, engine::HAlign::Right};
constexpr Line ATTACK_CAPTION{360, 380, 80, 30, 20, 0xFFFFFF, engine::HAlign::Left};
constexpr Line ATTACK{360, 380, 200, 30, 20, 0xFFFFFF, engine::HAlign::Right};
// Aligned to the top, so a short message starts at y 430 instead of floating in the middle of the
// 84 high box.
constexpr Line MESSAGE{330, 430, 240, 84, 20, 0xFFFFFF, engine::HAlign::Left, engine::VAlign::Top};
constexpr float AVATAR_X = 190;
constexpr float AVATAR_Y = 480;
constexpr int OPENING_END_OFFSET = 4;

std::shared_ptr<engine::TextField> makeText(const Line& line, std::string text)
{
    // The qualifier matters: the plain name would find this function, which takes a Line. The
    // helper gets only the size, so the position is set afterwards.
    auto field = detail::makeText(line.width, line.height,
                                  {line.size, line.color, line.align, false, line.valign}, std::move(text));
    field->setPosition(line.x, line.y);
    return field;
}

common::ControlPart button(const char* se, common::ControlPart::PartCallback call)
{
    common::ControlPart part;
    part.objectType = "button";
    part.se = std::string(se);
    part.event = std::move(call);
    return part;
}

} // namespace

// The zero is part of the text and not padding: id 3 gives "quest_select_ch03", but 12 would give
// "quest_select_ch012".
std::string AssistDetailView::sphereMark(int charId)
{
    return "quest_select_ch0" + std::to_string(charId);
}

// The base is initialised before the members, so `assets` is still filled when the project is
// fetched from it and is moved only afterwards. Without assets the base gets a null project.
AssistDetailView::AssistDetailView(std::shared_ptr<common::IAssets> assets,
                                   std::shared_ptr<model::AssistInfo> assist, Services services)
    : common::SspjBasedControl(assets ? assets->getProject(common::Projects::FRIEND_DETAIL().id) : nullptr),
      assets_(std::move(assets)), assist_(std::move(assist)), services_(std::move(services))
{
    closingLabel = END_LABEL;
    // Each button brings its own sound, so the closing itself has none.
    closingSE.reset();
    auto& parts = *partsConfig;
    parts[BACK_BUTTON] = button("se_002", [this](const std::string&) { onButton(false); });
    parts[SELECT_BUTTON] = button("se_001", [this](const std::string&) { onButton(true); });
    parts[FRIEND_MARK].visible = assist_ && assist_->isFriend;
    // Each mark is set explicitly, so those of the other characters are hidden; without an assist
    // all of them are.
    for (const int charId : Constants::ALL_MAIN_CHAR_ID) {
        parts[sphereMark(charId)].visible = assist_ && assist_->charId == charId;
    }
    setSize(Constants::STAGE_WIDTH, Constants::STAGE_HEIGHT);
}

AssistDetailView::~AssistDetailView() = default;

void AssistDetailView::startPlayer()
{
    // Without auto play the window waits for start() to run the opening.
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME);
    player->layoutAtCenter();
}

void AssistDetailView::start()
{
    if (!player || isClosing) {
        return;
    }
    player->playLabel2Label("_start", NORMAL_LABEL, guarded([](common::SspjBasedControl& self) {
                                static_cast<AssistDetailView&>(self).buildContent();
                            }),
                            0, OPENING_END_OFFSET);
}

// Children are stacked in the order they are added: the avatar's layer goes in first and still
// empty, so an avatar that loads late appears beneath the icons and texts.
void AssistDetailView::buildContent()
{
    if (!assist_ || isClosing) {
        return;
    }
    avatarLayer_ = std::make_shared<engine::DisplayObjectContainer>();
    avatarLayer_->setTouchable(false);
    addChild(avatarLayer_);
    content_.push_back(avatarLayer_);
    loadAvatar();
    if (project) {
        FormationDetailDialog::addClothEffectIcons(assist_->effects(), ICON_X, ICON_Y, *project, icons_);
    }
    for (const auto& icon : icons_) {
        addChild(icon);
        content_.push_back(icon);
    }
    // texts() follows this order with the captions counted: "HP" is at index 3, its value at 4 and
    // the message at 7.
    const std::pair<Line, std::string> lines[] = {
        {NAME, assist_->name},
        {RANK, std::to_string(assist_->rank)},
        {LEVEL, std::to_string(assist_->level)},
        {HP_CAPTION, "HP"},
        {HP, std::to_string(assist_->hp)},
        {ATTACK_CAPTION, "攻撃"},
        {ATTACK, std::to_string(assist_->attack)},
        {MESSAGE, assist_->message},
    };
    for (const auto& [line, text] : lines) {
        auto field = makeText(line, text);
        addChild(field);
        texts_.push_back(field);
        content_.push_back(field);
    }
}

// Relies on buildContent() having checked assist_. Without the base project the window simply
// stays without an avatar.
void AssistDetailView::loadAvatar()
{
    const auto base = assets_ ? assets_->getProject(common::Projects::AVATAR().id) : nullptr;
    if (!base) {
        return;
    }
    clothedAvatar_ = std::make_shared<common::ClothedAvatarProject>(base, assist_->charId, assist_->clothes(),
                                                                    common::Projects::AVATAR().loaderOptions,
                                                                    services_.loaderContext);
    // The load can outlast the view, so the callback holds it weakly. It also asks for disposed(),
    // since another owner may keep a disposed view alive. A failed load leaves the layer empty.
    clothedAvatar_->load([weak = std::weak_ptr<engine::DisplayObject>(weak_from_this())](
                             common::ClothedAvatarProject&, const std::optional<std::string>& failed) {
        const auto alive = weak.lock();
        if (!failed && alive && !alive->disposed()) {
            static_cast<AssistDetailView&>(*alive).showAvatar();
        }
    });
}

// A result that comes after a button was tapped finds the view closing or the layer gone and is
// dropped; an avatar already shown is never doubled.
void AssistDetailView::showAvatar()
{
    if (isClosing || !avatarLayer_ || avatar_ || !clothedAvatar_ || !clothedAvatar_->project()) {
        return;
    }
    avatar_ = std::make_shared<common::Walker>(
        clothedAvatar_->project(),
        sspjplayer::AnimePlayerContext{common::SspjBasedControl::services().juggler, services_.renderer},
        false, false);
    avatar_->setScale(static_cast<float>(Constants::AVATAR_LARGE_SCALE));
    avatar_->setFrameLabel(common::Walker::WAIT_LABEL);
    avatar_->setPosition(AVATAR_X, AVATAR_Y);
    // The avatar is a child of the layer and isn't listed in content_, so it leaves the screen
    // together with the layer.
    avatarLayer_->addChild(avatar_);
}

std::vector<std::string> AssistDetailView::texts() const
{
    std::vector<std::string> shown;
    for (const auto& field : texts_) {
        shown.push_back(field->text());
    }
    return shown;
}

// The content goes first, so the closing animation runs on the bare window. `selected` is set
// before startClosing(), so that whoever learns of the closing reads the final choice.
void AssistDetailView::onButton(bool select)
{
    removeContent();
    selected = select;
    startClosing();
}

// May run twice, on a button and again in dispose(); the second time content_ is empty. icons_ and
// texts_ name objects that content_ also holds, so they are only cleared.
void AssistDetailView::removeContent()
{
    for (const auto& object : content_) {
        object->removeFromParent();
        object->dispose();
    }
    content_.clear();
    icons_.clear();
    texts_.clear();
    avatar_.reset();
    avatarLayer_.reset();
}

void AssistDetailView::dispose()
{
    if (disposed()) {
        return;
    }
    // The avatar plays clothedAvatar_'s project, so it is removed before that project is disposed.
    removeContent();
    if (clothedAvatar_) {
        clothedAvatar_->dispose();
        clothedAvatar_.reset();
    }
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
