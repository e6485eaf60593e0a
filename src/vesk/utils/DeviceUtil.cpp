/*
 * Works out the platform from a manufacturer text and keeps the answer in one process-wide record.
 * The getters that go through detect() fill that record on first use and read it unchanged
 * afterwards, until useFacts swaps the source and clears it. osTypeLetter and osTypeString read
 * the record directly, so before any detection they answer "d" and "Other" on every platform.
 */
#include "vesk/utils/DeviceUtil.hpp"

#include "vesk/platform/PlatformUtil.hpp"

#include <regex>
#include <sys/utsname.h>

namespace vesk::utils {
namespace {

class HostFacts final : public DeviceUtil::Facts {
public:
    [[nodiscard]] std::string manufacturer() const override
    {
        return platform::PlatformUtil::hostManufacturer();
    }
    [[nodiscard]] std::string osDescription() const override
    {
        utsname name{};
        // On failure the text is empty, so the iOS version search finds nothing and the defaults
        // of Detected stay.
        if (::uname(&name) != 0) {
            return {};
        }
        return std::string(name.sysname) + " " + name.release;
    }
    [[nodiscard]] native::DeviceInfo deviceInfo() const override
    {
        return platform::PlatformUtil::inst().getDeviceInfo();
    }
};

// The initial values are the answers for whatever detection leaves unset: on a Mac only the name
// and type are filled in, so os() gives "Mac UNKNOWN_OS_VERSION".
struct Detected {
    bool done = false;
    int type = DeviceUtil::UNDETERMINED;
    std::string name;
    std::string versionFull = "UNKNOWN_OS_VERSION";
    double version = 0;
    std::string model = "UNKNOWN_MODEL";
    bool desktop = false;
};

struct State {
    std::shared_ptr<const DeviceUtil::Facts> facts = std::make_shared<HostFacts>();
    Detected detected;
};

State& state()
{
    static State instance;
    return instance;
}

// The first "digits.digits" of the text as a number; a text of digits alone counts as well.
double androidVersion(const std::string& release)
{
    // Tries the dotted form first, so "8.1.0" gives 8.1, while "13" falls through to the second
    // pattern and gives 13. Text without digits gives 0.
    std::smatch match;
    static const std::regex dotted(R"((\d+)\.(\d+))");
    if (std::regex_search(release, match, dotted)) {
        return std::stod(match[0].str());
    }
    static const std::regex whole(R"(\d+)");
    if (std::regex_search(release, match, whole)) {
        return std::stod(match[0].str());
    }
    return 0;
}

void detectAndroid(const DeviceUtil::Facts& facts, Detected& detected)
{
    detected.type = DeviceUtil::ANDROID;
    detected.name = "Android";
    const auto info = facts.deviceInfo();
    if (info.version) {
        detected.versionFull = *info.version;
        detected.version = androidVersion(*info.version);
    }
    if (info.model) {
        detected.model = *info.model;
    }
}

// The version comes from the OS description and only the model from the device info. A description
// holding "17.4.1" gives the full version "17.4.1" and the number 17.4; the third part is
// optional.
void detectIos(const DeviceUtil::Facts& facts, Detected& detected)
{
    detected.type = DeviceUtil::IOS;
    detected.name = "iOS";
    const auto info = facts.deviceInfo();
    const std::string description = facts.osDescription();
    std::smatch match;
    static const std::regex version(R"((\d+)\.(\d+)(\.\d+)?)");
    if (std::regex_search(description, match, version)) {
        detected.versionFull = match[0].str();
        detected.version = std::stod(match[1].str() + "." + match[2].str());
    }
    if (info.model) {
        detected.model = *info.model;
    }
}

const Detected& detect()
{
    // Binds references into the shared state, so the writes below land in the cached record.
    auto& [facts, detected] = state();
    if (detected.done) {
        return detected;
    }
    const std::string manufacturer = facts->manufacturer();
    // The tests run in order and the first match wins; they are case-sensitive substring searches.
    if (manufacturer.find("Android") != std::string::npos) {
        detectAndroid(*facts, detected);
    } else if (manufacturer.find("iOS") != std::string::npos) {
        detectIos(*facts, detected);
    } else if (manufacturer.find("Mac") != std::string::npos) {
        detected.type = DeviceUtil::MAC;
        detected.name = "Mac";
    } else if (manufacturer.find("Windows") != std::string::npos) {
        detected.type = DeviceUtil::WINDOWS;
        detected.name = "Windows";
    } else {
        detected.type = DeviceUtil::UNKNOWN;
        detected.name = "Unknown";
    }
    // An unrecognised manufacturer counts as desktop, so isMobile is true only for iOS and
    // Android.
    detected.desktop = detected.type == DeviceUtil::WINDOWS || detected.type == DeviceUtil::MAC ||
                       detected.type == DeviceUtil::UNKNOWN;
    // Set last, so if a facts call throws, the next getter runs the detection again.
    detected.done = true;
    return detected;
}

} // namespace

void DeviceUtil::useFacts(std::shared_ptr<const Facts> facts)
{
    auto& current = state();
    current.facts = facts ? std::move(facts) : std::make_shared<HostFacts>();
    // Without this reset, done would stay true and the new facts would never be asked.
    current.detected = {};
}

int DeviceUtil::osType()
{
    return detect().type;
}

std::string DeviceUtil::os()
{
    const auto& detected = detect();
    return detected.name + " " + detected.versionFull;
}

double DeviceUtil::osVersion()
{
    return detect().version;
}

std::string DeviceUtil::osVersionFull()
{
    return detect().versionFull;
}

std::string DeviceUtil::model()
{
    return detect().model;
}

bool DeviceUtil::isDesktop()
{
    return detect().desktop;
}

bool DeviceUtil::isMobile()
{
    return !isDesktop();
}

bool DeviceUtil::asyncTextureEnabled()
{
    return detect().type == IOS;
}

std::string DeviceUtil::osTypeLetter()
{
    switch (state().detected.type) {
    case IOS:
        return "i";
    case ANDROID:
        return "a";
    default:
        return "d";
    }
}

std::string DeviceUtil::osTypeString()
{
    switch (state().detected.type) {
    case IOS:
        return "iOS";
    case ANDROID:
        return "Android";
    default:
        return "Other";
    }
}

} // namespace vesk::utils
