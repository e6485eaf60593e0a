/*
 * Bridges the event-based native loader to a single completion call. Both events run the same
 * handler, which copies the outcome into a RawLoadResult, releases the event and then calls back.
 */
#include "vesk/common/display/AsyncRawFileLoader.hpp"

#include "vesk/external/AsyncLoader.hpp"
#include "vesk/external/AsyncLoaderEvent.hpp"

#include <memory>

namespace vesk::common {

void AsyncRawFileLoader::load(const std::string& path, int type, Completion done)
{
    auto loader = std::make_shared<external::AsyncLoader>(bridge_);
    auto shared = std::make_shared<Completion>(std::move(done));
    // The loader stores this handler, so a strong pointer to it here would form a cycle and keep
    // both alive.
    const auto finish = [weak = std::weak_ptr<external::AsyncLoader>(loader), shared](engine::Event& event) {
        RawLoadResult result;
        auto* loadEvent = external::AsyncLoaderEvent::from(event);
        auto* data = loadEvent ? loadEvent->loadData() : nullptr;
        if (event.type() == external::AsyncLoaderEvent::IO_ERROR || !data) {
            result.refused = true;
        } else {
            // A load that brings data isn't marked as refused even when it carries an error
            // number; the receiver must check that too.
            result.errorNumber = data->errorNumber;
            if (data->data) {
                // The bytes are moved out before the event is disposed of below.
                result.data = std::move(*data->data);
                data->data.reset();
            }
            result.width = data->width.value_or(0);
            result.height = data->height.value_or(0);
            result.scale = data->scale.value_or(1.0);
        }
        if (const auto self = weak.lock()) {
            self->removeEventListeners();
        }
        if (loadEvent) {
            loadEvent->dispose();
        }
        const Completion completion = std::move(*shared);
        if (completion) {
            completion(std::move(result));
        }
    };
    // Both listeners are in place before load(), so an answer given during that call is heard.
    loader->addEventListener(external::AsyncLoaderEvent::COMPLETE, finish);
    loader->addEventListener(external::AsyncLoaderEvent::IO_ERROR, finish);
    loader->load(path, type);
}

} // namespace vesk::common
