#include "vesk/model/data/LoginData.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

namespace vesk::model {
namespace {

std::string isoUtc(LoginData::Time time)
{
    const auto millis = time.time_since_epoch().count();
    const auto seconds = static_cast<std::time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
    const auto rest = static_cast<int>(millis - static_cast<long long>(seconds) * 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, rest);
    return text;
}

} // namespace

LoginData::LoginData(double playerId, const std::optional<std::string>& givenName, Time signUpDate)
    : playerId(playerId), givenName(givenName.value_or("")), signUpDate(signUpDate)
{
}

std::string LoginData::toJSON() const
{
    return nlohmann::json{
        {"playerId", playerId}, {"givenName", givenName}, {"signUpDate", isoUtc(signUpDate)}}
        .dump();
}

} // namespace vesk::model
