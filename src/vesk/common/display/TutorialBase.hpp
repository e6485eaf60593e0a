#pragma once
// A full-screen paged tutorial: a black backdrop, the picture of the current page and the previous
// and next buttons. Past the last page it removes and disposes itself; an owner waiting for its
// end listens for its removal from the stage. Subclasses give the page count and the pictures.

#include "engine/ui/LayoutGroup.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Button;
}
namespace vesk::utils {
class IAssetManager;
}

namespace vesk::common {

class CustomImageLoader;

class TutorialBase : public engine::LayoutGroup {
public:
    static constexpr const char* LABEL_NEXT_PAGE = "次ページ";
    static constexpr const char* LABEL_CLOSE = "閉じる";
    static constexpr const char* LABEL_PREVIOUS_PAGE = "前ページ";
    // The buttons' skin texture in the store.
    static constexpr const char* BUTTON_SKIN = "popup_btn";
    static constexpr float BUTTON_FONT_SIZE = 28;

    // The store holds the button skin and must outlive the overlay.
    explicit TutorialBase(std::shared_ptr<const utils::IAssetManager> assets);
    ~TutorialBase() override;

    [[nodiscard]] int pageNumber() const { return currentPageNum; }
    [[nodiscard]] const std::shared_ptr<CustomImageLoader>& image() const { return image_; }
    [[nodiscard]] const std::shared_ptr<engine::Button>& previousButton() const { return previous_; }
    [[nodiscard]] const std::shared_ptr<engine::Button>& nextButton() const { return next_; }

    void dispose() override;

protected:
    void initialize() override;
    // The picture of a page (from 1) as a path relative to the resource directory.
    [[nodiscard]] virtual std::string getPageImagePath(int pageNum) const = 0;

    int numPages = 0;
    int currentPageNum = 1;

private:
    [[nodiscard]] std::shared_ptr<engine::Button> makeButton(const std::string& label, float x,
                                                             float y) const;
    // Moves by the step (-1, 0 or +1) and shows that page; false, changing nothing, outside the pages.
    bool showPage(int step);
    void onNext();
    void onPrevious();

    std::shared_ptr<const utils::IAssetManager> assets_;
    std::shared_ptr<CustomImageLoader> image_;
    std::shared_ptr<engine::Button> previous_;
    std::shared_ptr<engine::Button> next_;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::common
