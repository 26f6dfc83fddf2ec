/*
 * Registers the privacy library's enums, interfaces, classes and configuration fields under text
 * names, so that the engine can reach them by string. RegisterPrivacyTypes runs
 * RegisterConsentServiceTypes first, because the stores and views it adds name the interfaces
 * registered there. It also hooks the runtime reset, so that the stored device locale does not
 * outlive a reset.
 */
#include "privacy/PrivacyTypes.h"

#include "core_services/Initialization/CoreService.h"
#include "engine/core/TypeRegistry.h"
#include "privacy/ConsentService.h"
#include "privacy/Data/DataServiceConsentStatusData.h"
#include "privacy/Data/PlatformAdvertisingIdentifierStatusData.h"
#include "privacy/Data/PreferencesConsentStatusData.h"
#include "privacy/Locale/SystemLocaleProvider.h"
#include "privacy/Views/AdvertisingIdentifierConsentView.h"
#include "privacy/Views/PrivacyPolicyView.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/runtime/Runtime.h"

namespace Pelmark::Privacy {

using Engine::TypeRegistry;

void RegisterConsentServiceTypes() {
    // None and All are registered beside the single types, so a mask has a name here as well as
    // one type.
    TypeRegistry::Enum<ConsentType>("Pelmark.Privacy.ConsentType",
                                    {{"None", ConsentType::None},
                                     {"PrivacyPolicy", ConsentType::PrivacyPolicy},
                                     {"Analytics", ConsentType::Analytics},
                                     {"Profiling", ConsentType::Profiling},
                                     {"AdvertisingIdentifier", ConsentType::AdvertisingIdentifier},
                                     {"Over16YearsOld", ConsentType::Over16YearsOld},
                                     {"All", ConsentType::All}});
    TypeRegistry::Enum<ConsentStatus>(
        "Pelmark.Privacy.ConsentStatus",
        {{"Unknown", ConsentStatus::Unknown}, {"Granted", ConsentStatus::Granted}, {"Denied", ConsentStatus::Denied}});
    // These three interfaces are the ones that the stores and views in RegisterPrivacyTypes
    // declare with Implements.
    TypeRegistry::Interface<IConsentView>("Pelmark.Privacy.IConsentView");
    TypeRegistry::Interface<Data::IConsentStatusData>("Pelmark.Privacy.Data.IConsentStatusData");
    TypeRegistry::Interface<Data::IAdvertisingIdentifierStatusData>("Pelmark.Privacy.Data.IAdvertisingIdentifierStatusData");

    using Configuration::ConsentConfigNode;
    using Configuration::ConsentTypeViewConfiguration;
    // The quoted key is given separately from the member pointer, so renaming a C++ member does
    // not change the key. Changing the key does, and data written with the old one would no longer
    // match.
    TypeRegistry::Class<ConsentTypeViewConfiguration>("Pelmark.Privacy.Configuration.ConsentTypeViewConfiguration")
        .Field<&ConsentTypeViewConfiguration::consentType>("consentType")
        .Field<&ConsentTypeViewConfiguration::consentViewTypeName>("consentViewTypeName")
        .Field<&ConsentTypeViewConfiguration::askForConsentAutomatically>("askForConsentAutomatically");
    TypeRegistry::Class<ConsentConfigNode>("Pelmark.Privacy.Configuration.ConsentConfigNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&ConsentConfigNode::consentTypeViewConfigurations>("consentTypeViewConfigurations")
        .Field<&ConsentConfigNode::consentManagementViewTypeName>("consentManagementViewTypeName")
        .Field<&ConsentConfigNode::consentStatusDataTypeName>("consentStatusDataTypeName")
        .Field<&ConsentConfigNode::maskAdvertisingIdentifierValueWhenNotRequired>(
            "maskAdvertisingIdentifierValueWhenNotRequired");

    // The attribute sits on the interface and not on ConsentService, in line with callers that ask
    // Core::GetService for IConsentService.
    TypeRegistry::Interface<IConsentService>("Pelmark.Privacy.IConsentService")
        .Implements<ICoreService>()
        .Attribute(Initialization::ServiceIdentifyingTypeAttribute{});
    TypeRegistry::Class<ConsentService>("Pelmark.Privacy.ConsentService")
        .Base<CoreService>()
        .Implements<IConsentService>();
}

void RegisterPrivacyTypes() {
    // Runs again here even when the service scan has already called it, so this function does not
    // depend on that earlier call.
    RegisterConsentServiceTypes();
    // Two stores implement the same interface: this one writes to the preference store, the next
    // one goes through the data service.
    TypeRegistry::Class<Data::PreferencesConsentStatusData>("Pelmark.Privacy.Data.PreferencesConsentStatusData")
        .Implements<Data::IConsentStatusData>();
    TypeRegistry::Class<Data::DataServiceConsentStatusData>("Pelmark.Privacy.Data.DataServiceConsentStatusData")
        .Implements<Data::IConsentStatusData>();
    // The registered name has no Data part, since the class lives in Pelmark::Privacy although its
    // interface is in the Data namespace. It serves a single consent type and therefore implements
    // a different interface from the two stores above.
    TypeRegistry::Class<PlatformAdvertisingIdentifierStatusData>("Pelmark.Privacy.PlatformAdvertisingIdentifierStatusData")
        .Implements<Data::IAdvertisingIdentifierStatusData>();

    // The two views divide the single types between them: this one supports the policy, analytics,
    // profiling and age types, the next one the advertising identifier.
    TypeRegistry::Class<PrivacyPolicyView>("Pelmark.Privacy.PrivacyPolicyView").Implements<IConsentView>();
    TypeRegistry::Class<AdvertisingIdentifierConsentView>("Pelmark.Privacy.AdvertisingIdentifierConsentView")
        .Implements<IConsentView>();
    // The method is registered by name because the popup's close message arrives as text at the
    // proxy object. It raises PopupClosed, which lets a waiting PrivacyPolicyView::Show continue.
    TypeRegistry::Class<PrivacyPolicyViewController>("Pelmark.Privacy.PrivacyPolicyViewController")
        .Base<Engine::MonoBehaviour>()
        .Method<&PrivacyPolicyViewController::NativePopupClosed>("NativePopupClosed");
    // The element type of localizedUrls in the node below. ChooseUrls compares isoLanguageCode as
    // written with a lower-case language, so "pt" can match and "PT" cannot.
    TypeRegistry::Class<LocalizedPrivacyPolicyUrls>("Pelmark.Privacy.LocalizedPrivacyPolicyUrls")
        .Field<&LocalizedPrivacyPolicyUrls::isoLanguageCode>("isoLanguageCode")
        .Field<&LocalizedPrivacyPolicyUrls::privacyPolicyUrl>("privacyPolicyUrl")
        .Field<&LocalizedPrivacyPolicyUrls::termsOfServiceUrl>("termsOfServiceUrl");
    // PrivacyPolicyView::Show reads this node and uses a default-constructed one when the
    // configuration has none. The title, content, labels and cancel message may be localization
    // keys or plain text; the addresses are passed on untranslated.
    TypeRegistry::Class<PrivacyPolicyViewConfigNode>("Pelmark.Privacy.PrivacyPolicyViewConfigNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&PrivacyPolicyViewConfigNode::termsOfServiceUrl>("termsOfServiceUrl")
        .Field<&PrivacyPolicyViewConfigNode::privacyPolicyUrl>("privacyPolicyUrl")
        .Field<&PrivacyPolicyViewConfigNode::localizedUrls>("localizedUrls")
        .Field<&PrivacyPolicyViewConfigNode::companyIndex>("companyIndex")
        .Field<&PrivacyPolicyViewConfigNode::pauseEngineWhenDisplayingPopup>("pauseEngineWhenDisplayingPopup")
        .Field<&PrivacyPolicyViewConfigNode::popupTitle>("popupTitle")
        .Field<&PrivacyPolicyViewConfigNode::popupContent>("popupContent")
        .Field<&PrivacyPolicyViewConfigNode::privacyPolicyButtonLabel>("privacyPolicyButtonLabel")
        .Field<&PrivacyPolicyViewConfigNode::termsOfServiceButtonLabel>("termsOfServiceButtonLabel")
        .Field<&PrivacyPolicyViewConfigNode::acknowledgeButtonLabel>("acknowledgeButtonLabel")
        .Field<&PrivacyPolicyViewConfigNode::cancelMessage>("cancelMessage");

    // The device locale is read again after a reset of the runtime.
    static const char resetTag = 0;
    auto& onReset = Engine::Runtime::OnReset();
    // Removing the key first keeps a single handler: after two registrations one Reset runs per
    // runtime reset, not two. The address of resetTag is the key; its value has no meaning.
    onReset.RemoveKey(Engine::DelegateKey::Make(&resetTag, &resetTag));
    // Reset only empties the slots. Until Initialize runs again, a read gives the invariant
    // culture and the runtime's region.
    onReset.Add(Engine::Delegate<void()>::Keyed(&resetTag, &resetTag, [] { SystemLocaleProvider::Reset(); }));
}

}  // namespace Pelmark::Privacy
