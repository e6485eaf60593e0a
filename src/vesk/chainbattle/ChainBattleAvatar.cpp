/*
 * Shows one party member as a posed figure with a badge, and turns the battle's calls into label
 * ranges for that figure. The pose methods hand a Pose and the shared table to figure_; attack()
 * also spawns a separate effect and plays a sound. The attack and the walk-in return to wait()
 * through a callback, while damage and death pass none. A shared_ptr must already own the avatar
 * when start() runs, because the slide takes shared_from_this().
 */
#include "vesk/chainbattle/ChainBattleAvatar.hpp"

#include "vesk/chainbattle/ChainBattleAvatarEffect.hpp"
#include "vesk/chainbattle/bean/ChainBattleCharacterBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/chainbattle/util/FigureParts.hpp"

#include "engine/display/ScheduleGroup.hpp"
#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {
namespace {

constexpr float BADGE_X = 15;
constexpr float BADGE_Y = 100;
// Character 1 attacks with SE 32, character 6 with SE 37.
constexpr int ATTACK_SE_BASE = 31;

std::shared_ptr<sspjplayer::Project> memberProject(const ChainBattleSspjProjectsBean& projects,
                                                   const ChainBattleCharacterBean& member)
{
    // An assist member takes the project under ASSIST_KEY whatever its charId; a key that is not
    // in the map gives null.
    const auto key = member.isAssist ? ChainBattleAvatar::ASSIST_KEY : member.charId;
    const auto found = projects.avatarProjects.find(key);
    return found == projects.avatarProjects.end() ? nullptr : found->second;
}

} // namespace

const PoseTable& ChainBattleAvatar::poses()
{
    static const PoseTable table{
        {Pose::Walk, {"walk_start", "walk_loop", true}},
        {Pose::Wait, {"wait_start", "wait_loop", true}},
        {Pose::Happy, {"happy_start", "happy_loop", true}},
        {Pose::Damage, {"damage_start", "damage_end", false}},
        {Pose::Dead, {"dead_start", "dead_end", false}},
        {Pose::Attack, {"bat_atc_ch{0}_start", "bat_atc_ch{0}_end", false}},
    };
    return table;
}

std::string ChainBattleAvatar::badgeName(std::int32_t charId, bool isLeader)
{
    const auto* colour = ColorSphereType::fromId(charId);
    return colour ? std::string(isLeader ? "Leader" : "Chara") + colourWord(*colour) : std::string();
}

// Members initialise in declaration order, so _characterBean already holds the moved pointer when
// figure_ reads it to choose a project. Declaring figure_ first would break that. member must not
// be null.
ChainBattleAvatar::ChainBattleAvatar(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                                     std::shared_ptr<ChainBattleCharacterBean> member,
                                     const FigureContext& context)
    : _characterBean(std::move(member)), _effectProject(effectProjectOf(projects)), context_(context),
      figure_(*this, memberProject(projects, *_characterBean), context.players, {ANIMATION, 0, 1, 1})
{
    const auto badge = badgeName(_characterBean->charId, _characterBean->isLeader);
    addBadge(*this, bundle, badge, BADGE_X, BADGE_Y);
}

ChainBattleAvatar::~ChainBattleAvatar() = default;

std::string ChainBattleAvatar::colourCode() const
{
    // The code has two digits only for ids below 10: charId 6 gives "06".
    return "0" + std::to_string(_characterBean->charId);
}

void ChainBattleAvatar::walk()
{
    figure_.play(poses(), Pose::Walk);
}

void ChainBattleAvatar::wait()
{
    figure_.play(poses(), Pose::Wait);
}

void ChainBattleAvatar::happy()
{
    figure_.play(poses(), Pose::Happy);
}

void ChainBattleAvatar::damage()
{
    figure_.play(poses(), Pose::Damage);
}

void ChainBattleAvatar::dead()
{
    figure_.play(poses(), Pose::Dead);
}

void ChainBattleAvatar::attack()
{
    const auto code = colourCode();
    // The same code fills "{0}" in the pose and builds the effect's labels, so charId 2 pairs
    // "bat_atc_ch02_start" with "avatar_eff_nor_atc_ch02_start".
    figure_.play(poses(), Pose::Attack, code, [this] { wait(); });
    addEffect(*this, _effectProject, context_.players, "avatar_eff_nor_atc_ch" + code + "_start",
              "avatar_eff_nor_atc_ch" + code + "_end", 1);
    // A character without a colour attacks silently.
    if (ColorSphereType::fromId(_characterBean->charId)) {
        ChainBattleSoundUtil::playSE(ATTACK_SE_BASE + _characterBean->charId);
    }
}

void ChainBattleAvatar::start()
{
    walk();
    slideIn(shared_from_this(), *context_.schedule, WALK_IN, WALK_SECONDS, [this] { wait(); });
}

void ChainBattleAvatar::stop()
{
    figure_.stop();
}

void ChainBattleAvatar::dispose()
{
    // The figure may have no player, hence the test before its disposal.
    if (figure_.player()) {
        figure_.player()->dispose();
    }
    DisplayObjectContainer::dispose();
}

} // namespace vesk::chainbattle
