#pragma once
// The story menu's content on the STORY project: the top view of the four categories with their
// "new" marks, the main chapters' list, the character buttons of the other categories, and the
// scenario list of a chapter or character. A tapped scenario row is checked (stamina, keys, the
// reader's consent for a costed row, the server's start) and dispatched as "select" with its
// ADVScreenParam. Each row tap waits on its own latch, so the late reply of an abandoned tap starts
// nothing. Replies, ranges and dialogs reach nothing once the selector is disposed.

#include "vesk/boot/LifeGuard.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/model/StoryService.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::common {
class CommonSelectList;
class ITextureSource;
} // namespace vesk::common
namespace vesk::data {
class CmddItem;
class CmdGetStoryCategoryListResp;
class CmdGetStoryListResp;
class Message;
} // namespace vesk::data
namespace vesk::screenparam {
class ADVScreenParam;
class ScreenJumpParam;
} // namespace vesk::screenparam

namespace vesk::adventure {

class MainStoryList;

class StorySelector : public common::SspjBasedControl {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* DISABLE_BG_IMAGE = "DISABLE_BG_IMAGE";
    static constexpr const char* ENABLE_BG_IMAGE = "ENABLE_BG_IMAGE";
    static constexpr const char* ANIME = "story";
    static constexpr int TOP = -1;
    static constexpr std::uint32_t TOP_MARQUEE = 18;
    static constexpr float LIST_Y = 200;
    static constexpr float BLACK_Y = 190;
    static constexpr const char* NOT_OPEN = "未開放です。";
    static constexpr const char* LOW_STAMINA = "行動力が足りません。\nアイテムを使って回復しますか？";
    static constexpr const char* NO_KEY = "キーが不足しています";
    static constexpr const char* KEY_SHORT_SUFFIX = " が不足しています";

    struct Services {
        // Every request of the selector and its lists.
        std::shared_ptr<vesk::model::ICommandChannel> channel;
        // The stamina recovery flow; calls back once, whichever way it ends.
        std::function<void(std::function<void()> done)> recoverStamina;
    };

    // The store holds the STORY and POPUP projects; it and the texture source must outlive the
    // selector. With `forceMainStory` only the main chapters are offered.
    StorySelector(std::shared_ptr<common::IAssets> assets, const common::ITextureSource& textures,
                  bool forceMainStory, Services services);
    ~StorySelector() override;

    // Set before the first draw: the view to open (none: the top view).
    std::shared_ptr<screenparam::ScreenJumpParam> screenJumpParam;

    // The shown category, TOP for the top view.
    [[nodiscard]] int category() const { return category_; }
    [[nodiscard]] const std::shared_ptr<MainStoryList>& chapterList() const { return chapterList_; }
    [[nodiscard]] const std::shared_ptr<common::CommonSelectList>& scenarioList() const
    {
        return scenarioList_;
    }
    [[nodiscard]] const std::shared_ptr<engine::Quad>& blackQuad() const { return blackQuad_; }
    // The parts that carry a "new" mark now, in the order marked.
    [[nodiscard]] std::vector<std::string> markedParts() const;
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& markLayer() const
    {
        return markLayer_;
    }
    // The key item stocks of the last costed row that reached its start check.
    [[nodiscard]] const std::vector<std::shared_ptr<data::CmddItem>>& keyStock() const { return keyStock_; }

    void dispose() override;

protected:
    void startPlayer() override;

private:
    struct Range {
        const char* from;
        const char* to;
        int endOffset;
    };
    struct RowTap;

    void configureButtons();
    void playRange(const Range& range, std::function<void(StorySelector&)> then);
    void playRanges(const Range& first, const Range& second, std::function<void(StorySelector&)> then);

    void showTopView();
    void onCategoryList(const data::CmdGetStoryCategoryListResp& reply);
    void openCategory(int category);
    void onCategoryOpened();
    void onBack(int category);
    void reloadCharacterMarks();
    void onCharacterList(int category, const data::CmdGetStoryListResp& reply);
    void onCharacterTapped(std::int32_t charId);

    void putMark(const std::string& partName, float x, float y);
    void removeMarks();

    void showLists(bool chapters, bool scenarios, bool picture);
    void makeScenarioList();
    // Where a list goes: under the mark layer.
    [[nodiscard]] std::size_t belowMarks() const;
    void fillScenarioList(const vesk::model::StoryService::ScenarioList& rows);
    void onChapterChange();
    void onScenarioChange();
    void setListEnabled(bool enabled);

    void onRowTapped(const std::shared_ptr<vesk::model::ScenarioSelectorItem>& row);
    void askConsent(const std::shared_ptr<RowTap>& tap);
    void fetchRowStock(const std::shared_ptr<RowTap>& tap);
    void startCheck(const vesk::model::ScenarioSelectorItem& row);
    void offerRecovery();
    void startStory(const vesk::model::ScenarioSelectorItem& row, std::int64_t stamina);
    void onStartReply(const std::string& rowId, const std::string& returnLink,
                      const std::shared_ptr<data::Message>& reply);
    void fetchReadingStocks(const std::shared_ptr<screenparam::ADVScreenParam>& param);
    void reloadUserStatus();
    void showNotice(const std::string& message);

    // A reply callback that runs only until the selector is disposed.
    [[nodiscard]] std::function<void(const std::shared_ptr<data::Message>&)>
    onReply(std::function<void(StorySelector&, const std::shared_ptr<data::Message>&)> callback);
    [[nodiscard]] ProjectPtr popUpProject() const;

    std::shared_ptr<common::IAssets> assets_;
    const common::ITextureSource& textures_;
    bool forceMainStory_;
    Services services_;
    vesk::model::StoryService storyService_;
    int category_ = TOP;
    std::shared_ptr<MainStoryList> chapterList_;
    std::shared_ptr<common::CommonSelectList> scenarioList_;
    std::shared_ptr<engine::Quad> blackQuad_;
    std::shared_ptr<engine::DisplayObjectContainer> markLayer_;
    std::vector<std::pair<std::string, std::shared_ptr<engine::Image>>> marks_;
    std::vector<std::shared_ptr<data::CmddItem>> keyStock_;
    std::shared_ptr<RowTap> tap_;
    engine::ListenerGroup listListeners_;
    // Replies, answers and the recovery's end reach the selector only until it is disposed.
    boot::LifeGuard guard_;
};

} // namespace vesk::adventure
