/*
 * Supplies the root frame with working parts: factories for the boot screen, the common frame, the
 * overlay and the screens, plus callbacks for the title reload, the stage and the sound. The
 * closures hold copies of the ShellContext, whose juggler and renderer are plain pointers and must
 * outlive the parts. Project loading goes through makeLoader in three ways: a one-off batch in
 * loadIntoLayer, the home level, and a loader maker for a screen. In each, a BatchServices must
 * outlive the loader that points into it.
 */
#include "vesk/ShellParts.hpp"

#include "vesk/ChainBattleContainer.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/Adventure.hpp"
#include "vesk/boot/BootScreen.hpp"
#include "vesk/chainbattle/result/ResultLose.hpp"
#include "vesk/chainbattle/result/ResultWin.hpp"
#include "vesk/common/display/AllSspjDirPathResolver.hpp"
#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/common/display/Marquee.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/HealingItemDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/migration/MigrationScreen.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/placeholder/KitFooter.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/model/WsCommandChannel.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <chrono>
#include <filesystem>

namespace vesk {
namespace {

// The cast drops fractions of a millisecond; the count, about 1.7e12, is exact in a double, which
// holds whole numbers up to 2^53. This clock follows changes of the system time, so it is no
// steady measure of elapsed time.
double systemMilliseconds()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The common frame of the COMMON_UI project as the root frame drives it.
class CommonFrameParts final : public OuterFrame::UiFrame {
public:
    explicit CommonFrameParts(std::shared_ptr<common::CommonUIFrame> frame) : frame_(std::move(frame)) {}
    std::shared_ptr<engine::DisplayObject> view() const override { return frame_; }
    void initialize() override { frame_->initialize(); }
    void refresh() override { frame_->refresh(); }
    void setButtonsEnabled(bool enabled) override { frame_->setButtonsEnabled(enabled); }
    bool buttonsEnabled() const override { return frame_->buttonsEnabled(); }
    void setUpperPaneVisible(bool visible) override { frame_->setUpperPaneVisible(visible); }
    void setUnderPaneVisible(bool visible) override { frame_->setUnderPaneVisible(visible); }
    // Without a marquee the texts are dropped, not kept for one that appears later, so the caller
    // has to hand them over again.
    void setMarqueeTexts(std::shared_ptr<std::vector<std::string>> texts) override
    {
        if (frame_->marquee()) {
            frame_->marquee()->setTexts(std::move(texts));
        }
    }
    void startMarquee() override
    {
        if (frame_->marquee()) {
            frame_->marquee()->startAnimation();
        }
    }
    std::shared_ptr<common::CommonUIFrame> frame() const override { return frame_; }

private:
    std::shared_ptr<common::CommonUIFrame> frame_;
};

// The footer of kit buttons, for a resource tree without the COMMON_UI project.
class KitFooterParts final : public OuterFrame::UiFrame {
public:
    std::shared_ptr<engine::DisplayObject> view() const override { return footer_; }
    void initialize() override {}
    void refresh() override {}
    void setButtonsEnabled(bool enabled) override { footer_->setButtonsEnabled(enabled); }
    bool buttonsEnabled() const override { return footer_->buttonsEnabled(); }
    void setUpperPaneVisible(bool) override {}
    void setUnderPaneVisible(bool visible) override { footer_->setVisible(visible); }
    void setMarqueeTexts(std::shared_ptr<std::vector<std::string>> texts) override
    {
        // Only the first text is shown, with no rotation: "A", "B" gives "A". A null list and an
        // empty one both pass an empty string.
        footer_->setTicker(texts && !texts->empty() ? texts->front() : std::string());
    }
    void startMarquee() override {}
    std::shared_ptr<common::CommonUIFrame> frame() const override { return nullptr; }

private:
    std::shared_ptr<placeholder::KitFooter> footer_ = std::make_shared<placeholder::KitFooter>();
};

class NetworkViewParts final : public OuterFrame::Overlay {
public:
    explicit NetworkViewParts(std::shared_ptr<common::NetworkView> view) : view_(std::move(view)) {}
    std::shared_ptr<engine::DisplayObject> view() const override { return view_; }
    void clear() override { view_->clear(); }

private:
    std::shared_ptr<common::NetworkView> view_;
};

// The loader's services for one batch; they live until its callback ran.
struct BatchServices {
    // Both context pointers are dereferenced here, so a context without a renderer or a juggler
    // must not reach this point.
    explicit BatchServices(const ShellContext& context)
        : textures(*context.renderer), reader(*context.juggler, nullptr)
    {
    }
    // Members are destroyed in reverse order, so the manager, declared last, goes first, while the
    // textures and the reader its context points to still exist. Keep it below them.
    sspjplayer::RendererTextureBackend textures;
    sspjplayer::PlainUrlReader reader;
    std::shared_ptr<sspjplayer::SspjLoaderManager> manager;
};

// Returns a loader with no projects queued. Its context holds plain pointers into `services`, so
// the services must outlive the loader; storing the loader in services.manager, as loadIntoLayer
// does, ensures that through the member order.
std::unique_ptr<sspjplayer::SspjLoaderManager> makeLoader(const ShellContext& context,
                                                          BatchServices& services)
{
    auto loaderContext = std::make_shared<sspjplayer::LoaderContext>();
    loaderContext->juggler = context.juggler;
    loaderContext->textures = &services.textures;
    loaderContext->urls = &services.reader;
    auto manager = std::make_unique<sspjplayer::SspjLoaderManager>(loaderContext);
    manager->pathResolver = std::make_shared<common::AllSspjDirPathResolver>();
    return manager;
}

} // namespace

// Runs in two stages: the asset queue first, then the projects once the queue reports full
// progress. The closures share the services, which keeps them alive after this function has
// returned. After a failure this code adds no projects to the layer, not even those that did load.
void loadIntoLayer(const OuterFrame::Assets& assets, const ShellContext& context, const LayerBatch& batch,
                   std::function<void(std::vector<std::string>)> done)
{
    auto services = std::make_shared<BatchServices>(context);
    services->manager = makeLoader(context, *services);
    if (batch.enqueueSspjs) {
        batch.enqueueSspjs(*services->manager);
    }
    // Has to follow the enqueueing, because it filters what is already in the manager.
    services->manager->removeDuplicates(assets->getAllProjects());
    if (batch.enqueueAssets) {
        batch.enqueueAssets(*assets);
    }
    engine::Juggler* juggler = context.juggler;
    // The manager holds its callbacks, which hold the services: it goes after the callback returned.
    const auto release = [juggler](const std::shared_ptr<BatchServices>& held) {
        // The delayed call holds the services too, so they are still there when the reset destroys
        // the manager and with it the callbacks' own references. Resetting at once would destroy
        // the closure that is still running, `done` included.
        juggler->delayCall([held] { held->manager.reset(); }, 0);
    };
    assets->loadQueue([assets, services, release, done = std::move(done)](double progress) {
        if (progress < 1) {
            return;
        }
        services->manager->start(
            [assets, services, release, done](sspjplayer::SspjLoaderManager& manager) {
                assets->addAllProject(manager.result());
                release(services);
                done({});
            },
            [services, release, done](sspjplayer::SspjLoaderManager&,
                                      const std::vector<std::string>& failures) {
                release(services);
                done(failures);
            });
    });
}

// The boot screen names its own assets and projects, so a change there needs no change here. The
// packaged assets are queued here too, as Startup::onBundle, which queues them at start-up, has no
// part in a reload.
LayerBatch titleBatch()
{
    return {[](utils::IAssetManager& store) {
                boot::BootScreen::enqueuePkgAssets(store);
                boot::BootScreen::enqueueAssets(store);
            },
            [](sspjplayer::SspjLoaderManager& loader) { boot::BootScreen::enqueueSspjs(loader); }};
}

// A project counts as present under its own path or with a "z" appended: for a resolved
// `a/b.sspj`, the file `a/b.sspjz` is enough. This tests existence, not whether the file can be
// read, and std::filesystem::exists throws when the system reports an error other than a missing
// file.
bool resourcesHold(const sspjplayer::ProjectInfo& info)
{
    const std::string project = utils::AssetUtil::resolveNativeResFile(info.url);
    return std::filesystem::exists(project) || std::filesystem::exists(project + "z");
}

LayerBatch frameBatch()
{
    // Resources without the frame's project (a tree not downloaded yet) get the kit footer.
    if (!resourcesHold(common::Projects::COMMON_UI())) {
        // Both functions are empty here; calling an empty std::function throws, so users of a
        // batch test each one first, as loadIntoLayer does.
        return {};
    }
    return {[](utils::IAssetManager& store) { common::CommonUIFrame::enqueueAssets(store); },
            [](sspjplayer::SspjLoaderManager& loader) { common::CommonUIFrame::enqueueSspjs(loader); }};
}

std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()>
screenProjectLoader(const ShellContext& context)
{
    // One set of services is shared by all loaders the returned function hands out, and by its
    // copies. Each loader belongs to the caller and must be gone before the last copy of the
    // function is.
    auto services = std::make_shared<BatchServices>(context);
    return [context, services] { return makeLoader(context, *services); };
}

// The file checks run when the returned function is called, not when it is made, so projects that
// arrive in between are picked up. The loaders have the same lifetime rule as those of
// screenProjectLoader.
std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> homeProjectLoader(const ShellContext& context)
{
    auto services = std::make_shared<BatchServices>(context);
    return [context, services] {
        auto manager = makeLoader(context, *services);
        if (const auto batch = frameBatch(); batch.enqueueSspjs) {
            batch.enqueueSspjs(*manager);
        }
        // The home-level projects that the title's terms, the sign-up, the pop-ups, the new marks and
        // the avatars play.
        for (const auto* info :
             {&common::Projects::COMMON_4(), &common::Projects::COMMON6(), &common::Projects::POPUP(),
              &common::Projects::NEW_FLAG(), &common::Projects::AVATAR()}) {
            if (resourcesHold(*info)) {
                manager->addProject(*info);
            }
        }
        return manager;
    };
}

void enqueueHomeAssets(utils::IAssetManager& store)
{
    if (const auto batch = frameBatch(); batch.enqueueAssets) {
        batch.enqueueAssets(store);
    }
}

ChainBattleContainer::Services
battleServices(const ShellContext& context,
               std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader)
{
    ChainBattleContainer::Services services;
    services.makeLoader = std::move(makeLoader);
    services.juggler = context.juggler;
    services.renderer = context.renderer;
    services.scene = chainbattle::AvatarBattleScreen::Services::fromHub({context.juggler, context.renderer});
    return services;
}

namespace {

// The result screens' requests go through the hub's channel, their reply bundles to its client.
chainbattle::AbstractResult::Services resultServices(const ShellContext& context)
{
    chainbattle::AbstractResult::Services services;
    services.channel = std::make_shared<model::WsCommandChannel>(Vesk::wsClient());
    services.collectResponses = [](std::shared_ptr<net::CommandResponseBundle> bundle) {
        Vesk::wsClient().collectResponses(std::move(bundle));
    };
    services.juggler = context.juggler;
    services.renderer = context.renderer;
    return services;
}

} // namespace

// The install call comes first because controls in the screens built later rely on those services.
// A screen factory makes a new screen at each call, while a loader maker in its capture is created
// once, here.
OuterFrame::Parts makeShellParts(const ShellContext& context)
{
    // The title, the sign-up and every menu screen play their projects in control players.
    common::SspjBasedControl::installServices(
        {context.juggler, common::AnimeControlPlayer::factory({context.juggler, context.renderer}), {}, {}});
    OuterFrame::Parts parts;
    parts.bootScreen = [](const OuterFrame::Assets& assets, bool skipUnpacking) {
        return std::make_shared<boot::BootScreen>(assets, skipUnpacking);
    };
    parts.uiFrame = [context](const OuterFrame::Assets& assets,
                              engine::EventDispatcher& root) -> std::unique_ptr<OuterFrame::UiFrame> {
        // Asks the layer for the loaded project rather than the disk for its file, so a project
        // that is present but failed to load also leads to the kit footer.
        if (!assets || !assets->getProject(common::Projects::COMMON_UI().id)) {
            return std::make_unique<KitFooterParts>();
        }
        common::CommonUIFrame::Context frame;
        frame.juggler = context.juggler;
        frame.renderer = context.renderer;
        frame.currentStatus = [] { return Vesk::currentStatus; };
        frame.currentUser = [] { return Vesk::currentUser; };
        frame.serverEvent = &Vesk::serverEvent();
        frame.reloadUserStatus = [] { Vesk::wsClient().reloadUserStatus(); };
        frame.wallClockMilliseconds = systemMilliseconds;
        frame.rootFrame = &root;
        return std::make_unique<CommonFrameParts>(
            std::make_shared<common::CommonUIFrame>(assets, std::move(frame)));
    };
    parts.networkView = [context](const OuterFrame::Assets& assets) {
        common::NetworkView::Context overlay;
        overlay.channel = &Vesk::wsClient();
        overlay.juggler = context.juggler;
        // The root frame is found from the view's place in the display list when the call comes,
        // which avoids a captured pointer. False tells the overlay that no root frame was found
        // and nothing was started.
        overlay.returnToTitle = [](engine::DisplayObject& view) {
            const auto frame = common::OuterFrameBase::findInstance(&view);
            if (!frame) {
                return false;
            }
            frame->returnToTitle();
            return true;
        };
        overlay.quit = context.quit;
        return std::make_unique<NetworkViewParts>(
            std::make_shared<common::NetworkView>(assets, std::move(overlay)));
    };
    parts.reloadTitle = [context](const OuterFrame::Assets& assets,
                                  std::function<void(std::vector<std::string>)> done) {
        loadIntoLayer(assets, context, titleBatch(), std::move(done));
    };
    // The weak capture keeps the parts from prolonging the stage's life. The shared pointer from
    // lock() ends with the statement, so the result is valid only while someone else owns the
    // stage; it is null when the stage is gone.
    parts.overlayParent = [stage = context.stage]() -> engine::DisplayObjectContainer* {
        return stage.lock().get();
    };
    parts.screens["migration"] = [] { return std::make_shared<migration::MigrationScreen>(); };
    // The init capture builds the loader maker now, once, so successive story screens draw on one
    // set of services, while the channel is new for each screen.
    parts.screens["story"] = [context, makeLoader = screenProjectLoader(context)] {
        adventure::Story::Services services;
        services.makeLoader = makeLoader;
        services.channel = std::make_shared<model::WsCommandChannel>(Vesk::wsClient());
        services.juggler = context.juggler;
        services.recoverStamina = [channel = services.channel](const std::shared_ptr<common::IAssets>& assets,
                                                               std::function<void()> done) {
            auto* popUps = engine::PopUpManager::current();
            // With no pop-up manager there is nowhere to show the dialog, so the flow reports back
            // at once; otherwise the caller would wait for `done` without end.
            if (popUps == nullptr) {
                done();
                return;
            }
            // The flow's callback keeps the channel it runs on.
            common::HealingItemDialog::start(assets, {*channel, Vesk::itemService(), *popUps},
                                             [channel, done = std::move(done)] { done(); });
        };
        return std::make_shared<adventure::Story>(std::move(services));
    };
    parts.screens["adv"] = [context, makeLoader = screenProjectLoader(context)] {
        adventure::Adventure::Services services;
        services.makeLoader = makeLoader;
        services.channel = std::make_shared<model::WsCommandChannel>(Vesk::wsClient());
        services.juggler = context.juggler;
        services.renderer = context.renderer;
        services.quit = context.quit;
        return std::make_shared<adventure::Adventure>(std::move(services));
    };
    parts.screens["quest"] = [context, makeLoader = screenProjectLoader(context)] {
        quest::Quest::Services services;
        services.makeLoader = makeLoader;
        services.channel = std::make_shared<model::WsCommandChannel>(Vesk::wsClient());
        services.client = &Vesk::wsClient();
        services.juggler = context.juggler;
        services.renderer = context.renderer;
        return std::make_shared<quest::Quest>(std::move(services));
    };
    parts.screens["hexMap"] = [context, makeLoader = screenProjectLoader(context)] {
        quest::HexMap::Services services;
        services.makeLoader = makeLoader;
        services.channel = std::make_shared<model::WsCommandChannel>(Vesk::wsClient());
        services.juggler = context.juggler;
        services.renderer = context.renderer;
        services.saveSetting = [](const std::shared_ptr<model::Setting>& setting) {
            // saveSetting takes no argument, so the new setting has to be put in place first.
            Vesk::setSetting(setting);
            Vesk::saveSetting();
        };
        return std::make_shared<quest::HexMap>(std::move(services));
    };
    parts.screens["battle"] = [context, makeLoader = screenProjectLoader(context)] {
        return std::make_shared<ChainBattleContainer>(battleServices(context, makeLoader));
    };
    parts.screens["win"] = [context] {
        return std::make_shared<chainbattle::ResultWin>(resultServices(context));
    };
    parts.screens["lose"] = [context] {
        return std::make_shared<chainbattle::ResultLose>(resultServices(context));
    };
    // The manager is looked up at each call, so making the parts does not touch the sound.
    parts.pauseSound = [] { common::SoundManager::instance().pause(); };
    parts.resumeSound = [] { common::SoundManager::instance().resume(); };
    parts.stopVoice = [] { common::SoundManager::instance().stopVoice(false); };
    return parts;
}

} // namespace vesk
