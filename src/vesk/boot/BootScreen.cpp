/*
 * Runs the start of the game as a chain of callbacks, with state_ holding the current stage. The
 * configuration decides whether the app may go on and whether resources must be emptied or
 * downloaded; then assets and animation projects load, and the caution picture leads to the title.
 * The title either ends the boot or opens the sign-up, which ends it later. Callbacks are wrapped
 * by guard_, which is ended before the members they use are released, and the stages share assets_
 * and the loading layer.
 */
#include "vesk/boot/BootScreen.hpp"

#include "vesk/Constants.hpp"
#include "vesk/boot/ResourceUnpacker.hpp"
#include "vesk/boot/ResourceUpdatePlan.hpp"
#include "vesk/boot/SignUpFlow.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/detail/Text.hpp"
#include "vesk/errors/IErrorAlerts.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/Tween.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <pugixml.hpp>

namespace vesk::boot {

namespace {

constexpr const char* CATEGORY = "boot";

std::filesystem::path packaged(const std::string& path)
{
    return utils::AssetUtil::resolveNativePkgFile(path);
}

bool isHttpsUrl(const std::string& url)
{
    constexpr std::string_view scheme = "https://";
    return url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

// A missing texture gives a black quad of the screen's size, so callers always get an object they
// can add, fade and touch.
std::shared_ptr<engine::DisplayObject> pictureOf(const common::IAssets& assets, const std::string& name)
{
    if (const auto texture = assets.getTexture(name)) {
        return std::make_shared<engine::Image>(texture);
    }
    return std::make_shared<engine::Quad>(BootScreen::WIDTH, BootScreen::HEIGHT, 0x000000);
}

} // namespace

// With skipUnpacking the screen goes straight to the caution: no configuration, version check,
// download or asset loading takes place, so assets should already hold what the title needs. A
// missing caution picture only turns black.
BootScreen::BootScreen(std::shared_ptr<common::IAssets> assets, bool skipUnpacking)
    : services_(BootServices::get()), assets_(std::move(assets)), skipUnpacking_(skipUnpacking)
{
    auto& sound = common::SoundManager::instance();
    sound.addAssets(assets_);
    background_ = std::make_shared<engine::Quad>(WIDTH, HEIGHT, 0x000000);
    addChild(background_);
    sound.playBGM(TITLE_BGM);
    if (skipUnpacking) {
        showCaution();
    } else {
        loadConfiguration();
    }
}

// The wrapped callbacks hold a plain pointer to this screen, so the guard ends before the members
// are destroyed.
BootScreen::~BootScreen()
{
    guard_.end();
}

void BootScreen::enqueuePkgAssets(utils::IAssetManager& assets)
{
    assets.enqueueWithName(packaged(CAUTION_FILE), std::string(BOOT_CAUTION));
    assets.enqueueWithName(packaged(TITLE_BGM_FILE), std::string(TITLE_BGM));
}

// The voice file depends on a random character, but it is registered under the fixed name
// TITLE_VOICE, so playing and dropping it need not know which character was drawn.
void BootScreen::enqueueAssets(utils::IAssetManager& assets)
{
    const int charId = utils::GameUtil::randomCharId(true);
    assets.enqueueWithName(packaged(data::detail::fill(TITLE_VOICE_FILE, {std::to_string(charId)})),
                           std::string(TITLE_VOICE));
    TitleScreen::enqueueAssets(assets);
}

void BootScreen::enqueueSspjs(sspjplayer::SspjLoaderManager& manager)
{
    TitleScreen::enqueueSspjs(manager);
}

void BootScreen::dropAssets(common::IAssets& assets)
{
    TitleScreen::dropAssets(assets);
    for (const char* name : {TITLE_BGM, TITLE_VOICE, BOOT_CAUTION}) {
        assets.removeAsset(name, true);
    }
}

// Only an address that passes isHttpsUrl is opened; with a missing or refused one, OK exits the
// application instead. The button handlers capture the application pointer and not a screen, so
// they do not depend on a boot screen still being there.
void BootScreen::showAppUpdateRequiredAlert(const std::optional<std::string>& url,
                                            const BootServices& services)
{
    engine::Application* application = services.application;
    if (url && isHttpsUrl(*url)) {
        services.alerts->showAlert(MESSAGE_UPDATE_WITH_ADDRESS, "Warning",
                                   {{"OK", true, [application, url = *url] { application->openUrl(url); }}});
        return;
    }
    services.alerts->showAlert(MESSAGE_UPDATE_WITHOUT_ADDRESS, "Warning",
                               {{"OK", true, [application] { application->exit(); }}});
}

// Looks through the children because background_ stays set after the title's delayed call has
// taken the quad off the screen; the pointer alone would not tell.
bool BootScreen::hasBackground() const
{
    for (std::size_t i = 0; background_ && i < numChildren(); ++i) {
        if (childAt(i) == background_) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<engine::TimelineBundle> BootScreen::loadingBundle() const
{
    return assets_->getObjectAs<engine::TimelineBundle>(std::string(Constants::LOADING_BUNDLE_NAME));
}

void BootScreen::showLoadingLayer()
{
    if (!loading::LoadingLayer::isInit()) {
        loading::LoadingLayer::init({}, loadingBundle());
    }
    loading::LoadingLayer::start();
}

void BootScreen::loadConfiguration()
{
    state_ = State::Configuration;
    auto& config = *services_.config;
    // The listeners are in place before loadXML, so an outcome reported during that call is not
    // missed.
    configListeners_.push_back(config.addEventListener(
        net::ClientConfig::COMPLETE, guard_.wrap([this](engine::Event&) { onConfigurationComplete(); })));
    for (const char* failure : {net::ClientConfig::IO_ERROR, net::ClientConfig::FATAL_ERROR}) {
        configListeners_.push_back(config.addEventListener(failure, guard_.wrap([this](engine::Event& event) {
            const auto* data = event.dataAs<net::ClientConfigMessage>();
            // An event without a message still ends the wait, with an empty text in the alert.
            onConfigurationFailed(data ? data->message : std::string());
        })));
    }
    config.loadXML();
    showLoadingLayer();
}

void BootScreen::onConfigurationFailed(const std::string& message)
{
    configListeners_.clear();
    loading::LoadingLayer::end();
    showErrorAlert(message);
}

void BootScreen::onConfigurationComplete()
{
    configListeners_.clear();
    loading::LoadingLayer::end();
    // On a mismatch the check has already shown its alert, and the boot goes no further.
    if (checkAppVersion()) {
        decideResources();
    }
}

// A configuration without a document or an "app" element passes. An "app" element without a
// version attribute does not, and neither does a version that differs in its text: "1.2" and
// "1.2.0" are not equal.
bool BootScreen::checkAppVersion()
{
    const auto* xml = services_.config->xml();
    const pugi::xml_node app = xml ? xml->document_element().child("app") : pugi::xml_node();
    if (!app) {
        return true;
    }
    const pugi::xml_attribute version = app.attribute("version");
    if (version && services_.application->version() == version.value()) {
        return true;
    }
    state_ = State::UpdateRequired;
    const pugi::xml_attribute href = app.attribute("href");
    // An empty href counts as no address, which selects the alert that exits.
    showAppUpdateRequiredAlert(
        href && *href.value() ? std::optional<std::string>(href.value()) : std::nullopt, services_);
    return false;
}

void BootScreen::decideResources()
{
    const auto& config = *services_.config;
    std::vector<std::string> ids;
    if (const auto* xml = config.xml()) {
        // pugixml gives null nodes for missing elements, so a configuration without "respack" or
        // "versions" yields an empty list rather than an error here. Ids keep document order, and
        // a version without an id adds an empty string.
        for (const auto version :
             xml->document_element().child("respack").child("versions").children("version")) {
            ids.emplace_back(version.attribute("id").value());
        }
    }
    const auto plan = ResourceUpdatePlan::decide(config.getResVersion(), ids, config.respackBaseUrl());
    // A full pack replaces the resource tree, so the old one is removed first; diffs are
    // downloaded over the tree that is there.
    switch (plan.kind) {
    case ResourceUpdatePlan::Kind::ConfigurationError:
        showErrorAlert(plan.error);
        return;
    case ResourceUpdatePlan::Kind::Nothing:
        loadAssets();
        return;
    case ResourceUpdatePlan::Kind::FullPack:
        emptyResources(plan.urls);
        return;
    case ResourceUpdatePlan::Kind::Diffs:
        download(plan.urls);
        return;
    }
}

// Removes the resource directory and starts the download only when the native side reports
// RMDIRS_FINISHED with level "0". The same code with another level gives the failure message, and
// another code gives the unknown one; both are filled with code and level.
void BootScreen::emptyResources(std::vector<std::string> urls)
{
    state_ = State::EmptyingResources;
    auto& native = *services_.nativeUtil;
    native.resunpackInit(guard_.wrap([this, urls](const std::string& code, const std::string& level) {
        services_.nativeUtil->resunpackDestroy();
        if (code == "RMDIRS_FINISHED" && level == "0") {
            // The tree is gone: no stored number may name it any more.
            services_.config->setResVersion(-1);
            download(urls);
            return;
        }
        const char* pattern = code == "RMDIRS_FINISHED" ? MESSAGE_RMDIRS_FAILED : MESSAGE_RMDIRS_UNKNOWN;
        showErrorAlert(data::detail::fill(pattern, {code, level}));
    }));
    // Started after the callback is registered, since the result arrives only through it.
    native.resunpackRmdirs(services_.resDir);
}

void BootScreen::download(std::vector<std::string> urls)
{
    state_ = State::Downloading;
    // This measurement runs until onDownloadComplete; the pointer is then reused to time the
    // loading of assets and projects together.
    timingMetrics_ = std::make_shared<metrics::TimingMetrics>(CATEGORY, metrics::TimingMetrics::VAR_UNPACK);
    unpacker_ = std::make_shared<ResourceUnpacker>(std::move(urls), loadingBundle(), services_);
    listeners_.push_back(unpacker_->addEventListener(
        ResourceUnpacker::COMPLETE, guard_.wrap([this](engine::Event&) { onDownloadComplete(); })));
    addChild(unpacker_);
}

void BootScreen::onDownloadComplete()
{
    unpacker_.reset();
    if (services_.collectGarbage) {
        services_.collectGarbage();
    }
    timingMetrics_->stopAndSend();
    timingMetrics_.reset();
    loadAssets();
}

void BootScreen::loadAssets()
{
    state_ = State::LoadingAssets;
    if (services_.enqueueHomeAssets) {
        services_.enqueueHomeAssets(*assets_);
    }
    common::CommonAssets::enqueueAssets(*assets_);
    enqueueAssets(*assets_);
    timingMetrics_ = std::make_shared<metrics::TimingMetrics>(CATEGORY, metrics::TimingMetrics::VAR_ASSETS);
    // The queue may report a progress of 1 more than once. The flag lives in the mutable lambda,
    // so the projects start loading on the first such report only.
    bool started = false;
    assets_->loadQueue(guard_.wrap([this, started](double progress) mutable {
        if (progress >= 1 && !started) {
            started = true;
            loadProjects();
        }
    }));
    // The queue and the projects may finish inside loadQueue. The state is then already Caution,
    // and opening the loading layer now would cover the picture with nothing left to close it.
    if (state_ == State::LoadingAssets) {
        showLoadingLayer();
    }
}

void BootScreen::loadProjects()
{
    // The home hook may hand over a manager with its own projects queued; without a hook, or when
    // it returns null, a fresh manager takes just the boot's projects.
    projectLoader_ = services_.enqueueHomeSspjs ? services_.enqueueHomeSspjs() : nullptr;
    if (!projectLoader_) {
        projectLoader_ = std::make_unique<sspjplayer::SspjLoaderManager>();
    }
    enqueueSspjs(*projectLoader_);
    // Runs after all queueing, so that projects the assets already hold are not loaded again.
    projectLoader_->removeDuplicates(assets_->getAllProjects());
    projectLoader_->start(
        guard_.wrap([this](sspjplayer::SspjLoaderManager& manager) {
            timingMetrics_->stopAndSend();
            timingMetrics_.reset();
            assets_->addAllProject(manager.result());
            auto& sound = common::SoundManager::instance();
            // Leaves assets_ as the sound manager's only source, registered anew now that its
            // queue has loaded.
            sound.removeAllAssets();
            sound.addAssets(assets_);
            showCaution();
        }),
        guard_.wrap([this](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& names) {
            // The state stays LoadingAssets, so the caution is not reached. The names are joined
            // for the message, as in "a, b", and the error is reported to the application rather
            // than thrown into the project loader.
            loading::LoadingLayer::end();
            std::string text = PROJECT_LOAD_FAILED;
            for (std::size_t i = 0; i < names.size(); ++i) {
                text += (i ? ", " : "") + names[i];
            }
            services_.application->reportUncaughtError(std::make_exception_ptr(engine::Error(text)));
        }));
}

// The picture fades in over FADE_LENGTH, stays for FADE_OUT_DELAY and fades out over FADE_LENGTH,
// after which the title opens. A touch that begins on the picture opens it at once, in either fade
// or between them.
void BootScreen::showCaution()
{
    state_ = State::Caution;
    loading::LoadingLayer::end();
    image_ = pictureOf(*assets_, BOOT_CAUTION);
    image_->setAlpha(0);
    addChild(image_);
    listeners_.push_back(
        image_->addEventListener(engine::TouchEvent::TOUCH, guard_.wrap([this](engine::Event& event) {
            if (state_ == State::Caution && image_ &&
                static_cast<engine::TouchEvent&>(event).touch(*image_, engine::TouchPhase::Began)) {
                showTitle();
            }
        })));
    auto& juggler = *services_.juggler;
    fade_ = juggler.tween(FADE_LENGTH);
    fade_->animate(image_, &engine::DisplayObject::alpha, &engine::DisplayObject::setAlpha, 1.0);
    fade_->onComplete(guard_.wrap([this] {
        if (state_ != State::Caution) {
            return;
        }
        fade_ = services_.juggler->tween(FADE_LENGTH);
        fade_->setDelay(FADE_OUT_DELAY);
        fade_->animate(image_, &engine::DisplayObject::alpha, &engine::DisplayObject::setAlpha, 0.0);
        fade_->onComplete(guard_.wrap([this] {
            if (state_ == State::Caution) {
                showTitle();
            }
        }));
    }));
}

// Reached from a touch or from the end of the fade; title_ makes the second call do nothing.
void BootScreen::showTitle()
{
    if (title_) {
        return;
    }
    state_ = State::Title;
    if (image_) {
        // The tweens go before the picture does, so a skipped fade neither keeps changing it nor
        // completes later.
        services_.juggler->removeTweens(image_.get());
        fade_.reset();
        removeChild(*image_, true);
        image_.reset();
    }
    title_ = std::make_shared<TitleScreen>(assets_);
    listeners_.push_back(title_->addEventListener(TitleScreen::CLOSE,
                                                  guard_.wrap([this](engine::Event&) { onTitleClose(); })));
    listeners_.push_back(title_->addEventListener(TitleScreen::ACCEPT,
                                                  guard_.wrap([this](engine::Event&) { onTitleAccept(); })));
    addChild(title_);
    // A return to the title has no voice queued: the first boot dropped it.
    auto& sound = common::SoundManager::instance();
    if (sound.hasSound(TITLE_VOICE)) {
        sound.playVoice(TITLE_VOICE);
    }
    // The black quad stays behind the title for a while. The check covers a screen disposed in the
    // meantime, which has let go of background_.
    services_.juggler->delayCall(guard_.wrap([this] {
        if (background_) {
            background_->removeFromParent();
        }
    }),
                                 BACKGROUND_REMOVAL_DELAY);
}

void BootScreen::onTitleClose()
{
    endBoot();
}

// Swaps the title for a plain background and hands the screen to the sign-up, whose completion
// callback ends the boot. The state changes first, so endBoot can still run from it.
void BootScreen::onTitleAccept()
{
    state_ = State::SignUp;
    removeAllChildren();
    image_ = pictureOf(*assets_, common::CommonAssets::COMMON_BACKGROUND1);
    addChild(image_);
    signUp_ = std::make_unique<SignUpFlow>(*this, assets_, guard_.wrap([this] { endBoot(); }));
    signUp_->start();
}

void BootScreen::removeAllChildren()
{
    // Holds the screen alive while its children are disposed, in case one of them has the last
    // reference to it.
    const auto keep = shared_from_this();
    removeChildren(true);
    title_.reset();
    image_.reset();
}

void BootScreen::stopMusic()
{
    auto& sound = common::SoundManager::instance();
    sound.stopBGM(false);
    sound.removeAssets(*assets_);
}

// The order matters: stopMusic needs assets_, which dispose releases, and the state is Ended
// before END is sent, so a listener that calls back in returns at once. The local reference keeps
// the screen alive if a listener drops it, since dispose still has to run.
void BootScreen::endBoot()
{
    if (state_ == State::Ended) {
        return;
    }
    const auto keep = shared_from_this();
    removeAllChildren();
    stopMusic();
    state_ = State::Ended;
    dispatchEventWith(END);
    dispose();
}

void BootScreen::showErrorAlert(const std::string& message)
{
    services_.showExitAlert(message);
}

// Works once; later calls return at the flag. The guard ends first, so no wrapped callback runs
// against members that are being released.
void BootScreen::dispose()
{
    if (disposed_) {
        return;
    }
    disposed_ = true;
    guard_.end();
    configListeners_.clear();
    listeners_.clear();
    // Removes the boot's entries from the shared assets while the pointer to them is still held.
    if (assets_) {
        dropAssets(*assets_);
    }
    if (fade_) {
        // Needs image_ to find the tweens, which is why the picture is released last.
        services_.juggler->removeTweens(image_.get());
        fade_.reset();
    }
    title_.reset();
    // Ends the sign-up's dialogs and late replies; it may be the caller (its game start ended the boot).
    signUp_.reset();
    unpacker_.reset();
    projectLoader_.reset();
    assets_.reset();
    DisplayObjectContainer::dispose();
    background_.reset();
    image_.reset();
}

} // namespace vesk::boot
