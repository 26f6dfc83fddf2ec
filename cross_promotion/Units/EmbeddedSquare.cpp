/*
 * Plays an advert clip into a render texture through a video player added to the caller's host
 * object. Show checks and stores its arguments, then StartCreative sets up the player on the main
 * thread, raises the shown event and may report the impression. When the clip ends, the square
 * moves to another advert, hides or lets the player loop. Next keeps this object and its
 * subscribers and replaces just the advert data, while Hide is final: isDestroyed is never reset,
 * and later calls report a disposed advert.
 */
#include <exception>
#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/Threading/ThreadUtility.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "cross_promotion/Configuration/CrossPromoConfigNode.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Units/AdvertUnits.h"
#include "engine/media/Media.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"

namespace Pelmark::CrossPromo {

namespace {

constexpr const char* kDisposed =
    "This ad is disposed and should no longer be used. Request new ad through the service.";

/// The tag of the square's end-of-clip handler on its player.
const int kClipEndTag = 0;

void ReportDisposed() { Exceptions::Throw(std::logic_error(kDisposed)); }

std::invalid_argument NullArgument(const char* name) {
    return std::invalid_argument(std::string("Value cannot be null. (Parameter '") + name + "')");
}

}  // namespace

EmbeddedSquare::EmbeddedSquare(std::string url, DisplayedAdInfo info)
    : assetUrl(std::move(url)), currentlyDisplayedAdInfo(std::move(info)) {}

EmbeddedSquare::~EmbeddedSquare() {
    // The player belongs to the host object and can outlive the square, so the handler is taken
    // off by the same key StartCreative used.
    if (auto* player = videoPlayer.Get()) player->loopPointReached.RemoveKey(Engine::DelegateKey::Make(this, &kClipEndTag));
}

Engine::VideoPlayer* EmbeddedSquare::Player() const { return videoPlayer.Get(); }

bool EmbeddedSquare::CheckUsable() {
    if (!isDestroyed) return true;
    // Exceptions::Throw can return, depending on the failure policy, so callers must also heed the
    // false result.
    ReportDisposed();
    return false;
}

void EmbeddedSquare::Show() {
    Exceptions::Throw(std::logic_error(
        "Show() is not supported for EmbeddedSquare. Use Show(targetTexture, host, hideElementDisplayingAdHandler) "
        "with a render texture and a host object instead."));
}

void EmbeddedSquare::Show(Engine::RenderTexture* targetTexture, Engine::GameObject* host,
                          HideHandler hideElementDisplayingAdHandler) {
    if (isDestroyed) {
        // The failure event first: the soft-failure policy may throw.
        ShowFailed().Invoke();
        ReportDisposed();
        return;
    }
    // The arguments are checked before anything is stored, so a refused call leaves the targets of
    // an earlier Show in place.
    if (!hideElementDisplayingAdHandler) return Exceptions::Throw(NullArgument("hideElementDisplayingAdHandler"));
    if (!host) return Exceptions::Throw(NullArgument("host"));
    if (!targetTexture) return Exceptions::Throw(NullArgument("targetTexture"));
    renderTexture = targetTexture;
    hostObject = host;
    hideElementDisplayingAd = std::move(hideElementDisplayingAdHandler);
    if (Utility::ThreadUtility::IsMainThread()) {
        StartCreative();
        return;
    }
    // The queued call holds no ownership: if the square is released or hidden before the main
    // thread gets to it, nothing starts.
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    Utility::ThreadUtility::ExecuteOnMainThread([weak] {
        if (auto square = weak.lock())
            if (!square->isDestroyed) square->StartCreative();
    });
}

// Runs for the first clip and again for each advert Next takes over; the player is created once
// and then reused.
void EmbeddedSquare::StartCreative() {
    Engine::GameObject* host = hostObject.Get();
    // The host may have been destroyed since Show, before a queued start or between two clips; the
    // square then hides itself.
    if (!host) {
        Hide();
        return;
    }
    Engine::VideoPlayer* player = videoPlayer.Get();
    if (!player) {
        player = host->AddComponent<Engine::VideoPlayer>();
        player->playOnAwake = false;
        videoPlayer = player;
    }
    player->source = Engine::VideoPlayer::Source::Url;
    player->targetTexture = renderTexture.Get();
    player->audioMuted = true;  // no audio output
    const Engine::DelegateKey key = Engine::DelegateKey::Make(this, &kClipEndTag);
    // Removing the key before adding it keeps a repeated start from leaving two handlers, which
    // would make one clip end advance twice.
    player->loopPointReached.RemoveKey(key);
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    player->loopPointReached.Add(Engine::Delegate<void(Engine::VideoPlayer*)>::Keyed(
        this, &kClipEndTag, [weak](Engine::VideoPlayer*) {
            if (auto square = weak.lock()) square->OnClipEnded();
        }));
    clipEndSubscribed_ = true;
    // The player loops only in manual mode with looping wanted. With AutoDisplayNextCreation set,
    // the clip must end so that OnClipEnded can call Next, whatever LoopCreationInManualMode says.
    player->isLooping = !AutoDisplayNextCreation && LoopCreationInManualMode;
    player->Stop();  // a clip already running starts over with the new address
    player->url = assetUrl;
    player->Play();
    Shown().Invoke();
    Log::Info("[CP] Show embedded square with promoted app id " + currentlyDisplayedAdInfo.promotedAppId + ".");
    // With the flag off, the report is left to the caller, through Impress.
    if (AutoExecuteImpression) ReportImpression();
}

void EmbeddedSquare::ReportImpression() {
    if (auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo);
}

void EmbeddedSquare::OnClipEnded() {
    // The handler serves one clip end; StartCreative subscribes again if Next brings another clip.
    if (auto* player = videoPlayer.Get()) player->loopPointReached.RemoveKey(Engine::DelegateKey::Make(this, &kClipEndTag));
    clipEndSubscribed_ = false;
    if (isDestroyed) return;
    if (AutoDisplayNextCreation) Next();
    else if (!LoopCreationInManualMode) Hide();
    // else the player loops the clip
}

void EmbeddedSquare::Next() {
    if (isDestroyed) {
        ShowFailed().Invoke();
        ReportDisposed();
        return;
    }
    auto service = Core::GetService<CrossPromoService>();
    // The new advert comes from the same placement and serves as a carrier of data: its fields are
    // copied below and the object itself is never shown.
    std::shared_ptr<EmbeddedSquare> next = service ? service->GetAd<EmbeddedSquare>(currentlyDisplayedAdInfo.placementIdentifier)
                                                   : nullptr;
    // With no service or no advert available, the square closes instead of replaying the old clip.
    if (!next) {
        Hide();
        return;
    }
    assetUrl = next->assetUrl;
    isVideo = next->isVideo;
    currentlyDisplayedAdInfo = next->currentlyDisplayedAdInfo;
    StartCreative();
}

void EmbeddedSquare::Click() {
    try {
        // The disposed check comes first, so a click on a hidden square is reported, while a click
        // during a running dispatch is dropped silently.
        if (!CheckUsable() || ClickDispatchRunning()) return;
        if (auto service = Core::GetService<CrossPromoService>()) {
            currentClickTask_ = std::make_shared<Engine::Task<void>>(
                service->ExecuteClickAsync(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo));
            std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
            // The continuation refers to its task weakly, since a strong reference held by the
            // task's own continuation would form a cycle.
            std::weak_ptr<Engine::Task<void>> task = currentClickTask_;
            currentClickTask_->ContinueWith([weak, task] {
                auto square = weak.lock();
                // The comparison keeps a late continuation from clearing the task of a newer
                // click.
                if (square && square->currentClickTask_ == task.lock()) square->currentClickTask_.reset();
            });
        }
        std::shared_ptr<EmbeddedSquare> keep = weak_from_this().lock();  // the handlers may drop the caller's reference
        Clicked().Invoke();
        // A Clicked handler may have hidden the square; going on would report it as disposed.
        if (isDestroyed) return;
        auto config = Core::Config();
        auto node = config ? config->GetDeserializedPropertyTree<Configuration::CrossPromoConfigNode>(
                                 Configuration::CrossPromoConfigNode::ConfigNodeKey)
                           : nullptr;
        // Without a configuration node the click behaves like ShowNextVideo.
        if (!node) {
            Next();
            return;
        }
        switch (node->embeddedSquareConfiguration.behaviourOnClick) {
            case EmbeddedSquareBehaviourOnClick::DoNothing: break;
            case EmbeddedSquareBehaviourOnClick::Hide: Hide(); break;
            case EmbeddedSquareBehaviourOnClick::ShowNextVideo: Next(); break;
            default: Exceptions::Throw(std::out_of_range("behaviourOnClick")); break;
        }
    } catch (const std::exception& e) {
        // Standard exceptions from the service, the handlers or the failure policy end here as a
        // log entry and do not reach the caller.
        Log::ErrorFormat("[CP] Exception during click.\n{0}", std::string(e.what()));
    }
}

void EmbeddedSquare::Hide() {
    if (!CheckUsable()) return;
    std::shared_ptr<EmbeddedSquare> keep = weak_from_this().lock();  // the hide handler may drop the last reference
    // Set before any callback runs, so a hide handler that calls Hide again is stopped by
    // CheckUsable instead of recursing.
    isDestroyed = true;
    if (auto* player = videoPlayer.Get()) {
        player->loopPointReached.RemoveKey(Engine::DelegateKey::Make(this, &kClipEndTag));
        player->Stop();
        Engine::Object::Destroy(player);
    }
    videoPlayer.Reset();
    clipEndSubscribed_ = false;
    // Called while the host and texture references are still held; they are released afterwards,
    // before the hidden event.
    if (hideElementDisplayingAd) hideElementDisplayingAd(*this);
    hostObject.Reset();
    renderTexture.Reset();
    Hidden().Invoke();
    // The square hides once, so its subscribers are dropped after that single event, along with
    // whatever they hold.
    Hidden().Clear();
    hideElementDisplayingAd = nullptr;
}

void EmbeddedSquare::Impress() {
    if (!CheckUsable()) return;
    // StartCreative has already reported when AutoExecuteImpression is set, so reporting here as
    // well would count the same showing twice.
    if (!AutoExecuteImpression) ReportImpression();
}

}  // namespace Pelmark::CrossPromo
