#pragma once
// The steps of a paragraph, one record per step element, and the step variant that a paragraph
// lists in document order. x and y are design units of the 640 x 1136 screen; times are seconds.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vesk::adventure::scenario {

// The fields shared by the steps that play an anime of a cast, an effect or an avatar.
struct BaseAnimeNode {
    std::string ref;
    std::string anime;
    // "label" split at runs of white space.
    std::vector<std::string> labels;
    bool loop = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string filter;
};

// Puts a cast on stage.
struct EnterNode : BaseAnimeNode {};
// Plays an effect's animation.
struct PlayNode : BaseAnimeNode {};
// Changes what a cast on stage plays.
struct CueNode : BaseAnimeNode {};
// Puts an avatar on stage.
struct EnterAvatarNode : BaseAnimeNode {};

// Sets an avatar's face and walks it to (x, y) when both are 0 or more.
struct CueAvatarNode {
    std::string ref;
    std::string label;
    bool loop = true;
    std::int32_t x = -1;
    std::int32_t y = -1;
    double duration = 0;
    std::string filter;
};

// Ends an effect, or takes a cast off stage.
struct ExitNode {
    std::string ref;
};
struct ExitAvatarNode {
    std::string ref;
};
// A sound effect.
struct SENode {
    std::string ref;
};
// A voice, whose length counts toward the paragraph's wait.
struct VoiceNode {
    std::string ref;
};

// A fade or shake of the whole stage.
struct TransitionNode {
    std::string typeName;
    double length = 0;
};

using SceneItemNode = std::variant<EnterNode, PlayNode, CueNode, ExitNode, EnterAvatarNode, CueAvatarNode,
                                   ExitAvatarNode, SENode, VoiceNode, TransitionNode>;

// A paragraph's line, held apart from the steps. Both texts may hold "{0}" for the player's name.
struct TextNode {
    std::string text;
    std::string speaker;

    [[nodiscard]] bool hasSpeaker() const { return !speaker.empty(); }
};

} // namespace vesk::adventure::scenario
