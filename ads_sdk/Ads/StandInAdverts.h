#pragma once
// Stand-ins of the advert mechanisms and the provider, used until the advert
// layer installs its own (see AdsInterfaces.h). The mechanisms have no advert:
// they are never ready and a show reports its failure one frame later. The
// provider records what it was given, in its fields and in the platform
// journal (target "Tollane.Quilbo.IAdsProvider"), so that a run shows where the
// adverts would start and with which consent.
//
// Threading: main thread only.

#include <optional>
#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class StandInInterstitialMechanism final : public Engine::MonoBehaviour, public IInterstitialMechanism {
public:
    void Initialize() override {}
    void SetProvider(IAdsProvider* provider) override { provider_ = provider; }
    bool IsReady(const std::string&) override { return false; }
    void Show(const std::string& placement) override;
    IAdsProvider* provider() const { return provider_; }

private:
    IAdsProvider* provider_ = nullptr;
};

class StandInRewardedMechanism final : public Engine::MonoBehaviour, public IRewardedMechanism {
public:
    void Initialize() override {}
    void SetProvider(IAdsProvider* provider) override { provider_ = provider; }
    bool IsReady(const std::string&) override { return false; }
    bool IsShowed() override { return false; }
    void Show(const std::string& placement) override;
    IAdsProvider* provider() const { return provider_; }

private:
    IAdsProvider* provider_ = nullptr;
};

class StandInBannerMechanism final : public Engine::MonoBehaviour, public IBannerMechanism {
public:
    void SetProvider(IAdsProvider* provider) override { provider_ = provider; }
    void Show() override { wanted_ = true; }
    void Hide(bool byGame) override {
        if (byGame) wanted_ = false;
    }
    void SetFullscreenAdOnScreen(bool onScreen) override { fullscreen_ = onScreen; }
    bool IsBannerOnScreen() const override { return false; }
    IAdsProvider* provider() const { return provider_; }
    bool wanted() const { return wanted_; }
    bool fullscreen() const { return fullscreen_; }

private:
    IAdsProvider* provider_ = nullptr;
    bool wanted_ = false;
    bool fullscreen_ = false;
};

class StandInAdsProvider final : public Engine::MonoBehaviour, public IAdsProvider {
public:
    void SetKind(AdsProviderKind kind) { kind_ = kind; }
    AdsProviderKind kind() const { return kind_; }

    void SetConsent(bool consent) override;
    void Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) override;
    void StartCachingInterstitial() override;
    Engine::Event<>& BannerShownEvent() override { return bannerShown_; }

    std::vector<bool> consents;  ///< every SetConsent, in order
    std::optional<std::vector<std::string>> ids;
    bool autoCacheInterstitial = true;
    int cachingRequests = 0;

private:
    void Record(const std::string& method, const std::string& argument);

    AdsProviderKind kind_ = AdsProviderKind::IronSource;
    Engine::Event<> bannerShown_;
};

}  // namespace Tollane::Quilbo
