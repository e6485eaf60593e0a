#pragma once
// Fakes of what the title reaches outside the channel: its services recording the addresses
// opened and the files read, and the facts of an iOS device.

#include "vesk/boot/TitleScreen.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vesk::boot::testing {

class IosFacts final : public utils::DeviceUtil::Facts {
public:
    [[nodiscard]] std::string manufacturer() const override { return "iOS"; }
    [[nodiscard]] std::string osDescription() const override { return "iPhone OS 16.1"; }
    [[nodiscard]] native::DeviceInfo deviceInfo() const override { return {.model = "iPhone"}; }
};

// Services that record into the vectors and answer every read with the text (none: unreadable);
// all three must outlive the installed services.
inline TitleScreen::Services recordingTitleServices(std::vector<std::string>& opened,
                                                    std::vector<std::string>& reads,
                                                    const std::optional<std::string>& text)
{
    return {[&opened](const std::string& url) {
                opened.push_back(url);
                return true;
            },
            [&reads, &text](const std::string& path, common::NativeFileUtil::TextHandler handler) {
                reads.push_back(path);
                handler(path, text);
            }};
}

} // namespace vesk::boot::testing
