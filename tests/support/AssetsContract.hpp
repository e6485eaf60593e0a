/*
 * Pins down how layered assets behave: a lookup in a child falls back to its parent, while
 * removing or disposing through the child leaves the parent as it was. Each test builds a fresh
 * root from the environment, and all but one put a child on it. Textures and XML come in by two
 * steps, enqueueWithName and then a load that the environment runs to its end; objects and
 * projects are added directly and can be read at once. The tests see an implementation only
 * through IAssets and Env, so the same expectations hold for each one.
 */
#pragma once
// The IAssets contract as a typed test suite, run against every implementation. An
// implementation's test supplies an environment type Env with:
//   std::shared_ptr<common::IAssets> makeRoot();
//   std::shared_ptr<common::IAssets> makeChild(const std::shared_ptr<common::IAssets>& parent);
//   std::string textureFile(const std::string& path); // makes a loadable texture file, gives its path text
//   std::string xmlFile(const std::string& path, const std::string& xml);
//   std::string missingFile(const std::string& path); // a path text whose load fails
//   common::IAssets::ProjectPtr makeProject();
//   void finishLoads();                                // runs pending loads and their completions
//   std::vector<std::string> raisedErrors();          // messages raised by loads so far
// and then, in its own test file:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, AssetsContractTest, ::testing::Types<Env>);

#include "vesk/common/display/IAssets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vesk::testing {

template <typename Env>
class AssetsContractTest : public ::testing::Test {
protected:
    // Loads the queue to its end and gives every progress value reported.
    std::vector<double> load(common::IAssets& assets)
    {
        std::vector<double> progress;
        // The callback writes to a local vector by reference, so the completions have to run
        // inside finishLoads, before this function returns.
        assets.loadQueue([&](double ratio) { progress.push_back(ratio); });
        env.finishLoads();
        return progress;
    }

    static long countOfOne(const std::vector<double>& progress)
    {
        // The comparison is exact on purpose: a last value of 0.9999 would count as no completion
        // at all.
        return std::count(progress.begin(), progress.end(), 1.0);
    }

    // GoogleTest makes a new fixture for each test, so no assets or raised errors carry over from
    // one test to the next.
    Env env;
};

TYPED_TEST_SUITE_P(AssetsContractTest);

TYPED_TEST_P(AssetsContractTest, ANameTheRootHoldsIsNotQueuedAgainFromAChild)
{
    // The base class depends on Env in a typed test, so fixture members are found only through
    // this->.
    auto root = this->env.makeRoot();
    // The asset name is the file name without folder and extension: "boot/logo.png" becomes
    // "logo".
    EXPECT_EQ(root->enqueueWithName(this->env.textureFile("boot/logo.png")), "logo");
    this->load(*root);
    const auto texture = root->getTexture("logo");
    ASSERT_NE(texture, nullptr);

    auto child = this->env.makeChild(root);
    EXPECT_EQ(root->layerNum(), 0);
    EXPECT_EQ(child->layerNum(), 1);
    EXPECT_EQ(this->env.makeChild(child)->layerNum(), 2);
    // Another folder, but the same name "logo", which the root already holds. The name still comes
    // back, yet nothing is queued.
    EXPECT_EQ(child->enqueueWithName(this->env.textureFile("other/logo.png")), "logo");
    std::vector<double> progress;
    child->loadQueue([&](double ratio) { progress.push_back(ratio); });
    // Checked before finishLoads on purpose: with nothing queued, loadQueue itself has to report
    // 1.0 before it returns.
    EXPECT_EQ(progress, std::vector<double>{1.0});
    this->env.finishLoads();
    // The same pointer as the root's shows that other/logo.png was not loaded in its place.
    EXPECT_EQ(child->getTexture("logo"), texture);
    EXPECT_TRUE(child->hasAssetName("logo"));
    EXPECT_FALSE(child->hasAssetName("nothing"));
}

TYPED_TEST_P(AssetsContractTest, MissingAssetsAreNull)
{
    auto root = this->env.makeRoot();
    auto child = this->env.makeChild(root);
    // Neither layer holds the name, so each getter has to pass through the child and the root and
    // still end in an empty result without throwing.
    EXPECT_EQ(child->getTexture("nothing"), nullptr);
    EXPECT_EQ(child->getXml("nothing"), nullptr);
    EXPECT_EQ(child->getSound("nothing"), nullptr);
    EXPECT_EQ(child->getByteArray("nothing"), nullptr);
    EXPECT_FALSE(child->getObject("nothing").has_value());
    EXPECT_EQ(child->getProject("nothing"), nullptr);
    EXPECT_TRUE(child->getTextures("nothing").empty());
}

TYPED_TEST_P(AssetsContractTest, AChildsOwnTextureMatchesHideTheParents)
{
    auto root = this->env.makeRoot();
    root->enqueueWithName(this->env.textureFile("a/btn_b.png"));
    root->enqueueWithName(this->env.textureFile("a/icon.png"));
    this->load(*root);
    auto child = this->env.makeChild(root);
    // Queued as C and then a, but expected back as a and then C, so the result is sorted without
    // regard to case. Plain byte order would put "btn_C" first, since 'C' is 67 and 'a' is 97.
    child->enqueueWithName(this->env.textureFile("b/btn_C.png"));
    child->enqueueWithName(this->env.textureFile("b/btn_a.png"));
    this->load(*child);

    const auto mine = child->getTextures("btn_");
    // Two and not three: the root's btn_b is left out as soon as the child has a match of its own.
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0], child->getTexture("btn_a"));
    EXPECT_EQ(mine[1], child->getTexture("btn_C"));
    EXPECT_EQ(child->getTextures("icon"), std::vector{root->getTexture("icon")});

    // The result list is appended to; one that already holds entries keeps the parent from being asked.
    const auto appended = child->getTextures("btn_", mine);
    // The two entries passed in stay in front and the two matches follow, so index 3 is the last
    // match, btn_C.
    ASSERT_EQ(appended.size(), 4u);
    EXPECT_EQ(appended[3], child->getTexture("btn_C"));
    // The child has no icon, but the list already holds two entries, so the root's icon is not
    // added and the size stays 2.
    EXPECT_EQ(child->getTextures("icon", mine).size(), 2u);
}

TYPED_TEST_P(AssetsContractTest, RemoveAssetNeverTouchesTheParent)
{
    auto root = this->env.makeRoot();
    root->enqueueWithName(this->env.textureFile("a/shared.png"));
    root->enqueueWithName(this->env.xmlFile("a/layout.xml", "<layout/>"));
    this->load(*root);
    root->addObject("bundle", 42);
    auto child = this->env.makeChild(root);
    EXPECT_EQ(child->getObject("bundle").has_value(), true);

    for (const char* name : {"shared", "layout", "bundle"}) {
        // The child can see these names but does not own them, so there is nothing to remove and
        // the variant stays at monostate.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(child->removeAsset(name, true))) << name;
        EXPECT_TRUE(root->hasAssetName(name)) << name;
    }
    EXPECT_NE(child->getXml("layout"), nullptr);

    child->addObject("own", std::string("x"));
    const auto removed = child->removeAsset("own", false);
    ASSERT_TRUE(std::holds_alternative<std::any>(removed));
    // any_cast needs the exact stored type, which is why the object went in as a std::string and
    // not as a bare literal.
    EXPECT_EQ(std::any_cast<std::string>(std::get<std::any>(removed)), "x");
    EXPECT_FALSE(child->hasAssetName("own"));
}

TYPED_TEST_P(AssetsContractTest, AChildsProjectHidesTheParents)
{
    auto root = this->env.makeRoot();
    auto child = this->env.makeChild(root);
    const auto rootMain = this->env.makeProject();
    const auto rootOther = this->env.makeProject();
    const auto childMain = this->env.makeProject();
    root->addAllProject({{"main", rootMain}, {"other", rootOther}});
    child->addAllProject({{"main", childMain}});

    const auto all = child->getAllProjects();
    // "main" is in both layers and counts once, with the child's project as its value.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("main"), childMain);
    EXPECT_EQ(all.at("other"), rootOther);
    EXPECT_EQ(root->getAllProjects().at("main"), rootMain);
    EXPECT_EQ(child->getProject("other"), rootOther);

    // Null although getProject just found it: removal looks at the child's own layer only.
    EXPECT_EQ(child->removeProject("other"), nullptr);
    EXPECT_EQ(root->getProject("other"), rootOther);
    EXPECT_EQ(child->removeProject("main"), childMain);
    // With the child's "main" gone, the root's shows through again.
    EXPECT_EQ(child->getProject("main"), rootMain);
}

TYPED_TEST_P(AssetsContractTest, LoadQueueReportsOneExactlyOnce)
{
    auto root = this->env.makeRoot();
    std::vector<double> progress;
    root->loadQueue([&](double ratio) { progress.push_back(ratio); });
    EXPECT_EQ(progress, std::vector<double>{1.0});

    root->enqueueWithName(this->env.textureFile("a/one.png"));
    // The failing file stands between two good ones, to show that a failure neither stops the
    // queue nor keeps the final 1.0 from coming.
    root->enqueueWithName(this->env.missingFile("a/gone.png"));
    root->enqueueWithName(this->env.textureFile("a/two.png"));
    const auto loaded = this->load(*root);
    EXPECT_EQ(this->countOfOne(loaded), 1);
    EXPECT_EQ(loaded.back(), 1.0);
    // Equal neighbours pass; only a value that falls back fails.
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end()));
    EXPECT_NE(root->getTexture("one"), nullptr);
    EXPECT_NE(root->getTexture("two"), nullptr);
    EXPECT_EQ(root->getTexture("gone"), nullptr);
    // The message carries the file name without its folder: "a/gone.png" is reported as
    // "gone.png".
    EXPECT_EQ(this->env.raisedErrors(), std::vector<std::string>{"File load error: gone.png"});
}

TYPED_TEST_P(AssetsContractTest, DisposeReleasesTheOwnLayerOnly)
{
    auto root = this->env.makeRoot();
    root->enqueueWithName(this->env.textureFile("a/kept.png"));
    this->load(*root);
    auto child = this->env.makeChild(root);
    child->enqueueWithName(this->env.textureFile("b/mine.png"));
    this->load(*child);
    child->addAllProject({{"p", this->env.makeProject()}});
    child->dispose();
    // The child is still asked after dispose, so its lookups have to keep working and find nothing
    // of its own.
    EXPECT_FALSE(child->hasAssetName("mine"));
    EXPECT_EQ(child->getProject("p"), nullptr);
    EXPECT_NE(root->getTexture("kept"), nullptr);
}

// A new test has to be added to this list too, or GoogleTest reports it as not registered.
REGISTER_TYPED_TEST_SUITE_P(AssetsContractTest, ANameTheRootHoldsIsNotQueuedAgainFromAChild,
                            MissingAssetsAreNull, AChildsOwnTextureMatchesHideTheParents,
                            RemoveAssetNeverTouchesTheParent, AChildsProjectHidesTheParents,
                            LoadQueueReportsOneExactlyOnce, DisposeReleasesTheOwnLayerOnly);

} // namespace vesk::testing
