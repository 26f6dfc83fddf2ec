/*
 * Describes the localization components and records to the engine's type registry, giving each a
 * name, its base or interface where it has one, and the fields to expose. The single function goes
 * from the observer interface and the plain records to the types that use them. The registered
 * names are plain strings, so renaming a C++ type or member does not change them. Fields are bound
 * through member pointers, so a removed member stops the build, while a new one stays unregistered
 * until a line is added here.
 */
#include "core_services/Localization/LocalizationTypes.h"

#include "core_services/Localization/LocalizedLabel.h"
#include "core_services/Localization/LocalizedLabelController.h"
#include "core_services/Localization/LocalizedText.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Localization {

void RegisterLocalizationTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Interface<ILanguageChangeObserver>("Pelmark.Localization.ILanguageChangeObserver");
    TypeRegistry::Class<LocalizedEntry>("Pelmark.Localization.LocalizedEntry")
        .Field<&LocalizedEntry::isValueLocalizedStringKey>("isValueLocalizedStringKey")
        .Field<&LocalizedEntry::localizedStringKey>("localizedStringKey")
        .Field<&LocalizedEntry::rawString>("rawString");
    TypeRegistry::Class<LocalizedText>("Pelmark.Localization.LocalizedText")
        .Field<&LocalizedText::entry>("entry")
        .Field<&LocalizedText::parameters>("parameters");
    TypeRegistry::Class<LocalizedTextComponent>("Pelmark.Localization.LocalizedTextComponent")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILanguageChangeObserver>()
        .Field<&LocalizedTextComponent::localizedText>("localizedText");
    // Only the setter's own field is listed; localizedText and the observer interface are declared
    // on the entry of its base, LocalizedTextComponent.
    TypeRegistry::Class<LocalizedTextSetter>("Pelmark.Localization.LocalizedTextSetter")
        .Base<LocalizedTextComponent>()
        .Field<&LocalizedTextSetter::localizationKey>("localizationKey");

    using Internal::LocalizedLabelController;
    // Each enumerator is paired with its name by hand, so a new WrapMode value needs a pair here
    // to be known by name.
    TypeRegistry::Enum<Internal::WrapMode>("Pelmark.Localization.Internal.WrapMode",
                                           {{"NotAllowed", Internal::WrapMode::NotAllowed},
                                            {"Allowed", Internal::WrapMode::Allowed}});
    TypeRegistry::Class<LocalizedLabelController>("Pelmark.Localization.Internal.LocalizedLabelController")
        .Implements<ILanguageChangeObserver>()
        .Field<&LocalizedLabelController::wrapMode>("wrapMode")
        .Field<&LocalizedLabelController::useNonLocalizedTextInput>("useNonLocalizedTextInput")
        .Field<&LocalizedLabelController::nonLocalizedText>("nonLocalizedText")
        .Field<&LocalizedLabelController::useLanguageFontForNonLocalized>("useLanguageFontForNonLocalized")
        .Field<&LocalizedLabelController::localizedStringKey>("localizedStringKey")
        .Field<&LocalizedLabelController::parameters>("parameters")
        .Field<&LocalizedLabelController::maxWrapLines>("maxWrapLines")
        .Field<&LocalizedLabelController::caseFormat>("caseFormat");
    // This entry names no observer interface. LocalizedLabelController, exposed through the
    // `controller` field, is the one registered as an ILanguageChangeObserver.
    TypeRegistry::Class<LocalizedLabel>("Pelmark.Localization.LocalizedLabel")
        .Base<Engine::MonoBehaviour>()
        .Field<&LocalizedLabel::controller>("controller")
        .Field<&LocalizedLabel::resize>("resize")
        .Field<&LocalizedLabel::lineSpacing>("lineSpacing");
}

}  // namespace Pelmark::Localization
