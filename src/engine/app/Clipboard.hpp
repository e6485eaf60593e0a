#pragma once
// The system's general clipboard, plain text only. MemoryClipboard keeps it in the process, for
// headless runs and tests.

#include <optional>
#include <string>

namespace vesk::engine {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the system refused the text.
    [[nodiscard]] virtual bool setText(const std::string& text) = 0;
    [[nodiscard]] virtual std::optional<std::string> text() const = 0;
    virtual void clear() = 0;
};

class MemoryClipboard final : public Clipboard {
public:
    [[nodiscard]] bool setText(const std::string& text) override
    {
        if (refuse_) {
            return false;
        }
        text_ = text;
        return true;
    }
    [[nodiscard]] std::optional<std::string> text() const override { return text_; }
    void clear() override { text_.reset(); }
    // Makes setText fail, as a system clipboard may.
    void setRefusing(bool refuse) { refuse_ = refuse; }

private:
    std::optional<std::string> text_;
    bool refuse_ = false;
};

} // namespace vesk::engine
