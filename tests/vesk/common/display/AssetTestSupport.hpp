/*
 * Gives asset-manager tests full control over the order in which loads and timeouts complete.
 * AssetTestRig fills an AssetServices with callbacks that lead back into the rig: timeouts go to
 * its timers, loads to its loader and textures to its renderer, while errors, traces and fonts are
 * kept for inspection. finish() then alternates between delivering loads and stepping the clock
 * until neither has work left or its round limit is reached. AssetFiles writes the files that the
 * loader reads back.
 */
#pragma once
// Asset-manager test doubles: a hand-driven 1 ms timer queue and a native loader that reads and
// decodes real files at once but completes them only when the test pumps, with scripted errors.

#include "vesk/common/display/AssetServices.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Texture.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/display/text/BitmapFont.hpp"
#include "native/nativeutil/JpegDecoder.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "engine/display/GlTestContext.hpp"

#include "support/TempDirectory.hpp"

#include <deque>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vesk::testing {

// Keeps timers sorted by due time and runs them only from advance(), on a clock that has no link
// to real time.
class ManualTimers {
public:
    void add(std::function<void()> callback, double milliseconds)
    {
        pending_.insert({now_ + milliseconds, order_++, std::move(callback)});
    }
    // Runs the callbacks due within the next step; errors they raise are collected.
    void advance(double milliseconds, std::vector<std::string>& errors)
    {
        // The clock reaches the end of the step before a callback runs, and timers added by
        // callbacks count from there. After advance(5) from 0, a callback due at 2 that adds a 3
        // ms timer makes it due at 8, not 5.
        now_ += milliseconds;
        // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0. The
        // front is read again on every pass, so a 0 ms timer added by a callback still runs in
        // this step.
        while (!pending_.empty() && pending_.begin()->due <= now_ + 1e-9) {
            // Set elements are const, so the callback is copied out. Erasing the timer first means
            // that a callback that throws is not run again.
            auto callback = pending_.begin()->callback;
            pending_.erase(pending_.begin());
            try {
                callback();
            } catch (const std::exception& e) {
                errors.emplace_back(e.what());
            }
        }
    }
    [[nodiscard]] bool empty() const { return pending_.empty(); }
    [[nodiscard]] double now() const { return now_; }

private:
    struct Timer {
        double due;
        long order;
        std::function<void()> callback;
        bool operator<(const Timer& other) const
        {
            // Equal due times fall back to insertion order, so two 1 ms timers added at the same
            // moment run in the order they were added.
            return due != other.due ? due < other.due : order < other.order;
        }
    };
    std::multiset<Timer> pending_;
    double now_ = 0.0;
    long order_ = 0;
};

// Settles each result when load() is called and hands it over later, so changing a file or the
// scripted errors has no effect on loads already queued.
class ScriptedFileLoader : public common::IRawFileLoader {
public:
    void load(const std::string& path, int type, Completion done) override
    {
        // Counts refused and failing loads too.
        ++started;
        common::RawLoadResult result;
        // Refusal wins over a scripted error number, and both win over reading the file, which
        // then need not exist.
        if (refused.contains(path)) {
            result.refused = true;
        } else if (const auto it = errnos.find(path); it != errnos.end()) {
            result.errorNumber = it->second;
        } else {
            result = read(path, type);
        }
        pending_.push_back({std::move(result), std::move(done)});
    }

    // Completes the oldest pending load; false when there is none.
    bool deliverOne(std::vector<std::string>& errors)
    {
        if (pending_.empty()) {
            return false;
        }
        // Taken off the queue before its completion runs, because the completion may call load()
        // again.
        auto next = std::move(pending_.front());
        pending_.pop_front();
        try {
            next.done(std::move(next.result));
        } catch (const std::exception& e) {
            errors.emplace_back(e.what());
        }
        // True even if the completion threw: the load has been used up and its message is in
        // errors.
        return true;
    }
    [[nodiscard]] std::size_t pending() const { return pending_.size(); }

    std::set<std::string> refused;
    std::map<std::string, int> errnos;
    int started = 0;

private:
    static common::RawLoadResult read(const std::string& path, int type)
    {
        common::RawLoadResult result;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // A file that cannot be opened is reported as 1 directly, without passing through
            // NativeError.
            result.errorNumber = 1;
            return result;
        }
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        native::NativeError error = native::NativeError::None;
        if (type == io::NativeConstants::FILE_TYPE_COMPRESSED) {
            error = native::ZContainer::read(file, result.data);
        } else if (type == io::NativeConstants::FILE_TYPE_RQZ ||
                   type == io::NativeConstants::FILE_TYPE_JPEG) {
            native::BgraImage image;
            error = type == io::NativeConstants::FILE_TYPE_RQZ ? native::RqzContainer::read(file, image)
                                                               : native::JpegDecoder::decode(file, image);
            // Filled in whether or not decoding succeeded; errorNumber, set at the end, tells the
            // two apart.
            result.data = std::move(image.pixels);
            result.width = static_cast<int>(image.width);
            result.height = static_cast<int>(image.height);
            result.scale = image.scale;
        } else {
            // Types not handled above are passed through byte for byte.
            result.data.assign(file.begin(), file.end());
        }
        result.errorNumber = native::toInt(error);
        return result;
    }

    struct Pending {
        common::RawLoadResult result;
        Completion done;
    };
    std::deque<Pending> pending_;
};

// Services over the doubles and a real offscreen renderer.
struct AssetTestRig {
    engine::testing::GlTestContext gl{64, 64};
    ManualTimers timers;
    std::shared_ptr<ScriptedFileLoader> loader = std::make_shared<ScriptedFileLoader>();
    std::vector<std::string> errors;
    std::vector<std::string> traces;
    std::map<std::string, std::shared_ptr<const engine::BitmapFont>> fonts;
    // Read at each contextLost call, so a test can change it after services() has been handed out.
    bool lost = false;

    // Several of the lambdas capture the rig itself, so it must stay in place and outlive every
    // copy of the result.
    [[nodiscard]] common::AssetServices services()
    {
        common::AssetServices s;
        s.loader = loader;
        s.setTimeout = [this](std::function<void()> callback, double ms) {
            timers.add(std::move(callback), ms);
        };
        s.makeTexture = [this](const common::BGRATextureData& p) {
            return engine::Texture::fromBgra(*gl.renderer, p.data, p.width, p.height,
                                             static_cast<float>(p.scale));
        };
        s.uploadTexture = [](engine::Texture& texture, const common::BGRATextureData& p) {
            texture.root().uploadBgra(p.data);
        };
        s.contextLost = [this] { return lost; };
        // Ignores its input and returns a new sound of four zero samples.
        s.decodeSound = [](std::span<const std::uint8_t>, const std::string&) {
            return std::make_shared<engine::Sound>("sound", std::vector<std::int16_t>(4));
        };
        s.decodePng = [](std::span<const std::uint8_t>) -> common::BGRATextureData {
            // A load that needs PNG decoding therefore takes the error path.
            throw engine::Error("no PNG decoder in tests");
        };
        // Keeps the font and drops its texture; a later font with the same name replaces the
        // earlier one.
        s.registerBitmapFont = [this](const std::string& name, std::shared_ptr<const engine::BitmapFont> font,
                                      std::shared_ptr<engine::Texture>) { fonts[name] = std::move(font); };
        s.trace = [this](const std::string& line) { traces.push_back(line); };
        return s;
    }

    // Delivers loads one by one and steps the clock 1 ms while nothing is pending, until idle.
    void finish()
    {
        // Each round delivers one load or advances 1 ms: three loads and a timer due at 5 ms take
        // eight rounds, and the ninth finds nothing left. The limit stops work that keeps
        // rescheduling itself.
        for (int guard = 0; guard < 10000; ++guard) {
            if (loader->deliverOne(errors)) {
                // Loads started by a completion are also delivered before the clock moves.
                continue;
            }
            if (timers.empty()) {
                return;
            }
            timers.advance(1.0, errors);
        }
    }
};

// Creates missing parent directories and replaces the content of an existing file.
inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A view into text, valid only while that string lives.
inline std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A tree of files written through the container writers.
class AssetFiles {
public:
    std::string rqz(const std::string& relative, int width = 4, int height = 2, float scale = 1)
    {
        // Four bytes per pixel: the default 4 by 2 picture takes 32.
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 0x80);
        writeFile(dir.path() / relative,
                  native::RqzContainer::write(pixels, static_cast<std::uint32_t>(width),
                                              static_cast<std::uint32_t>(height), scale));
        return (dir.path() / relative).string();
    }
    std::string z(const std::string& relative, const std::string& text)
    {
        writeFile(dir.path() / relative, native::ZContainer::write(bytesOf(text)));
        return (dir.path() / relative).string();
    }
    // Writes the content without a container, which also allows deliberately malformed files.
    std::string raw(const std::string& relative, const std::string& content)
    {
        writeFile(dir.path() / relative, bytesOf(content));
        return (dir.path() / relative).string();
    }
    // Only builds the path, so it can also name a file that does not exist.
    std::string path(const std::string& relative) const { return (dir.path() / relative).string(); }

    TempDirectory dir{"assets"};
};

} // namespace vesk::testing
