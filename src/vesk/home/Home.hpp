#pragma once
// The home screen's shared statics that the title needs before the home screen stands: the
// contact-page address with the device facts encoded in it.

#include <string>

namespace vesk::home {

class Home {
public:
    Home() = delete;

    // What the contact page is told about the device beyond DeviceUtil; start-up installs the
    // screen's facts, the rest defaults to this machine.
    struct DeviceFacts {
        std::string cpu;
        std::string manufacturer;
        double dpi = 72;
        int screenWidth = 640;
        int screenHeight = 1136;
    };
    static void setDeviceFacts(DeviceFacts facts);
    [[nodiscard]] static DeviceFacts deviceFacts();

    // The contact page (the application's https setting ending in "?v=") followed by the URL-safe
    // Base64 of a JSON report: cpu, dpi, manufacturer, model, name, os, id, resolution, version.
    // Before any player info the name is "" and the id 0.
    [[nodiscard]] static std::string getInquiryPageUrl();
    // Base64 of the UTF-8 bytes with "-" for "+", "_" for "/" and no trailing "=".
    [[nodiscard]] static std::string encodeUrlSafeBase64(const std::string& text);
};

} // namespace vesk::home
