/*
 * Reads and writes the sound volumes as JSON. Parsing begins with a default setting and hands each
 * volume to take(), which changes it only for a usable number, so one bad member does not affect
 * the others.
 */
#include "vesk/model/data/Setting.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace vesk::model {
namespace {

using nlohmann::json;

void take(const json& object, const char* key, double& volume)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return;
    }
    // The type test comes first because reading a text or a boolean array as a double would throw.
    if (!found->is_number() || !std::isfinite(found->get<double>())) {
        std::clog << "setting: " << key << " is not a finite number; default kept\n";
        return;
    }
    const double value = found->get<double>();
    volume = std::clamp(value, 0.0, 1.0);
    // 1.5 becomes 1.0 and is logged; 0.35 passes unchanged.
    if (volume != value) {
        std::clog << "setting: " << key << " outside 0 to 1; clamped\n";
    }
}

} // namespace

std::shared_ptr<Setting> Setting::parseFromJSON(const std::optional<std::string>& text)
{
    auto setting = std::make_shared<Setting>();
    if (!text || text->empty()) {
        return setting;
    }
    // With exceptions off, malformed text gives a discarded value, which the is_object() test
    // below catches together with arrays and plain values.
    const json object = json::parse(*text, nullptr, false);
    if (!object.is_object()) {
        std::clog << "setting: stored text is not a JSON object; defaults kept\n";
        return setting;
    }
    take(object, "bgmVolume", setting->bgmVolume);
    take(object, "seVolume", setting->seVolume);
    take(object, "voiceVolume", setting->voiceVolume);
    return setting;
}

std::string Setting::toJSON() const
{
    return json{{"bgmVolume", bgmVolume}, {"seVolume", seVolume}, {"voiceVolume", voiceVolume}}.dump();
}

} // namespace vesk::model
