#include "vesk/screenparam/ADVScreenParam.hpp"

namespace vesk::screenparam {

ADVScreenParam::ADVScreenParam(std::string scenarioId_, std::optional<SceneList> sceneList_,
                               std::optional<KeyList> keyList_, std::string returnLink_)
    : scenarioId(std::move(scenarioId_)), sceneList(std::move(sceneList_).value_or(SceneList{})),
      keyList(std::move(keyList_).value_or(KeyList{})), returnLink(std::move(returnLink_))
{
}

} // namespace vesk::screenparam
