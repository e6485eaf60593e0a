#pragma once
// The formation view's speech balloon: one of five balloon parts opens with a short message, shown
// once the balloon's opening has played.

#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class TextField;
} // namespace vesk::engine

namespace vesk::quest {

class FormationBalloon : public common::SspjBasedControl {
public:
    static constexpr const char* PACK = "formation";
    static constexpr const char* ANIME = "formation_balloon";
    static constexpr int BALLOONS = 5;
    static constexpr float MESSAGE_WIDTH = 370;
    static constexpr float MESSAGE_HEIGHT = 46;

    // The FORMATION project.
    explicit FormationBalloon(ProjectPtr formationProject);

    // "formation_balloon" for 0, else "formation_balloon_" and the index.
    [[nodiscard]] static std::string balloonPart(int index);

    // Shows only balloon `index` and replaces the message, shown once the opening has played.
    void openBalloon(int index, const std::string& message);
    // Pauses, hides the balloon and drops the message.
    void closeBalloon();

    [[nodiscard]] const std::shared_ptr<engine::TextField>& message() const { return message_; }

    void dispose() override;

protected:
    void startPlayer() override;

private:
    void dropMessage();

    std::shared_ptr<engine::TextField> message_;
};

} // namespace vesk::quest
