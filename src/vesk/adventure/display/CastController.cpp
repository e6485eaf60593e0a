/*
 * Drives one animation player through the enter, cue and exit steps of a cast. The constructor and
 * cue both hand their labels to startLabels, and the player's END event then moves onEnd along
 * that list until it runs out and the loop flag decides. exit does not free the player itself but
 * schedules dispose, which clears player_ and so turns later calls into no-ops. The scheduled
 * calls and the END listener capture this, so both are dropped in dispose.
 */
#include "vesk/adventure/display/CastController.hpp"

#include "vesk/adventure/display/detail/FreeFromLayer.hpp"
#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Tween.hpp"

namespace vesk::adventure::display {
namespace {

// A 0 s fade of the player's alpha: the change shows from the next frame on.
std::shared_ptr<engine::Tween> fadeTo(engine::ScheduleGroup& schedule,
                                      const std::shared_ptr<sspjplayer::AnimePlayer>& player, double alpha)
{
    auto tween = schedule.tween(0);
    tween->animate(std::shared_ptr<engine::DisplayObject>(player), &engine::DisplayObject::alpha,
                   &engine::DisplayObject::setAlpha, alpha);
    return tween;
}

} // namespace

CastController::CastController(IActorOwner& parent, scenario::EnterNode enterNode,
                               std::vector<std::string> usedAnimeNames,
                               std::shared_ptr<engine::DisplayObjectContainer> layer)
    : id_(enterNode.ref), schedule_(*parent.services().juggler)
{
    if (!parent.scenario().findCastById(id_)) {
        throw engine::Error("enterタグのref属性が未定義のidを参照しています: " + id_);
    }
    auto project = parent.assets().getProject(id_);
    if (!project) {
        throw engine::Error("enterタグのref属性がロードされていないidを参照しています: " + id_);
    }
    auto player =
        std::make_shared<sspjplayer::AnimePlayer>(std::move(project), parent.services().animeContext());
    player->setTouchable(false);
    player->setIsRepeatMode(false);
    player->startAnimes({}, enterNode.anime, std::move(usedAnimeNames));
    player->setX(static_cast<float>(enterNode.x));
    player->setY(static_cast<float>(enterNode.y));
    player_ = std::move(player);
    loop_ = enterNode.loop;
    try {
        startLabels(enterNode.labels);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the player has to be
        // disposed by hand here.
        player_->dispose();
        throw;
    }
    endListener_ =
        player_->addEventListener(sspjplayer::AnimePlayer::END, [this](engine::Event&) { onEnd(); });
    if (enterNode.filter == FILTER_SILHOUETTE) {
        applyFilter(FILTER_SILHOUETTE);
    } else {
        // Alpha starts at 0 and the 0 s fade raises it to 1, so the cast stays unseen until the
        // scheduler next runs. A silhouette skips this and shows at once.
        player_->setAlpha(0);
        fadeTo(schedule_, player_, 1);
    }
    enterNode_ = std::move(enterNode);
    if (layer) {
        layer->addChild(player_);
    }
}

CastController::~CastController()
{
    dispose();
}

// No labels leaves labels_ unset rather than holding an empty list, and onEnd relies on that to go
// straight to the loop check.
void CastController::startLabels(const std::vector<std::string>& labels)
{
    labelIndex_ = 0;
    labels_.reset();
    if (!labels.empty()) {
        labels_ = labels;
        player_->repeatLabel(labels.front());
    }
}

void CastController::onEnd()
{
    if (!player_) {
        return;
    }
    // With labels {a, b}, the first END raises the index to 1 and plays b. The second raises it to
    // 2, the size of the list, so the list is dropped and only the loop flag counts from then on.
    if (labels_) {
        ++labelIndex_;
        if (labelIndex_ < labels_->size()) {
            player_->repeatLabel((*labels_)[labelIndex_]);
            return;
        }
        labels_.reset();
    }
    if (loop_) {
        // The range last played (a label's, or the whole anime's) plays again.
        player_->rewind();
        player_->play();
    }
}

void CastController::cue(const scenario::CueNode& cueNode)
{
    if (!player_) {
        return;
    }
    labels_.reset();
    labelIndex_ = 0;
    loop_ = cueNode.loop;
    // Any other filter name keeps the current filter. FILTER_NONE removes it, because applyFilter
    // clears first and sets a new one only for the silhouette.
    if (cueNode.filter == FILTER_NONE || cueNode.filter == FILTER_SILHOUETTE) {
        applyFilter(cueNode.filter);
    }
    if (!cueNode.anime.empty()) {
        const auto anime = player_->findLoadedAnime(cueNode.anime);
        if (!anime) {
            throw engine::Error("cueタグのanime属性がロードされていないアニメを参照しています: " +
                                cueNode.anime);
        }
        // The anime is switched before startLabels runs below, so that the cue's labels are played
        // on the new anime and not on the old one.
        player_->resetAnime(anime);
        player_->clearClipping();
        player_->rewind();
        player_->play();
    }
    startLabels(cueNode.labels);
}

void CastController::applyFilter(const std::string& name)
{
    removeFilter();
    if (name == FILTER_SILHOUETTE) {
        auto filter = std::make_shared<engine::ColorMatrixFilter>();
        filter->adjustBrightness(-1);
        player_->setFilter(std::move(filter));
        filterName_ = FILTER_SILHOUETTE;
    }
}

void CastController::removeFilter()
{
    player_->setFilter(nullptr);
    filterName_.reset();
}

void CastController::exit(const scenario::ExitNode& /*exitNode*/)
{
    if (!player_) {
        return;
    }
    if (!filterName_) {
        removeFilter();
        fadeTo(schedule_, player_, 0)->onComplete([this] { dispose(); });
        return;
    }
    // Hidden before the filter goes, otherwise the cast would show in its own colours during the
    // 0.2 s until dispose.
    player_->setVisible(false);
    removeFilter();
    schedule_.delayCall([this] { dispose(); }, SILHOUETTE_EXIT_DELAY);
}

void CastController::dispose()
{
    // Cancelled first, as a pending fade or delayed call would otherwise still reach this object
    // through its captured pointer.
    schedule_.cancelAll();
    endListener_.reset();
    detail::freeFromLayer(player_);
    enterNode_.reset();
    labels_.reset();
}

} // namespace vesk::adventure::display
