#pragma once
// The gallery's still-list queries (130200). A handler gets the stills and the reply's count;
// it is not called when the request is not sent or an error reply comes back.

#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/CharSelectorItem.hpp"
#include "vesk/model/data/StillItem.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vesk::model {

class LibraryService {
public:
    static constexpr std::int32_t CATEGORY_MAIN = 1;
    static constexpr std::int32_t CATEGORY_COSTUME = 3;
    // The story id that costume stills carry.
    static constexpr std::int32_t COSTUME_STORY_ID = -1;

    using StillList = std::vector<std::shared_ptr<StillItem>>;
    using Handler = std::function<void(const StillList& stills, std::uint32_t num)>;

    // The channel must outlive the service.
    explicit LibraryService(ICommandChannel& channel) : channel_(channel) {}

    // The stills of a main chapter, or of an epilogue by its chapter id.
    void getStoryStills(std::int32_t storyId, Handler handler);
    void getCharStills(const CharSelectorItem& item, Handler handler);
    void getClothesStills(Handler handler);

private:
    void query(std::int32_t sentStoryId, std::int32_t category, std::int32_t itemStoryId, Handler handler);

    ICommandChannel& channel_;
};

} // namespace vesk::model
