/*
 * Checks the story rules: whether a scenario asks before starting, whether stamina and keys
 * suffice, the texts for locked choices, the return links, and how a main story id is classified.
 * All of them are free functions on small records or numbers, so the tests need no setup.
 */
#include "vesk/data/rules/StoryRules.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

TEST(StoryRulesTest, ConfirmationAndChecks)
{
    CmddStoryScenarioSelector scenario;
    // A default scenario costs neither stamina nor keys and starts at once.
    EXPECT_FALSE(storyNeedsConfirmation(scenario));
    EXPECT_EQ(checkStoryStart(scenario, 0, 0), StoryStartCheck::Start);
    scenario.stamina = 10;
    scenario.numKeys = 2;
    scenario.keyItemName = "ミナトのキー";
    EXPECT_TRUE(storyNeedsConfirmation(scenario));
    EXPECT_EQ(storyConfirmationText(scenario),
              "消費行動力\u3000×\u300010\nミナトのキー\u3000×\u30002\n\n\nストーリーを読みますか？");
    // The amounts held are stamina, then keys. Nine against ten fails despite enough keys, and
    // holding exactly 10 and 2 is sufficient.
    EXPECT_EQ(checkStoryStart(scenario, 9, 5), StoryStartCheck::StaminaShort);
    EXPECT_EQ(checkStoryStart(scenario, 10, 1), StoryStartCheck::KeysShort);
    EXPECT_EQ(checkStoryStart(scenario, 10, 2), StoryStartCheck::Start);
    EXPECT_EQ(keyShortageText(std::nullopt), "キーが不足しています");
    EXPECT_EQ(keyShortageText(std::string("ミナトのキー")), "ミナトのキー が不足しています");
}

TEST(StoryRulesTest, LockedChoices)
{
    CmddStoryCharacterKey key;
    key.keyItemName = "銀のキー";
    key.num = 2;
    // The second argument is the number of keys held. The shortage text below still shows the two
    // required, not the one missing.
    EXPECT_EQ(lockedChoiceText(key, 2), "銀のキー\u3000×\u30002\n\nキーを消費してストーリーを読みますか？");
    EXPECT_EQ(lockedChoiceText(key, 1), "キー「銀のキー」が不足しています。\n\n2 個必要です。");
}

TEST(StoryRulesTest, ReturnLinksAndMainIds)
{
    EXPECT_EQ(storyReturnUrn(1), "urn:adv:main");
    EXPECT_EQ(storyReturnUrn(3), "urn:adv:cloths");
    // The cast to void discards the result on purpose; just the exception matters.
    EXPECT_THROW((void)storyReturnUrn(5), engine::ArgumentError);
    struct Case {
        int id;
        MainStoryIdKind kind;
        std::optional<std::int32_t> character;
    };
    // Ids 0 and 13 are chapters and 14 is not. An epilogue id is 1000 plus the character, so 1003
    // gives 3, while 1000 and 1007 belong to no character.
    for (const Case c :
         {Case{0, MainStoryIdKind::Chapter, {}}, Case{13, MainStoryIdKind::Chapter, {}},
          Case{14, MainStoryIdKind::Unknown, {}}, Case{1003, MainStoryIdKind::Epilogue, 3},
          Case{1000, MainStoryIdKind::Unknown, {}}, Case{1007, MainStoryIdKind::Unknown, {}}}) {
        EXPECT_EQ(mainStoryIdKind(c.id), c.kind) << c.id;
        EXPECT_EQ(epilogueCharacter(c.id), c.character) << c.id;
    }
}

} // namespace
} // namespace vesk::data
