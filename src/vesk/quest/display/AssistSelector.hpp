#pragma once
// The departure's assist page on its host's project: it asks the server for the players who may
// assist (80400), lists her friends and then the others in the order given, and reports the chosen
// one as "viewDone", by a row or through a player's detail. A send that fails offers to retry.
// Replies and pop-ups reach nothing once the page is disposed.

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/quest/display/AssistDetailView.hpp"

#include <memory>
#include <string>

namespace vesk::data {
class Message;
} // namespace vesk::data
namespace vesk::model {
class AssistInfo;
class ICommandChannel;
} // namespace vesk::model
namespace vesk::common {
class CharIconManager;
} // namespace vesk::common

namespace vesk::quest {

class AssistList;
class IAssistHost;

class AssistSelector : public common::SspjBasedControl {
public:
    static constexpr const char* VIEW_READY = "viewReady";
    static constexpr const char* VIEW_DONE = "viewDone";
    static constexpr const char* ANIME = "q_slide_subtitle";
    static constexpr const char* NORMAL_LABEL = "q_subtitle_normal";
    static constexpr const char* UPDATE_BUTTON = "quest_update_btn";

    struct Services {
        // The assist list request.
        std::shared_ptr<model::ICommandChannel> channel;
        // The detail's avatar player and load.
        AssistDetailView::Services detail;
    };

    // The host must outlive the page; the page stays hidden until restart.
    AssistSelector(const IAssistHost& host, Services services);
    ~AssistSelector() override;

    // Plays the opening ("viewReady" at its end) and reloads the list.
    void restart();
    // Stops the opening and hides the page.
    void hide();
    // Empties the list at once and asks again.
    void reload();

    [[nodiscard]] ProjectPtr itemProject() const { return project; }
    [[nodiscard]] const common::CharIconManager& charIconManager() const;
    [[nodiscard]] const std::shared_ptr<AssistList>& list() const { return list_; }
    // What the page was made with, for another page on the same host.
    [[nodiscard]] const Services& pageServices() const { return services_; }
    // Called by a row: opens that player's detail.
    void onAssistDetailButtonTriggered(const std::shared_ptr<model::AssistInfo>& assist);

    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;

private:
    void fill(const std::shared_ptr<data::Message>& reply);
    void offerRetry();
    void onListChange();

    const IAssistHost& host_;
    Services services_;
    std::shared_ptr<AssistList> list_;
    engine::ListenerHandle listChange_;
    engine::ListenerGroup popUpListeners_;
};

} // namespace vesk::quest
