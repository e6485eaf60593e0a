#pragma once
// Where the client runs: the system type, its version, the device model and the flags derived
// from them, detected once on first need from the runtime's facts.

#include "native/platformutil/IPlatformContext.hpp"

#include <memory>
#include <string>

namespace vesk::utils {

class DeviceUtil {
public:
    DeviceUtil() = delete;

    static constexpr int UNDETERMINED = 0;
    static constexpr int UNKNOWN = 1;
    static constexpr int IOS = 2;
    static constexpr int ANDROID = 3;
    static constexpr int WINDOWS = 4;
    static constexpr int MAC = 5;

    // What detection reads: the runtime's manufacturer text, its OS description, and the
    // platform bridge's device info (asked only on iOS and Android).
    class Facts {
    public:
        virtual ~Facts() = default;
        [[nodiscard]] virtual std::string manufacturer() const = 0;
        [[nodiscard]] virtual std::string osDescription() const = 0;
        [[nodiscard]] virtual native::DeviceInfo deviceInfo() const = 0;
    };

    // Replaces the facts (null: this machine's) and forgets what was detected.
    static void useFacts(std::shared_ptr<const Facts> facts);

    [[nodiscard]] static int osType();
    // The OS name, a blank and the full version.
    [[nodiscard]] static std::string os();
    [[nodiscard]] static double osVersion();
    [[nodiscard]] static std::string osVersionFull();
    [[nodiscard]] static std::string model();
    [[nodiscard]] static bool isDesktop();
    [[nodiscard]] static bool isMobile();
    [[nodiscard]] static bool asyncTextureEnabled();
    // "i", "a" or "d", from the type as it stands (no detection).
    [[nodiscard]] static std::string osTypeLetter();
    // "iOS", "Android" or "Other", from the type as it stands (no detection).
    [[nodiscard]] static std::string osTypeString();
};

} // namespace vesk::utils
