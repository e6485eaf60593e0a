/*
 * Keeps one process-wide set of boot services that install fills, get reads and clear empties, and
 * builds the alert whose button ends the application.
 */
#include "vesk/boot/BootServices.hpp"

#include "vesk/errors/IErrorAlerts.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"

#include <cstdlib>

#include <optional>

namespace vesk::boot {

namespace {

std::optional<BootServices>& slot()
{
    static std::optional<BootServices> services;
    return services;
}

} // namespace

void BootServices::showExitAlert(const std::string& message) const
{
    // The button captures this pointer instead of the struct, so the alert may outlive these
    // services but not the application.
    engine::Application* app = application;
    alerts->showAlert(message, "Error", {{"終了する", true, [app] { app->exit(EXIT_FAILURE); }}});
}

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
