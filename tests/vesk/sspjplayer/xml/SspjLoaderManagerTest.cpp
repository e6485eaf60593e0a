/*
 * Checks how the manager counts loaders, reports progress and ends a batch, mostly with fake
 * loaders that finish when the test says so. Loaders are added first, start() then runs them all,
 * and each one that ends moves the progress on. When the last has ended, the batch reports either
 * completion or the collected failure texts. The final test uses real loaders with ready-made
 * documents and a juggler to check the emulated network delay.
 */
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "vesk/sspjplayer/SspjPlayer.hpp"
#include "vesk/sspjplayer/util/AltCompressionAlgorithm.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include "vesk/utils/GameUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/Juggler.hpp"

#include "support/SspjTestXml.hpp"
#include "vesk/sspjplayer/xml/FakeProjectLoader.hpp"

namespace vesk::sspjplayer {
namespace {

using FakeLoader = testing::FakeProjectLoader;

// Keeps each failure call as its own list, so a test can tell one call with two texts from two
// calls with one.
struct Record {
    std::vector<double> progress;
    int completions = 0;
    std::vector<std::vector<std::string>> failures;
};

// The callbacks hold a reference to the record, so it has to outlive the manager's use of them.
void startRecording(SspjLoaderManager& manager, Record& record)
{
    manager.start([&record](SspjLoaderManager&) { ++record.completions; },
                  [&record](SspjLoaderManager&, const std::vector<std::string>& texts) {
                      record.failures.push_back(texts);
                  },
                  [&record](double p) { record.progress.push_back(p); });
}

// Each fake is shared between the manager and the returned list, which lets a test finish it later
// and in any order.
std::vector<std::shared_ptr<FakeLoader>> addFakes(SspjLoaderManager& manager, std::vector<std::string> ids)
{
    std::vector<std::shared_ptr<FakeLoader>> fakes;
    for (auto& id : ids) {
        fakes.push_back(std::make_shared<FakeLoader>(id));
        manager.addLoader(fakes.back());
    }
    return fakes;
}

TEST(SspjLoaderManagerTest, AnEmptyBatchCompletesBeforeStartReturns)
{
    SspjLoaderManager manager;
    const auto fakes = addFakes(manager, {"A"});
    // The id alone decides: "A" is dropped although its entry has no project. That leaves a batch
    // with nothing to load, which still reports progress 1 and completes.
    manager.removeDuplicates({{"A", nullptr}});
    Record record;
    startRecording(manager, record);
    EXPECT_EQ(record.progress, (std::vector<double>{1}));
    EXPECT_EQ(record.completions, 1);
    EXPECT_TRUE(manager.result().empty());
    EXPECT_EQ(fakes[0]->starts, 0);
}

TEST(SspjLoaderManagerTest, ProgressAfterEachLoaderAndOneFinalCall)
{
    SspjLoaderManager manager;
    const auto fakes = addFakes(manager, {"A", "B"});
    Record record;
    startRecording(manager, record);
    EXPECT_EQ(fakes[0]->starts, 1);
    EXPECT_EQ(fakes[1]->starts, 1);
    // The second loader ends first, so the progress counts finished loaders and not their
    // position.
    fakes[1]->complete();
    EXPECT_EQ(record.completions, 0);
    fakes[0]->complete();
    // A repeated completion must not count again; otherwise the progress would get a third entry.
    fakes[0]->complete();
    EXPECT_EQ(record.progress, (std::vector<double>{0.5, 1}));
    EXPECT_EQ(record.completions, 1);
    EXPECT_TRUE(record.failures.empty());
}

// One loader reports two errors but counts once as ended: the progress goes 1/3, 2/3, 1. Both
// texts are kept in the order they came.
TEST(SspjLoaderManagerTest, ALoaderFailingTwiceEndsOnceAndBothTextsArrive)
{
    SspjLoaderManager manager;
    const auto fakes = addFakes(manager, {"A", "B", "C"});
    Record record;
    startRecording(manager, record);
    fakes[1]->fail("loading .ssae b.ssae");
    fakes[1]->fail("native loading image b.rqz");
    fakes[0]->complete();
    // Failures are held back until the last loader has ended, so the other loaders get to finish.
    EXPECT_TRUE(record.failures.empty());
    fakes[2]->complete();
    // A text that comes after the batch was reported neither changes it nor causes a second call.
    fakes[1]->fail("too late");
    EXPECT_EQ(record.progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1}));
    EXPECT_EQ(record.completions, 0);
    ASSERT_EQ(record.failures.size(), 1U);
    EXPECT_EQ(record.failures[0],
              (std::vector<std::string>{"loading .ssae b.ssae", "native loading image b.rqz"}));
}

TEST(SspjLoaderManagerTest, SuffixesIdsAndDuplicates)
{
    SspjLoaderManager manager;
    // Each of the three kinds is accepted with and without the trailing "z".
    for (const char* url : {"a/b.ssaez", "a/p.sspjz", "a/c.sscez", "a/b.ssae", "a/p.sspj", "a/c.ssce"}) {
        EXPECT_NO_THROW(manager.addUrl(url, url));
    }
    // Suffixes are matched by case, so ".SSAE" is refused. A refused URL adds no loader, which is
    // why the size stays at 6.
    for (const char* url : {"a/b.SSAE", "a/b.xml", "a/b"}) {
        EXPECT_EQ(test::messageOf<engine::ArgumentError>([&] { manager.addUrl(url, "x"); }),
                  std::string("Unknown suffix: ") + url);
    }
    EXPECT_EQ(manager.size(), 6U);

    SspjLoaderManager twice;
    const auto fakes = addFakes(twice, {"same", "other", "same"});
    Record record;
    startRecording(twice, record);
    for (const auto& fake : fakes) {
        fake->complete();
    }
    const auto result = twice.result();
    ASSERT_EQ(result.size(), 2U);
    // Loaders with the same id share one entry in the result, and here the third loader's project
    // replaces the first one's.
    EXPECT_EQ(result.at("same"), fakes[2]->result());
}

TEST(SspjLoaderManagerTest, APreloadedDocumentStartsItsLoaderWithIt)
{
    SspjLoaderManager manager;
    const auto fake = std::make_shared<FakeLoader>("x");
    auto doc = std::make_shared<pugi::xml_document>();
    doc->load_string("<p/>");
    manager.addLoader(fake, doc);
    Record record;
    startRecording(manager, record);
    EXPECT_EQ(fake->startedWith, doc);
    // A loader with a document is started through the other way in, so the plain start count stays
    // at zero.
    EXPECT_EQ(fake->starts, 0);
}

TEST(SspjLoaderManagerTest, DisposeResultSkipsEntriesWithoutAProject)
{
    auto project = std::make_shared<Project>("a/b.ssae");
    EXPECT_NO_THROW(SspjLoaderManager::disposeResult({{"a", project}, {"b", nullptr}}));
    EXPECT_TRUE(project->disposableObjects().empty());
}

TEST(SspjLoaderManagerTest, DelayEmulationHoldsBackOnlyProjectFiles)
{
    engine::Juggler juggler;
    auto context = std::make_shared<LoaderContext>();
    context->juggler = &juggler;
    // With a factor of 0.5 and a random value of 0.9, a delay of 0.45 seconds fits the checks
    // below: nothing at 0.44 and the end at 0.46.
    SspjPlayer::networkDelayEmulation = 0.5;
    utils::GameUtil::setRandomSource([] { return 0.9; });

    SspjLoaderManager manager(context);
    const auto doc = [](const std::string& text) {
        auto xml = std::make_shared<pugi::xml_document>();
        xml->load_string(text.c_str());
        return xml;
    };
    manager.addUrl("a/p.sspj", "project", doc("<p><animepackNames/></p>"));
    manager.addUrl("a/b.ssae", "pack", doc("<p><name>b</name></p>"));
    std::vector<std::string> order;
    manager.start([&](SspjLoaderManager&) { order.push_back("all"); }, {},
                  [&](double p) { order.push_back(std::to_string(p)); });
    // The pack was added second but finishes inside start(), as it is not delayed. Half of the
    // batch is then done.
    EXPECT_EQ(order, (std::vector<std::string>{"0.500000"}));
    juggler.advanceTime(0.44);
    EXPECT_EQ(order.size(), 1U);
    juggler.advanceTime(0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"0.500000", "1.000000", "all"}));

    // Both settings are global and would otherwise slow down or fix the random values of later
    // tests.
    SspjPlayer::networkDelayEmulation = 0;
    utils::GameUtil::setRandomSource({});
}

} // namespace
} // namespace vesk::sspjplayer
