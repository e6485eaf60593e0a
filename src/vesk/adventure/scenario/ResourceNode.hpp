#pragma once
// A declaration of a scenario's "defs": a file the story loads under an id. The kinds that carry
// no more than the id and the file are here; effects and avatars have their own records.

#include <string>

namespace vesk::adventure::scenario {

class ResourceNode {
public:
    enum class Kind { Animation, Cast, Sound, Background, Effect, Avatar };

    ResourceNode(Kind kind, std::string id, std::string src)
        : id(std::move(id)), src(std::move(src)), kind_(kind)
    {
    }
    virtual ~ResourceNode() = default;
    ResourceNode(const ResourceNode&) = delete;
    ResourceNode& operator=(const ResourceNode&) = delete;

    [[nodiscard]] Kind kind() const { return kind_; }
    // Casts are animations too.
    [[nodiscard]] bool isAnimation() const { return kind_ == Kind::Animation || kind_ == Kind::Cast; }

    std::string id;
    // Relative to the scenario's folder; "" for effects and avatars.
    std::string src;

private:
    Kind kind_;
};

// A sprite-animation file played by effects.
class AnimationNode : public ResourceNode {
public:
    AnimationNode(std::string id, std::string src)
        : AnimationNode(Kind::Animation, std::move(id), std::move(src))
    {
    }

protected:
    AnimationNode(Kind kind, std::string id, std::string src)
        : ResourceNode(kind, std::move(id), std::move(src))
    {
    }
};

// A sprite-animation file put on stage by "enter".
class CastNode final : public AnimationNode {
public:
    CastNode(std::string id, std::string src) : AnimationNode(Kind::Cast, std::move(id), std::move(src)) {}
};

class SoundNode final : public ResourceNode {
public:
    SoundNode(std::string id, std::string src) : ResourceNode(Kind::Sound, std::move(id), std::move(src)) {}
};

// A picture shown behind the stage.
class BackgroundNode final : public ResourceNode {
public:
    BackgroundNode(std::string id, std::string src)
        : ResourceNode(Kind::Background, std::move(id), std::move(src))
    {
    }
};

} // namespace vesk::adventure::scenario
