/*
 * Shows the party as walking avatars and lets the player inspect one member or swap two. The
 * constructor takes the party from the hub; startPlayer finds the slot parts, fills in the figures
 * and starts a chain that loads one avatar after another. Touching a walker sets the selected
 * character, the swap dialog gives the other slot, and the party changes only on the server's good
 * reply. party_, walkers_ and walkerTouches_ are indexed by slot and must be swapped together.
 */
#include "vesk/quest/display/Formation.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/FormationBalloon.hpp"
#include "vesk/quest/display/FormationDetailDialog.hpp"
#include "vesk/quest/display/detail/PartLookup.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"
#include "vesk/quest/particle/FormationParticleSystem.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"

#include <algorithm>

namespace vesk::quest {
namespace {

// The swap dialog's icon buttons: three to a row.
constexpr float SWAP_X = 64;
constexpr float SWAP_Y = 350;
constexpr float SWAP_GAP = 160;
constexpr std::size_t SWAP_ROW = 3;
constexpr int BALLOON = 0;
// Frames into the opening where the swap dialog's return starts, and the panel's closing length.
constexpr int SWAP_RETURN_OFFSET = 14;
constexpr int PANEL_CLOSE_FRAMES = 8;

// The action may be left out for a button that needs only its sound here.
common::ControlPart button(common::ControlPart::Sound se, common::ControlPart::Action action = {})
{
    common::ControlPart part;
    part.objectType = "button";
    part.se = std::move(se);
    part.event = std::move(action);
    return part;
}

std::shared_ptr<engine::TextField> whiteText(float width, float height, float size, engine::HAlign align)
{
    return detail::makeText(width, height, {size, 0xFFFFFF, align});
}

// The party read from the hub, which must hold five members.
model::FormationChar::List partyFromHub()
{
    // The list is copied, so a swap leaves the hub's own order alone until applySwap hands the new
    // one back.
    model::FormationChar::List party;
    if (const auto hub = Vesk::charFormation()) {
        party = *hub;
    }
    // A missing hub leaves the list empty and fails here too. The constructor calls this while
    // initializing party_, so a bad party means no view at all, and the other methods can use
    // party_[slot] without a check.
    if (party.size() != Formation::SLOTS ||
        std::any_of(party.begin(), party.end(), [](const auto& member) { return !member; })) {
        throw engine::Error(Formation::PARTY_SIZE_ERROR);
    }
    return party;
}

} // namespace

std::string Formation::slotPart(std::size_t slot)
{
    // Slot 0 has no suffix: slots 0 and 3 give "formation_position" and "formation_position_3".
    return slot == 0 ? std::string("formation_position") : "formation_position_" + std::to_string(slot);
}

std::string Formation::badgeName(int charId)
{
    // The "0" is fixed text and not padding, so the scheme suits ids of one digit: 5 gives
    // "formation_lv_ch05".
    return "formation_lv_ch0" + std::to_string(charId);
}

utils::IAssetManager& Formation::enqueueAssets(utils::IAssetManager& assets)
{
    // Queued under the bare BACKGROUND name, because initialize asks for the texture by that name,
    // without folder or extension.
    assets.enqueueWithName(std::string("quest_select/background/") + BACKGROUND + ".jpg",
                           std::string(BACKGROUND));
    FormationParticleSystem::enqueueAssets(assets);
    return assets;
}

Formation::Formation(std::shared_ptr<common::IAssets> assets, ProjectPtr formationProject,
                     ProjectPtr avatarProject, ProjectPtr assistDetailProject,
                     const common::CharIconManager& charIconManager, Services services)
    : common::SspjBasedControl(formationProject), assets_(std::move(assets)),
      avatarProject_(std::move(avatarProject)), icons_(charIconManager), services_(std::move(services)),
      party_(partyFromHub())
{
    closeButtonName = CLOSE_BUTTON;
    closingSE = std::string(common::SoundManager::SE_CANCEL);
    // Uses formationProject a second time, which is why the base class is given a copy and not a
    // moved pointer. The balloon becomes a child only in initialize.
    balloon_ = std::make_shared<FormationBalloon>(formationProject);
    configureParts(std::move(assistDetailProject));
}

Formation::~Formation() = default;

void Formation::configureParts(ProjectPtr assistDetailProject)
{
    auto& parts = *partsConfig;
    // Has no action of its own; the constructor names this part to the base class through
    // closeButtonName.
    parts[CLOSE_BUTTON] = button(std::string(common::SoundManager::SE_CANCEL));
    parts[SHIFT_BUTTON] =
        button(std::string(common::SoundManager::SE_DONE),
               common::ControlPart::PartCallback([this](const std::string&) { openSwapDialog(); }));
    parts[SWAP_CLOSE_BUTTON] =
        button(std::string(common::SoundManager::SE_CANCEL),
               common::ControlPart::PartCallback([this](const std::string&) { closeSwapDialog(); }));
    parts[PANEL_CLOSE_BUTTON] =
        button(std::string(common::SoundManager::SE_CANCEL),
               common::ControlPart::PartCallback([this](const std::string&) { closePanel(); }));
    // The part itself stays hidden. showSwapButtons takes the texture of the cell with the same
    // name and draws its own mark on the selected icon.
    parts[SELECTION].visible = false;
    parts[badgeName(Constants::CHAR_ID_LAST)].visible = false;
    // The player makes the panel through this factory and gets the owning pointer. panel_ is only
    // a weak reference, so each use has to lock it and allow for null.
    parts[FormationDetailDialog::PART_NAME].playerFactory =
        [this, assistDetailProject](const sspjplayer::PartAnimePlayerParams& params) {
            auto panel = std::make_shared<FormationDetailDialog>(params, assistDetailProject);
            panel_ = panel;
            return panel;
        };
}

void Formation::initialize()
{
    // Added before the base class initializes, so that it lies behind what that adds; the balloon
    // is added afterwards and lies in front.
    if (const auto texture = assets_ ? assets_->getTexture(BACKGROUND) : nullptr) {
        background_ = std::make_shared<engine::Image>(texture);
        background_->setTouchable(false);
        addChild(background_);
    }
    common::SspjBasedControl::initialize();
    balloon_->setVisible(false);
    addChild(balloon_);
}

void Formation::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start(PACK, ANIME);
    player->layoutAtCenter();
    // Holds the animation at its start until loadAvatar has passed the last slot and plays the
    // opening.
    player->pause();
    // The order counts: showBadges and loadAvatar use the parts collected here, and an avatar
    // found in the cache is put into its slot part within this same call.
    collectParts();
    showTotalHp();
    showBadges();
    loadAvatar(0);
}

void Formation::collectParts()
{
    const auto display = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(player->display());
    for (std::size_t slot = 0; slot < SLOTS; ++slot) {
        slotParts_[slot] = display ? detail::findPart(*display, slotPart(slot)) : nullptr;
        // Badge parts are numbered by place, not by the member standing there: slot 0 takes
        // "formation_lv_ch01" whoever is in it, and showBadges changes the picture.
        badgeParts_[slot] =
            display ? detail::findPart(*display, badgeName(static_cast<int>(slot) + 1)) : nullptr;
    }
    // Textures are gathered for all main characters, since a swap can bring another member's badge
    // into a slot. Characters without a texture get no entry.
    for (const int charId : Constants::ALL_MAIN_CHAR_ID) {
        if (const auto cell = project ? project->findCell(badgeName(charId)) : nullptr;
            cell && cell->texture()) {
            badgeCells_[charId] = cell->texture();
        }
    }
}

void Formation::showTotalHp()
{
    // Adds to totalHp_ without setting it to zero first, so this may run only once for a view. A
    // swap leaves the sum as it is, which is why applySwap does not come back here.
    for (const auto& member : party_) {
        totalHp_ += member->hp;
    }
    const auto display = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(player->display());
    const auto holder = display ? detail::findPart(*display, HP_PART) : nullptr;
    hpText_ = whiteText(160, 30, 18, engine::HAlign::Right);
    // The field is 160 wide and 30 high, so this puts its right edge on the part's origin and
    // centres it vertically there; a longer number grows to the left.
    hpText_->setPosition(-160, -15);
    hpText_->setText(std::to_string(totalHp_));
    if (holder) {
        holder->addChild(hpText_);
    }
}

void Formation::showBadges()
{
    for (std::size_t slot = 0; slot < SLOTS; ++slot) {
        const auto& part = badgeParts_[slot];
        // The picture to change is the object held by the badge's own player. A slot where either
        // cast fails is skipped, level text included.
        auto* badge = part ? dynamic_cast<sspjplayer::PartAnimePlayer*>(part.get()) : nullptr;
        auto* image = badge ? dynamic_cast<engine::Image*>(badge->object().get()) : nullptr;
        const int charId = static_cast<int>(party_[slot]->charId);
        if (image == nullptr) {
            continue;
        }
        // A character without a collected texture leaves the picture that is there.
        if (const auto cell = badgeCells_.find(charId); cell != badgeCells_.end()) {
            image->setTexture(cell->second);
        }
        // Made on the first pass and kept; the call after a swap only changes the number. With a
        // width of 60, the x of -30 centres it on the badge.
        if (!levelTexts_[slot]) {
            levelTexts_[slot] = whiteText(60, 26, 18, engine::HAlign::Center);
            levelTexts_[slot]->setPosition(-30, 0);
            part->addChild(levelTexts_[slot]);
        }
        levelTexts_[slot]->setText(std::to_string(party_[slot]->level));
    }
}

// Handles one slot and then calls itself for the next, at once for a cached avatar and from the
// load's callback otherwise. With slots 0 and 1 cached, the first call shows both and returns with
// the load for slot 2 under way.
void Formation::loadAvatar(std::size_t slot)
{
    // Past the last slot the chain is done, and the opening held back by startPlayer is played.
    if (slot >= SLOTS) {
        player->playLabel2Label("formation_start", "formation_select_start", nullptr, 0, 0);
        return;
    }
    auto& cache = common::ClothedAvatarCache::instance();
    const auto& member = party_[slot];
    const int charId = static_cast<int>(member->charId);
    if (cache.hasKey(charId)) {
        // A key whose project is null falls through to a new load.
        if (const auto cached = cache.getProject(charId)) {
            showWalker(slot, cached);
            loadAvatar(slot + 1);
            return;
        }
    }
    // The avatar holds itself until its load has ended, so that a late load still fills the cache.
    auto holder = std::make_shared<std::shared_ptr<common::ClothedAvatarProject>>(
        std::make_shared<common::ClothedAvatarProject>(avatarProject_, charId, member->clothes(),
                                                       common::Projects::AVATAR().loaderOptions,
                                                       services_.loaderContext));
    const auto avatar = *holder;
    // The steps that touch the view are guarded apart from the rest of the load callback, which
    // must also work when the view is gone.
    const auto next = guarded([slot, charId](common::SspjBasedControl& self) {
        auto& view = static_cast<Formation&>(self);
        view.showWalker(slot, common::ClothedAvatarCache::instance().getProject(charId));
        view.loadAvatar(slot + 1);
    });
    // Shared, so that copies of the callback see the same flag. A second report returns before it
    // reaches the holder, which the first has emptied.
    auto done = std::make_shared<bool>(false);
    avatar->load(
        [holder, next, done](common::ClothedAvatarProject& loaded, const std::optional<std::string>& failed) {
            if (*done) {
                return;
            }
            *done = true;
            // The avatar is running this call: it goes at the next frame.
            if (auto* juggler = common::SspjBasedControl::services().juggler) {
                juggler->delayCall([keep = std::move(*holder)] { (void)keep; }, 0);
                holder->reset();
            }
            if (failed) {
                return;
            }
            // Must come before next(), which reads the project back from the cache by its
            // character id.
            common::ClothedAvatarCache::instance().update(loaded);
            next();
        });
}

void Formation::showWalker(std::size_t slot, const std::shared_ptr<sspjplayer::Project>& avatar)
{
    // Without a renderer no walker is made, but loadAvatar still goes on to the next slot.
    if (!avatar || !services_.renderer) {
        return;
    }
    auto walker = std::make_shared<common::Walker>(
        avatar,
        sspjplayer::AnimePlayerContext{common::SspjBasedControl::services().juggler, services_.renderer},
        true, true);
    // The id is the character's and not the slot's, so a touch still finds the right member after
    // a swap, through slotOf.
    walker->setId(static_cast<int>(party_[slot]->charId));
    // The listener captures this directly; dispose resets the handle before it disposes the
    // walker.
    walkerTouches_[slot] = walker->addEventListener(common::Walker::TOUCHED, [this](engine::Event& event) {
        if (const auto* id = std::any_cast<int>(&event.data())) {
            onWalkerTouched(*id);
        }
    });
    if (slotParts_[slot]) {
        slotParts_[slot]->addChild(walker);
    } else {
        addChild(walker);
    }
    walkers_[slot] = std::move(walker);
}

void Formation::setWalkersShown(bool shown)
{
    // Slots whose walker has not been made are skipped. Hidden walkers are paused as well, and
    // resumed when they are shown again.
    for (const auto& walker : walkers_) {
        if (!walker) {
            continue;
        }
        if (shown) {
            walker->resume();
        } else {
            walker->pause();
        }
        walker->setVisible(shown);
    }
}

void Formation::onTransitionOutStart()
{
    setWalkersShown(false);
}

// Searches the current order, so the answer for a character changes with a swap; a character
// outside the party gives no slot.
std::optional<std::size_t> Formation::slotOf(int charId) const
{
    for (std::size_t slot = 0; slot < SLOTS; ++slot) {
        if (static_cast<int>(party_[slot]->charId) == charId) {
            return slot;
        }
    }
    return std::nullopt;
}

void Formation::onWalkerTouched(int charId)
{
    Quest::playSE();
    balloon_->closeBalloon();
    auto& cache = common::ClothedAvatarCache::instance();
    const auto slot = slotOf(charId);
    if (const auto panel = panel_.lock(); panel && slot && cache.hasKey(charId)) {
        // Project and member are both set before the refresh, so that it works from a matching
        // pair.
        panel->selectedCharProject = cache.getProject(charId);
        panel->selectedChar = party_[*slot];
        panel->refreshView();
    }
    setWalkersShown(false);
    player->playLabel2Label("formation_detail_start", "formation_detail_normal", nullptr, 0, 1);
    // Kept as a character id; onSwapButton looks up the slot only when the target is chosen, by
    // the order of that moment.
    selectedCharId_ = charId;
}

void Formation::closePanel()
{
    // Start and end name the same label, so the length played comes from the end offset alone:
    // eight frames from that label.
    player->playLabel2Label("formation_detail_end", "formation_detail_end", nullptr, 0, PANEL_CLOSE_FRAMES);
    if (const auto panel = panel_.lock()) {
        panel->onClosing();
    }
    setWalkersShown(true);
}

void Formation::openSwapDialog()
{
    if (const auto panel = panel_.lock()) {
        panel->onClosing();
    }
    // The icon buttons are made only when the dialog's opening has reached its normal label. The
    // walkers were hidden by the touch and stay so until closeSwapDialog.
    player->playLabel2Label(
        "formation_select_start", "formation_select_normal",
        guarded([](common::SspjBasedControl& self) { static_cast<Formation&>(self).showSwapButtons(); }), 0,
        1);
}

void Formation::showSwapButtons()
{
    // Removes a former set first, so that repeated calls do not stack buttons and listeners.
    clearSwapButtons();
    const auto selection = project ? project->findCell(SELECTION) : nullptr;
    for (std::size_t slot = 0; slot < SLOTS; ++slot) {
        const int charId = static_cast<int>(party_[slot]->charId);
        const auto icon = icons_.getIcon(charId);
        auto button = std::make_shared<engine::Button>();
        // A missing icon still leaves a button without skin, so the index in swapButtons_ stays
        // equal to the slot.
        if (icon) {
            button->setDefaultSkin(std::make_shared<engine::Image>(icon));
            button->setSize(icon->width(), icon->height());
        }
        // Remainder gives the column and quotient the row: slot 4 is column 1, row 1, at x 64 +
        // 160 = 224 and y 350 + 160 = 510.
        button->setPosition(SWAP_X + SWAP_GAP * static_cast<float>(slot % SWAP_ROW),
                            SWAP_Y + SWAP_GAP * static_cast<float>(slot / SWAP_ROW));
        swapListeners_.add(button->addEventListener(engine::Button::TRIGGERED,
                                                    [this, slot](engine::Event&) { onSwapButton(slot); }));
        addChild(button);
        swapButtons_.push_back(button);
        // This list holds the buttons and the mark for removal, while swapButtons_ holds only the
        // buttons.
        swapObjects_.push_back(button);
        if (selectedCharId_ == charId && selection && selection->texture()) {
            auto mark = std::make_shared<engine::Image>(selection->texture());
            // The mark is added after its button and lies over it, so it must let touches through.
            mark->setTouchable(false);
            mark->setPosition(button->x(), button->y());
            addChild(mark);
            swapObjects_.push_back(mark);
        }
    }
}

void Formation::onSwapButton(std::size_t target)
{
    if (target < SLOTS) {
        Quest::playSE();
        // Without a selected character, or with one that is not in the party, nothing is sent and
        // the dialog just closes.
        if (const auto source = selectedCharId_ ? slotOf(*selectedCharId_) : std::nullopt) {
            requestSwap(*source, target);
        }
    }
    // Does not wait for the reply; the walkers come back in the old order and change places when
    // applySwap runs.
    closeSwapDialog();
}

void Formation::clearSwapButtons()
{
    swapListeners_.clear();
    for (const auto& object : swapObjects_) {
        object->removeFromParent();
        object->dispose();
    }
    swapObjects_.clear();
    swapButtons_.clear();
}

void Formation::closeSwapDialog()
{
    clearSwapButtons();
    // Reuses the end of the opening: it starts 14 frames after "formation_start" and runs to
    // "formation_select_start".
    player->playLabel2Label("formation_start", "formation_select_start", nullptr, SWAP_RETURN_OFFSET, 0);
    setWalkersShown(true);
}

void Formation::requestSwap(std::size_t from, std::size_t to)
{
    // Choosing the selected member's own icon changes nothing, so no request is sent.
    if (from == to || !services_.channel) {
        return;
    }
    data::CmdCharacterChange request;
    // The server is told character ids, while the reply is handled by slots: for 0 and 3 it gets
    // the ids of those two members, and a good reply then swaps entries 0 and 3.
    request.startCharacterId = party_[from]->charId;
    request.endCharacterId = party_[to]->charId;
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    (void)services_.channel->sendCommand(request, data::CmdCharacterChange::CMD,
                                         [weak, from, to](const std::shared_ptr<data::Message>& reply) {
                                             const auto alive = weak.lock();
                                             if (alive && !alive->disposed()) {
                                                 static_cast<Formation&>(*alive).onSwapReply(from, to, reply);
                                             }
                                         });
}

void Formation::onSwapReply(std::size_t from, std::size_t to, const std::shared_ptr<data::Message>& reply)
{
    const auto change = std::dynamic_pointer_cast<data::CmdCharacterChangeResp>(reply);
    // Nothing was changed ahead of the reply, so a refusal or a reply of another type leaves
    // nothing to undo.
    if (!change || change->status != 0) {
        return;
    }
    applySwap(from, to);
    if (change->text && !change->text->empty()) {
        balloon_->openBalloon(BALLOON, *change->text);
    }
    if (change->voiceFileName && !change->voiceFileName->empty()) {
        playVoice(*change->voiceFileName);
    }
}

void Formation::applySwap(std::size_t from, std::size_t to)
{
    std::swap(party_[from], party_[to]);
    Vesk::setCharFormation(party_);
    // Slot 0 is the leader's, so swapping 2 and 4 leaves the leader as it is. The id is read after
    // the swap and is therefore the new one.
    if (from == 0 || to == 0) {
        Vesk::leaderCharId = static_cast<int>(party_[0]->charId);
    }
    std::swap(walkers_[from], walkers_[to]);
    // The touch handles move with their walkers, so that each slot's handle still belongs to the
    // walker in it.
    std::swap(walkerTouches_[from], walkerTouches_[to]);
    for (const std::size_t slot : {from, to}) {
        if (const auto& walker = walkers_[slot]) {
            if (slotParts_[slot]) {
                // The walker gets its new place from the part of its new slot. Without such a part
                // it is left under its present parent.
                slotParts_[slot]->addChild(walker);
            }
        }
    }
    // Reads party_, so it has to follow the swap above.
    showBadges();
    // A second loop, because burstAt measures where a walker stands, and by now both have been
    // moved.
    for (const std::size_t slot : {from, to}) {
        if (const auto& walker = walkers_[slot]) {
            burstAt(*walker);
        }
    }
}

void Formation::burstAt(const common::Walker& walker)
{
    auto* juggler = common::SspjBasedControl::services().juggler;
    if (juggler == nullptr || !assets_) {
        return;
    }
    // Walker and burst can have different parents, so the walker's origin is taken through global
    // space into this view's own.
    const auto place = globalToLocal(walker.localToGlobal({0, 0}));
    auto burst = std::make_shared<FormationParticleSystem>(*assets_, *juggler);
    burst->setEmitterLocation(place.x, place.y + BURST_DROP);
    addChild(burst);
    burst->play();
    bursts_.push_back(burst);
    // bursts_ owns the burst. The raw pointer is only compared with the entries and not followed,
    // so a burst that is already gone is simply not found.
    schedule().delayCall(guarded([raw = burst.get()](common::SspjBasedControl& self) {
                             auto& view = static_cast<Formation&>(self);
                             const auto found =
                                 std::find_if(view.bursts_.begin(), view.bursts_.end(),
                                              [raw](const auto& held) { return held.get() == raw; });
                             if (found != view.bursts_.end()) {
                                 (*found)->removeFromParent();
                                 (*found)->dispose();
                                 view.bursts_.erase(found);
                             }
                         }),
                         BURST_SECONDS);
}

std::size_t Formation::burstCount() const
{
    return bursts_.size();
}

void Formation::playVoice(const std::string& voiceFileName)
{
    // Each voice's layer is built on the one before, and the first on assets_, so the layers form
    // a chain that dispose has to take down from its newest end.
    const std::shared_ptr<common::IAssets> parent = voiceLayers_.empty() ? assets_ : voiceLayers_.back();
    // The service may supply the layer; without it, or when it gives null, a LayeredAssets is made
    // on the same parent.
    std::shared_ptr<common::IAssets> layer = services_.makeLayer ? services_.makeLayer(parent) : nullptr;
    if (!layer) {
        auto layered = std::make_shared<common::LayeredAssets>(parent);
        layered->debugName = "formation voice";
        layer = std::move(layered);
    }
    voiceLayers_.push_back(layer);
    const std::string name = utils::StringUtil::basename(voiceFileName);
    const std::string file = utils::AssetUtil::resolveOutsideName(
        std::string(utils::AssetUtil::VOICE_BASE_DIR) + "/" + voiceFileName + ".mp3");
    // A voice that resolves to no file queues nothing; the getSound check after the load decides
    // whether anything is played.
    if (!file.empty()) {
        layer->enqueueWithName(file, name);
    }
    // The layer is given this callback, so a shared pointer in it could make the layer hold
    // itself.
    std::weak_ptr<common::IAssets> weakLayer = layer;
    layer->loadQueue([done = guarded([weakLayer, name](common::SspjBasedControl&) {
                          const auto loaded = weakLayer.lock();
                          if (!loaded) {
                              return;
                          }
                          auto& sounds = common::SoundManager::instance();
                          sounds.addAssets(loaded);
                          if (loaded->getSound(name)) {
                              sounds.playVoice(name);
                          }
                      })](double ratio) {
        // The load reports its progress as a ratio, and only the full value of 1 means that the
        // sound can be looked up.
        if (ratio >= 1) {
            done();
        }
    });
}

void Formation::dispose()
{
    // A second call must stop here, as the steps below also dispose the assets.
    if (disposed()) {
        return;
    }
    clearSwapButtons();
    // Touch handles go before their walkers, so that no touch reaches the view while it is being
    // taken down.
    for (auto& touch : walkerTouches_) {
        touch.reset();
    }
    for (auto& walker : walkers_) {
        if (walker) {
            walker->removeFromParent();
            walker->dispose();
            walker.reset();
        }
    }
    for (const auto& burst : bursts_) {
        burst->removeFromParent();
        burst->dispose();
    }
    bursts_.clear();
    auto& sounds = common::SoundManager::instance();
    // Goes from the newest layer to the oldest, since each rests on the one before it, and takes
    // each from the sound manager before disposing it.
    for (auto layer = voiceLayers_.rbegin(); layer != voiceLayers_.rend(); ++layer) {
        sounds.removeAssets(**layer);
        (*layer)->dispose();
    }
    voiceLayers_.clear();
    common::SspjBasedControl::dispose();
    // Comes last, after the voice layers built on these assets and the base class's own teardown.
    // The view disposes the assets it was given, so its maker must not go on using them.
    if (assets_) {
        sounds.removeAssets(*assets_);
        assets_->dispose();
        assets_.reset();
    }
}

} // namespace vesk::quest
