#pragma once
// The reader's two switches of the story player: made with the screen, they last one visit and
// are never saved.

namespace vesk::adventure::model {

struct AdvSetting {
    // Pass quickly through scenes already read.
    bool skipRead = false;
    // Advance paragraphs without a tap.
    bool autoPlay = false;
};

} // namespace vesk::adventure::model
