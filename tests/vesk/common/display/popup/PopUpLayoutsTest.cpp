/*
 * Checks what the pop-ups with their own content put on screen: which texts and pictures, at what
 * height, from which animation, and when they appear and go. Most tests use the recording player
 * of the base fixture, which is told when a range ends, and read the display tree instead of
 * pixels. Groups are laid out by hand before positions are read, since nothing is drawn. The
 * processing pop-up has its own fixture, because it closes through the installed pop-up manager
 * and depends on how long it has been shown.
 */
#include "vesk/common/display/popup/Confirmation.hpp"
#include "vesk/common/display/popup/OkWithItemDialog.hpp"
#include "vesk/common/display/popup/ProcessingPopup.hpp"
#include "vesk/common/display/popup/PurchaseDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/model/ClothesService.hpp"
#include "vesk/model/ItemService.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/model/CostumeFixtures.hpp"

#include "engine/ui/LayoutGroup.hpp"

#include <functional>

namespace vesk::common {
namespace {

// The texts drawn in code, in display order, each with its top in the pop-up's space.
void collectTexts(const engine::DisplayObject& object, float top,
                  std::vector<std::pair<std::string, float>>& texts)
{
    // A text field ends the walk, so whatever it may hold inside is not collected.
    if (const auto* field = dynamic_cast<const engine::TextField*>(&object)) {
        texts.emplace_back(field->text(), top + field->y());
        return;
    }
    if (const auto* container = dynamic_cast<const engine::DisplayObjectContainer*>(&object)) {
        for (std::size_t i = 0; i < container->numChildren(); ++i) {
            // Adds up the y of the containers on the way down: a field at 34 in a group at 100
            // would be listed with 134. Scaling is not taken into account.
            collectTexts(*container->childAt(i), top + object.y(), texts);
        }
    }
}

class PopUpLayoutsTest : public testing::PopUpTest {
protected:
    std::vector<std::pair<std::string, float>> texts(const PopUpDialogBase& dialog)
    {
        std::vector<std::pair<std::string, float>> found;
        for (std::size_t i = 0; i < dialog.numChildren(); ++i) {
            // Starts from the children with a top of 0, so the dialog's own place on the stage
            // does not enter the numbers.
            collectTexts(*dialog.childAt(i), 0, found);
        }
        return found;
    }
    // Lays the pop-up's layout groups out, as drawing would.
    static void layOut(const engine::DisplayObject& object)
    {
        if (const auto* container = dynamic_cast<const engine::DisplayObjectContainer*>(&object)) {
            for (std::size_t i = 0; i < container->numChildren(); ++i) {
                // Children come before their group, because the group places them by sizes that
                // must be settled first.
                layOut(*container->childAt(i));
            }
        }
        // Validating changes the group, hence the cast; it is allowed because the dialogs passed
        // in are not const objects.
        if (auto* group = dynamic_cast<engine::LayoutGroup*>(const_cast<engine::DisplayObject*>(&object))) {
            group->validate();
        }
    }
    [[nodiscard]] std::vector<std::string> imageFiles() const
    {
        std::vector<std::string> files;
        // Images are listed in the order they were recorded; a test that opens several dialogs has
        // to clear them in between.
        for (const auto& image : images) {
            files.push_back(image->name());
        }
        return files;
    }
};

data::CmddShopItem shopItem(std::uint32_t priceType, std::optional<std::string> image)
{
    data::CmddShopItem item;
    item.name = "pack";
    item.price = 300;
    item.priceType = priceType;
    // No image and an empty name are different inputs, and both are tried below.
    item.imgFileName = std::move(image);
    return item;
}

TEST_F(PopUpLayoutsTest, ConfirmationAndPurchaseLayouts)
{
    // The 5, the 2 and the key's name come back in the cost text below, which ties the expected
    // lines to this entry.
    const auto entry = std::make_shared<model::ScenarioSelectorItem>("s1", "第1話", 5, 7, 2, "鍵", false);
    const std::shared_ptr<const model::ClothesSku> clothes =
        model::ClothesSku::fromCmddCostume(*model::testing::costume({}));
    // The ideographic space, spelled as an escape because it is hard to tell from a normal space
    // in the source.
    const std::string sp = "\u3000";
    const std::string cost =
        "消費行動力" + sp + "×" + sp + "5\n鍵" + sp + "×" + sp + "2\n\n\nストーリーを読みますか？";
    const std::string sale = "売却額" + sp + sp + sp + sp + sp + sp + "120 G";
    const std::string buy = "\n\n購入します。よろしいですか？";
    // Taken from the service, so the test follows its naming rule. It is computed for price type 1
    // and expected for type 2 as well, so the price type must not affect the icon.
    const std::string shopIcon =
        model::ItemService::getIconFile(*model::ItemInfo::fromCmddShopItem(shopItem(1, "gem")));
    using Texts = std::vector<std::pair<std::string, float>>;
    using Files = std::vector<std::string>;
    struct Row {
        const char* name;
        std::function<std::shared_ptr<PopUpDialogBase>()> make;
        std::string anime;
        // 7 marks the confirmations and 6 the purchases; the closing check below also goes by this
        // number.
        int openingFrames;
        // A purchase without a picture has its texts 80 lower, 442 and 482 instead of 362 and 402,
        // and an empty image name counts as no picture.
        Texts texts;
        Files icons;
    };
    // The lower variant moves a scenario's texts down by 220, so 34, 140 and 240 become 254, 360
    // and 460, while plain text stays at 34 in both. Empty data gives a dialog without texts.
    const std::vector<Row> rows{
        {"plain text", [] { return std::make_shared<Confirmation>(nullptr, std::string("本当に？")); },
         "popup_confirmation", 7, Texts{{"本当に？", 34}}, Files{}},
        {"plain text lower",
         [] { return std::make_shared<Confirmation>(nullptr, std::string("本当に？"), false); },
         "popup_confirmation_2", 7, Texts{{"本当に？", 34}}, Files{}},
        {"scenario", [&] { return std::make_shared<Confirmation>(nullptr, entry); }, "popup_confirmation", 7,
         Texts{{"消費アイテム", 34}, {"第1話", 140}, {cost, 240}}, Files{}},
        {"scenario lower", [&] { return std::make_shared<Confirmation>(nullptr, entry, false); },
         "popup_confirmation_2", 7, Texts{{"消費アイテム", 254}, {"第1話", 360}, {cost, 460}}, Files{}},
        {"clothes", [&] { return std::make_shared<Confirmation>(nullptr, clothes); }, "popup_confirmation", 7,
         Texts{{"costume", 34}, {"この衣装を売却しますか？", 140}, {sale, 380}},
         Files{model::ClothesService::getIconFile(*clothes)}},
        {"nothing", [] { return std::make_shared<Confirmation>(nullptr, Confirmation::Data{}); },
         "popup_confirmation", 7, Texts{}, Files{}},
        {"yen", [] { return std::make_shared<PurchaseDialog>(nullptr, shopItem(1, "gem")); },
         "popup_purchase", 6, Texts{{"pack", 362}, {"消費金額\u3000× 300円" + buy, 402}}, Files{shopIcon}},
        {"jewels", [] { return std::make_shared<PurchaseDialog>(nullptr, shopItem(2, "gem")); },
         "popup_purchase", 6, Texts{{"pack", 362}, {"消費ジュエル\u3000× 300個" + buy, 402}},
         Files{shopIcon}},
        {"gold without image",
         [] { return std::make_shared<PurchaseDialog>(nullptr, shopItem(3, std::nullopt)); },
         "popup_purchase", 6, Texts{{"pack", 442}, {"消費ゴールド\u3000× 300G" + buy, 482}}, Files{}},
        {"unknown, empty image", [] { return std::make_shared<PurchaseDialog>(nullptr, shopItem(4, "")); },
         "popup_purchase", 6, Texts{{"pack", 442}, {"消費不明\u3000× 300個" + buy, 482}}, Files{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both lists belong to the fixture and would otherwise carry over from the case before.
        images.clear();
        results.clear();
        const auto dialog = row.make();
        show(dialog);
        auto& player = lastPlayer();
        EXPECT_EQ(player.log.front(), "start /" + row.anime);
        EXPECT_EQ(player.log.back(), "range _start+0 _start+" + std::to_string(row.openingFrames));
        player.finish();
        layOut(*dialog);
        EXPECT_EQ(texts(*dialog), row.texts);
        EXPECT_EQ(imageFiles(), row.icons);
        player.tap("popup_yes_btn");
        // Confirmations report on the tap itself. Purchases first play a closing, so the player
        // has to be finished once more.
        if (row.openingFrames == 7) {
            EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_YES}) << "closes at once";
        } else {
            player.finish();
            EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_YES});
        }
        EXPECT_TRUE(dialog->disposed());
    }
}

// The item group is hidden during both opening and closing and shown between them. It can still be
// reached after the tap, so its visibility is what is checked.
TEST_F(PopUpLayoutsTest, PurchaseAnswersBuyAndHidesItsGroupWhileClosing)
{
    const auto dialog = std::make_shared<PurchaseDialog>(nullptr, shopItem(2, "gem"));
    show(dialog);
    auto& player = lastPlayer();
    EXPECT_FALSE(dialog->itemGroup()->visible());
    player.finish();
    EXPECT_TRUE(dialog->itemGroup()->visible());
    player.tap("popup_purchase_btn");
    EXPECT_FALSE(dialog->itemGroup()->visible());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    player.finish();
    EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_PURCHASE});
}

TEST_F(PopUpLayoutsTest, YesNoIconSizesItsMessage)
{
    struct Row {
        std::optional<std::string> icon;
        // 0 means no forced height: the image then keeps an empty explicit height.
        int iconHeight;
        // An icon takes 100 from the message box, 200 instead of 300, whatever height is asked for
        // the icon.
        float messageHeight;
        std::optional<float> forcedHeight;
    };
    for (const Row& row : {Row{std::nullopt, 0, 300, std::nullopt}, Row{"tea.rqz", 0, 200, std::nullopt},
                           Row{"tea.rqz", 128, 200, 128.0F}}) {
        SCOPED_TRACE(row.icon.value_or("no icon"));
        images.clear();
        const auto dialog = std::make_shared<YesNoDialog>(nullptr, "使いますか？");
        // Set before show(), since the content is built from these fields on the first draw.
        dialog->iconFile = row.icon;
        dialog->iconHeight = row.iconHeight;
        show(dialog);
        const auto& group = static_cast<const engine::DisplayObjectContainer&>(*dialog->messageGroup());
        // The message is the last child whether or not there is an icon; the icon, when present,
        // is the first.
        const auto& field = dynamic_cast<const engine::TextField&>(*group.childAt(group.numChildren() - 1));
        EXPECT_EQ(field.boxHeight(), row.messageHeight);
        ASSERT_EQ(images.size(), row.icon ? 1U : 0U);
        if (row.icon) {
            EXPECT_EQ(group.childAt(0), images.front());
            EXPECT_EQ(images.front()->name(), *row.icon);
            EXPECT_EQ(images.front()->explicitHeight(), row.forcedHeight);
        }
    }
}

TEST_F(PopUpLayoutsTest, OkWithItemShowsTheIconAboveTheMessageAfterTheOpening)
{
    const model::ItemInfo tea(32, "tea_01", "オリジナルティー", "", 1, 7);
    const auto dialog = std::make_shared<OkWithItemDialog>(nullptr, "受け取りました", tea);
    show(dialog);
    auto& player = lastPlayer();
    EXPECT_EQ(player.log.front(), "start /popup_ok");
    // Keeps the group alive for the checks after the tap, when the dialog no longer returns it.
    const auto group = dialog->itemGroup();
    EXPECT_EQ(std::make_pair(group->x(), group->y()), std::make_pair(70.0F, 352.0F));
    EXPECT_FALSE(group->visible());
    ASSERT_EQ(images.size(), 1U);
    EXPECT_EQ(images.front()->name(), model::ItemService::getIconFile(tea));
    EXPECT_EQ(images.front()->explicitWidth(), 128.0F);
    EXPECT_EQ(images.front()->explicitHeight(), 128.0F);
    player.finish();
    EXPECT_TRUE(group->visible());
    player.tap("popup_ok_btn");
    EXPECT_EQ(dialog->itemGroup(), nullptr);
    // The group is disposed at the tap, before the closing has been played.
    EXPECT_TRUE(group->disposed());
    player.finish();
    EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_OK});
}

class ProcessingPopupTest : public testing::PopUpTest {
protected:
    // The members are ready by the time this body runs, so the manager declared further down can
    // be installed here.
    ProcessingPopupTest() { engine::PopUpManager::install(managed); }
    ~ProcessingPopupTest() override
    {
        // Pop-ups are disposed while the manager is still installed; uninstalling first would
        // leave them without it as they go.
        managed->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
    }
    std::shared_ptr<ProcessingPopup> open(const std::string& message)
    {
        auto popUp = std::make_shared<ProcessingPopup>(nullptr, message);
        closedListeners.add(
            popUp->addEventListener(SspjBasedControl::CLOSED, [this](engine::Event&) { ++closed; }));
        managed->addPopUp(popUp);
        // Forces the first draw, so the message field exists and the opening has been started on
        // return.
        popUp->validate();
        return popUp;
    }

    std::shared_ptr<engine::PopUpManager> managed = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    int closed = 0;
};

// The limit is one second on the juggler's clock: 0.999 closes at once, 1.001 plays the closing,
// and force skips the closing even after 5 seconds.
TEST_F(ProcessingPopupTest, CloseWithinASecondRemovesAtOnceWithoutClosed)
{
    struct Row {
        double shownSeconds;
        bool force;
        bool animated;
    };
    for (const Row& row : {Row{0.999, false, false}, Row{1.001, false, true}, Row{5, true, false}}) {
        SCOPED_TRACE(row.shownSeconds);
        closed = 0;
        const auto popUp = open("処理中");
        auto& player = lastPlayer();
        // The pop-up uses an animation with an OK button but hides it, so it is left to code to
        // close it.
        EXPECT_EQ(player.parts->at("popup_ok_btn").visible, false);
        player.finish();
        juggler.advanceTime(row.shownSeconds);
        popUp->close(row.force);
        if (row.animated) {
            EXPECT_EQ(player.log.back(), "range _start+6 _end+0");
            EXPECT_EQ(popUp->messageField(), nullptr);
            // Still held by the manager while the closing plays; it goes when the range ends.
            EXPECT_EQ(managed->popUpCount(), 1U);
            player.finish();
            EXPECT_EQ(closed, 1);
        } else {
            // The opening is still the last range played, so no closing was started, and CLOSED is
            // not sent either.
            EXPECT_EQ(player.log.back(), "range _start+0 _start+6");
            EXPECT_EQ(closed, 0);
        }
        EXPECT_TRUE(popUp->disposed());
        EXPECT_EQ(managed->popUpCount(), 0U);
        EXPECT_EQ(stage->numChildren(), 0U);
        EXPECT_EQ(player.disposals, 1);
    }
}

TEST_F(ProcessingPopupTest, MessageShowsWhenTheOpeningEnds)
{
    // Even an empty message creates the field, so a later setMessage() has something to write to.
    const auto popUp = open("");
    popUp->setMessage("購入処理中");
    const auto field = std::dynamic_pointer_cast<engine::TextField>(popUp->messageField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "購入処理中");
    EXPECT_EQ(std::make_pair(field->x(), field->y()), std::make_pair(58.0F, 500.0F));
    EXPECT_FALSE(field->visible());
    lastPlayer().finish();
    EXPECT_TRUE(field->visible());
    popUp->setMessage("完了");
    // Read through the pointer taken earlier, so the text is changed in place and the field is not
    // replaced.
    EXPECT_EQ(field->text(), "完了");

    // Not held by the manager: an unforced close after a second does nothing.
    juggler.advanceTime(2);
    // Removed without disposal, so the pop-up is alive but no longer among the manager's own.
    managed->removePopUp(*popUp, false);
    popUp->close();
    EXPECT_FALSE(popUp->disposed());
    EXPECT_EQ(closed, 0);
}

} // namespace
} // namespace vesk::common
