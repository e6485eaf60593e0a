#pragma once
// The root of the display list: a logical stage of fixed design size (640 x 1136 by default)
// fitted uniformly into the window and centred (letterboxed). Turns window input into touches
// and key events.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/TouchPhase.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vesk::engine {

class Touch;

class Stage : public DisplayObjectContainer {
public:
    static constexpr float DESIGN_WIDTH = 640;
    static constexpr float DESIGN_HEIGHT = 1136;

    explicit Stage(float width = DESIGN_WIDTH, float height = DESIGN_HEIGHT);
    ~Stage() override;

    [[nodiscard]] float stageWidth() const { return stageWidth_; }
    [[nodiscard]] float stageHeight() const { return stageHeight_; }
    // Background colour as 0xRRGGBB.
    [[nodiscard]] std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb) { color_ = rgb; }

    // The stage rectangle scaled by min(w / stageWidth, h / stageHeight) and centred in a window
    // of the given size.
    [[nodiscard]] static Rectangle fitViewport(float stageWidth, float stageHeight, float windowWidth,
                                               float windowHeight);
    void setWindowSize(float width, float height);
    [[nodiscard]] const Rectangle& viewport() const { return viewport_; }
    [[nodiscard]] Point windowToStage(Point window) const;

    // Input. A touch is followed by id; its target is fixed when it begins. Window coordinates
    // are mapped through the viewport.
    void touchAtWindow(int id, TouchPhase phase, Point window);
    void touchAt(int id, TouchPhase phase, Point stagePoint);
    void keyDown(std::uint32_t keyCode);
    void keyUp(std::uint32_t keyCode);
    [[nodiscard]] const std::vector<std::shared_ptr<Touch>>& activeTouches() const { return touches_; }

    // Sends "enterFrame" (data: the passed seconds as double) to every object on the stage that
    // listens for it, in tree order (parents before children, children in drawing order). Objects
    // added or given a listener meanwhile wait for the next frame; objects taken off the stage
    // meanwhile are passed over.
    void advanceTime(double seconds);
    // Runs `call` once the frame being sent has reached every listener, or at once outside a
    // frame: for changes to the tree that should wait for the end of the frame.
    void callAfterFrame(std::function<void()> call);

    [[nodiscard]] Rectangle localBounds() const override;
    // The top-most object under a stage point; the stage itself when nothing else is hit.
    [[nodiscard]] DisplayObject* hitTest(Point local, bool forTouch = false) override;

private:
    friend class DisplayObject;
    friend class DisplayObjectContainer;
    // Called when the tree under the stage changes its order or members, or an object on it
    // gains a frame listener: the listeners are collected again at the next frame.
    void frameListenersChanged()
    {
        frameListenersDirty_ = true;
        ++frameListenerChanges_;
    }
    void dispatchTouches(DisplayObject& target);

    float stageWidth_;
    float stageHeight_;
    std::uint32_t color_ = 0;
    Rectangle viewport_;
    std::vector<std::shared_ptr<Touch>> touches_;
    std::shared_ptr<Touch> hover_;
    // The objects with frame listeners in tree order, as last collected. An entry whose listener
    // has gone since is harmless: it is sent an event nobody hears.
    std::vector<std::weak_ptr<DisplayObject>> frameListeners_;
    bool frameListenersDirty_ = true;
    std::uint64_t frameListenerChanges_ = 0;
    bool dispatchingFrame_ = false;
    std::vector<std::function<void()>> afterFrame_;
};

} // namespace vesk::engine
