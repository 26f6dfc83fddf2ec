#pragma once
// PlatformAdvertisingIdentifierStatusData: the advertising-identifier status as
// the operating system's ad-tracking setting decides it (on: Granted; off, or a
// platform that cannot answer: Denied), cached in the preference entry
// "consent_status_AdvertisingIdentifier". A request starts when the object is
// made and whenever the status is read while nothing is cached; a change is
// announced 1 ms after the answer. An answer that has not come after
// kAnswerTimeoutSeconds of real time ends the wait (the status stays what was
// cached, Unknown on a first start); a late answer still counts.
//
// Threading: main thread; the platform answers on the main thread.
// Lifetime: made by the status controller at each start of the consent
// service; answers arriving after it is gone are ignored.

#include <memory>
#include <optional>

#include "privacy/Data/ConsentStatusData.h"

namespace Pelmark::Privacy {

class PlatformAdvertisingIdentifierStatusData final : public Data::IAdvertisingIdentifierStatusData {
public:
    static constexpr double kAnswerTimeoutSeconds = 10;  ///< real seconds, > 0

    PlatformAdvertisingIdentifierStatusData();
    PlatformAdvertisingIdentifierStatusData(const PlatformAdvertisingIdentifierStatusData&) = delete;
    PlatformAdvertisingIdentifierStatusData& operator=(const PlatformAdvertisingIdentifierStatusData&) = delete;

    Engine::Event<ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged_; }
    /// Waits for the running request; true when a status is known afterwards.
    Engine::Task<bool> WaitForInitialization() override;
    /// The cached status; Unknown (and a request, unless one runs) when none is cached.
    ConsentStatus GetConsentStatus() override;
    /// Only warns: the status is the operating system's.
    void SetConsentStatus(ConsentStatus status) override;

    /// Whether a status is cached (no request is started).
    static bool HasCachedStatus();
    /// The cached status, Unknown when none (no request is started).
    static ConsentStatus CachedStatus();

private:
    void Request();
    Engine::Task<void> OnAnswer(int request, bool trackingEnabled);
    void Cache(ConsentStatus status);

    std::optional<Engine::TaskCompletionSource<bool>> askingForAdvertisingIdentifier;
    bool receivedCallback = false;
    Engine::Event<ConsentStatus> consentStatusChanged_;
    int request_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Pelmark::Privacy
