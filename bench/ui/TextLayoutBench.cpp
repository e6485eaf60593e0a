// Laying out a 200-character Japanese paragraph with a warm glyph cache, against HarfBuzz shaping
// of the same string alone. Prints the ratio (target: at most 2).

#include "RatioReporter.hpp"

#include "engine/display/text/TextLayout.hpp"
#include "engine/display/text/Utf8.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk::engine;

const std::string& paragraph()
{
    // The text is built once, on the first call, and both benchmarks then read the same string, so
    // neither one times its construction.
    static const std::string text = [] {
        const std::string sentence =
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗い"
            "じめじめした所でニャーニャー泣いていた事だけは記憶している。";
        std::string out;
        // The length is counted in decoded characters, not bytes. The sentence has 69 characters,
        // so three rounds give 207 and the cut leaves 200. Cutting the decoded form keeps a
        // multi-byte character from being split.
        while (decodeUtf8(out).size() < 200) {
            out += sentence;
        }
        return encodeUtf8(decodeUtf8(out).substr(0, 200));
    }();
    return text;
}

void shapeOnly(benchmark::State& state)
{
    FontRegistry& fonts = FontRegistry::shared();
    const FontFace& face = *fonts.face(kDefaultFontName, false);
    const std::u32string text = decodeUtf8(paragraph());
    std::vector<ShapedGlyph> glyphs;
    for (auto _ : state) {
        // The vector is cleared but not recreated, so its capacity carries over and the loop times
        // shaping rather than growth of the buffer.
        glyphs.clear();
        face.shape(text, 0, text.size(), true, glyphs);
        benchmark::DoNotOptimize(glyphs.data());
    }
}

void layoutWarm(benchmark::State& state)
{
    FontRegistry& fonts = FontRegistry::shared();
    TextFormat format;
    format.size = 24;
    TextLayoutOptions options;
    options.width = 500;
    options.height = 400;
    const RichText text = RichText::plain(paragraph());
    // Without this untimed pass the first iteration would also pay for filling the cache.
    static_cast<void>(
        TextLayout::quads(TextLayout::layout(text, format, options, fonts), fonts)); // warms the glyph cache
    for (auto _ : state) {
        const TextLayoutResult result = TextLayout::layout(text, format, options, fonts);
        // Building the quads is timed together with the layout.
        benchmark::DoNotOptimize(TextLayout::quads(result, fonts).data());
    }
}

BENCHMARK(shapeOnly);
BENCHMARK(layoutWarm);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "layoutWarm", "shapeOnly", 2.0);
}
