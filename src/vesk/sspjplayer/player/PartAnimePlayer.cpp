/*
 * Turns the animation values of one part into a display object and its state on each frame.
 * drawPart fetches the frame's motion, refreshes stepped values when the step changes, replaces
 * the object when the cell changes, then applies image tracks, visibility and the matrix.
 * PartDrawState caches what this path needs, so resetAnime must refresh it whenever the attributes
 * change. Creating an object can run outside code, so disposal is checked and frame data fetched
 * again after it.
 */
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/ColorBlend.hpp"
#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/data/Part.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/DistortionImage.hpp"
#include "vesk/sspjplayer/player/ImageButton.hpp"
#include "vesk/sspjplayer/player/IPartObjectFactory.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"
#include "vesk/sspjplayer/player/PartControls.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"

namespace vesk::sspjplayer {

namespace {

int objectTypeOf(const std::shared_ptr<PartConfig>& config)
{
    // No configuration or no object type means a plain image; an unrecognised name throws instead
    // of falling back.
    if (!config || !config->objectType) {
        return PartAnimePlayer::TYPE_IMAGE;
    }
    const std::string& type = *config->objectType;
    if (type == "image") {
        return PartAnimePlayer::TYPE_IMAGE;
    }
    if (type == "button") {
        return PartAnimePlayer::TYPE_BUTTON;
    }
    if (type == "checkbox") {
        return PartAnimePlayer::TYPE_CHECKBOX;
    }
    throw engine::Error("Unknown part objectType: " + type);
}

// Returns four rows of five values, where the fifth is an offset on the 0 to 255 scale and alpha
// is a factor from 0 to 1. For 0x80FF0000, Add raises red by 255 and multiplies alpha by 128/255,
// about 0.5. Types other than Add and Sub replace the source colour with the given one and keep
// only its alpha, scaled.
engine::ColorMatrixFilter::Values blendMatrix(const BlendType& type, std::uint32_t argb)
{
    const auto r = static_cast<float>((argb >> 16) & 0xFF);
    const auto g = static_cast<float>((argb >> 8) & 0xFF);
    const auto b = static_cast<float>(argb & 0xFF);
    const float a = static_cast<float>((argb >> 24) & 0xFF) / 255.0F;
    if (type == BlendType::Add || type == BlendType::Sub) {
        const float sign = type == BlendType::Add ? 1.0F : -1.0F;
        return {1, 0, 0, 0, sign * r, 0, 1, 0, 0, sign * g, 0, 0, 1, 0, sign * b, 0, 0, 0, a, 0};
    }
    return {0, 0, 0, 0, r, 0, 0, 0, 0, g, 0, 0, 0, 0, b, 0, 0, 0, a, 0};
}

} // namespace

PartAnimePlayer::PartAnimePlayer(const PartAnimePlayerParams& params)
    : PartAnimePlayerBase(params.part, *params.rootPlayer, params.parentPlayer, params.drawState),
      config_(params.config), cellMaps_(params.cellMaps)
{
    if (part() && part()->partType() == PartType::Instance) {
        throw engine::Error("partType mismatch");
    }
    objectType_ = objectTypeOf(config_);
    PartDrawState& s = drawState();
    if (part()) {
        s.normalPart = part()->partType() == PartType::Normal;
        // Without inherit flags, the draw state keeps the values it already has.
        if (const InheritFlags* inherit = part()->inheritFlags().get()) {
            s.inheritHide = inherit->hide;
            s.inheritAlpha = inherit->alph;
        }
    }
    noteOwnVisibility();
}

void PartAnimePlayer::noteOwnVisibility()
{
    // True only with neither parent nor configuration, when no outside setting can hide or fade
    // the part. drawPart then takes its shorter visibility branch.
    drawState().ownVisibility = parentPlayer() == nullptr && config_ == nullptr;
}

void PartAnimePlayer::configChildren(const PartAnimePlayerParams& /*params*/,
                                     const std::shared_ptr<PartConfigTable>& /*parts*/)
{
}

std::shared_ptr<Cell> PartAnimePlayer::cellOfCurrentMap(const std::string& name) const
{
    // A negative id, an id past the end and an empty slot all fall back to the dummy map, so the
    // lookup below has a map in every case.
    const bool known = currentMapId_ >= 0 && static_cast<std::size_t>(currentMapId_) < cellMaps_.size() &&
                       cellMaps_[static_cast<std::size_t>(currentMapId_)];
    const CellMap& map = known ? *cellMaps_[static_cast<std::size_t>(currentMapId_)] : *CellMap::DUMMY;
    return map.getCell(name);
}

void PartAnimePlayer::resetAnime(std::shared_ptr<FrameAttributes> frameAttributes)
{
    const FrameAttributes* attrs = frameAttributes.get();
    PartDrawState& s = drawState();
    // Track presence is worked out once here so that drawPart can test plain flags on each frame.
    s.uvTracks = attrs && (attrs->hasAttr(AttributeKind::UVTX) || attrs->hasAttr(AttributeKind::UVTY));
    s.vertexTrack = attrs && attrs->hasAttr(AttributeKind::VERT);
    // Forces the next draw to take the steps again; otherwise an equal step number in the new
    // animation would keep the old one's values.
    s.stepsRun = FrameMotion::NOT_KEPT;
    PartAnimePlayerBase::resetAnime(std::move(frameAttributes));
}

// Inlined into draw and into drawParts, which walks every part of a frame.
[[gnu::always_inline]] inline void PartAnimePlayer::drawPart(PartDrawState& s, int t)
{
    if (s.disposed || !s.drawable) {
        return;
    }
    const FrameMotion* motion = &frameMotion(s, t);
    // Stepped values are kept while the step stays the same. OUTSIDE is the exception and is read
    // again on each draw.
    if (motion->step != s.stepsRun || motion->step == FrameMotion::OUTSIDE) {
        takeSteps(*motion);
        // The priority changes only with the stepped values.
        if (s.normalPart) {
            setPriority(s, s.steps.priority);
        }
    }
    // Copied now because motion may be dropped below, while the alpha is still needed.
    const float ownAlpha = motion->alpha;
    if (s.normalPart) {
        if (s.steps.cell != nullptr && s.steps.cell != s.currentCellRef) {
            updateCell(*s.steps.cell, frameAttr()->getNumberAt(AttributeKind::PVTX, t, 0),
                       frameAttr()->getNumberAt(AttributeKind::PVTY, t, 0));
            // The new object's listeners may have disposed the player or replaced the tables,
            // which are read again below.
            if (s.disposed) {
                return;
            }
            // Null marks the motion as no longer usable, so the matrix step at the end fetches it
            // anew.
            motion = nullptr;
        }
        if ((s.uvTracks || s.steps.colorBlend != nullptr || s.vertexTrack) && image_) {
            applyImageTracks(t);
            motion = nullptr;
        }
    }
    if (!s.ownVisibility) {
        updateVisibility(s.steps.hidden, ownAlpha);
        // A part with a parent gets its matrix in placeUnder and is finished. One with only a
        // configuration continues to the matrix step below.
        if (PartAnimePlayerBase* parent = parentPlayer()) {
            placeUnder(*parent, t);
            return;
        }
    } else {
        // Nothing to take over: shown unless hidden, with its own alpha.
        s.hideFlag = s.steps.hidden;
        s.configHideFlag = false;
        if (visible() == s.steps.hidden) {
            setVisible(!s.steps.hidden);
        }
        // Alpha is left alone while the part is hidden and caught up on the first frame it shows
        // again.
        if (!s.steps.hidden && ownAlpha != alpha()) {
            setAlpha(ownAlpha);
        }
    }
    if (!s.plainPart) {
        setTransformationMatrix(updateTransformationMatrix(t));
    } else {
        // Gives the same transform as updateTransformationMatrix in this class, but reuses the
        // motion already fetched if it is still valid.
        setTransformationMatrix(motion != nullptr ? motion->transform : frameMotion(s, t).transform);
    }
}

void PartAnimePlayer::draw(int t)
{
    drawPart(drawState(), t);
}

void PartAnimePlayer::drawParts(const std::vector<PartDrawState*>& states, const bool& stop, int t)
{
    // stop is a reference and is read before each part, so code run by one part's draw can end the
    // loop. The size is read again each time as well.
    for (std::size_t i = 0; i < states.size() && !stop; ++i) {
        PartDrawState& state = *states[i];
        if (state.disposed) {
            continue;
        }
        // Plain parts go straight to drawPart, which also makes the cast valid; the others keep
        // their own draw.
        if (state.plainPart) {
            static_cast<PartAnimePlayer*>(state.player)->drawPart(state, t);
        } else {
            state.player->draw(t);
        }
    }
}

void PartAnimePlayer::placeUnder(const PartAnimePlayerBase& parent, int t)
{
    const engine::Matrix own = updateTransformationMatrix(t);
    // A hosting parent already moves its children through the display tree, so multiplying by its
    // matrix here would apply it twice.
    setTransformationMatrix(parent.hostsChildParts() ? own : parent.transformationMatrix() * own);
}

void PartAnimePlayer::takeSteps(const FrameMotion& motion)
{
    PartDrawState& s = drawState();
    s.steps = frameAttr()->steps(motion);
    // Stored together with the values, so that drawPart can tell which step they belong to.
    s.stepsRun = motion.step;
}

void PartAnimePlayer::applyImageTracks(int t)
{
    const PartDrawState& s = drawState();
    if (s.uvTracks) {
        uvAnimation(t);
    }
    if (s.steps.colorBlend != nullptr) {
        blendColor(*s.steps.colorBlend);
    }
    if (s.vertexTrack) {
        // Buttons and check boxes are not distortion images, so a VERT track leaves them
        // unchanged.
        if (auto* distortion = dynamic_cast<DistortionImage*>(image_.get())) {
            distortion->distortVertices(frameAttr()->getVertexAnimeAt(t));
        }
    }
}

void PartAnimePlayer::updateVisibility(bool hidden, float ownAlpha)
{
    setHideFlag(hidden);
    setConfigHideFlag(config_ != nullptr && config_->hiddenByConfig());
    bool shown = !hideFlag() && !configHideFlag();
    PartAnimePlayerBase* parent = parentPlayer();
    if (parent != nullptr) {
        // Hiding by configuration passes down whatever the inherit flags say. Storing it on this
        // part as well lets its own children pick it up in turn.
        if (parent->configHideFlag()) {
            setConfigHideFlag(true);
            shown = false;
        } else if (drawState().inheritHide) {
            setHideFlag(parent->hideFlag());
            shown = shown && !parent->hideFlag();
        }
    }
    setVisible(shown);
    if (!shown) {
        return;
    }
    float alpha = ownAlpha;
    // Hosted parts take their parent's alpha through the display tree.
    if (parent != nullptr && drawState().inheritAlpha && !parent->hostsChildParts()) {
        // An own alpha of 0.5 under a parent at 0.5 gives 0.25. The parent's value already
        // includes what it inherited, provided it was drawn first.
        alpha = static_cast<float>(static_cast<double>(ownAlpha) * parent->alpha());
    }
    if (alpha != this->alpha()) {
        setAlpha(alpha);
    }
}

engine::Matrix PartAnimePlayer::updateTransformationMatrix(int t) const
{
    return frameMotion(t).transform;
}

void PartAnimePlayer::updateCell(const CellRef& ref, double pivotX, double pivotY)
{
    PartDrawState& s = drawState();
    if (&ref == s.currentCellRef) {
        return;
    }
    // Must be set before the lookup, because cellOfCurrentMap reads this field.
    currentMapId_ = ref.mapId();
    std::shared_ptr<Cell> cell = cellOfCurrentMap(ref.name());
    if (image_) {
        removeChild(*image_, true);
        image_.reset();
    }
    // Forget the old cell first, so a failed make leaves nothing half-built behind.
    s.currentCellRef = nullptr;
    currentCell_.reset();
    std::shared_ptr<engine::DisplayObject> object = createObject(*cell);
    const Rect& r = cell->region();
    // The pivot starts at the centre of the cell, with y counted upwards. For a height of 40 and a
    // cell pivot y of 0.25, the result is 40 * 0.25 = 10 from the top. The PVTX and PVTY values
    // passed in are therefore only taken up when the cell changes.
    object->setPivot(static_cast<float>(r.width * (0.5 + cell->pivotX() + pivotX)),
                     static_cast<float>(r.height * (0.5 - cell->pivotY() - pivotY)));
    object->setPosition(0, 0);
    addChild(object);
    image_ = std::move(object);
    // Recorded only after the object is in place. If createObject throws, the reference stays null
    // and the next draw tries the cell again.
    s.currentCellRef = &ref;
    currentCell_ = std::move(cell);
}

std::shared_ptr<engine::DisplayObject> PartAnimePlayer::createObject(const Cell& cell)
{
    const std::shared_ptr<engine::Texture>& texture = cell.texture();
    if (!texture) {
        throw engine::Error("cell has no texture: " + cell.name());
    }
    // Buttons and check boxes are chosen before the VERT test and the createImage call, so neither
    // of those applies to them.
    if (objectType_ == TYPE_BUTTON) {
        return makeButtonObject(*this, texture);
    }
    if (objectType_ == TYPE_CHECKBOX) {
        return makeCheckBoxObject(*this, texture);
    }
    setTouchable(config_ && config_->touchable ? *config_->touchable : true);
    // A part with a VERT track needs the mesh image for its corners, so it does not ask the
    // factory for an image.
    if (frameAttr()->hasAttr(AttributeKind::VERT)) {
        return std::make_shared<DistortionImage>(texture);
    }
    AnimePlayer* root = rootPlayer();
    if (root != nullptr && root->partObjectFactory()) {
        auto made = root->partObjectFactory()->createImage(*this, partName(), texture, config_);
        if (made) {
            return made;
        }
    }
    return std::make_shared<engine::Image>(texture);
}

void PartAnimePlayer::uvAnimation(int t)
{
    if (!currentCell_ || !currentCell_->texture()) {
        return;
    }
    const std::shared_ptr<engine::Texture>& cellTexture = currentCell_->texture();
    const engine::ConcreteTexture& whole = cellTexture->root();
    const double u = frameAttr()->getNumberAt(AttributeKind::UVTX, t, 0);
    const double v = frameAttr()->getNumberAt(AttributeKind::UVTY, t, 0);
    // The offsets are fractions of the whole root texture, not of the cell. With u 0.25, a root
    // 512 pixels wide and scale 2, dx is 64. The view keeps the cell's size and only its origin
    // moves.
    const auto dx = static_cast<float>(u * whole.pixelWidth() / whole.scale());
    const auto dy = static_cast<float>(v * whole.pixelHeight() / whole.scale());
    auto view = engine::Texture::fromTexture(
        cellTexture, {dx, dy, cellTexture->region().width, cellTexture->region().height});
    if (auto* image = dynamic_cast<engine::Image*>(image_.get())) {
        // The pivot set by updateCell is saved and put back, so changing the texture cannot shift
        // the image.
        const engine::Point pivot{image->pivotX(), image->pivotY()};
        image->setTexture(std::move(view));
        image->setPivot(pivot.x, pivot.y);
    } else if (auto* button = dynamic_cast<ImageButton*>(image_.get())) {
        button->setUpTexture(std::move(view));
    }
}

void PartAnimePlayer::blendColor(const ColorBlend& blend)
{
    // Blends that do not cover the whole target are ignored, and a filter set earlier stays in
    // place.
    if (!blend.isWholeTarget()) {
        return;
    }
    // The same blend on the filter this player left unchanged: making it again gives the same.
    if (appliedBlend_ && *appliedBlend_ == blend && appliedFilter_ && image_->filter() == appliedFilter_ &&
        appliedFilter_->changes() == appliedChanges_) {
        return;
    }
    auto filter = std::dynamic_pointer_cast<engine::ColorMatrixFilter>(image_->filter());
    if (filter) {
        // A filter already on the image is reused, but cleared first so that blends of successive
        // frames do not build up.
        filter->reset();
    } else {
        filter = std::make_shared<engine::ColorMatrixFilter>();
    }
    // Mul takes the bare colour and the rate separately, while the other types take a colour with
    // its strength in the alpha bits.
    if (blend.blendType() == BlendType::Mul) {
        filter->tint(blend.color() & 0xFFFFFF, static_cast<float>(blend.rate()));
    } else {
        filter->setMatrix(blendMatrix(blend.blendType(), blend.effectiveColor()));
    }
    appliedBlend_ = blend;
    appliedFilter_ = filter;
    // Read after the last edit made here, so a later edit elsewhere shows as a different value and
    // the blend is made again.
    appliedChanges_ = filter->changes();
    image_->setFilter(std::move(filter));
}

void PartAnimePlayer::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The base goes first, so the part already counts as disposed while its image and data are
    // released, and a repeated call returns at the top.
    PartAnimePlayerBase::dispose();
    cellMaps_.clear();
    if (image_) {
        image_->dispose();
        image_.reset();
    }
    // This is a plain pointer into the frame data, so it is cleared rather than left to outlive
    // that data.
    drawState().currentCellRef = nullptr;
    currentCell_.reset();
    config_.reset();
    appliedFilter_.reset();
}

} // namespace vesk::sspjplayer
