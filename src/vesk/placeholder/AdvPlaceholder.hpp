#pragma once
// The story player's stand-in: it plays nothing, keeps its hand-over record, and leaves as the
// story player does: "close" after the end of the story (completing the story tutorials of the
// two tutorial scenarios), "home" through the exit button unless that is disabled. Without a
// scenario it goes home at the next frame.

#include "vesk/placeholder/PlaceholderScreen.hpp"

namespace vesk::placeholder {

class AdvPlaceholder : public PlaceholderScreen {
public:
    static constexpr const char* PROLOGUE_SCENARIO = "story_main/story_main_00/story_main_00";
    static constexpr const char* FIRST_SCENARIO = "story_main/story_main_01/story_main_01_01";

    AdvPlaceholder();

protected:
    void opened() override;

private:
    void onStoryEnd();

    engine::ListenerHandle frame_;
};

} // namespace vesk::placeholder
