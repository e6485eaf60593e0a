/*
 * Gathers device facts, the current player and the app version into one JSON object and appends
 * it, encoded, to a fixed base address. The device facts live in one process-wide slot. Until
 * setDeviceFacts fills that slot, deviceFacts works out the machine's own values again on each
 * call.
 */
#include "vesk/home/Home.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/errors/ReportCodec.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <span>
#include <sys/utsname.h>

namespace vesk::home {
namespace {

std::string machineName()
{
    utsname name{};
    return ::uname(&name) == 0 ? std::string(name.machine) : std::string();
}

std::optional<Home::DeviceFacts>& installedFacts()
{
    static std::optional<Home::DeviceFacts> facts;
    return facts;
}

} // namespace

void Home::setDeviceFacts(DeviceFacts facts)
{
    // The facts are taken whole: a cpu or manufacturer left empty here is not filled in from the
    // machine later.
    installedFacts() = std::move(facts);
}

Home::DeviceFacts Home::deviceFacts()
{
    if (installedFacts()) {
        return *installedFacts();
    }
    DeviceFacts facts;
    facts.cpu = machineName();
    facts.manufacturer = platform::PlatformUtil::hostManufacturer();
    return facts;
}

std::string Home::getInquiryPageUrl()
{
    std::string name;
    // Being a double, the id is written to the JSON in floating-point form, so 0 appears as 0.0.
    double id = 0;
    if (const auto& user = Vesk::currentUser) {
        name = user->givenName;
        id = user->playerId;
    }
    const DeviceFacts facts = deviceFacts();
    // The JSON object sorts its keys, so the text begins with cpu, dpi, id whatever the order
    // here.
    const nlohmann::json report = {
        {"cpu", facts.cpu},
        {"dpi", facts.dpi},
        {"manufacturer", facts.manufacturer},
        {"model", utils::DeviceUtil::model()},
        {"name", name},
        {"os", utils::DeviceUtil::os()},
        {"id", id},
        {"resolution", std::to_string(facts.screenWidth) + "x" + std::to_string(facts.screenHeight)},
        {"version", Vesk::appVersion()},
    };
    return std::string(Constants::INQUIRY_URL) + encodeUrlSafeBase64(report.dump());
}

std::string Home::encodeUrlSafeBase64(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string encoded = errors::ReportCodec::toBase64(std::span<const std::uint8_t>(bytes, text.size()));
    // These characters have meanings of their own in a query string. The bytes FB FF encode to
    // "+/8=" and leave here as "-_8".
    std::replace(encoded.begin(), encoded.end(), '+', '-');
    std::replace(encoded.begin(), encoded.end(), '/', '_');
    while (!encoded.empty() && encoded.back() == '=') {
        encoded.pop_back();
    }
    return encoded;
}

} // namespace vesk::home
