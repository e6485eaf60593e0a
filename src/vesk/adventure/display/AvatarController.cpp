/*
 * Turns an enter step into a walker on the layer, and later cue steps into face changes and walks.
 * The constructor does its lookups and sets the walker up before it touches the layer, so a failed
 * lookup adds nothing. From then on the methods work through walker_, and cue does nothing once it
 * is null.
 */
#include "vesk/adventure/display/AvatarController.hpp"

#include "vesk/adventure/display/WalkerWithEffect.hpp"
#include "vesk/adventure/display/detail/FreeFromLayer.hpp"
#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"

namespace vesk::adventure::display {

// id_ is declared before enterNode_, so the ref is copied out before the node is moved from. Keep
// the two fields in that order.
AvatarController::AvatarController(IActorOwner& parent, scenario::EnterAvatarNode enterNode,
                                   std::shared_ptr<engine::DisplayObjectContainer> layer)
    : id_(enterNode.ref), enterNode_(std::move(enterNode))
{
    if (!parent.scenario().findAvatarById(id_)) {
        throw engine::Error("enterAvatarタグのref属性が未定義のidを参照しています: " + id_);
    }
    const auto clothed = parent.getClothedAvatarProject(id_);
    if (!clothed) {
        throw engine::Error("着せ替え後のアバターが見つかりません: " + id_);
    }
    auto walker = std::make_shared<WalkerWithEffect>(
        clothed->project(), parent.assets().getProject(common::Projects::AVATAR_EFFECT().id),
        parent.services().animeContext());
    walker->setScale(SCALE);
    if (!enterNode_.labels.empty()) {
        walker->setFrameLabel(enterNode_.labels.front());
    }
    walker->moveTo({static_cast<float>(enterNode_.x), static_cast<float>(enterNode_.y)});
    walker_ = std::move(walker);
    if (layer) {
        layer->addChild(walker_);
    }
}

AvatarController::~AvatarController()
{
    dispose();
}

void AvatarController::cue(const scenario::CueAvatarNode& cueNode)
{
    if (!walker_) {
        return;
    }
    if (!cueNode.label.empty()) {
        walker_->setFrameLabel(cueNode.label);
    }
    if (cueNode.x >= 0 && cueNode.y >= 0) {
        // NaN fails the > 0 test just as a negative does: -2 and NaN both become 0.0, while 1.5 is
        // passed on.
        const double duration = cueNode.duration > 0 ? cueNode.duration : 0.0;
        walker_->walkTo({static_cast<float>(cueNode.x), static_cast<float>(cueNode.y)}, duration);
    }
}

void AvatarController::dispose()
{
    detail::freeFromLayer(walker_);
}

} // namespace vesk::adventure::display
