/*
 * Turns translation keys and raw strings into display text and keeps that text current when the
 * language changes. The LocalizedText setters end in MarkDirty, which recomputes at once unless a
 * batch is open; Value does the computing and raises ValueUpdated, which the component passes on
 * to OnTextUpdated. A language change enters at OnLanguageChanged and takes the same path.
 * Look-ups need a playing application and a localization service; without them a key stands for
 * itself.
 */
#include "core_services/Localization/LocalizedText.h"

#include "core_services/Initialization/Core.h"
#include "core_services/logging/Log.h"
#include "engine/runtime/Application.h"
#include "engine/scene/GameObject.h"

namespace Pelmark::Localization {
namespace {
// Gives null while the application is not playing, without asking Core, so callers need a path
// that works with no service.
std::shared_ptr<ILocalizationService> RunningService() {
    return Engine::Application::isPlaying() ? Core::Localization() : nullptr;
}
}  // namespace

// ---- LocalizedEntry -------------------------------------------------------------

LocalizedEntry LocalizedEntry::Key(std::string key) {
    LocalizedEntry entry;
    entry.isValueLocalizedStringKey = true;
    entry.localizedStringKey = std::move(key);
    return entry;
}

LocalizedEntry LocalizedEntry::Raw(std::string text) {
    LocalizedEntry entry;
    entry.rawString = std::move(text);
    return entry;
}

std::string LocalizedEntry::Value() const {
    if (!isValueLocalizedStringKey) return rawString;
    if (auto service = RunningService()) {
        std::string text;
        service->TryGetString(localizedStringKey, text);
        return text;
    }
    return localizedStringKey;
}

// ---- LocalizedText --------------------------------------------------------------

LocalizedText& LocalizedText::operator=(const LocalizedText& other) {
    if (this == &other) return *this;
    entry = other.entry;
    parameters = other.parameters;
    // Nothing is computed and no event is raised here; the next Value call recomputes and tells
    // the listeners.
    dirty_ = true;
    return *this;
}

const std::string& LocalizedText::Value() {
    if (!dirty_) return value_;
    auto service = RunningService();
    // Parameters count only for a key with a service at hand: a raw entry ignores them, and
    // without a service the bare key is the text.
    if (!parameters.empty() && entry.isValueLocalizedStringKey && service) {
        FormatArgs values;
        for (const auto& parameter : parameters) values.emplace_back(parameter.Value());
        value_ = service->GetStringFormat(entry.localizedStringKey, values);
    } else {
        value_ = entry.Value();
    }
    // Cleared before the event because a listener may call Value again, as LocalizedTextSetter
    // does; with the flag still set, that would recompute and raise the event without end.
    dirty_ = false;
    ValueUpdated.Invoke();
    return value_;
}

void LocalizedText::MarkDirty() {
    dirty_ = true;
    BecameDirty.Invoke();
    if (batchEdits_ == 0) Value();
}

void LocalizedText::EndBatchEdit() {
    if (batchEdits_ == 0) return;
    // Batches nest: with two open, the inner End goes from 2 to 1 and computes nothing, the outer
    // reaches 0 and recomputes. If Value was read after the last edit, the flag is already clear
    // and no work is left.
    if (--batchEdits_ == 0 && dirty_) Value();
}

void LocalizedText::SetKey(std::string key) {
    entry.isValueLocalizedStringKey = true;
    entry.localizedStringKey = std::move(key);
    MarkDirty();
}

void LocalizedText::SetRawString(std::string text) {
    entry.isValueLocalizedStringKey = false;
    entry.rawString = std::move(text);
    MarkDirty();
}

void LocalizedText::SetParameter(int index, LocalizedEntry value) {
    if (index < 0) return;
    const auto position = static_cast<std::size_t>(index);
    // Index 2 on an empty list grows it to 3 entries; 0 and 1 are then empty entries that yield
    // empty strings.
    if (parameters.size() <= position) parameters.resize(position + 1);
    parameters[position] = std::move(value);
    MarkDirty();
}

// ---- LocalizedTextComponent -----------------------------------------------------

void LocalizedTextComponent::Initialize() {
    localizedText.ValueUpdated.Add(this, &LocalizedTextComponent::TextUpdated);
    if (registered_) return;
    if (auto service = RunningService()) {
        // Held weakly, so the component does not keep the service alive; registered_ is set in
        // OnRegisteredToLanguageChanges, not here.
        service_ = service;
        service->RegisterILanguageChangeObserver(this);
    }
}

void LocalizedTextComponent::Start() {
    Initialize();
    localizedText.MarkDirty();
    OnTextUpdated();
}

void LocalizedTextComponent::OnDestroy() {
    if (registered_ && Engine::Application::isPlaying())
        if (auto service = service_.lock()) service->UnregisterILanguageChangeObserver(this);
    registered_ = false;
    localizedText.ValueUpdated.Remove(this, &LocalizedTextComponent::TextUpdated);
}

void LocalizedTextComponent::OnLanguageChanged(const ILanguage&) {
    localizedText.MarkDirty();
    OnTextUpdated();
}

void LocalizedTextComponent::OnLanguageChanged(const std::string&) {
    localizedText.MarkDirty();
    OnTextUpdated();
}

// ---- LocalizedTextSetter --------------------------------------------------------

void LocalizedTextSetter::Start() {
    if (!localizationKey.empty()) {
        if (localizedText.entry.Empty()) {
            // The listeners subscribe after this, in the base start.
            localizedText.entry = LocalizedEntry::Key(localizationKey);
            localizedText.parameters.clear();
        } else {
            const auto& filled = localizedText.entry;
            Log::ErrorFormat(*gameObject(),
                             "LocalizedTextSetter contains legacy localization key ({0}), but it cannot be restored "
                             "to already filled localizedText ({1}).",
                             localizationKey,
                             filled.isValueLocalizedStringKey ? filled.localizedStringKey : filled.rawString);
        }
    }
    // Runs last because the base start marks the text dirty and computes it from the entry chosen
    // above; assigning the entry directly does not set the flag.
    LocalizedTextComponent::Start();
}

void LocalizedTextSetter::OnTextUpdated() { textChanged.Invoke(localizedText.Value()); }

}  // namespace Pelmark::Localization
