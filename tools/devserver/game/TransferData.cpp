/*
 * Checks the JSON a device hands over for a transfer and later builds the reply from the stored
 * text. acceptTransferData lets through known keys only, so the loginData that transferReplyData
 * adds cannot clash with a key it accepted.
 */
#include "devserver/game/TransferData.hpp"

#include "vesk/data/rules/AccountRules.hpp"

#include <nlohmann/json.hpp>

#include <array>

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
        // The number 1 does not equal true in nlohmann::json, so it is refused; an empty object
        // passes.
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
        // The type test must come before get<double>, which throws on a non-number. Both 0 and 1
        // are accepted.
        if (!isVolume(key) || !value.is_number() || value.get<double>() < 0 || value.get<double>() > 1) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> acceptTransferData(const std::optional<std::string>& text)
{
    if (!text || text->size() > TRANSFER_DATA_MOST_BYTES) {
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which the object test below
    // refuses.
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
    // Throws when the stored text is not JSON, unlike the parse in acceptTransferData.
    json data = json::parse(stored);
    data["loginData"] = {{"playerId", player.id},
                         {"givenName", player.givenName},
                         {"signUpDate", data::signUpDateText(player.createdMs)}};
    return data.dump();
}

} // namespace vesk::devserver
