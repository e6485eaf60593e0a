/*
 * Resolves a family and style to a font file through fontconfig. A query pattern is filled in,
 * completed by fontconfig's substitution steps and matched against a configuration that is loaded
 * on the first look-up and kept for the process. Because the matcher answers with the nearest font
 * it has, the result counts only when it carries both requested names. Fontconfig functions are
 * called through the shared FontLibrary, which has to outlive the patterns and the configuration.
 */
#include "engine/display/text/FontLocator.hpp"

#include "engine/display/text/detail/FontLibrary.hpp"

#include <memory>
#include <string_view>

namespace vesk::engine {

namespace {

using detail::FontLibrary;

// Tries each value of the property in turn, as a font may list several family or style names; the
// first index past the last one ends the loop. The comparison is exact, case included.
[[nodiscard]] bool hasValue(const FontLibrary& lib, FcPattern* pattern, const char* object,
                            std::string_view wanted)
{
    FcChar8* value = nullptr;
    for (int i = 0; lib.FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        if (wanted == reinterpret_cast<const char*>(value)) {
            return true;
        }
    }
    return false;
}

// A fontconfig pattern, destroyed with it.
class Pattern {
public:
    Pattern(const FontLibrary& lib, FcPattern* pattern) : lib_(lib), pattern_(pattern) {}
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern()
    {
        if (pattern_ != nullptr) {
            lib_.FcPatternDestroy(pattern_);
        }
    }
    [[nodiscard]] FcPattern* get() const { return pattern_; }

private:
    const FontLibrary& lib_;
    FcPattern* pattern_;
};

// Fontconfig's configuration and font list, read once for the process: reading them costs more
// than all the look-ups.
class ProcessConfig {
public:
    explicit ProcessConfig(std::shared_ptr<const FontLibrary> lib)
        : lib_(std::move(lib)), config_(lib_->FcInitLoadConfigAndFonts())
    {
    }
    ProcessConfig(const ProcessConfig&) = delete;
    ProcessConfig& operator=(const ProcessConfig&) = delete;
    ~ProcessConfig()
    {
        if (config_ != nullptr) {
            lib_->FcConfigDestroy(config_);
        }
    }
    [[nodiscard]] FcConfig* get() const { return config_; }

private:
    // Declared before config_ so that it is initialised first and released last: loading and
    // destroying the configuration both call through it.
    std::shared_ptr<const FontLibrary> lib_;
    FcConfig* config_;
};

FcConfig* processConfig(const std::shared_ptr<const FontLibrary>& lib)
{
    // Only the first caller's library is used. Initialisation of a local static is thread-safe, so
    // concurrent first look-ups load the configuration once.
    static const ProcessConfig config(lib);
    return config.get();
}

} // namespace

std::optional<FontFileRef> FontLocator::find(const std::string& family, const std::string& style)
{
    const std::shared_ptr<const FontLibrary> shared = FontLibrary::shared();
    const FontLibrary& lib = *shared;
    FcConfig* const config = processConfig(shared);
    if (config == nullptr) {
        return std::nullopt;
    }
    const Pattern query(lib, lib.FcPatternCreate());
    lib.FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    lib.FcPatternAddString(query.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    // Both substitution steps have to run before FcFontMatch, which expects a completed pattern.
    lib.FcConfigSubstitute(config, query.get(), FcMatchPattern);
    lib.FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(lib, lib.FcFontMatch(config, query.get(), &result));
    if (match.get() == nullptr || !hasValue(lib, match.get(), FC_FAMILY, family) ||
        !hasValue(lib, match.get(), FC_STYLE, style)) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (lib.FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    // The result is ignored on purpose of the default: index stays 0 when the pattern has none.
    lib.FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // The file string belongs to the match pattern, so it is copied into the result before that
    // pattern is destroyed.
    return FontFileRef{reinterpret_cast<const char*>(file), index};
}

} // namespace vesk::engine
