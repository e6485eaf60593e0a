#include "devserver/game/TransferData.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <ctime>

namespace vesk::devserver {
namespace {

using nlohmann::json;

constexpr std::array<const char*, 3> VOLUMES = {"bgmVolume", "seVolume", "voiceVolume"};

bool isFlags(const json& flags)
{
    if (!flags.is_object()) {
        return false;
    }
    for (const auto& [key, value] : flags.items()) {
        if (value != true) {
            return false;
        }
    }
    return true;
}

bool isVolume(const std::string& key)
{
    for (const char* volume : VOLUMES) {
        if (key == volume) {
            return true;
        }
    }
    return false;
}

bool isSetting(const json& setting)
{
    if (!setting.is_object()) {
        return false;
    }
    for (const auto& [key, value] : setting.items()) {
        if (!isVolume(key) || !value.is_number() || value.get<double>() < 0 || value.get<double>() > 1) {
            return false;
        }
    }
    return true;
}

// ISO 8601 in UTC with milliseconds, as the client writes its own login record.
std::string isoUtc(std::int64_t ms)
{
    const auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const auto rest = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, rest);
    return text;
}

} // namespace

std::optional<std::string> acceptTransferData(const std::optional<std::string>& text)
{
    if (!text || text->size() > TRANSFER_DATA_MOST_BYTES) {
        return std::nullopt;
    }
    const json data = json::parse(*text, nullptr, false);
    if (!data.is_object()) {
        return std::nullopt;
    }
    for (const auto& [key, value] : data.items()) {
        const bool known =
            (key == "tutorialFlags" && isFlags(value)) || (key == "setting" && isSetting(value));
        if (!known) {
            return std::nullopt;
        }
    }
    return data.dump();
}

std::string transferReplyData(const std::string& stored, const PlayerRow& player)
{
    json data = json::parse(stored);
    data["loginData"] = {
        {"playerId", player.id}, {"givenName", player.givenName}, {"signUpDate", isoUtc(player.createdMs)}};
    return data.dump();
}

} // namespace vesk::devserver
