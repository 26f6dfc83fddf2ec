/*
 * Asks the player for consent through configured views, applies the answers to the status
 * controller and announces the changes to listeners and the call journal. The start reads the
 * configuration, creates the controller and builds the view list before it begins the automatic
 * ask. A request passes from AskForConsentAsync through Serialised, which lines it up behind
 * earlier asks that share a type, to AskViews, which shows the views and applies what they
 * answered. The service may be destroyed while a coroutine waits, so each holds a weak pointer to
 * alive_ and tests it before touching members again.
 */
#include "privacy/ConsentService.h"

#include <algorithm>
#include <climits>

#include "core_services/Initialization/Core.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Log.h"
#include "core_services/utility/ReflectionUtility.h"
#include "platform/device/Device.h"

namespace Pelmark::Privacy {

namespace {

constexpr const char* kUnsupportedType = "Unable to ask for consent. Unsupported consent type.";
constexpr const char* kInvalidViewType = "Configuration error. Invalid consent type for view.";
constexpr const char* kNoManagementView = "Configuration consent view is not configured.";
constexpr const char* kStatusesNotReady = "Unable to ask for consent. Consent statuses could not be read in time.";
constexpr const char* kServiceStopped = "Unable to ask for consent. The consent service was destroyed.";

std::size_t IndexOf(ConsentType single) {
    for (std::size_t i = 0; i < kSingleConsentTypes.size(); ++i)
        if (kSingleConsentTypes[i] == single) return i;
    return kSingleConsentTypes.size();
}

// A view ranks by its most urgent type: one holding the types at priority positions 1 and 3 ranks
// 1. A mask with none of the listed types gets INT_MAX and sorts last.
int Rank(ConsentType mask) {
    for (std::size_t i = 0; i < ConsentService::ConsentPriority.size(); ++i)
        if (Contains(mask, ConsentService::ConsentPriority[i])) return static_cast<int>(i);
    return INT_MAX;
}

}  // namespace

/// An ask in progress: later asks sharing a type wait for it and take its answers.
struct ConsentService::PendingAsk {
    ConsentType mask = ConsentType::None;
    Engine::TaskCompletionSource<ConsentViewResult> done;
};

std::shared_ptr<IConsentView> ConsentService::ConsentViewInfo::CreateInstance() const {
    // Gives null when there is no type to create, so callers must test the instance.
    return consentViewType ? Utility::ReflectionUtility::CreateInstanceAs<IConsentView>(consentViewType) : nullptr;
}

ConsentService::ConsentService() {
    for (ConsentType type : kSingleConsentTypes) consentTypeValues.push_back(type);
}

// ---- start and stop ------------------------------------------------------------------

void ConsentService::InitializeService() {
    // A new start builds everything again (nothing is kept from an earlier one).
    configNode.reset();
    consentStatusController.reset();
    hasViewList_ = false;
    auto config = Core::Config();
    // Without the node there is no controller: status reads then give Unknown and SetConsentStatus
    // does nothing.
    if (!config || !config->ContainsKey("consent")) {
        Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", "ConsentConfigNode", "ConsentService");
        return;
    }
    configNode = config->GetDeserializedPropertyTree<Configuration::ConsentConfigNode>("consent");
    // Falls back to a default node, because the steps below dereference configNode unchecked.
    if (!configNode) configNode = std::make_shared<Configuration::ConsentConfigNode>();
    // Keeps a missing list apart from an empty one, which look the same once deserialized. Missing
    // lets the automatic ask consider every type; empty leaves it none.
    hasViewList_ = config->ContainsKey("consent/consentTypeViewConfigurations");

    consentStatusController = std::make_shared<Data::ConsentStatusController>(configNode->consentStatusDataTypeName);
    consentStatusController->ConsentStatusChanged.Add(Engine::Delegate<void(ConsentType, ConsentStatus)>::Keyed(
        this, this, [this](ConsentType type, ConsentStatus status) {
            // The journal is updated before the listeners run, so a native call made by a listener
            // is recorded with the new status.
            journal_->Set(type, status);
            consentStatusChanged_.Invoke(type, status);
        }));
    // Filled before the provider is handed to the device, so that journal entries do not start
    // from the array's initial zeros.
    RefreshJournal();
    ::Platform::Device::Current().journal().SetConsentProvider(journal_);

    // Must come before the automatic ask, which is checked against the supportedConsentTypes
    // computed here.
    BuildViewList();
    automaticAsk_ = AskForConsentAutomatically();
}

// Clearing the supported types makes later requests for a consent type fail as unsupported. The
// controller stays, so statuses can still be read, but its events no longer reach this service;
// the key must match the one used when subscribing. An ask already in AskViews goes on with its
// own copy of the view list.
void ConsentService::DeinitializeService() {
    consentViewsInfo.clear();
    consentConfigurationView.reset();
    supportedConsentTypes = ConsentType::None;
    if (consentStatusController)
        consentStatusController->ConsentStatusChanged.RemoveKey(Engine::DelegateKey::Make(this, this));
}

// Finds the view type for a configured name and returns a copy of its entry, adding an entry with
// an empty mask the first time. An empty name gives nothing without an error. A name that cannot
// serve as a view is logged once per build, however many configurations repeat it, because
// unknownNames remembers it.
std::optional<ConsentService::ConsentViewInfo> ConsentService::ResolveView(const std::string& typeName,
                                                                           std::vector<ConsentViewInfo>& entries,
                                                                           std::vector<std::string>& unknownNames) {
    if (typeName.empty()) return std::nullopt;
    const Engine::TypeInfo* contract = Engine::TypeRegistry::Get<IConsentView>();
    const Engine::TypeInfo* type = Utility::ReflectionUtility::GetTypeIncludingFormerNames(typeName);
    // Only registered, creatable types implementing the view contract are views.
    if (!type || !contract || !type->create || !type->IsAssignableTo(contract)) {
        if (std::find(unknownNames.begin(), unknownNames.end(), typeName) == unknownNames.end()) {
            unknownNames.push_back(typeName);
            Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", "ConsentService", typeName,
                             "ConsentConfigNode");
        }
        return std::nullopt;
    }
    // Compared by type and not by name, so a former name and the current name of one view share an
    // entry.
    for (const auto& entry : entries)
        if (entry.consentViewType == type) return entry;
    entries.push_back(ConsentViewInfo{type, ConsentType::None});
    return entries.back();
}

void ConsentService::BuildViewList() {
    consentViewsInfo.clear();
    consentConfigurationView.reset();
    supportedConsentTypes = ConsentType::None;
    std::vector<ConsentViewInfo> entries;
    std::vector<std::string> unknownNames;
    for (const auto& configuration : configNode->consentTypeViewConfigurations) {
        auto view = ResolveView(configuration.consentViewTypeName, entries, unknownNames);
        if (!view) continue;
        // ResolveView returned a copy, so the type has to be added to the entry in the list
        // itself. Two configurations for different types with the same view end as one entry
        // holding both types, and that view is shown once for them.
        for (auto& entry : entries)
            if (entry.consentViewType == view->consentViewType) entry.consentType |= configuration.consentType;
        // Reached only for views that resolved, so a type whose view is unknown stays unsupported.
        supportedConsentTypes |= configuration.consentType;
    }
    consentViewsInfo = entries;
    // Equal ranks keep their configuration order.
    std::stable_sort(consentViewsInfo.begin(), consentViewsInfo.end(),
                     [](const ConsentViewInfo& a, const ConsentViewInfo& b) { return Rank(a.consentType) < Rank(b.consentType); });
    // Resolved after consentViewsInfo was copied from entries, so a view used only for management
    // never joins the ordinary asks. Sharing unknownNames avoids logging the same bad name twice.
    if (!configNode->consentManagementViewTypeName.empty())
        consentConfigurationView = ResolveView(configNode->consentManagementViewTypeName, entries, unknownNames);
}

// ---- statuses --------------------------------------------------------------------------

ConsentStatus ConsentService::GetConsentStatus(ConsentType type) {
    if (!IsSingleConsentType(type)) {
        Log::WarningFormat("{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
                           "ConsentService", "GetConsentStatus", "consentType");
        return ConsentStatus::Unknown;
    }
    return consentStatusController ? consentStatusController->GetConsentStatus(type) : ConsentStatus::Unknown;
}

void ConsentService::SetConsentStatus(ConsentType mask, ConsentStatus status) {
    if (!consentStatusController) return;
    for (ConsentType type : consentTypeValues)
        if (Contains(mask, type)) consentStatusController->SetConsentStatus(type, status);
    // Reads the statuses back from the controller instead of storing the requested one, so the
    // journal shows what the controller really holds.
    RefreshJournal();
}

void ConsentService::RefreshJournal() {
    for (ConsentType type : consentTypeValues)
        journal_->Set(type, consentStatusController ? consentStatusController->GetConsentStatus(type)
                                                    : ConsentStatus::Unknown);
}

ConsentService::Snapshot ConsentService::TakeSnapshot(
    const std::shared_ptr<Data::ConsentStatusController>& controller) const {
    // The slots follow kSingleConsentTypes, the same order IndexOf uses to look up an old status.
    Snapshot snapshot{};
    for (std::size_t i = 0; i < kSingleConsentTypes.size(); ++i)
        snapshot[i] = controller ? controller->GetConsentStatus(kSingleConsentTypes[i]) : ConsentStatus::Unknown;
    return snapshot;
}

std::vector<ConsentState> ConsentService::CurrentStates(const std::shared_ptr<Data::ConsentStatusController>& controller,
                                                        ConsentType mask) const {
    std::vector<ConsentState> states;
    for (ConsentType type : consentTypeValues)
        if (Contains(mask, type))
            states.push_back({type, controller ? controller->GetConsentStatus(type) : ConsentStatus::Unknown});
    return states;
}

std::vector<ConsentState> ConsentService::ValidAnswers(const ConsentViewResult& result, ConsentType viewMask,
                                                       const std::string& viewName) {
    std::vector<ConsentState> answers;
    ConsentType answered = ConsentType::None;
    for (const ConsentState& state : result.ConsentsStates()) {
        // An answer counts only if it names one single type that the view was shown for, carries a
        // defined status and is the first for that type. If a view shown for one type answers it
        // twice and adds a second type, only the first answer is kept.
        bool valid = IsSingleConsentType(state.ConsentType) && Contains(viewMask, state.ConsentType) &&
                     IsDefinedStatus(state.ConsentStatus) && !Overlaps(answered, state.ConsentType);
        if (!valid) {
            Log::WarningFormat("{0} {1} view {2} answered '{3}' : '{4}', which is not an answer to what it was shown. "
                               "The answer is ignored.",
                               "ConsentService", "AskForConsentAsync", viewName, ToString(state.ConsentType),
                               ToString(state.ConsentStatus));
            continue;
        }
        answered |= state.ConsentType;
        answers.push_back(state);
    }
    return answers;
}

void ConsentService::ApplyConsentStatusChanges(const std::vector<ConsentState>& answers, const Snapshot& snapshot,
                                               const std::shared_ptr<Data::ConsentStatusController>& controller) {
    if (!controller) return;
    bool changed = false;
    for (const ConsentState& answer : answers) {
        // The index is in range because ValidAnswers lets only single types through.
        ConsentStatus old = snapshot[IndexOf(answer.ConsentType)];
        // Compared with the status from before the views were shown: an answer that merely repeats
        // it is no change, and does not overwrite a status that was altered in the meantime.
        if (answer.ConsentStatus == old) continue;
        // Already so (the platform changed the advertising identifier meanwhile, and announced it).
        if (controller->GetConsentStatus(answer.ConsentType) == answer.ConsentStatus) continue;
        Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", "ConsentService",
                        "ApplyConsentStatusChange", ToString(answer.ConsentType), ToString(old),
                        ToString(answer.ConsentStatus));
        controller->SetConsentStatus(answer.ConsentType, answer.ConsentStatus);
        // The holder may refuse (the advertising identifier is the platform's): announce only what holds.
        if (controller->GetConsentStatus(answer.ConsentType) != answer.ConsentStatus) continue;
        journal_->Set(answer.ConsentType, answer.ConsentStatus);
        consentStatusChanged_.Invoke(answer.ConsentType, answer.ConsentStatus);
        changed = true;
    }
    // One save covers all the changes, and none is started when every answer left things as they
    // were.
    if (!changed) return;
    Engine::Task<bool> save = controller->SaveConsentStatuses();
    // The continuation captures the task and not the service, so it may run after the service is
    // gone. IsFaulted is tested first, so Result is read only from a task that did not fault.
    save.ContinueWith([save] {
        if (save.IsFaulted() || !save.Result())
            Log::ErrorFormat("{0} {1} consent statuses could not be saved.", "ConsentService", "ApplyConsentStatusChange");
    });
}

// ---- asks ------------------------------------------------------------------------------

Engine::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType mask) {
    // What remains are the requested types without a view. Asking for two types of which one is
    // configured leaves the other, and the whole request is refused before any view appears. An
    // empty mask passes and ends with no answers.
    ConsentType unsupported = mask & ~supportedConsentTypes;
    if (unsupported != ConsentType::None) {
        Log::ErrorFormat(
            "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. Configure consent "
            "views for missing types in '{4}'.",
            "ConsentService", "AskForConsentAsync", ToString(unsupported), ToString(supportedConsentTypes),
            "ConsentConfigNode");
        co_return ConsentViewResult(std::string(kUnsupportedType));
    }
    co_return co_await Serialised(mask, false);
}

Engine::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
    if (!consentConfigurationView) co_return ConsentViewResult(std::string(kNoManagementView));
    // Running under the full mask makes the management view wait for pending asks of whatever
    // type, and makes asks that start later wait for it.
    co_return co_await Serialised(ConsentType::All, true);
}

// Runs one ask in its turn. It collects the pending asks that overlap it and only then registers
// itself, so it never waits for itself, and with no wait between the two steps a later ask cannot
// miss it. Asks wait only for earlier ones, so they cannot block each other in a circle, and asks
// without a common type run side by side.
Engine::Task<ConsentViewResult> ConsentService::Serialised(ConsentType mask, bool management) {
    std::weak_ptr<int> alive = alive_;
    // The asks before it are awaited through their tasks, which keep none of them alive.
    std::vector<Engine::Task<ConsentViewResult>> earlier;
    for (const auto& pending : pendingAsks_)
        if (Overlaps(pending->mask, mask)) earlier.push_back(pending->done.GetTask());
    auto ask = std::make_shared<PendingAsk>();
    ask->mask = mask;
    pendingAsks_.push_back(ask);

    std::optional<ConsentViewResult> result;
    std::exception_ptr failure;
    try {
        if (management) {
            // The management view always shows; it only waits for the asks before it.
            for (const auto& before : earlier) {
                // A failure of an earlier ask reaches that ask's own caller; here it only means
                // that the wait is over.
                try {
                    (void)co_await before;
                } catch (...) {
                }
            }
            if (alive.expired()) result.emplace(std::string(kServiceStopped));
            else result.emplace(co_await ShowManagementView());
        } else {
            result.emplace(co_await RunAsk(mask, std::move(earlier)));
        }
    } catch (...) {
        // Held back so that the entry is removed and the waiting asks are released before the
        // caller sees the exception.
        failure = std::current_exception();
    }
    // Removed before completion is signalled, so that an ask started in response does not queue
    // behind a finished one. The list belongs to the service and is touched only while that lives;
    // `ask` is owned by this coroutine.
    if (!alive.expired()) std::erase(pendingAsks_, ask);
    if (failure) {
        ask->done.TrySetException(failure);
        std::rethrow_exception(failure);
    }
    // Copies the result for the waiting asks, so it has to come before the move below.
    ask->done.TrySetResult(*result);
    co_return std::move(*result);
}

// Reuses what earlier asks answered and shows views only for the rest. If an ask for types A and B
// is running and one for B and C arrives, the second waits, takes the answer for B and asks only
// for C.
Engine::Task<ConsentViewResult> ConsentService::RunAsk(ConsentType mask, std::vector<Engine::Task<ConsentViewResult>> earlier) {
    if (earlier.empty()) co_return co_await AskViews(mask);
    std::weak_ptr<int> alive = alive_;
    // Take the answers of the asks that ran first for the types they share with this one.
    ConsentType answered = ConsentType::None;
    std::vector<ConsentState> answers;
    for (const auto& before : earlier) {
        ConsentViewResult result = co_await before;
        // An error in an earlier ask also ends this one, without showing a view of its own.
        if (result.Error()) co_return result;
        for (const ConsentState& state : result.ConsentsStates())
            if (Overlaps(mask, state.ConsentType) && !Overlaps(answered, state.ConsentType)) {
                answers.push_back(state);
                answered |= state.ConsentType;
            }
    }
    // A shared type that the earlier asks left without a valid answer is still in the rest, so the
    // player is asked for it here.
    ConsentType rest = mask & ~answered;
    if (rest == ConsentType::None) co_return ConsentViewResult(std::move(answers));
    if (alive.expired()) co_return ConsentViewResult(std::string(kServiceStopped));
    ConsentViewResult own = co_await AskViews(rest);
    if (own.Error()) co_return own;
    answers.insert(answers.end(), own.ConsentsStates().begin(), own.ConsentsStates().end());
    co_return ConsentViewResult(std::move(answers));
}

Engine::Task<ConsentViewResult> ConsentService::AskViews(ConsentType mask) {
    // Nothing of the service is held across a wait (see the header): `alive` tells
    // whether it is still there when the wait ends.
    std::weak_ptr<int> alive = alive_;
    // A copy, because stopping or restarting the service replaces the list while a view is on
    // screen.
    const auto views = consentViewsInfo;
    if (consentStatusController) {
        Engine::Task<bool> ready = consentStatusController->WaitForInitialization();
        bool statusesReady = co_await ready;
        if (alive.expired()) co_return ConsentViewResult(std::string(kServiceStopped));
        if (!statusesReady) {
            Log::WarningFormat("{0} {1} consent statuses could not be read in time; nothing was asked.",
                               "ConsentService", "AskForConsentAsync");
            co_return ConsentViewResult(std::string(kStatusesNotReady));
        }
    }
    // Taken only after the controller reported ready, as a status read earlier might not have been
    // loaded yet.
    Snapshot snapshot = TakeSnapshot(consentStatusController);
    std::vector<ConsentState> collected;
    for (const ConsentViewInfo& view : views) {
        // One shared type is enough for a view to be shown, and it is then shown for all its
        // configured types. The result can therefore hold types that the caller did not name.
        if (!Overlaps(view.consentType, mask)) continue;
        const std::string viewName = view.consentViewType->fullName;
        Log::InfoFormat("{0} {1} for type {2} using view {3}.", "ConsentService", "AskForConsentAsync",
                        ToString(view.consentType), viewName);
        std::shared_ptr<IConsentView> instance = view.CreateInstance();
        // A view that could not be created counts as supporting nothing and so ends in the same
        // configuration error.
        ConsentType supported = instance ? instance->SupportedConsentTypes() : ConsentType::None;
        if (!Contains(supported, view.consentType)) {
            Log::ErrorFormat(
                "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' failed. Fix "
                "configuration in '{5}'.",
                "ConsentService", "AskForConsentAsync", viewName, ToString(mask & ~supported), ToString(mask),
                "ConsentConfigNode");
            co_return ConsentViewResult(std::string(kInvalidViewType));
        }
        ConsentViewResult result = co_await instance->Show(CurrentStates(consentStatusController, view.consentType));
        if (alive.expired()) co_return ConsentViewResult(std::string(kServiceStopped));
        Log::Info([&] {
            std::string text = "ConsentService AskForConsentAsync for type " + ToString(view.consentType) +
                               " using view " + viewName + ". Result is ";
            if (result.Error()) return text + "an error: '" + *result.Error() + "'.";
            for (const ConsentState& state : result.ConsentsStates())
                text += "\n" + ToString(state.ConsentType) + " : " + ToString(state.ConsentStatus);
            return text;
        });
        // Leaving here drops the answers collected from the views before this one: they are
        // neither stored nor announced.
        if (result.Error()) co_return result;
        std::vector<ConsentState> answers = ValidAnswers(result, view.consentType, viewName);
        collected.insert(collected.end(), answers.begin(), answers.end());
    }
    // Applied once, after the last view has answered, so an ask takes effect as a whole or not at
    // all.
    ApplyConsentStatusChanges(collected, snapshot, consentStatusController);
    co_return ConsentViewResult(std::move(collected));
}

Engine::Task<ConsentViewResult> ConsentService::ShowManagementView() {
    std::weak_ptr<int> alive = alive_;
    const auto view = consentConfigurationView;
    // Tested again although the caller did so, because the service may have been stopped while
    // this request waited its turn.
    if (!view) co_return ConsentViewResult(std::string(kNoManagementView));
    std::shared_ptr<IConsentView> instance = view->CreateInstance();
    if (!instance) co_return ConsentViewResult(std::string(kNoManagementView));
    // Fixes the old statuses before the view opens, so that only real changes are applied and
    // announced afterwards.
    Snapshot snapshot = TakeSnapshot(consentStatusController);
    ConsentViewResult result = co_await instance->Show(CurrentStates(consentStatusController, ConsentType::All));
    if (alive.expired()) co_return ConsentViewResult(std::string(kServiceStopped));
    if (!result.Error())
        ApplyConsentStatusChanges(ValidAnswers(result, ConsentType::All, view->consentViewType->fullName), snapshot,
                                  consentStatusController);
    co_return result;
}

Engine::Task<void> ConsentService::AskForConsentAutomatically() {
    std::weak_ptr<int> alive = alive_;
    Log::InfoFormat("{0} {1}", "ConsentService", "AskForConsentAutomatically");
    // No value means no restriction, while an empty mask means that nothing may be asked
    // automatically.
    std::optional<ConsentType> candidates;
    if (hasViewList_) {
        candidates = ConsentType::None;
        for (const auto& configuration : configNode->consentTypeViewConfigurations)
            if (configuration.askForConsentAutomatically && !configuration.consentViewTypeName.empty())
                *candidates |= configuration.consentType;
    }
    if (consentStatusController) {
        Engine::Task<bool> ready = consentStatusController->WaitForInitialization();
        (void)co_await ready;
        if (alive.expired()) co_return;
    }
    ConsentType ask = ConsentType::None;
    for (ConsentType type : consentTypeValues) {
        ConsentStatus status =
            consentStatusController ? consentStatusController->GetConsentStatus(type) : ConsentStatus::Unknown;
        // For example, with two Unknown types of which only one is marked for automatic asking,
        // just that one is added; a type already answered is left alone.
        if (status == ConsentStatus::Unknown && (!candidates || Contains(*candidates, type))) ask |= type;
    }
    // One request for all the types lets the views follow each other in priority order. The result
    // can be dropped because AskViews has already applied the answers.
    if (ask != ConsentType::None) (void)co_await AskForConsentAsync(ask);
}

}  // namespace Pelmark::Privacy
