/*
 * Runs the animations of a pack as display objects. start and startAnimes look up the pack and its
 * animations and rebuild the part tree; resetAnime then gives each part its frame tables and puts
 * a new TimeController on the juggler. drawFrame draws the parts and then settles the child order,
 * by moving one part where that is enough and by a full sort otherwise. The label methods end in
 * setRange, which clips, rewinds and plays the clock. The player may be disposed or restarted in
 * the middle of a draw, so parts let go are kept until the pass ends.
 */
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "vesk/sspjplayer/data/Anime.hpp"
#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/data/Part.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/CheckBoxEventArgs.hpp"
#include "vesk/sspjplayer/player/InstanceAnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"

#include <algorithm>
#include <typeinfo>

namespace vesk::sspjplayer {

namespace {

// The common part class is checked by its exact type first, which compares two pointers where a
// cast walks the class tree; the re-sort asks this of every child.
PartAnimePlayerBase* asPart(engine::DisplayObject* object)
{
    // object must not be null: typeid of a dereferenced null pointer throws. An exact match makes
    // the static cast valid, and derived or other part classes take the slower cast below.
    if (typeid(*object) == typeid(PartAnimePlayer)) {
        return static_cast<PartAnimePlayer*>(object);
    }
    return dynamic_cast<PartAnimePlayerBase*>(object);
}

engine::BlendMode blendModeOf(const AlphaBlendType& type)
{
    if (type == AlphaBlendType::Add) {
        return engine::BlendMode::Add;
    }
    if (type == AlphaBlendType::Mul) {
        return engine::BlendMode::Multiply;
    }
    // Every type other than Add and Mul is drawn with normal blending.
    return engine::BlendMode::Normal;
}

} // namespace

AnimePlayer::AnimePlayer(std::shared_ptr<Project> project, const AnimePlayerContext& context, bool touchable,
                         bool debug)
    : project_(std::move(project)), context_(context), debug_(debug)
{
    if (!project_) {
        throw engine::ArgumentError("project is null");
    }
    if (context_.juggler == nullptr) {
        throw engine::ArgumentError("juggler is null");
    }
    setTouchable(touchable);
    if (touchable) {
        touchListener_ =
            addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& e) { onTouched(e); });
    }
}

AnimePlayer::~AnimePlayer()
{
    // The clock was made from this player and the juggler was handed a shared pointer to it, so it
    // is taken off before the player is gone. After dispose() there is no clock left and this does
    // nothing.
    if (timeController_) {
        context_.juggler->remove(timeController_.get());
        timeController_->dispose();
    }
}

std::shared_ptr<AnimePack> AnimePlayer::findPack(const std::string& name) const
{
    // A disposed player has no project, so a later start ends in the same ArgumentError as an
    // unknown pack.
    std::shared_ptr<AnimePack> pack = project_ ? project_->getAnimePack(name) : nullptr;
    if (!pack) {
        throw engine::ArgumentError("AnimePack not found: " + name);
    }
    return pack;
}

void AnimePlayer::start(const std::string& animePackName, const std::string& animeName)
{
    // Pack and animation are both looked up before any member changes, so an unknown name throws
    // with the current animation still in place.
    std::shared_ptr<AnimePack> pack = findPack(animePackName);
    std::shared_ptr<const Anime> anime = pack->getAnime(animeName);
    if (!anime) {
        throw engine::ArgumentError("Anime not found: " + animeName);
    }
    animePack_ = std::move(pack);
    loadedAnimes_ = {anime};
    currentAnime_ = std::move(anime);
    initPlayerTree();
    // The clock can be missing here when the player was disposed while the tree was being set up.
    if (isAutoPlay_ && timeController_) {
        timeController_->play();
    }
}

void AnimePlayer::startAnimes(const std::string& animePackName, const std::string& firstAnime,
                              const std::optional<std::vector<std::string>>& animeNames)
{
    // Everything is collected in locals first, so an unknown name or an empty result throws before
    // the running animation is touched.
    std::shared_ptr<AnimePack> pack = findPack(animePackName);
    std::vector<std::shared_ptr<const Anime>> loaded;
    if (animeNames) {
        for (const std::string& name : *animeNames) {
            std::shared_ptr<const Anime> anime = pack->getAnime(name);
            if (!anime) {
                throw engine::ArgumentError("Anime not found: " + name);
            }
            loaded.push_back(std::move(anime));
        }
    } else {
        for (auto& anime : pack->getAllAnimes()) {
            if (anime) {
                loaded.push_back(std::move(anime));
            }
        }
    }
    if (loaded.empty()) {
        throw engine::Error("No anime loaded");
    }
    // Without a firstAnime the first loaded animation is shown. A given one has to be among the
    // loaded ones: being in the pack but not in animeNames is not enough.
    std::shared_ptr<const Anime> current = loaded.front();
    if (!firstAnime.empty()) {
        const auto it = std::find_if(loaded.begin(), loaded.end(),
                                     [&](const auto& a) { return a->name() == firstAnime; });
        if (it == loaded.end()) {
            throw engine::ArgumentError("firstAnime not found: " + firstAnime);
        }
        current = *it;
    }
    animePack_ = std::move(pack);
    loadedAnimes_ = std::move(loaded);
    currentAnime_ = std::move(current);
    initPlayerTree();
    if (isAutoPlay_ && timeController_) {
        timeController_->play();
    }
}

std::shared_ptr<const Anime> AnimePlayer::findLoadedAnime(const std::string& name) const
{
    for (const auto& anime : loadedAnimes_) {
        if (anime->name() == name) {
            return anime;
        }
    }
    return nullptr;
}

// Null means the part has no configuration, so callers must test the result before using it.
std::shared_ptr<PartConfig> AnimePlayer::partConfig(const std::string& partName) const
{
    if (!config_.parts) {
        return nullptr;
    }
    const auto it = config_.parts->find(partName);
    return it != config_.parts->end() ? it->second : nullptr;
}

// Marks, by position in the pack's part list, the parts that no loaded animation moves. One
// animation using a part is enough to keep it, because the tree serves all loaded animations and
// is not rebuilt by resetAnime.
std::vector<bool> AnimePlayer::findUnusedParts() const
{
    const auto& parts = animePack_->parts();
    std::vector<bool> idle(parts.size(), true);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (const auto& anime : loadedAnimes_) {
            if (anime->partAnime(parts[i]->name())) {
                idle[i] = false;
                break;
            }
        }
    }
    return idle;
}

// The tree has to exist before resetAnime, which sizes its frame tables by the number of part
// players.
void AnimePlayer::initPlayerTree()
{
    buildPlayerTree(findUnusedParts());
    resetAnime(currentAnime_);
}

// Makes the part players in pack order, attaches them to the display list and then swaps them in
// for the old ones. The built map is keyed by the part's array index, which is how a child finds
// its parent, so a parent must come before its children in the pack.
void AnimePlayer::buildPlayerTree(const std::vector<bool>& idle)
{
    const auto& parts = animePack_->parts();
    std::map<int, std::shared_ptr<PartAnimePlayerBase>> built;
    std::map<int, bool> skipped;
    // The draw states of the parts side by side, in part order.
    const auto states = std::make_shared<PartDrawState[]>(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::shared_ptr<Part>& part = parts[i];
        std::shared_ptr<PartConfig> config = partConfig(part->name());
        PartAnimePlayerBase* parent = nullptr;
        // A parent left out on purpose is recorded in skipped, and its children are built with a
        // null parent. A parent found in neither map is an error, for instance one that comes
        // later in the list than its child.
        if (part->parentIndex() >= 0) {
            const auto it = built.find(part->parentIndex());
            if (it != built.end()) {
                parent = it->second.get();
            } else if (!skipped[part->parentIndex()]) {
                throw engine::Error("parentPlayer not found: " + std::to_string(part->parentIndex()) +
                                    " from " + std::to_string(part->arrayIndex()));
            }
        }
        if (idle[i] || (config && config->hiddenByConfig())) {
            skipped[part->arrayIndex()] = true;
            continue;
        }
        std::shared_ptr<PartAnimePlayerBase> player;
        if (part->partType() == PartType::Null || part->partType() == PartType::Normal) {
            // The draw state pointer refers to element i but shares ownership of the whole array,
            // so the array lives for as long as any part player holds its pointer.
            PartAnimePlayerParams params{
                animePack_, part,   project_->findCellMaps(animePack_->cellmapNames()), this,
                parent,     config, std::shared_ptr<PartDrawState>(states, &states[i])};
            std::shared_ptr<PartAnimePlayer> made;
            if (config && config->playerFactory) {
                made = config->playerFactory(params);
            }
            // A configured factory may return null to decline, and the part then gets the standard
            // player.
            if (!made) {
                made = std::make_shared<PartAnimePlayer>(params);
            }
            made->configChildren(params, config_.parts);
            const PartAnimePlayer& madeRef = *made;
            // True only for the exact class; a subclass made by a factory is not marked plain.
            made->drawState().plainPart = typeid(madeRef) == typeid(PartAnimePlayer);
            made->setBlendMode(blendModeOf(part->alphaBlendType()));
            player = std::move(made);
            player->setName(part->name());
            // A part joins its parent's display list only if the parent hosts child parts.
            // Otherwise it sits directly under this player, even with a parent, which lets one
            // sort order parts from different branches.
            if (parent != nullptr && parent->hostsChildParts()) {
                parent->addChild(player);
            } else {
                addChild(player);
            }
        } else if (part->partType() == PartType::Instance) {
            player = std::make_shared<InstanceAnimePlayer>(part, *this, parent);
            player->setName(part->name());
            player->setBlendMode(engine::BlendMode::Normal);
            addChild(player);
        } else {
            continue;
        }
        built[part->arrayIndex()] = player;
    }
    // Has to come before the loop below, since it empties partPlayers_ and drawStates_ along with
    // the frame tables of the old tree.
    releasePartTree();
    anyHostingPart_ = false;
    // The map yields ascending array indexes, so partPlayers_ and drawStates_ end up in the same
    // order. A position in them is also the index into each cached frame table list.
    for (auto& [index, player] : built) {
        anyHostingPart_ = anyHostingPart_ || player->hostsChildParts();
        // The address is taken before the pointer is moved from; the move changes the owner but
        // not the object, so the address stays valid.
        drawStates_.push_back(&player->drawState());
        partPlayers_.push_back(std::move(player));
    }
}

// Shows another animation on the existing tree: each part gets its frame tables, or is hidden, and
// the clock is replaced. Tables are kept by animation name, so going back to an earlier animation
// reuses them.
void AnimePlayer::resetAnime(const std::shared_ptr<const Anime>& anime)
{
    if (!anime) {
        throw engine::ArgumentError("anime is null");
    }
    currentAnime_ = anime;
    auto& cached = cachedFrameAttrsMap_[anime->name()];
    cached.resize(partPlayers_.size());
    std::shared_ptr<FrameValueTable> values;
    for (std::size_t i = 0; i < partPlayers_.size(); ++i) {
        PartAnimePlayerBase& player = *partPlayers_[i];
        std::shared_ptr<const PartAnime> partAnime =
            player.part() ? anime->partAnime(player.partName()) : nullptr;
        if (partAnime) {
            if (!cached[i]) {
                // The value table is made only when some part still lacks its frame attributes.
                // All attributes made in this pass share it, each with its own part position i.
                if (!values) {
                    values = std::make_shared<FrameValueTable>(anime->frameCount(), partPlayers_.size());
                }
                cached[i] = std::make_shared<FrameAttributes>(*anime, partAnime, values, i);
            }
            player.setVisible(true);
            player.resetAnime(cached[i]);
        } else {
            // The tree may hold parts used only by another loaded animation; these drop their old
            // frame data and stay hidden during this one.
            player.resetAnime(nullptr);
            player.setVisible(false);
        }
    }
    // The new animation may give the parts other priorities, so the next draw has to check their
    // order.
    partOrderDirtyFlag_ = true;
    if (timeController_) {
        // The old clock leaves the juggler before it is disposed, so that two clocks never drive
        // the same parts.
        context_.juggler->remove(timeController_.get());
        timeController_->dispose();
        timeController_.reset();
    }
    auto clock = std::make_shared<TimeController>(*this, anime->fps(), anime->frameCount());
    // If the player has been disposed by the time the clock is built, the clock must not be stored
    // or reach the juggler, since dispose() has already run and would not remove it.
    if (disposed_) {
        clock->dispose();
        return;
    }
    timeController_ = std::move(clock);
    context_.juggler->add(timeController_);
}

const Anime& AnimePlayer::requireAnime() const
{
    if (!currentAnime_ || !timeController_) {
        throw engine::Error("No current Anime");
    }
    return *currentAnime_;
}

// Both ends are clamped to the frames that exist: with 30 frames, -3 to 40 becomes 0 to 29.
// Callers go through requireAnime first, because the animation and the clock are used here without
// a check.
void AnimePlayer::setRange(const std::string& label, int start, int end)
{
    const int last = currentAnime_->frameCount() - 1;
    TimeRange range{label, std::clamp(start, 0, last), std::clamp(end, 0, last)};
    timeController_->setClipping(std::move(range));
    timeController_->rewind();
    // Checked again because the rewind may have led to the player being disposed or its clock
    // dropped.
    if (!disposed_ && timeController_) {
        timeController_->play();
    }
}

// Plays from the label to the nearest later label, or to the last frame if there is none. With 30
// frames and labels at 0, 10 and 20, the first gives 0 to 10 and the last 20 to 29.
void AnimePlayer::repeatLabel(const std::string& label)
{
    const Anime& anime = requireAnime();
    const auto it = anime.labels().find(label);
    if (it == anime.labels().end()) {
        throw engine::Error("Label not found: " + label);
    }
    const int start = it->second;
    int end = anime.frameCount() - 1;
    bool found = false;
    int next = 0;
    for (const auto& [name, frame] : anime.labels()) {
        // Looks for the smallest frame after start and does not rely on the order of the labels.
        // Labels on the start frame itself or beyond the animation do not count.
        if (frame > start && frame < anime.frameCount() && (!found || frame < next)) {
            next = frame;
            found = true;
        }
    }
    if (found) {
        end = next;
    }
    setRange(label, start, end);
}

void AnimePlayer::repeatLabel2Label(const std::string& startLabel, int startOffset,
                                    const std::string& endLabel, int endOffset)
{
    const Anime& anime = requireAnime();
    const auto s = anime.labels().find(startLabel);
    if (s == anime.labels().end()) {
        throw engine::Error("startLabel not found: " + startLabel);
    }
    const auto e = anime.labels().find(endLabel);
    if (e == anime.labels().end()) {
        throw engine::Error("endLabel not found: " + endLabel);
    }
    // The end is exclusive until it is lowered by one: labels at 5 and 20 without offsets give 5
    // to 19. With 30 frames, an end label at 28 with offset 10 is cut to 30 and gives 29. An end
    // of 0 or below is not lowered, and setRange clamps it to 0.
    const int start = std::max(0, s->second + startOffset);
    int end = std::min(anime.frameCount(), e->second + endOffset);
    if (end > 0) {
        --end;
    }
    setRange(startLabel, start, end);
}

void AnimePlayer::registerEndCallback(EndCallback callback)
{
    if (!callback) {
        return;
    }
    // The callback sits behind a shared pointer so that every copy of the listener sees the same
    // state and it runs once at most.
    auto once = std::make_shared<EndCallback>(std::move(callback));
    endCallbacks_.push_back(addEventListener(END, [once](engine::Event&) {
        if (*once) {
            // The callback is moved out and the slot emptied before the call, so an "end"
            // dispatched from inside it finds nothing to run. The local copy also keeps the
            // callback alive if its listener is removed meanwhile.
            const EndCallback run = std::move(*once);
            *once = nullptr;
            run();
        }
    }));
}

void AnimePlayer::playLabel(const std::string& label, EndCallback callback)
{
    (void)requireAnime();
    // Registered before the range starts, so an "end" that comes as early as the rewind already
    // finds it. The check above comes first, so that a player without an animation throws and
    // keeps no callback.
    registerEndCallback(std::move(callback));
    // Repeat mode stays off after the range has ended, until setIsRepeatMode turns it on again.
    isRepeatMode_ = false;
    repeatLabel(label);
}

void AnimePlayer::playLabel2Label(const std::string& startLabel, const std::string& endLabel,
                                  EndCallback callback, int startOffset, int endOffset)
{
    (void)requireAnime();
    registerEndCallback(std::move(callback));
    isRepeatMode_ = false;
    repeatLabel2Label(startLabel, startOffset, endLabel, endOffset);
}

void AnimePlayer::clearClipping()
{
    if (timeController_) {
        timeController_->clearClipping();
    }
}

int AnimePlayer::getLabel(const std::string& label) const
{
    const Anime& anime = requireAnime();
    const auto it = anime.labels().find(label);
    if (it == anime.labels().end()) {
        throw engine::Error("Label not found: " + label);
    }
    return it->second;
}

// Like the other clock controls below, this does nothing before the first start or after
// dispose(), when there is no clock.
void AnimePlayer::play()
{
    if (timeController_) {
        timeController_->play();
    }
}

void AnimePlayer::pause()
{
    if (timeController_) {
        timeController_->pause();
    }
}

void AnimePlayer::stop()
{
    if (timeController_) {
        timeController_->stop();
    }
}

void AnimePlayer::rewind()
{
    if (timeController_) {
        timeController_->rewind();
    }
}

void AnimePlayer::ensurePlay()
{
    if (timeController_ && !timeController_->playing()) {
        timeController_->play();
    }
}

// Brings a paused or stopped player up to date after a change; a running clock is left to draw its
// next frame itself.
void AnimePlayer::redrawCurrentFrame()
{
    if (timeController_ && !timeController_->playing()) {
        timeController_->drawCurrentFrame();
    }
}

bool AnimePlayer::isPlaying() const
{
    return timeController_ && timeController_->playing();
}

int AnimePlayer::currentFrame() const
{
    return timeController_ ? timeController_->currentFrame() : 0;
}

bool AnimePlayer::dropFrameEnabled() const
{
    return timeController_ && timeController_->dropFrameEnabled();
}

// The setting is kept in the clock alone. resetAnime makes a new clock without passing it on, so
// it has to be set again after each start or change of animation.
void AnimePlayer::setDropFrameEnabled(bool enabled)
{
    if (timeController_) {
        timeController_->setDropFrameEnabled(enabled);
    }
}

void AnimePlayer::layoutAtCenter(AnimePlayer& player)
{
    if (!player.currentAnime_) {
        return;
    }
    const Vec2 p = player.currentAnime_->leftTop2pivot();
    // The pivot is the negated distance from the canvas's left top to the origin: (100, 50) gives
    // a pivot of (-100, -50).
    player.setPivot(static_cast<float>(-p.x), static_cast<float>(-p.y));
}

std::shared_ptr<PartAnimePlayer> AnimePlayer::getPartByName(const std::string& partName) const
{
    return std::dynamic_pointer_cast<PartAnimePlayer>(childByName(partName));
}

std::optional<std::string> AnimePlayer::partHitTest(engine::Point localPoint, bool forTouch)
{
    engine::DisplayObject* hit = hitTest(localPoint, forTouch);
    // A miss gives a null pointer, which the cast passes through, so both a miss and a hit on
    // something other than a part player return nothing.
    if (const auto* part = dynamic_cast<PartAnimePlayerBase*>(hit)) {
        return part->partName();
    }
    return std::nullopt;
}

// The parts draw first and the ordering follows, so all priority changes reported during the pass
// are settled together.
void AnimePlayer::drawFrame(int frame)
{
    {
        // A control's listener may dispose the player or rebuild its parts while one draws: the
        // parts let go meanwhile stay alive until the pass ends.
        const DrawPass pass(*this);
        PartAnimePlayer::drawParts(drawStates_, disposed_, frame);
    }
    if (!disposed_) {
        draw(frame);
    }
}

AnimePlayer::DrawPass::DrawPass(AnimePlayer& player) : player_(player)
{
    // Counted instead of flagged because passes can nest; the retired parts go only when the
    // outermost one ends. The destructor does the counting down, so a pass that throws is closed
    // too.
    ++player_.drawDepth_;
}

AnimePlayer::DrawPass::~DrawPass()
{
    if (--player_.drawDepth_ == 0) {
        player_.retiredParts_.clear();
    }
}

// The tree of an earlier start leaves the display list; the frame tables kept by anime name
// belong to its parts.
void AnimePlayer::releasePartTree()
{
    // The copy keeps the parts alive and within reach after clearPartPlayers has emptied the
    // member list.
    const std::vector<std::shared_ptr<PartAnimePlayerBase>> old = partPlayers_;
    clearPartPlayers();
    disposeCachedFrameAttrs();
    for (const auto& part : old) {
        part->removeFromParent();
        part->dispose();
    }
}

// Tables are found by animation name and part position alone, so they must not outlive the tree:
// another pack may use the same name for different parts. Entries are null for parts the animation
// does not use.
void AnimePlayer::disposeCachedFrameAttrs()
{
    for (auto& [name, list] : cachedFrameAttrsMap_) {
        for (const auto& attrs : list) {
            if (attrs) {
                attrs->dispose();
            }
        }
    }
    cachedFrameAttrsMap_.clear();
}

void AnimePlayer::clearPartPlayers()
{
    // During a pass the parts may still be on the call stack, so ownership moves to retiredParts_
    // instead of ending here.
    if (drawDepth_ > 0) {
        retiredParts_.insert(retiredParts_.end(), partPlayers_.begin(), partPlayers_.end());
    }
    partPlayers_.clear();
    // These lists hold raw pointers into the parts and must be emptied with them. Without a
    // recorded order version the next draw does a full sort.
    drawStates_.clear();
    priorityChanges_.clear();
    orderedVersion_.reset();
}

void AnimePlayer::draw(int /*frame*/)
{
    if (!partOrderDirtyFlag_ || !currentAnime_) {
        return;
    }
    if (currentAnime_->sortMode() != PartsSortMode::PRIO) {
        // The dirty flag stays set, so each later draw throws as well until the animation is
        // changed.
        throw engine::Error("Unsupported sort mode: " + std::string(currentAnime_->sortMode().name()));
    }
    if (moveTheOneChangedPart()) {
        priorityChanges_.clear();
        // Read after the move, so that it describes the order just reached and the next single
        // change can use the short way again.
        orderedVersion_ = childOrderVersion();
        partOrderDirtyFlag_ = false;
        if (debug_) {
            drawDebugOutlines();
        }
        return;
    }
    priorityChanges_.clear();
    const bool onlyParts = std::all_of(children().begin(), children().end(),
                                       [](const auto& child) { return asPart(child.get()) != nullptr; });
    if (onlyParts) {
        // The usual tree: every child is a part player, so the comparison needs no casts checked.
        sortChildrenBy([](const engine::DisplayObject& a, const engine::DisplayObject& b) {
            return static_cast<const PartAnimePlayerBase&>(a).priority() <
                   static_cast<const PartAnimePlayerBase&>(b).priority();
        });
    } else {
        sortChildrenBy([](const engine::DisplayObject& a, const engine::DisplayObject& b) {
            const auto* pa = dynamic_cast<const PartAnimePlayerBase*>(&a);
            const auto* pb = dynamic_cast<const PartAnimePlayerBase*>(&b);
            if (pa == nullptr || pb == nullptr) {
                // Part players come before all other children, and two other children count as
                // equal.
                return pa != nullptr && pb == nullptr;
            }
            return pa->priority() < pb->priority();
        });
    }
    // Only parts the tree was built with host others.
    if (anyHostingPart_) {
        for (const auto& child : children()) {
            if (auto* part = asPart(child.get()); part != nullptr && part->hostsChildParts()) {
                part->sortChildParts();
            }
        }
    }
    // The version is recorded only when all children are parts, because moveTheOneChangedPart
    // casts them without a check.
    orderedVersion_ = onlyParts ? std::optional(childOrderVersion()) : std::nullopt;
    partOrderDirtyFlag_ = false;
    if (debug_) {
        drawDebugOutlines();
    }
}

void AnimePlayer::priorityChanged(PartAnimePlayerBase& part)
{
    // A part that changes twice is listed twice, which makes draw fall back to the full sort; the
    // result is the same.
    priorityChanges_.push_back(&part);
    partOrderDirtyFlag_ = true;
}

// When one part's priority changed since the children, all parts, were ordered and nothing else
// moved them, a stable sort would move that part alone: after the others of lower priority and,
// among those of equal priority, where its old place puts it. Found by halving.
bool AnimePlayer::moveTheOneChangedPart()
{
    // An empty orderedVersion_ equals no version, so an unrecorded order is refused here too. A
    // match means the others are still sorted, which the halving below depends on.
    if (priorityChanges_.size() != 1 || orderedVersion_ != childOrderVersion() || anyHostingPart_) {
        return false;
    }
    PartAnimePlayerBase& moved = *priorityChanges_.front();
    const std::optional<std::size_t> from = childIndex(moved);
    if (!from) {
        return false;
    }
    const auto& list = children();
    const int priority = moved.priority();
    // Index i of the others is child i before the moved part and child i + 1 after it.
    std::size_t low = 0;
    // The number of other children, which is also the last place the moved part can take.
    std::size_t high = list.size() - 1;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int other =
            static_cast<const PartAnimePlayerBase&>(*list[mid < *from ? mid : mid + 1]).priority();
        // Among equals, those that stood behind the moved part stay behind it and those in front
        // stay in front. For priorities 1, 3, 3, 5 with the first raised to 4, the others are 3,
        // 3, 5 and low ends at 2, giving 3, 3, 4, 5.
        if (other > priority || (other == priority && mid >= *from)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    if (low != *from) {
        moveChildAt(*from, low);
    }
    return true;
}

void AnimePlayer::drawDebugOutlines()
{
    for (const auto& part : partPlayers_) {
        if (part->isDisposed()) {
            continue;
        }
        const engine::Rectangle r = part->localBounds();
        constexpr float line = 1;
        const std::shared_ptr<engine::DisplayObject> old = part->childByName("debugOutline");
        // The previous outline is removed first, so a part carries one at most.
        if (old) {
            part->removeChild(*old, true);
        }
        auto outline = std::make_shared<engine::DisplayObjectContainer>();
        outline->setName("debugOutline");
        // Keeps the outline from catching touches meant for the part.
        outline->setTouchable(false);
        // The edges lie inside the bounds: for 100 by 40 at the origin, the bottom edge is at y 39
        // and the right edge at x 99.
        const std::array<engine::Rectangle, 4> edges{engine::Rectangle{r.x, r.y, r.width, line},
                                                     {r.x, r.y + r.height - line, r.width, line},
                                                     {r.x, r.y, line, r.height},
                                                     {r.x + r.width - line, r.y, line, r.height}};
        for (const auto& e : edges) {
            // A part without width or height still gets quads at least one unit in size, so it
            // shows up as a dot or a line.
            auto quad =
                std::make_shared<engine::Quad>(std::max(e.width, line), std::max(e.height, line), 0xFF00FF);
            quad->setPosition(e.x, e.y);
            outline->addChild(quad);
        }
        // The outline goes inside the part, not among this player's children, so those remain all
        // parts and the quick reordering still applies.
        part->addChild(outline);
    }
}

void AnimePlayer::rewindParts()
{
    for (const auto& part : partPlayers_) {
        if (!part->isDisposed()) {
            part->rewind();
        }
    }
}

void AnimePlayer::fireEndEvent()
{
    // Callbacks given while "end" is dispatched wait for the next end.
    const std::vector<engine::ListenerHandle> due = std::move(endCallbacks_);
    // Leaves a known empty list for callbacks given during the dispatch, while due holds the
    // handles of the current ones until it is over.
    endCallbacks_.clear();
    dispatchEventWith(END);
}

void AnimePlayer::firePartButtonTriggeredEvent(const std::string& partName)
{
    dispatchEventWith(PART_TRIGGERED, false, partName);
}

void AnimePlayer::firePartCheckBoxChangeEvent(const CheckBoxEventArgs& args)
{
    dispatchEventWith(PART_CHANGE, false, args);
}

void AnimePlayer::onTouched(engine::Event& event)
{
    auto* touchEvent = dynamic_cast<engine::TouchEvent*>(&event);
    if (touchEvent == nullptr || disposed_) {
        return;
    }
    // Only the start of a touch counts, so moving or lifting the finger raises no further event.
    const engine::Touch* touch = touchEvent->touch(*this, engine::TouchPhase::Began);
    if (touch == nullptr) {
        return;
    }
    const std::optional<std::string> name = partHitTest(touch->location(*this), true);
    if (name) {
        dispatchEventWith(PART_TOUCH, false, *name);
    } else {
        dispatchEventWith(PLAYER_TOUCH);
    }
}

void AnimePlayer::dispose()
{
    if (disposed_) {
        return;
    }
    // Set before anything is torn down, so a nested call returns at once and code called back from
    // here sees the player as disposed.
    disposed_ = true;
    DisplayObjectContainer::dispose();
    removeEventListeners();
    endCallbacks_.clear();
    touchListener_.reset();
    project_.reset();
    animePack_.reset();
    currentAnime_.reset();
    if (timeController_) {
        context_.juggler->remove(timeController_.get());
        timeController_->dispose();
        timeController_.reset();
    }
    // The parts are disposed before the frame tables they were given. When this happens inside a
    // drawFrame pass, clearPartPlayers keeps the part objects until the pass ends.
    for (const auto& part : partPlayers_) {
        part->dispose();
    }
    clearPartPlayers();
    disposeCachedFrameAttrs();
    loadedAnimes_.clear();
}

} // namespace vesk::sspjplayer
