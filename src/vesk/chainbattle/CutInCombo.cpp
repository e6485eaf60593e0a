/*
 * Turns a character id and a combo into a clip name and a voice line. Creating the widget builds
 * the clip and starts the voice; the animation waits for a separate call to play, which takes the
 * completion.
 */
#include "vesk/chainbattle/CutInCombo.hpp"

#include "vesk/chainbattle/bean/ChainBattleCharacterBean.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"

#include "engine/timeline/MovieClip.hpp"

#include <array>

namespace vesk::chainbattle {
namespace {

// The cut-in number and voice of a combo; none for other combos.
std::optional<std::pair<int, int>> cutInOf(std::int32_t combo)
{
    switch (combo) {
    case 3:
        return std::pair{1, 2};
    case 6:
        return std::pair{2, 3};
    case 10:
        return std::pair{3, 4};
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> CutInCombo::getCutInBaseLinkageName(std::int32_t charId)
{
    static const std::array<const char*, 6> NAMES{"KezCutIn", "BreCutIn", "UlvCutIn",
                                                  "PemCutIn", "OzaCutIn", "MevCutIn"};
    // Checked before the table is indexed, as id 1 maps to entry 0 and id 6 to entry 5.
    if (charId < 1 || charId > 6) {
        return std::nullopt;
    }
    return NAMES[static_cast<std::size_t>(charId - 1)];
}

std::shared_ptr<CutInCombo> CutInCombo::create(Bundle bundle, const ChainBattleCharacterBean& member,
                                               std::int32_t combo)
{
    const auto base = getCutInBaseLinkageName(member.charId);
    const auto cutIn = cutInOf(combo);
    // Both lookups must succeed before anything is built, so a null result leaves no clip and no
    // sound behind.
    if (!base || !cutIn) {
        return nullptr;
    }
    auto widget = std::make_shared<CutInCombo>(std::move(bundle));
    widget->buildClip(*base + std::to_string(cutIn->first));
    ChainBattleSoundUtil::playVoice(member.charId, cutIn->second);
    return widget;
}

void CutInCombo::play(Completion cb)
{
    playOneShot("total", std::move(cb));
}

} // namespace vesk::chainbattle
