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
    void add(std::string key, std::string value) { params_.emplace_back(std::move(key), std::move(value)); }

    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& params() const { return params_; }
    // "k=v&k=v" with keys and values percent-encoded (unreserved characters kept).
    [[nodiscard]] std::string encode() const;

    [[nodiscard]] static std::string percentEncode(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> params_;
};

} // namespace vesk::metrics
