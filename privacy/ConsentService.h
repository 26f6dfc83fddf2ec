#pragma once
// ConsentService: the framework service that holds the player's answer for each
// kind of consent. It asks for missing answers through the consent views named
// in the "consent" configuration node (in the fixed priority order privacy
// policy, analytics, profiling, age, advertising identifier), applies only the
// answers that change a status, raises ConsentStatusChanged for each and saves
// them through the configured status store. Its start asks, without waiting,
// for every Unknown type that a view marked to ask automatically covers.
//
// Asks are serialised per type: an ask that shares a type with one still
// running waits for it and takes its answers for the shared types (so at most
// one popup is on screen and every change is announced once); only the types
// left over are asked again. A view's error ends the whole ask and nothing of
// it is applied. Only registered types implementing IConsentView are used as
// views; any other configured name is logged once and ignored.
//
// Every call the platform journals records the statuses of that moment: the
// service installs its provider in the device's journal when it starts.
//
// Threading: main thread only. Lifetime: created and owned by the service
// facade. An ask in progress holds nothing of the service: when the service is
// destroyed meanwhile, the ask ends with an error and applies nothing.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "privacy/Configuration/ConsentConfigNode.h"
#include "privacy/ConsentJournal.h"
#include "privacy/Data/ConsentStatusController.h"
#include "privacy/IConsentService.h"

namespace Pelmark::Privacy {

class ConsentService final : public CoreService, public virtual IConsentService {
public:
    /// The order in which views ask: age comes before the advertising identifier.
    static constexpr std::array<ConsentType, 5> ConsentPriority{
        ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling, ConsentType::Over16YearsOld,
        ConsentType::AdvertisingIdentifier};

    /// One configured view type and the types it was configured for.
    struct ConsentViewInfo {
        const Engine::TypeInfo* consentViewType = nullptr;
        ConsentType consentType = ConsentType::None;
        /// A new instance of the view type (a new one on every call).
        std::shared_ptr<IConsentView> CreateInstance() const;
    };

    ConsentService();

    Engine::Event<ConsentType, ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged_; }
    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType mask, ConsentStatus status) override;
    Engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType mask) override;
    Engine::Task<ConsentViewResult> OpenConsentManagementAsync() override;

    /// Every type some configured view covers.
    ConsentType SupportedConsentTypes() const { return supportedConsentTypes; }
    /// The views in asking order.
    const std::vector<ConsentViewInfo>& ConsentViews() const { return consentViewsInfo; }
    /// The automatic ask started by the last initialisation (empty before).
    const Engine::Task<void>& AutomaticAsk() const { return automaticAsk_; }
    /// The statuses the platform's call journal records (installed at the start).
    const std::shared_ptr<ConsentJournalProvider>& JournalProvider() const { return journal_; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    struct PendingAsk;
    using Snapshot = std::array<ConsentStatus, 5>;

    void BuildViewList();
    std::optional<ConsentViewInfo> ResolveView(const std::string& typeName, std::vector<ConsentViewInfo>& entries,
                                               std::vector<std::string>& unknownNames);
    Engine::Task<void> AskForConsentAutomatically();
    Engine::Task<ConsentViewResult> RunAsk(ConsentType mask, std::vector<Engine::Task<ConsentViewResult>> earlier);
    Engine::Task<ConsentViewResult> AskViews(ConsentType mask);
    Engine::Task<ConsentViewResult> ShowManagementView();
    Engine::Task<ConsentViewResult> Serialised(ConsentType mask, bool joinEarlier);
    Snapshot TakeSnapshot(const std::shared_ptr<Data::ConsentStatusController>& controller) const;
    std::vector<ConsentState> CurrentStates(const std::shared_ptr<Data::ConsentStatusController>& controller,
                                            ConsentType mask) const;
    /// The answers a view may give: single types of its mask with a defined status.
    static std::vector<ConsentState> ValidAnswers(const ConsentViewResult& result, ConsentType viewMask,
                                                  const std::string& viewName);
    /// Reads every status into the journal's provider.
    void RefreshJournal();
    void ApplyConsentStatusChanges(const std::vector<ConsentState>& answers, const Snapshot& snapshot,
                                   const std::shared_ptr<Data::ConsentStatusController>& controller);

    std::shared_ptr<Configuration::ConsentConfigNode> configNode;
    std::shared_ptr<Data::ConsentStatusController> consentStatusController;
    std::vector<ConsentType> consentTypeValues;
    std::vector<ConsentViewInfo> consentViewsInfo;
    ConsentType supportedConsentTypes = ConsentType::None;
    std::optional<ConsentViewInfo> consentConfigurationView;
    bool hasViewList_ = false;
    Engine::Event<ConsentType, ConsentStatus> consentStatusChanged_;
    std::vector<std::shared_ptr<PendingAsk>> pendingAsks_;
    Engine::Task<void> automaticAsk_;
    std::shared_ptr<ConsentJournalProvider> journal_ = std::make_shared<ConsentJournalProvider>();
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // asks test it after every wait
};

}  // namespace Pelmark::Privacy
