/*
 * Keeps the login identity and writes it as JSON text. The player id is a double, so nlohmann
 * writes 42 as 42.0, and the sign-up time goes in as text made from its millisecond count.
 */
#include "vesk/model/data/LoginData.hpp"

#include "vesk/data/rules/AccountRules.hpp"

#include <nlohmann/json.hpp>

namespace vesk::model {

LoginData::LoginData(double playerId, const std::optional<std::string>& givenName, Time signUpDate)
    : playerId(playerId), givenName(givenName.value_or("")), signUpDate(signUpDate)
{
}

std::string LoginData::toJSON() const
{
    return nlohmann::json{{"playerId", playerId},
                          {"givenName", givenName},
                          {"signUpDate", data::signUpDateText(signUpDate.time_since_epoch().count())}}
        .dump();
}

} // namespace vesk::model
