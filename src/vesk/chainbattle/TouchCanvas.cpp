/*
 * Collects finger positions and draws them as a trail of brush copies in one mesh batch. setTouch
 * filters the touches and record stores them, while the drawing waits for the next frame event, so
 * several moves within a frame cost one redraw. overlong_ is raised by a touch outside the canvas
 * or by too many segments, and stays up until clear.
 */
#include "vesk/chainbattle/TouchCanvas.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/TrailResampler.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/MeshBatch.hpp"
#include "engine/display/Touch.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <cmath>

namespace vesk::chainbattle {

namespace {

constexpr const char* BRUSH = "ChainElementTex";

} // namespace

std::shared_ptr<TouchCanvas> TouchCanvas::create(const Bundle& bundle)
{
    auto canvas = std::make_shared<TouchCanvas>(bundle);
    canvas->addChild(canvas->batch_);
    return canvas;
}

TouchCanvas::TouchCanvas(const Bundle& bundle)
    : brush_(bundle->createImage(BattleClips::TIMELINE, BRUSH)),
      brushLength_(TrailResampler::brushLength(brush_->width())),
      batch_(std::make_shared<engine::MeshBatch>())
{
    enterFrame_ = addEventListener(ENTER_FRAME, [this](engine::Event&) {
        if (changed_) {
            changed_ = false;
            redraw();
        }
    });
}

TouchCanvas::~TouchCanvas() = default;

void TouchCanvas::setTouch(const engine::Touch& touch)
{
    if (touch.phase() != engine::TouchPhase::Began && touch.phase() != engine::TouchPhase::Moved) {
        return;
    }
    const engine::Point at = touch.location(*this);
    // Points on the edges still count as inside. A point beyond them is not recorded, so the trail
    // itself stays within the canvas.
    if (at.x < 0 || at.y < 0 || at.x > WIDTH || at.y > HEIGHT) {
        overlong_ = true;
        return;
    }
    record(at);
}

void TouchCanvas::record(engine::Point point)
{
    const std::size_t n = points_.size();
    if (n >= 2) {
        const engine::Point last = points_[n - 1];
        const engine::Point before = points_[n - 2];
        // A run in one exact direction keeps only its ends.
        if (std::atan2(last.y - before.y, last.x - before.x) ==
            std::atan2(point.y - last.y, point.x - last.x)) {
            // After (0, 0) and (10, 0), the point (20, 0) has the same angle, so (10, 0) is
            // dropped and the run stays two points long.
            points_.pop_back();
        }
    }
    points_.push_back(point);
    changed_ = true;
}

void TouchCanvas::redraw()
{
    // A single point has no direction to draw in.
    if (points_.size() < 2) {
        return;
    }
    TrailResampler::resample(points_, brushLength_, anchors_);
    // Segments lie between neighbouring anchors, so there is one fewer of them than anchors. An
    // overlong trail is still drawn.
    if (anchors_.size() - 1 > MAX_SEGMENTS) {
        overlong_ = true;
    }
    batch_->clear();
    // Oldest segment first, so the newest is drawn on top. Each copy starts at its newer anchor,
    // its left middle there, and points at the older one.
    const float halfHeight = brush_->height() / 2;
    for (std::size_t i = anchors_.size() - 1; i > 0; --i) {
        const engine::Point newer = anchors_[i - 1];
        const engine::Point older = anchors_[i];
        const float angle = std::atan2(older.y - newer.y, older.x - newer.x);
        // Read from the right: the brush is raised by half its height so its left middle is the
        // origin, then turned, then moved to the newer anchor.
        const engine::Matrix placed = engine::Matrix::translation(newer.x, newer.y) *
                                      engine::Matrix::rotation(angle) *
                                      engine::Matrix::translation(0, -halfHeight);
        batch_->addImage(*brush_, placed);
    }
}

void TouchCanvas::clear()
{
    // Drops a redraw still waiting for the next frame.
    changed_ = false;
    overlong_ = false;
    points_.clear();
    anchors_.clear();
    // Needed here because redraw returns before emptying the batch when there are fewer than two
    // points.
    batch_->clear();
}

void TouchCanvas::dispose()
{
    // The listener goes first, so no frame event can redraw a canvas being taken apart.
    enterFrame_.reset();
    points_.clear();
    anchors_.clear();
    DisplayObjectContainer::dispose();
    // The brush was never added as a child, so it is disposed separately; the check lets dispose
    // run twice.
    if (brush_) {
        brush_->dispose();
        brush_.reset();
    }
}

} // namespace vesk::chainbattle
