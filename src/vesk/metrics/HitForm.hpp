#pragma once
// The parameters of one analytics hit in order, and their URL-encoded form body. Every value
// is percent-encoded, so no value can add or change a parameter.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::metrics {

class HitForm {
public:
    HitForm() = default;
    // Continues a body already encoded by another form; its parameters come first.
    explicit HitForm(std::string encodedPrefix) : prefix_(std::move(encodedPrefix)) {}

    void add(std::string key, std::string value) { params_.emplace_back(std::move(key), std::move(value)); }

    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& params() const { return params_; }
    // The prefix, then "k=v&k=v" with keys and values percent-encoded (unreserved characters kept).
    [[nodiscard]] std::string encode() const;

    [[nodiscard]] static std::string percentEncode(std::string_view text);

private:
    std::string prefix_;
    std::vector<std::pair<std::string, std::string>> params_;
};

} // namespace vesk::metrics
