/*
 * Runs the shared assets contract against FakeAssets through an environment that supplies stores,
 * fake files and the error texts raised so far, and adds a test for the resolver that a child
 * takes from its parent.
 */
#include "support/AssetsContract.hpp"
#include "support/FakeAssets.hpp"

namespace vesk::testing {
namespace {

class FakeAssetsEnv {
public:
    std::shared_ptr<common::IAssets> makeRoot()
    {
        // The sink captures this, so the environment has to outlive each load made by its stores.
        return std::make_shared<FakeAssets>(files_, [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors_.emplace_back(e.what());
            }
        });
    }
    std::shared_ptr<common::IAssets> makeChild(const std::shared_ptr<common::IAssets>& parent)
    {
        // The cast is unchecked: the parent must be a store made by this environment.
        return std::static_pointer_cast<FakeAssets>(parent)->makeChild();
    }
    std::string textureFile(const std::string& path)
    {
        files_->add(path);
        return path;
    }
    std::string xmlFile(const std::string& path, const std::string& xml)
    {
        files_->add(path, xml);
        return path;
    }
    // The path is not added to the set, which is what makes its load fail.
    std::string missingFile(const std::string& path) { return path; }
    common::IAssets::ProjectPtr makeProject() { return makeOpaqueToken<sspjplayer::Project>(); }
    // Nothing is left to wait for, since loadQueue completes before it returns.
    void finishLoads() {}
    std::vector<std::string> raisedErrors() { return errors_; }

private:
    std::shared_ptr<FakeFiles> files_ = std::make_shared<FakeFiles>();
    std::vector<std::string> errors_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, AssetsContractTest, ::testing::Types<FakeAssetsEnv>);

TEST(FakeAssetsTest, AChildStartsWithItsParentsPathResolver)
{
    auto files = std::make_shared<FakeFiles>();
    // Only the resolver turns "a.xml" into "res/a.xmlz"; the second file would reveal a lost "z"
    // by its root name.
    files->add("res/a.xmlz", "<a/>");
    files->add("res/a.xml", "<wrong/>");
    auto root = std::make_shared<FakeAssets>(files, nullptr);
    root->setPathResolver([](const std::string& path) { return std::filesystem::path("res/" + path + "z"); });
    const std::shared_ptr<common::IAssets> child = root->makeChild();
    EXPECT_EQ(child->enqueueWithName(std::string("a.xml")), "a");
    child->loadQueue({});
    ASSERT_NE(child->getXml("a"), nullptr);
    EXPECT_STREQ(child->getXml("a")->first_child().name(), "a");
}

} // namespace
} // namespace vesk::testing
