// Sounds synthesised from notes (docs/formats.md) and written as MP3.

#include "content/build/Source.hpp"
#include "content/writers/Mp3Writer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::content {
namespace {

constexpr double kFade = 0.01; // seconds of fade at each end of a note

// Takes the phase in cycles, not radians, and keeps only its fraction, so the result repeats for
// each whole cycle and lies in -1..1. A shape it doesn't know comes out as a sine, which is why
// buildSound checks the name first.
double wave(const std::string& shape, double phase)
{
    const double t = phase - std::floor(phase);
    if (shape == "square") {
        return t < 0.5 ? 1.0 : -1.0;
    }
    if (shape == "triangle") {
        // Climbs from -1 at t = 0 to 1 at 0.5 and falls back again, crossing 0 at 0.25 and 0.75.
        return t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
    }
    return std::sin(2 * std::numbers::pi * t);
}

} // namespace

void buildSound(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    const int rate = member(d, "rate", 44100);
    if (rate != 22050 && rate != 32000 && rate != 44100 && rate != 48000) {
        failDescription("rate " + std::to_string(rate) + " is not 22050, 32000, 44100 or 48000");
    }
    const double length = required<double>(d, "length");
    if (!(length > 0 && length <= 600)) {
        failDescription("length is not in 0..600 seconds");
    }
    const double volume = std::clamp(member(d, "volume", 0.5), 0.0, 1.0);
    // The length alone fixes the buffer: a note that runs past it is cut off, and one that starts
    // after it adds nothing.
    std::vector<double> mix(static_cast<std::size_t>(std::lround(length * rate)), 0.0);
    for (const Json& note : member(d, "notes", Json::array())) {
        const double freq = required<double>(note, "freq");
        const double start = member(note, "start", 0.0);
        const double duration = required<double>(note, "duration");
        const std::string shape = member<std::string>(note, "wave", "sine");
        if (shape != "sine" && shape != "square" && shape != "triangle") {
            failDescription("wave " + shape + " is not sine, square or triangle");
        }
        // A tone at or above half the sample rate can't be represented by the samples and would be
        // heard as a different pitch.
        if (!(freq > 0 && freq < rate / 2.0) || start < 0 || !(duration > 0)) {
            failDescription("a note needs 0 < freq < rate / 2, start >= 0 and duration > 0");
        }
        const double gain = member(note, "volume", 1.0);
        const auto first = static_cast<std::size_t>(std::lround(start * rate));
        const auto count = static_cast<std::size_t>(std::lround(duration * rate));
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // A 0.1 s note rises to full level by 0.01 s and falls from 0.09 s on. One shorter
            // than two fades never gets there: a 0.01 s note peaks at 0.5.
            const double envelope = std::min({1.0, t / kFade, (duration - t) / kFade});
            mix[first + i] += gain * std::max(0.0, envelope) * wave(shape, freq * t);
        }
    }
    std::vector<std::int16_t> samples(mix.size());
    std::transform(mix.begin(), mix.end(), samples.begin(), [&](double v) {
        // Notes add up without a limit, so the sum is clamped after the volume is applied. Two
        // full notes in step reach 2.0, which volume 0.5 brings to exactly 1, or 32767; at volume
        // 1 they would be clipped.
        return static_cast<std::int16_t>(std::lround(std::clamp(v * volume, -1.0, 1.0) * 32767));
    });
    addOutput(tree, source.output(".mp3"), encodeMp3(samples, rate, member(d, "kbps", 64)));
}

} // namespace vesk::content
