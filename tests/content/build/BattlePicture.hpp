#pragma once
// The sample battle bundle as the content builder makes it, converted on a headless GL context,
// with a stage, the frame scheduler and a hand-driven clock, for the battle's golden pictures.

#include "content/build/ContentBuilder.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/Stage.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "native/nativeutil/RqzContainer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "support/BgraPixels.hpp"
#include "support/GoldenImage.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vesk::content::testing {

namespace fs = std::filesystem;

inline bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An RQZ atlas as the PNG of the same name, for the engine's own atlas lookup.
inline void writeAsPng(const FileBytes& rqz, const fs::path& png)
{
    native::BgraImage image;
    ASSERT_EQ(native::RqzContainer::read(rqz, image), native::NativeError::None) << png;
    engine::PngFile::write(png, vesk::testing::rgbaPixels(image));
}

class BattlePicture : public ::testing::Test {
protected:
    // Builds the sample's battle folder and converts its bundle on the test context.
    void SetUp() override
    {
        const FileTree built =
            ContentBuilder().buildTree(fs::path(VESK_SOURCE_DIR) / "content/res/v1/battle", true);
        fs::create_directories(dir.path());
        for (const auto& [name, bytes] : built) {
            if (endsWith(name, ".rqz")) {
                writeAsPng(bytes, dir / (name.substr(0, name.size() - 4) + ".png"));
            } else {
                std::ofstream(dir / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
            }
        }
        engine::BundleConverter converter(engine::BundleConverter::defaultLookup(*gl.renderer));
        converter.convert(dir / "chain_battle.tlb");
        for (int frame = 0; frame < 4 && !converter.bundle(); ++frame) {
            converter.advanceTime(1.0 / 30);
        }
        bundle = converter.bundle();
        ASSERT_TRUE(bundle);
    }

    // Moves the clock on by whole frames of 1/30 s: the scheduler, then the stage's clips.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            juggler.advanceTime(1.0 / 30);
            stage->advanceTime(1.0 / 30);
        }
    }

    engine::testing::GlTestContext gl;
    vesk::testing::TempDirectory dir{"battle-picture"};
    std::shared_ptr<engine::TimelineBundle> bundle;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::Juggler juggler;
    engine::ScheduleGroup schedule{juggler};
};

} // namespace vesk::content::testing
