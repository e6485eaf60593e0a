#pragma once
// The story list's stand-in: it reads and clears its jump, turns the footer on once the first
// chapter's tutorial is done, and can start the first chapter's first scenario (90310) for the
// story player.

#include "vesk/placeholder/PlaceholderScreen.hpp"

namespace vesk::placeholder {

class StoryPlaceholder : public PlaceholderScreen {
public:
    static constexpr const char* FIRST_SCENARIO = "story_main/story_main_01/story_main_01_01";
    static constexpr const char* RETURN_LINK = "urn:adv:main";

    StoryPlaceholder();

protected:
    void opened() override;

private:
    void startFirstScenario();

    std::shared_ptr<StoryPlaceholder*> self_ = std::make_shared<StoryPlaceholder*>(this);
};

} // namespace vesk::placeholder
