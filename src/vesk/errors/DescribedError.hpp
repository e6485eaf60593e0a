#pragma once
// An error with a title and an optional description that the player sees as an alert, thrown
// or shown directly. Its texts are built from error messages only: code that raises it never
// puts keys, receipts, transfer codes or session data into the message or the description.

#include "engine/app/Error.hpp"

#include <functional>
#include <optional>
#include <string>

namespace vesk::errors {

class DescribedError : public engine::Error {
public:
    explicit DescribedError(const std::string& message, std::string title = "Error",
                            std::optional<std::string> description = std::nullopt);

    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::optional<std::string>& description() const { return description_; }

    [[nodiscard]] std::string name() const override { return "DescribedError"; }
    // "message: …, title: …, description: …", with the word null for no description.
    [[nodiscard]] std::string toString() const override;

    // Shows the alert of such an error without throwing; `callback` runs on its "OK" button.
    static void show(const std::string& message, const std::string& title = "Error",
                     const std::optional<std::string>& description = std::nullopt,
                     std::function<void()> callback = {});

private:
    std::string title_;
    std::optional<std::string> description_;
};

} // namespace vesk::errors
