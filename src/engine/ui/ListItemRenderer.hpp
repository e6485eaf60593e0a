#pragma once
// Base of a list's rows: the row's data item, index, owning list and selection. With tap
// selection on (the default) it selects itself when a touch that began on it ends on it, unless
// the owning list started scrolling in between. The list recycles rows for other items.

#include "engine/ui/Component.hpp"

#include <any>
#include <string>

namespace vesk::engine {

class List;

class ListItemRenderer : public Component {
public:
    static constexpr const char* CHANGE = "change";

    ListItemRenderer();
    ~ListItemRenderer() override;

    // The item in the list's data; the same item again changes nothing.
    [[nodiscard]] const std::any* data() const { return data_; }
    virtual void setData(const std::any* data);
    [[nodiscard]] int index() const { return index_; }
    void setIndex(int index);
    [[nodiscard]] List* owner() const { return owner_; }
    void setOwner(List* owner);
    [[nodiscard]] bool isSelected() const { return selected_; }
    // A change dispatches "change".
    void setIsSelected(bool selected);
    [[nodiscard]] const std::string& factoryId() const { return factoryId_; }
    void setFactoryId(std::string id) { factoryId_ = std::move(id); }
    void setTapToSelect(bool enabled) { tapToSelect_ = enabled; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ListItemRenderer); }
    void dispose() override;

protected:
    // Whether a tap may select the row now, and whether a point of the row counts for it.
    [[nodiscard]] virtual bool isParentSelectable() const { return true; }
    [[nodiscard]] virtual bool customHitTest(Point) const { return true; }
    // Follow the owning list's scrolling; the base drops the followed touch when it starts.
    virtual void onOwnerScrollStarted() { touchId_ = -1; }
    virtual void onOwnerScrollCompleted() {}

private:
    void onTouch(Event& event);

    const std::any* data_ = nullptr;
    int index_ = -1;
    List* owner_ = nullptr;
    bool selected_ = false;
    bool tapToSelect_ = true;
    std::string factoryId_;
    int touchId_ = -1;
    ListenerHandle touchListener_;
    ListenerHandle removedListener_;
    ListenerGroup ownerListeners_;
};

} // namespace vesk::engine
