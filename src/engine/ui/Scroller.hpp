#pragma once
// Base of the scrolling controls: a clipped view port moved by touch drags, with inertia after a
// throw, elastic edges that bounce back, optional snapping to pages, positions snapped to whole
// units and a floating scroll bar shown while it moves. Dispatches "scrollStart" when a drag or
// throw begins, "scroll" on every move and "scrollComplete" when the motion has ended.

#include "engine/display/Quad.hpp"
#include "engine/ui/Component.hpp"

#include <deque>
#include <functional>
#include <memory>

namespace vesk::engine {

class Scroller : public Component {
public:
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* SCROLL_START = "scrollStart";
    static constexpr const char* SCROLL_COMPLETE = "scrollComplete";

    enum class ScrollPolicy { Auto, On, Off };
    enum class ScrollBarDisplayMode { Float, None };
    // Makes the thumb of the vertical (true) or horizontal scroll bar; it is sized to the thumb.
    using ThumbFactory = std::function<std::shared_ptr<DisplayObject>(bool vertical)>;

    Scroller();
    ~Scroller() override;

    [[nodiscard]] float horizontalScrollPosition() const { return position_[0]; }
    [[nodiscard]] float verticalScrollPosition() const { return position_[1]; }
    // Jumps there (clamped), stopping any motion.
    void scrollTo(float horizontal, float vertical);
    [[nodiscard]] float maxHorizontalScrollPosition() const { return max_[0]; }
    [[nodiscard]] float maxVerticalScrollPosition() const { return max_[1]; }
    [[nodiscard]] bool isScrolling() const { return scrolling_; }

    void setHorizontalScrollPolicy(ScrollPolicy policy);
    void setVerticalScrollPolicy(ScrollPolicy policy);
    void setScrollBarDisplayMode(ScrollBarDisplayMode mode);
    // Before the scroller is first shown; none: the theme's plain thumb.
    void setScrollBarThumbFactory(ThumbFactory factory) { thumbFactory_ = std::move(factory); }
    // Stretched under the content.
    void setBackgroundSkin(std::shared_ptr<DisplayObject> skin);
    void setHasElasticEdges(bool elastic) { elastic_ = elastic; }
    // Snaps to pages of the given size (0: the view's size) after a drag.
    void setSnapToPages(bool snap) { snapToPages_ = snap; }
    void setPageSize(float width, float height);
    void setSnapScrollPositionsToPixels(bool snap) { snapToPixels_ = snap; }
    void setMinimumDragDistance(float distance) { minimumDragDistance_ = distance; }
    [[nodiscard]] int horizontalPageIndex() const;
    [[nodiscard]] int verticalPageIndex() const;

    [[nodiscard]] DisplayObjectContainer& viewPort() { return *viewPort_; }
    [[nodiscard]] std::type_index styleKind() const override { return typeid(Scroller); }
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;
    // The size of the scrolled content; the view port's children by default.
    [[nodiscard]] virtual float contentWidth() const;
    [[nodiscard]] virtual float contentHeight() const;
    // Called after the scroll position changed, before "scroll" is dispatched.
    virtual void onScrollPositionChanged() {}
    // The view's size when it has none of its own.
    virtual void measureView() { saveMeasurements(contentWidth(), contentHeight()); }
    void updateBounds();

private:
    struct Sample {
        double time;
        float position[2];
    };
    enum class Motion { None, Throw, Settle };

    [[nodiscard]] bool canScroll(int axis) const;
    void onTouch(Event& event);
    void onEnterFrame(double seconds);
    void beginScroll();
    void dragTo(Point global);
    void release();
    void settleTo(float h, float v, double seconds);
    void finishScroll();
    void setScrollPosition(int axis, float value);
    [[nodiscard]] float elasticClamp(int axis, float value) const;
    [[nodiscard]] float pageSize(int axis) const;
    void updateScrollBar();
    void layoutViewPort();

    std::shared_ptr<DisplayObjectContainer> viewPort_;
    std::shared_ptr<DisplayObject> thumbs_[2]; // horizontal, vertical
    std::shared_ptr<DisplayObject> background_;
    ThumbFactory thumbFactory_;
    ListenerHandle touchListener_;
    ListenerHandle frameListener_;
    ScrollPolicy policy_[2] = {ScrollPolicy::Auto, ScrollPolicy::Auto};
    ScrollBarDisplayMode barMode_ = ScrollBarDisplayMode::Float;
    float position_[2] = {0, 0};
    float max_[2] = {0, 0};
    float page_[2] = {0, 0};
    float velocity_[2] = {0, 0}; // units per millisecond
    float startPosition_[2] = {0, 0};
    float settleFrom_[2] = {0, 0};
    float settleTo_[2] = {0, 0};
    double settleTime_ = 0;
    double settleElapsed_ = 0;
    Point touchStart_;
    std::deque<Sample> samples_;
    double clock_ = 0;
    int touchId_ = -1;
    Motion motion_ = Motion::None;
    bool dragging_ = false;
    bool scrolling_ = false;
    bool elastic_ = true;
    bool snapToPages_ = false;
    bool snapToPixels_ = true;
    float minimumDragDistance_ = 6;
    float barAlpha_ = 0;
};

} // namespace vesk::engine
