/*
 * Carries a load's record to its listeners and lets one of them release it early.
 */
#include "vesk/external/AsyncLoaderEvent.hpp"

namespace vesk::external {

AsyncLoaderEvent::AsyncLoaderEvent(std::string type, AsyncLoaderEventData data)
    : engine::Event(std::move(type)), data_(std::move(data))
{
}

AsyncLoaderEvent* AsyncLoaderEvent::from(engine::Event& event)
{
    return dynamic_cast<AsyncLoaderEvent*>(&event);
}

// A second call does nothing. Afterwards loadData returns null, so later listeners must check for
// it.
void AsyncLoaderEvent::dispose()
{
    if (!data_) {
        return;
    }
    if (data_->data) {
        data_->data->clear();
        data_->data->shrink_to_fit();
        data_->data.reset();
    }
    data_->path.clear();
    data_.reset();
}

} // namespace vesk::external
