#include "vesk/external/WsEvent.hpp"

#include <vector>

namespace vesk::external {
namespace {

// The one pool: records come back here on dispose and stay until the process ends.
std::vector<std::unique_ptr<WsEvent>>& pool()
{
    static std::vector<std::unique_ptr<WsEvent>> records;
    return records;
}

} // namespace

void WsEvent::Disposer::operator()(WsEvent* event) const
{
    event->clear();
    pool().emplace_back(event);
}

WsEvent::Ptr WsEvent::inst()
{
    auto& records = pool();
    if (records.empty()) {
        return Ptr(new WsEvent());
    }
    Ptr event(records.back().release());
    records.pop_back();
    return event;
}

std::size_t WsEvent::pooled()
{
    return pool().size();
}

void WsEvent::clear()
{
    frame_.seq = 0;
    frame_.no = 0;
    frame_.body.clear();
}

} // namespace vesk::external
