/*
 * Checks the loading dialog's layout on a 640 by 1136 stage, its behaviour without a usable logo,
 * and how it reports the end of an asset queue. The fixture points AssetUtil's shared directories
 * at a temporary folder and works out where the logo belongs, but writes no picture. A test
 * therefore puts the logo file in place, or leaves it out, before it calls make(). Lines the
 * dialog logs land in the fixture's vector, where the tests count them.
 */
#include "vesk/boot/native2d/LoadingDialog.hpp"

#include "support/FakeAssets.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/native2d/ProgressBar.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/overlay/OverlayPicture.hpp"
#include "engine/overlay/OverlayText.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vesk::boot::native2d {
namespace {

class LoadingDialogTest : public ::testing::Test {
protected:
    LoadingDialogTest()
    {
        utils::AssetUtil::setDirectories(
            {directory.path() / "storage", directory.path(), std::nullopt, "1.0.0"});
        // The directories are set before this call, and the package directory is read for the logo
        // path after it.
        utils::AssetUtil::initNativePkgDir();
        logo = std::filesystem::path(utils::AssetUtil::pkgDir()) / LoadingDialog::LOGO_FILE;
        std::filesystem::create_directories(logo.parent_path());
    }
    LoadingDialog make()
    {
        return LoadingDialog(1.0F, [this](const std::string& line) { log.push_back(line); });
    }

    testing::TempDirectory directory{"vesk-logo"};
    std::filesystem::path logo;
    std::vector<std::string> log;
};

TEST_F(LoadingDialogTest, ShowsTheLogoCentredTheVersionAndAHiddenBar)
{
    // Four bytes per pixel, so 48 by 24 needs 4608 bytes. The size differs from the stage in both
    // directions, which gives distinct centred positions: x 296 and y 556.
    engine::PngFile::write(logo, engine::Pixels{48, 24, std::vector<std::uint8_t>(48 * 24 * 4, 200)});
    const auto dialog = make();
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(dialog.logo());
    EXPECT_FLOAT_EQ(dialog.logo()->x, (640 - 48) / 2.0F);
    EXPECT_FLOAT_EQ(dialog.logo()->y, (1136 - 24) / 2.0F);
    EXPECT_EQ(dialog.versionText().text(), "ver. " + Vesk::appVersion());
    EXPECT_FLOAT_EQ(dialog.versionText().format().size, 20);
    EXPECT_FALSE(dialog.progressBar().visible);
    EXPECT_FLOAT_EQ(dialog.progressBar().x, (640 - 175) / 2.0F);
    EXPECT_GT(dialog.progressBar().y, 1136 * 2 / 3.0F);
    ASSERT_EQ(dialog.children().size(), 3U);
    EXPECT_EQ(dialog.children()[0], dialog.logo()) << "the logo lies at the bottom";
}

TEST_F(LoadingDialogTest, AMissingOrBrokenLogoIsLoggedOnceAndLeftOut)
{
    // The missing case has to run first, because the broken file written in the second pass stays
    // in the directory.
    for (const bool present : {false, true}) {
        log.clear();
        if (present) {
            std::ofstream(logo, std::ios::binary) << "\xFF\xD8\xFF not a picture";
        }
        const auto dialog = make();
        EXPECT_EQ(log.size(), 1U) << present;
        EXPECT_FALSE(dialog.logo());
        EXPECT_EQ(dialog.children().size(), 2U) << "the version and the bar still show";
    }
}

TEST_F(LoadingDialogTest, TheBarFollowsTheQueueAndCompleteComesOnce)
{
    auto dialog = make();
    int completes = 0;
    const auto listening =
        dialog.addEventListener(LoadingDialog::COMPLETE, [&completes](engine::Event&) { ++completes; });
    auto files = std::make_shared<testing::FakeFiles>();
    files->add("a.bin", "x");
    files->add("b.bin", "y");
    const auto store = std::make_shared<testing::FakeAssets>(files, [](std::exception_ptr) {});
    utils::IAssetManager& queue = *store;
    queue.enqueueWithName(std::string("a.bin"), std::string("a"));
    queue.enqueueWithName(std::string("b.bin"), std::string("b"));
    std::vector<float> ratios;
    // Both listeners are added before the start, since the queue finishes inside
    // startWithAssetManager and the checks follow without stepping any frames. Sampling the ratio
    // at COMPLETE shows that the bar is already full when listeners hear of it.
    const auto sampling = dialog.addEventListener(
        LoadingDialog::COMPLETE, [&](engine::Event&) { ratios.push_back(dialog.progressBar().ratio()); });
    dialog.startWithAssetManager(*store);
    EXPECT_EQ(ratios, std::vector<float>{1.0F});
    EXPECT_EQ(completes, 1);
}

} // namespace
} // namespace vesk::boot::native2d
