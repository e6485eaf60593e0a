#pragma once
// A bubble with content, pointing its arrow at an origin object; placed below the origin, or above
// it when there is no room, and kept the theme's gap away from the root's edges. It closes on a
// touch that begins outside it and dispatches "close".

#include "engine/display/Quad.hpp"
#include "engine/ui/Component.hpp"

namespace vesk::engine {

class PopUpManager;

class Callout : public Component {
public:
    static constexpr const char* CLOSE = "close";
    enum class Position { Below, Above, Any };

    explicit Callout(std::shared_ptr<DisplayObject> content);
    ~Callout() override;

    static std::shared_ptr<Callout> show(PopUpManager& manager, std::shared_ptr<DisplayObject> content,
                                         const DisplayObject& origin, Position position = Position::Any,
                                         bool isModal = false);

    // Points at the origin again (after it moved).
    void positionAt(const DisplayObject& origin, float rootWidth, float rootHeight);
    void close(bool dispose = true);
    void setCloseOnTouchBeganOutside(bool close) { closeOutside_ = close; }
    [[nodiscard]] bool isAbove() const { return above_; }
    [[nodiscard]] const Quad& arrow() const { return *arrow_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(Callout); }
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;

private:
    std::shared_ptr<DisplayObject> content_;
    std::shared_ptr<Quad> background_;
    std::shared_ptr<Quad> arrow_;
    PopUpManager* manager_ = nullptr;
    ListenerHandle outsideListener_;
    Position position_ = Position::Any;
    float arrowX_ = 0;
    bool above_ = false;
    bool closeOutside_ = true;
    bool closing_ = false;
};

} // namespace vesk::engine
