#pragma once
// The story menu's list of main chapters: one picture row per chapter of the server's chapter list
// (90100, category 1), in reply order. A chapter id without a picture raises "Unknown story id: "
// and the id. Replies that arrive after the list is disposed reach nothing.

#include "vesk/boot/LifeGuard.hpp"

#include "engine/ui/List.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vesk::data {
class CmdGetStoryListResp;
} // namespace vesk::data
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model

namespace vesk::adventure {

class MainStoryList : public engine::List {
public:
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 1136 - 364;
    static constexpr float Y = 200;

    // Chapter ids to the cell names of their pictures in the STORY project: 0 to 13 give
    // "story_main_{id}", 1000 + c for each main character c gives "story_main_ch0{c}".
    [[nodiscard]] static const std::map<std::int32_t, std::string>& ID2TEXTURE_NAME_MAP();

    // The channel must outlive the list.
    explicit MainStoryList(vesk::model::ICommandChannel& channel);

    // Empties the list and asks for the chapters again.
    void reload();
    void dispose() override;

private:
    void fill(const data::CmdGetStoryListResp& reply);

    vesk::model::ICommandChannel& channel_;
    boot::LifeGuard guard_;
};

} // namespace vesk::adventure
