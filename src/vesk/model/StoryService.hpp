#pragma once
// Story constants, category names, the gallery's chapter list, the scenario-list queries (90200)
// and the location of scenario files.

#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/CharSelectorItem.hpp"
#include "vesk/model/data/ScenarioSelectorItem.hpp"
#include "vesk/model/data/Story.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddStillChapterSelector;
} // namespace vesk::data

namespace vesk::model {

class StoryService {
public:
    // Chapter ids from 1000 up are epilogues; 1000 + a character id is that character's.
    static constexpr std::int32_t EPILOGUE_STORY_ID_START = 1000;
    static constexpr const char* STORY_ID_0TH = "story_main/story_main_00/story_main_00";
    static constexpr const char* STORY_ID_1ST = "story_main/story_main_01/story_main_01_01";
    static constexpr std::int32_t CATEGORY_MAIN = 1;

    using ScenarioList = std::vector<std::shared_ptr<ScenarioSelectorItem>>;
    using Handler = std::function<void(const ScenarioList& scenarios)>;
    using ChapterRecords = std::optional<std::vector<std::shared_ptr<data::CmddStillChapterSelector>>>;

    // The channel must outlive the service.
    explicit StoryService(ICommandChannel& channel) : channel_(channel) {}

    // "本編", "スペシャル", "衣装", "カード" for 1 to 4; "(不明)" otherwise.
    [[nodiscard]] static std::string category2name(std::int32_t enumValue);
    // Chapters below 1000 with their built-in art, highest id first, behind one epilogue entry
    // (id 1000) when any record is an epilogue; an unknown chapter raises "Unknown story id: ".
    [[nodiscard]] static std::vector<std::shared_ptr<Story>>
    convert2StoryListItems(const ChapterRecords& src);
    // The built-in entry of a chapter id, or null.
    [[nodiscard]] static std::shared_ptr<const Story> builtInStory(std::int32_t id);

    void getMainScenarios(std::int32_t storyId, Handler handler);
    void getCharacterScenarios(std::int32_t category, std::int32_t charId, Handler handler);

    // The resource file of "adv/scenario/{id}.xml" in its stored form. An id that could leave the
    // resource directory raises "Refused scenario id: " and the id, so the story fails to load.
    [[nodiscard]] static std::string getScenarioFileUrl(const std::string& scenarioId);

private:
    void query(std::int32_t category, std::int32_t storyId, Handler handler);

    ICommandChannel& channel_;
};

} // namespace vesk::model
