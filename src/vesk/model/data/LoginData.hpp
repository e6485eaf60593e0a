#pragma once
// Who is logged in on this device, made on every successful game start. The hub writes it under
// "loginData" on every assignment and never reads it back.

#include <chrono>
#include <optional>
#include <string>

namespace vesk::model {

class LoginData {
public:
    using Time = std::chrono::sys_time<std::chrono::milliseconds>;

    // A given name that is absent is kept as "".
    LoginData(double playerId, const std::optional<std::string>& givenName, Time signUpDate);

    // True when the given name is absent or empty.
    [[nodiscard]] bool isEmpty() const { return givenName.empty(); }
    // {"playerId": number, "givenName": text, "signUpDate": ISO 8601 UTC text}.
    [[nodiscard]] std::string toJSON() const;

    double playerId;
    std::string givenName;
    Time signUpDate;
};

} // namespace vesk::model
