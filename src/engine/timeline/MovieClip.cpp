/*
 * Keeps a display list in step with a clip's playhead. The constructor builds one part per child,
 * recursing for nested clips, and an ENTER_FRAME listener then feeds seconds to the player, after
 * which applyFrame() copies the current frame's states onto the parts. parts_, images_ and
 * applied_ are parallel lists indexed like the definition's children, and a null in images_ marks
 * a nested clip.
 */
#include "engine/timeline/MovieClip.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/timeline/detail/BundleContent.hpp"

namespace vesk::engine {
namespace {

bool sameLook(const ChildState& a, const ChildState& b)
{
    return a.visible == b.visible && a.alpha == b.alpha && a.region == b.region && a.matrix == b.matrix;
}

} // namespace

MovieClip::MovieClip(std::shared_ptr<const detail::BundleContent> content, const TimelineGroup& group,
                     const ClipDef& def)
    : content_(std::move(content)), def_(&def), player_(def, content_->config->frameRate)
{
    for (std::size_t i = 0; i < def.children.size(); ++i) {
        const ChildDef& child = def.children[i];
        std::shared_ptr<DisplayObject> part;
        Image* image = nullptr;
        if (child.kind == ChildDef::Kind::Clip) {
            // The nested clip comes from the same group; at() throws if its name is not there.
            auto clip = std::make_shared<MovieClip>(content_, group, group.clips.at(child.clip));
            if (!child.playing) {
                clip->stop();
            }
            part = std::move(clip);
        } else {
            // An image starts with its region on frame 1; applyFrame() swaps the texture when a
            // later state names another.
            const int region = def.stateAt(1, i).region;
            auto made =
                std::make_shared<Image>(content_->regions.at(static_cast<std::size_t>(region)).texture);
            image = made.get();
            part = std::move(made);
        }
        part->setName(child.name);
        part->setVisible(false);
        addChild(part);
        parts_.push_back(std::move(part));
        images_.push_back(image);
    }
    // Null means nothing shown yet, which forces the first applyFrame() to set every part.
    applied_.assign(parts_.size(), nullptr);
    player_.setSequenceEndListener([this](const std::string& name) {
        // The event copies the name: only when someone listens, so that looping clips allocate nothing.
        if (hasEventListener(SEQUENCE_END)) {
            dispatchEventWith(SEQUENCE_END, false, std::string(name));
        }
    });
    enterFrame_ = addEventListener(ENTER_FRAME, [this](Event& event) {
        if (const double* seconds = event.dataAs<double>()) {
            advanceTime(*seconds);
        }
    });
    // shownFrame_ is still 0 and frames start at 1, so this call is not skipped.
    applyFrame();
}

MovieClip::~MovieClip() = default;

void MovieClip::gotoAndStop(int frame)
{
    player_.gotoAndStop(frame);
    applyFrame();
}

void MovieClip::gotoAndStop(const std::string& label)
{
    player_.gotoAndStop(label);
    applyFrame();
}

void MovieClip::gotoAndPlay(int frame)
{
    player_.gotoAndPlay(frame);
    applyFrame();
}

void MovieClip::gotoAndPlay(const std::string& label)
{
    player_.gotoAndPlay(label);
    applyFrame();
}

// The start frame is shown at once, without waiting for the next frame event.
void MovieClip::playSequence(const std::string& name, std::optional<bool> loop, ClipPlayer::EndReaction onEnd)
{
    player_.playSequence(name, loop, std::move(onEnd));
    applyFrame();
}

void MovieClip::playAll()
{
    play();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (!images_[i]) {
            // The cast relies on parts without an image being clips, as the constructor makes
            // them.
            static_cast<MovieClip&>(*parts_[i]).playAll();
        }
    }
}

void MovieClip::stopAll()
{
    stop();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (!images_[i]) {
            static_cast<MovieClip&>(*parts_[i]).stopAll();
        }
    }
}

// Searches direct children only and returns the first match in child order; an image of the same
// name is passed over.
std::shared_ptr<MovieClip> MovieClip::childClip(const std::string& name) const
{
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (!images_[i] && parts_[i]->name() == name) {
            return std::static_pointer_cast<MovieClip>(parts_[i]);
        }
    }
    return nullptr;
}

void MovieClip::advanceTime(double seconds)
{
    if (disposed()) {
        return;
    }
    // A sequence-end reaction may dispose or release this clip: keep it alive for the step.
    const auto self = weak_from_this().lock();
    player_.advanceTime(seconds);
    // Checked again because a reaction run by the player may have disposed the clip.
    if (!disposed()) {
        applyFrame();
    }
}

// Does nothing while the frame number is unchanged, so it is cheap to call after every playhead
// move.
void MovieClip::applyFrame()
{
    const int frame = player_.currentFrame();
    if (frame == shownFrame_) {
        return;
    }
    shownFrame_ = frame;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const ChildState& state = def_->stateAt(frame, i);
        // A part whose state did not change is left alone, so a property set on it from outside
        // lasts until the timeline gives it a different look.
        if (applied_[i] && sameLook(*applied_[i], state)) {
            continue;
        }
        DisplayObject& part = *parts_[i];
        part.setVisible(state.visible);
        const auto& m = state.matrix;
        Matrix matrix{static_cast<float>(m.a), static_cast<float>(m.b),  static_cast<float>(m.c),
                      static_cast<float>(m.d), static_cast<float>(m.tx), static_cast<float>(m.ty)};
        if (Image* image = images_[i]) {
            const detail::RegionTexture& region = content_->regions[static_cast<std::size_t>(state.region)];
            if (!applied_[i] || applied_[i]->region != state.region) {
                image->setTexture(region.texture);
            }
            // Images are also shifted back by their pivot, so a pivot of (10, 20) adds a
            // translation of (-10, -20). Nested clips take the matrix as it is.
            matrix = matrix * Matrix::translation(-region.pivotX, -region.pivotY);
        }
        part.setTransformationMatrix(matrix);
        part.setAlpha(static_cast<float>(state.alpha));
        applied_[i] = &state;
    }
}

// The listener goes first so that no further frame arrives, and stopping the player ends an
// advance that is still in its loop. The lists are cleared after the base class has run, so the
// parts stay alive while it does; a later applyFrame() then finds nothing to update.
void MovieClip::dispose()
{
    enterFrame_.reset();
    player_.stop();
    DisplayObjectContainer::dispose();
    parts_.clear();
    images_.clear();
    applied_.clear();
}

} // namespace vesk::engine
