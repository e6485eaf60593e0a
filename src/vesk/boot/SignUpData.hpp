#pragma once
// What a new player typed on the sign-up form: it travels to the confirmation and back.

#include <string>

namespace vesk::boot {

struct SignUpData {
    std::string givenName;
    std::string nickname;
    int month = 0;
    int dayOfMonth = 0;

    bool operator==(const SignUpData&) const = default;
};

} // namespace vesk::boot
