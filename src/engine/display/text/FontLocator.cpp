#include "engine/display/text/FontLocator.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string_view>

namespace vesk::engine {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

[[nodiscard]] bool hasValue(FcPattern* pattern, const char* object, std::string_view wanted)
{
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        if (wanted == reinterpret_cast<const char*>(value)) {
            return true;
        }
    }
    return false;
}

// Fontconfig's configuration and font list, read once for the process: reading them costs more
// than all the look-ups.
FcConfig* processConfig()
{
    static const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

} // namespace

std::optional<FontFileRef> FontLocator::find(const std::string& family, const std::string& style)
{
    FcConfig* const config = processConfig();
    if (config == nullptr) {
        return std::nullopt;
    }
    const Pattern query(FcPatternCreate());
    FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(query.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    FcConfigSubstitute(config, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(config, query.get(), &result));
    if (!match || !hasValue(match.get(), FC_FAMILY, family) || !hasValue(match.get(), FC_STYLE, style)) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return FontFileRef{reinterpret_cast<const char*>(file), index};
}

} // namespace vesk::engine
