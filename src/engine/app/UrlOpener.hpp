#pragma once
// Opens a web address in the system's browser. Only https addresses with a host are opened; any
// other text is refused before it reaches the system. RecordingUrlOpener only records, for headless
// runs and tests.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed to the browser.
    bool open(std::string_view url);
    [[nodiscard]] static bool isOpenable(std::string_view url);

protected:
    // Receives only addresses that passed isOpenable.
    virtual bool launch(const std::string& url) = 0;
};

class RecordingUrlOpener final : public UrlOpener {
public:
    [[nodiscard]] const std::vector<std::string>& opened() const { return opened_; }

protected:
    bool launch(const std::string& url) override
    {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string> opened_;
};

} // namespace vesk::engine
