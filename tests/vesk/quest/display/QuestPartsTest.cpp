// The quest screen's small parts: the sounds it queues, the loading dialog's first phase on an
// empty store, and how area URNs are read.

#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/LoadingDialog.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vesk::quest {
namespace {

// Records what is queued; its queue loads at once.
class RecordingStore final : public utils::IAssetManager {
public:
    // Pairs of path and name in the order of queueing, which is what lets a test check the order
    // as well as the names.
    std::vector<std::pair<std::string, std::string>> queued;

    // A given name wins; otherwise the name is the file name without its folders and last
    // extension, so "sound/se/x.mp3" would be stored as "x". An asset that is not a path is
    // recorded with an empty one.
    std::string enqueueWithName(Asset asset, const std::optional<std::string>& name,
                                std::shared_ptr<const engine::TextureOptions>) override
    {
        const std::string path =
            std::holds_alternative<std::string>(asset) ? std::get<std::string>(asset) : "";
        const auto slash = path.find_last_of('/');
        // Without a slash the whole path is the file name. The case is separated to state that
        // plainly, since find_last_of() then returns npos and not a position.
        const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
        // With no dot in the file name, find_last_of() gives npos and substr() keeps the whole
        // name.
        const std::string used = name.value_or(file.substr(0, file.find_last_of('.')));
        queued.emplace_back(path, used);
        return used;
    }
    bool hasAssetName(const std::string&) const override { return false; }
    // Reports full progress inside the call, so whatever waits for the queue completes before
    // loadQueue() returns.
    void loadQueue(Progress onProgress) override { onProgress(1); }
    XmlPtr getXml(const std::string&) const override { return nullptr; }
    TexturePtr getTexture(const std::string&) const override { return nullptr; }
    // Hands back the list it was given, so a caller that collects textures over several calls
    // loses nothing.
    std::vector<TexturePtr> getTextures(const std::string&, std::vector<TexturePtr> result) const override
    {
        return result;
    }
    BytesPtr getByteArray(const std::string&) const override { return nullptr; }
    SoundPtr getSound(const std::string&) const override { return nullptr; }
    void addObject(const std::string&, Object) override {}
    Object getObject(const std::string&) const override { return {}; }
    RemovedAsset removeAsset(const std::string&, bool) override { return {}; }
    PathResolver pathResolver() const override { return {}; }
    void setPathResolver(PathResolver) override {}
    void dispose() override {}
};

TEST(QuestPartsTest, TheQuestSoundsAreQueuedMusicFirstUnderTheirPlayedNames)
{
    RecordingStore store;
    Quest::enqueueSound(store);
    // Compares the whole list, so an extra sound, a missing one or a changed order fails too.
    EXPECT_EQ(store.queued, (std::vector<std::pair<std::string, std::string>>{
                                {"sound/music/quest/common/m_014_fade.mp3", Quest::BGM14},
                                {"sound/se/quest/common/se_006.mp3", Quest::SE_ENCOUNTER},
                                {"sound/se/quest/common/se_030.mp3", Quest::SE_TREASURE}}));
}

TEST(QuestPartsTest, AnEmptyFirstPhaseCompletesAtOnce)
{
    RecordingStore store;
    const auto dialog = std::make_shared<LoadingDialog>(nullptr);
    std::vector<int> completed;
    // The listener has to be in place before the phase starts, because with this store the event
    // is dispatched during startLoadingPhase1(). The handle is kept in a local to hold the
    // listener for the length of the test.
    const auto listener = dialog->addEventListener(
        LoadingDialog::COMPLETE, [&](engine::Event& event) { completed.push_back(*event.dataAs<int>()); });
    dialog->startLoadingPhase1(store);
    // The event carries the number of the finished phase, and it comes exactly once.
    EXPECT_EQ(completed, std::vector<int>{1});
    EXPECT_EQ(dialog->phase(), 1);
    EXPECT_EQ(LoadingDialog::phaseText(1), "Now loading... 1/2");
}

// Three outcomes are told apart: an id, no value for a URN that names no area, and an error for an
// area URN whose id cannot be read. In the last case area is not looked at.
struct UrnCase {
    const char* name;
    const char* urn;
    std::optional<int> area;
    bool raises = false;
};

class AreaUrnTest : public ::testing::TestWithParam<UrnCase> {};

TEST_P(AreaUrnTest, ReadsTheAreaIdOfAnAreaUrnOnly)
{
    const auto& row = GetParam();
    if (row.raises) {
        try {
            (void)AreaMap::areaIdOf(row.urn);
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& error) {
            // The right side is a std::string, which makes this a comparison of the text and not
            // of two pointers. The message ends with the URN as it was given.
            EXPECT_EQ(error.what(), std::string("Invalid URN (areaId is NaN): ") + row.urn);
        }
        return;
    }
    EXPECT_EQ(AreaMap::areaIdOf(row.urn), row.area);
}

// "urn:shop:area:3" has a readable number and still gives no value, so the screen matters before
// the id does. An empty id and a signed one raise an error; they are not taken as "no area". The
// row names become test names, for which GoogleTest accepts letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Urns, AreaUrnTest,
    ::testing::Values(UrnCase{"anAreaGivesItsId", "urn:quest:area:3", 3},
                      UrnCase{"moreFieldsStillGiveTheId", "urn:quest:area:12:x", 12},
                      UrnCase{"theQuestTopIsNoArea", "urn:quest:top", std::nullopt},
                      UrnCase{"anotherScreenIsNoArea", "urn:shop:area:3", std::nullopt},
                      UrnCase{"aWordIsNoNumber", "urn:quest:area:three", std::nullopt, true},
                      UrnCase{"aSignedNumberIsNoWholeNumber", "urn:quest:area:+3", std::nullopt, true},
                      UrnCase{"anEmptyIdIsNoNumber", "urn:quest:area:", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk::quest
