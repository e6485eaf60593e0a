#pragma once
// The trail of the finger over the board: records the touch points in board coordinates (a
// straight run keeps only its ends) and, at most once a frame and only after new points, lays
// copies of the "ChainElementTex" brush end to end backwards from the newest point, in one batch.
// It also says when the trail has grown past 100 brush lengths or a point fell off the board.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Point.hpp"

#include <memory>
#include <vector>

namespace vesk::engine {
class Image;
class MeshBatch;
class TimelineBundle;
class Touch;
} // namespace vesk::engine

namespace vesk::chainbattle {

class TouchCanvas : public engine::DisplayObjectContainer {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;

    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 908;
    // More brush segments than this make the trail overlong.
    static constexpr std::size_t MAX_SEGMENTS = 100;

    // Throws the runtime's Error "Unknown region: chain_battle/ChainElementTex" without it.
    [[nodiscard]] static std::shared_ptr<TouchCanvas> create(const Bundle& bundle);
    explicit TouchCanvas(const Bundle& bundle);
    ~TouchCanvas() override;

    // Records a touch that begins or moves; a point off the board only makes the trail overlong.
    void setTouch(const engine::Touch& touch);
    [[nodiscard]] bool isOverlong() const { return overlong_; }
    // The recorded points, oldest first.
    [[nodiscard]] const std::vector<engine::Point>& points() const { return points_; }
    [[nodiscard]] int brushLength() const { return brushLength_; }
    // Forgets the points and the flag and empties the batch.
    void clear();
    void dispose() override;

private:
    void record(engine::Point point);
    void redraw();

    std::shared_ptr<engine::Image> brush_;
    int brushLength_;
    std::shared_ptr<engine::MeshBatch> batch_;
    std::vector<engine::Point> points_;
    std::vector<engine::Point> anchors_;
    bool changed_ = false;
    bool overlong_ = false;
    engine::ListenerHandle enterFrame_;
};

} // namespace vesk::chainbattle
