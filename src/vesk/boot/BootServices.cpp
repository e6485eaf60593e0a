#include "vesk/boot/BootServices.hpp"

#include "engine/app/Error.hpp"

#include <optional>

namespace vesk::boot {

namespace {

std::optional<BootServices>& slot()
{
    static std::optional<BootServices> services;
    return services;
}

} // namespace

void BootServices::install(BootServices services)
{
    slot() = std::move(services);
}

const BootServices& BootServices::get()
{
    if (!slot()) {
        throw engine::Error("Boot services are not installed");
    }
    return *slot();
}

void BootServices::clear()
{
    slot().reset();
}

} // namespace vesk::boot
