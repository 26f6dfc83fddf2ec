/*
 * Turns string keys into text in the active or a named language, switches that language, and
 * checks whether fonts can draw its strings. The string getters end in Lookup, which reads the raw
 * translations branch kept from the start and still fills the result when nothing is found.
 * Languages are matched by name without regard to case, and a switch ends with the service's own
 * shared instance as the active one. Until InitializeService has run there are no languages, so
 * look-ups hand back the key. Observers are held as raw pointers that the service does not own, so
 * each must unregister before it is destroyed.
 */
#include "core_services/Localization/LocalizationService.h"

#include <algorithm>
#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/Localization/BidiReorderer.h"
#include "core_services/Localization/DeviceLocale.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/serialization/Json.h"
#include "core_services/utility/Utf8.h"
#include "engine/runtime/Application.h"
#include "engine/data/Resources.h"

namespace Pelmark::Localization {
namespace {

constexpr const char* kShapingDataPath = "Localization/bidiShapingData";
constexpr const char* kNullLanguageMessage =
    "Language to set is null, or the used language identifier is incorrect and the language is not defined in Config";

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which bytes of non-ASCII UTF-8 text would give where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

BidiData ReadShapingData(const std::string& text) {
    auto tree = Serialization::Json::Json::GetPropertyTreeFromJson(text);
    BidiData data;
    if (auto decomposition = tree->ContainsPropertyTreeKey("decomMapping") ? tree->GetPropertyTree("decomMapping") : nullptr)
        for (const PropertyTree::Leaf& leaf : decomposition->Leaves()) {
            auto code = Engine::ParseInvariantInt(leaf.Key());
            // The map is keyed by 16-bit values, so the range is checked before the cast: 65536
            // would otherwise wrap to 0 and overwrite that entry. A bad key costs one warning and
            // the rest of the table still loads.
            if (code && *code >= 0 && *code <= 0xFFFF) data.decomposition[static_cast<std::uint16_t>(*code)] = leaf.Value();
            else Log::WarningFormat("Could not parse {0} to char", leaf.Key());
        }
    if (auto composition = tree->ContainsPropertyTreeKey("composeMapping") ? tree->GetPropertyTree("composeMapping") : nullptr)
        for (const PropertyTree::Leaf& leaf : composition->Leaves()) data.composition[leaf.Key()] = leaf.Value();
    return data;
}

}  // namespace

// ---- start and stop -------------------------------------------------------------

void LocalizationService::InitializeService(std::function<void(bool)> done) {
    LoadShapingData();
    auto config = Core::Config();
    node_ = config ? config->GetDeserializedPropertyTree<Configuration::LocalizationConfigNode>("localization") : nullptr;
    // Without a configuration service or node, the defaults of LocalizationConfigNode apply, so
    // the service still has English as its one language. With no translations branch, look-ups
    // then return their keys.
    if (!node_) node_ = std::make_shared<Configuration::LocalizationConfigNode>();
    const char* branch = "localization/languageTranslationsCollection";
    translations_ = config && config->ContainsPropertyTreeKey(branch) ? config->GetPropertyTree(branch) : nullptr;
    languages_.clear();
    // Unsupported languages stay in node_ but not in languages_. GetLanguage uses the difference
    // to tell "configured but unsupported" from "unknown".
    for (const auto& language : node_->languages)
        if (language.isSupported) languages_.push_back(std::make_shared<Language>(language));
    if (!node_->languages.empty()) ChooseInitialLanguage();
    done(true);
}

void LocalizationService::LoadShapingData() {
    auto* resource = Engine::Resources::LoadText(kShapingDataPath);
    if (!resource) {
        Log::ErrorFormat("The bidi shaping data resource is missing (resource path '{0}').", kShapingDataPath);
        return;
    }
    // A parse failure is logged and not passed on, so broken shaping data cannot stop the start.
    // SetShapingData is reached only once the whole text has been read, so a half-read table is
    // not installed.
    try {
        BidiReorderer::SetShapingData(ReadShapingData(resource->text()));
    } catch (const std::exception& e) {
        Log::Error(std::string("Could not read the bidi shaping data: ") + e.what());
    }
}

void LocalizationService::ChooseInitialLanguage() {
    const std::string initial =
        node_->forceDefaultLanguage ? node_->defaultLanguage : Platform::DeviceLocale::SystemLanguageName();
    Log::InfoFormat("Resolved initial language identifier: '{0}'.", initial);

    if (auto data = Core::Data()) activeLanguageProperty_ = data->GetProperty("localeLang", initial, data->DefaultLocalContainerKey());
    // The in-memory property keeps the steps below free of null checks when there is no data
    // service or it returns no property.
    if (!activeLanguageProperty_) activeLanguageProperty_ = std::make_shared<SmartProperty<std::string>>(initial);
    Log::InfoFormat("Language identifier after save: '{0}'.", activeLanguageProperty_->Value());

    // The value held by the property, not `initial`, is what gets checked, since the two can
    // differ. GetLanguage logs an error for an unknown name, so a start that recovers through the
    // fallback can still leave errors in the log.
    if (!GetLanguage(activeLanguageProperty_->Value())) {
        std::string fallback = node_->defaultLanguage;
        // The default is replaced only if it is unusable as well. If languages_ is empty, the
        // default name is kept, the look-up below fails again, and the start ends with an error in
        // the log and no language set by this method.
        if (!GetLanguage(fallback) && !languages_.empty()) {
            auto english = std::find_if(languages_.begin(), languages_.end(), [](const LanguagePtr& l) {
                return Lower(l->Name()).find("english") != std::string::npos;
            });
            fallback = (english != languages_.end() ? *english : languages_.front())->Name();
        }
        activeLanguageProperty_->SetValue(fallback);
        Log::InfoFormat("Language identifier after fallback: '{0}'.", activeLanguageProperty_->Value());
    }

    const std::string chosen = activeLanguageProperty_->Value();
    Log::InfoFormat("Starting localization with language identifier '{0}'.", chosen);
    if (auto language = GetLanguage(chosen)) SetActiveLanguage(language);
    else Log::Error(kNullLanguageMessage);
}

void LocalizationService::DeinitializeService(std::function<void()> done) {
    std::vector<ILanguageChangeObserver*> copy;
    {
        // The copy is needed because UnregisterILanguageChangeObserver takes this non-recursive
        // mutex itself and erases from observers_. An observer already removed by another one's
        // callback is not told a second time.
        std::lock_guard lock(observersMutex_);
        copy = observers_;
    }
    for (auto* observer : copy) UnregisterILanguageChangeObserver(observer);
    done();
}

// ---- languages ------------------------------------------------------------------

LanguagePtr LocalizationService::GetLanguage(const std::string& name) const {
    // The configured list is searched first, and its first match decides: if that entry is
    // unsupported the result is null, even if a later entry has the same name. Callers must be
    // ready for null.
    if (node_)
        for (const auto& configured : node_->languages) {
            if (!SameName(configured.name, name)) continue;
            if (!configured.isSupported) {
                Log::InfoFormat("Language `{0}` is in config, but is unsupported.", configured.name);
                return nullptr;
            }
            for (const auto& usable : languages_)
                if (SameName(usable->Name(), name)) return usable;
        }
    Log::ErrorFormat("There's no language with identifier: '{0}' in the Localization Config.", name);
    return nullptr;
}

std::vector<std::string> LocalizationService::GetAllLanguageNames() const {
    std::vector<std::string> names;
    for (const auto& language : languages_) names.push_back(language->Name());
    return names;
}

void LocalizationService::SetActiveLanguage(Platform::SystemLanguage systemLanguage) {
    SetActiveLanguage(Platform::SystemLanguageName(systemLanguage));
}

// An unknown or unsupported name becomes null here and is reported by the null check of the
// LanguagePtr overload. The SystemLanguage overload takes the same path.
void LocalizationService::SetActiveLanguage(const std::string& name) { SetActiveLanguage(GetLanguage(name)); }

void LocalizationService::SetActiveLanguage(LanguagePtr language) {
    if (!language) {
        Exceptions::Throw(std::invalid_argument(std::string(kNullLanguageMessage) + " (Parameter 'language')"));
        return;
    }
    // Setting the language that is already active does nothing: no save, no observer calls and no
    // event.
    if (activeLanguage_ && SameName(activeLanguage_->Name(), language->Name())) return;
    auto usable = std::find_if(languages_.begin(), languages_.end(),
                               [&](const LanguagePtr& l) { return SameName(l->Name(), language->Name()); });
    if (usable == languages_.end()) {
        Log::ErrorFormat("Attempting to set language '{0}' but it is not defined in Config", language->Name());
        return;
    }
    // The service's own instance is stored, not the one passed in. A caller may therefore pass a
    // Language it built itself, and only its name counts.
    activeLanguage_ = *usable;
    // Saved before anyone is notified, so a callback that reads the property sees the new name.
    if (activeLanguageProperty_) activeLanguageProperty_->SetValue(activeLanguage_->Name());

    std::vector<ILanguageChangeObserver*> snapshot;
    {
        // Observers that register during the round are not in the snapshot and are not called for
        // this change.
        std::lock_guard lock(observersMutex_);
        snapshot = observers_;
    }
    for (auto* observer : snapshot) {
        // An observer unregistered by an earlier one in this round is skipped.
        std::unique_lock lock(observersMutex_);
        bool stillRegistered = std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
        lock.unlock();
        // activeLanguage_ is read afresh for each observer. If a callback switches the language
        // again, the rest of this round receives the newer one, after having been notified of it
        // by the inner call.
        if (stillRegistered) observer->OnLanguageChanged(*activeLanguage_);
    }
    // The argument is a temporary that lives only until Invoke returns, so a handler that needs
    // the language later must copy the pointer, not keep the reference.
    languageChanged_.Invoke(GetLanguage(activeLanguage_->Name()));
}

// ---- look-up --------------------------------------------------------------------

std::shared_ptr<PropertyTree> LocalizationService::LanguageBranch(const std::string& languageName) const {
    const std::string key = Lower(languageName);
    // Null stands for "no strings for this language"; Lookup treats it as a missing key and
    // GetAllStrings as an empty list.
    if (!translations_ || !translations_->ContainsPropertyTreeKey(key)) return nullptr;
    return translations_->GetPropertyTree(key);
}

bool LocalizationService::Lookup(const std::string& key, const ILanguage* language, std::string& text,
                                 const char* operation) const {
    // With debug information on, a missing "menu.start" in French yields "key not found in lang
    // French / menu.start"; with it off, the text is just "menu.start". Either way the result is
    // false, so the return value, not the text, tells whether a translation was found.
    const bool debug = node_ && node_->returnDebugInfoInLocalizedStrings;
    if (key.empty()) {
        text = debug ? "key is empty" : "";
        return false;
    }
    if (!language) {
        Log::WarningFormat("Language passed to '{0}' is null.", operation);
        text = debug ? "language is null / " + key : key;
        return false;
    }
    // Only the presence of the key counts, so an entry with an empty value is a successful look-up
    // that gives an empty text.
    if (auto branch = LanguageBranch(language->Name()); branch && branch->ContainsPropertyKey(key)) {
        text = branch->GetLeaf(key)->Value();
        return true;
    }
    // Misses are logged only while the application is playing; the returned text is the same in
    // both cases.
    if (Engine::Application::isPlaying())
        Log::WarningFormat("Key '{0}' not found in localization data for '{1}'", key, language->Name());
    text = debug ? "key not found in lang " + language->Name() + " / " + key : key;
    return false;
}

bool LocalizationService::TryGetString(const std::string& key, const ILanguage* language, std::string& text) const {
    return Lookup(key, language, text, "TryGetString");
}
bool LocalizationService::TryGetString(const std::string& key, const std::string& languageName,
                                       std::string& text) const {
    // An unknown name gives null, which Lookup turns into the key and false. The local pointer
    // keeps the language alive while the raw pointer is in use.
    auto language = GetLanguage(languageName);
    return TryGetString(key, language.get(), text);
}
bool LocalizationService::TryGetString(const std::string& key, std::string& text) const {
    return TryGetString(key, activeLanguage_.get(), text);
}

bool LocalizationService::TryGetStringFormat(const std::string& key, std::string& text,
                                             const FormatArgs& values) const {
    if (!Lookup(key, activeLanguage_.get(), text, "TryGetStringFormat")) return false;
    try {
        // Format finishes before the assignment, so if it throws, `text` still holds the
        // unformatted translation. The method then returns true, because true means the key was
        // found, not that formatting worked.
        text = Engine::Format(text, values);
    } catch (const std::exception& e) {
        Log::WarningFormat("Text of key '{0}' could not be formatted: {1}", key, e.what());
    }
    return true;
}

std::string LocalizationService::GetString(const std::string& key) const {
    std::string text;
    // The result flag is dropped on purpose of the signature: on a miss the caller receives the
    // key or the debug text and cannot tell it from a translation.
    TryGetString(key, text);
    return text;
}
std::string LocalizationService::GetString(const std::string& key, const std::string& languageName) const {
    std::string text;
    TryGetString(key, languageName, text);
    return text;
}
std::string LocalizationService::GetString(const std::string& key, const ILanguage* language) const {
    std::string text;
    TryGetString(key, language, text);
    return text;
}
std::string LocalizationService::GetStringFormat(const std::string& key, const FormatArgs& values) const {
    std::string text;
    TryGetStringFormat(key, text, values);
    return text;
}

std::vector<std::pair<std::string, std::string>> LocalizationService::GetAllStrings(const ILanguage* language) const {
    std::vector<std::pair<std::string, std::string>> all;
    // A null language or one without translations gives an empty list, not an error.
    // FontSupportsLanguage relies on this and accepts a font when there is nothing to check.
    if (auto branch = language ? LanguageBranch(language->Name()) : nullptr)
        for (const PropertyTree::Leaf& leaf : branch->Leaves()) all.emplace_back(leaf.Key(), leaf.Value());
    return all;
}
std::vector<std::pair<std::string, std::string>> LocalizationService::GetAllStrings() const {
    return GetAllStrings(activeLanguage_.get());
}
std::vector<std::pair<std::string, std::string>> LocalizationService::GetAllLocales(const std::string& name) const {
    auto language = GetLanguage(name);
    return GetAllStrings(language.get());
}
std::vector<std::pair<std::string, std::string>> LocalizationService::GetAllLocales() const { return GetAllStrings(); }

// ---- right to left --------------------------------------------------------------

std::string LocalizationService::ApplyBiDi(const std::string& text) const {
    // U+200F is the right-to-left mark. It is put in front only of text that starts right to left,
    // before the text goes to the reorderer; other text is passed on unchanged. The overload with
    // a language ignores it, since the text alone decides.
    const std::string marked = BidiReorderer::StartsRightToLeft(text) ? "\u200F" + text : text;
    return BidiReorderer::LogicalToVisual(marked);
}
std::string LocalizationService::ApplyBiDi(const std::string& text, const ILanguage*) const { return ApplyBiDi(text); }

// ---- fonts ----------------------------------------------------------------------

bool LocalizationService::ValidateFont(const FontPtr& font, const std::string& languageName) {
    auto language = GetLanguage(languageName);
    // An unknown language name arrives as null and is reported there as an invalid argument.
    return FontSupportsLanguage(font, language.get());
}

FontPtr LocalizationService::ValidateFontForCurrentLanguage(const FontPtr& font) {
    // DefaultFont() is returned without being checked against the language.
    return FontSupportsLanguage(font, activeLanguage_.get()) ? font : DefaultFont();
}

bool LocalizationService::FontSupportsLanguage(const FontPtr& font, const ILanguage* language) {
    if (!language) {
        Exceptions::Throw(std::invalid_argument("Language cannot be null (Parameter 'language')"));
        return false;
    }
    if (!font) {
        Exceptions::Throw(std::invalid_argument("Font to validate cannot be null (Parameter 'font')"));
        return false;
    }
    // Exclusions from the configuration come before the cache and are not recorded in it. Font and
    // language names must match exactly here, letter case included, unlike in GetLanguage.
    if (node_)
        for (const auto& configuration : node_->fontsConfiguration)
            if (configuration.fontName == font->Name() &&
                std::any_of(configuration.unsupportedLanguages.begin(), configuration.unsupportedLanguages.end(),
                            [&](const std::string& name) { return name == language->Name(); }))
                return false;

    auto& record = fontRecords_[font->Name()];
    // Results are cached by font name and language name, so two fonts with the same name share one
    // answer. A language in `examined` but not in `supported` is a known failure.
    if (record.examined.count(language->Name())) return record.supported.count(language->Name()) != 0;
    // Marked before the scan so that the early return below leaves the failure recorded. A later
    // call then answers false without scanning or logging again.
    record.examined.insert(language->Name());

    for (const auto& [key, text] : GetAllStrings(language)) {
        bool inPlaceholder = false;
        for (std::size_t i = 0; i < text.size();) {
            auto decoded = Utility::Utf8::DecodeAt(text, i);
            const char32_t c = decoded.codePoint;
            // "{{" and "}}" are escaped braces: one is checked as a character and both bytes are
            // skipped. The index counts bytes, and the narrowing cast is exact because `c` is
            // already known to be a brace.
            const bool doubled = i + 1 < text.size() && (c == '{' || c == '}') && text[i + 1] == static_cast<char>(c);
            if (c == '{' && !doubled) {
                if (inPlaceholder) Log::WarningFormat("Incorrect curly brackets sequence in phrase '{0}'", text);
                // In "{0} pts" the brace at 0 opens a placeholder, the digit is skipped, the brace
                // at 2 closes it, and checking starts at the space. Placeholder contents are
                // replaced when formatting, so they need no glyphs; the inserted values are not
                // checked here.
                inPlaceholder = true;
                i += 1;
                continue;
            }
            if (c == '}' && !doubled) {
                if (!inPlaceholder) Log::WarningFormat("Incorrect curly brackets sequence in phrase '{0}'", text);
                inPlaceholder = false;
                i += 1;
                continue;
            }
            if (!inPlaceholder && !font->HasCharacter(c)) {
                std::string character(text.substr(i, decoded.length));
                Log::WarningFormat("Unsupported character '{0}' ({1}) in text \"{2}\"", character,
                                   static_cast<unsigned>(c), text);
                // The first missing character settles the answer, so the log names one character
                // even if the font lacks several.
                return false;
            }
            i += doubled ? 2 : decoded.length;
        }
    }
    record.supported.insert(language->Name());
    return true;
}

// ---- observers ------------------------------------------------------------------

void LocalizationService::RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) {
    if (!observer) return;
    {
        std::lock_guard lock(observersMutex_);
        // A second registration is ignored and brings no second callback.
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
        observers_.push_back(observer);
    }
    // Called after the lock is released, so the observer may register or unregister from inside
    // the callback without deadlock. It runs on the registering thread.
    observer->OnRegisteredToLanguageChanges();
}

void LocalizationService::UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) {
    {
        std::lock_guard lock(observersMutex_);
        auto found = std::find(observers_.begin(), observers_.end(), observer);
        // Only an observer that was actually registered gets the callback below, so unregistering
        // twice is harmless.
        if (found == observers_.end()) return;
        observers_.erase(found);
    }
    observer->OnUnregisteredFromLanguageChanges();
}

}  // namespace Pelmark::Localization
