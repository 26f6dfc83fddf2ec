#pragma once
// Localized texts that stay current across language changes.
//
// LocalizedEntry: a translation key or a raw string. LocalizedText: an entry
// plus parameter entries, computed on demand and cached until marked dirty.
// LocalizedTextComponent: a scene component base keeping a LocalizedText
// current (it observes language changes); LocalizedTextSetter raises
// `textChanged` with the text whenever it changes.
//
//   LocalizedText title;
//   title.SetKey("level_title");
//   title.SetParameter(0, LocalizedEntry::Raw("3"));
//   title.Value();  // "Level 3" in English
//
// Threading: main thread only.

#include <memory>
#include <string>
#include <vector>

#include "core_services/Localization/ILocalizationService.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Pelmark::Localization {

struct LocalizedEntry {
    bool isValueLocalizedStringKey = false;
    std::string localizedStringKey;
    std::string rawString;

    static LocalizedEntry Key(std::string key);
    static LocalizedEntry Raw(std::string text);

    /// Neither a key nor a raw string.
    bool Empty() const { return localizedStringKey.empty() && rawString.empty(); }
    /// While the application runs and a localization service exists, a key
    /// entry's translation (or the look-up's fallback text); otherwise the key.
    /// A raw entry: its raw string.
    std::string Value() const;
};

class LocalizedText {
public:
    LocalizedEntry entry;
    std::vector<LocalizedEntry> parameters;

    LocalizedText() = default;
    explicit LocalizedText(LocalizedEntry e) : entry(std::move(e)) {}
    /// Copies the entry and parameters; the copy starts dirty, with no listeners.
    LocalizedText(const LocalizedText& other) : entry(other.entry), parameters(other.parameters) {}
    /// Takes the entry and parameters and becomes dirty; its listeners stay.
    LocalizedText& operator=(const LocalizedText& other);

    /// Recomputed when dirty: with parameters and a key entry, the service's
    /// formatted translation with the parameter values; else the entry's value.
    /// Then the flag is cleared and ValueUpdated raised.
    const std::string& Value();
    /// Sets the flag, raises BecameDirty and recomputes at once unless a batch edit is open.
    void MarkDirty();
    bool IsDirty() const { return dirty_; }

    /// Each marks the text dirty.
    void SetKey(std::string key);
    void SetRawString(std::string text);
    /// Sets parameter `index`, padding with empty entries (a negative index is ignored).
    void SetParameter(int index, LocalizedEntry value);

    /// Edits between Begin and the matching End recompute once, at the End.
    void BeginBatchEdit() { ++batchEdits_; }
    void EndBatchEdit();

    Engine::Event<> BecameDirty;
    Engine::Event<> ValueUpdated;

private:
    bool dirty_ = true;
    int batchEdits_ = 0;
    std::string value_;
};

/// A scene component base that keeps `localizedText` current: it recomputes the
/// text when it starts and on every language change, and calls OnTextUpdated.
class LocalizedTextComponent : public Engine::MonoBehaviour, public ILanguageChangeObserver {
public:
    LocalizedText localizedText;

    void Start() override;
    void OnDestroy() override;

    void OnRegisteredToLanguageChanges() override { registered_ = true; }
    void OnUnregisteredFromLanguageChanges() override { registered_ = false; }
    void OnLanguageChanged(const ILanguage& language) override;
    void OnLanguageChanged(const std::string& languageName) override;

    bool RegisteredToLanguageChanges() const { return registered_; }

protected:
    /// Called whenever the text was recomputed.
    virtual void OnTextUpdated() {}

private:
    void Initialize();
    void TextUpdated() { OnTextUpdated(); }

    bool registered_ = false;
    std::weak_ptr<ILocalizationService> service_;
};

/// Raises `textChanged` with the text's value whenever it is recomputed. A
/// non-empty legacy `localizationKey` becomes the text's key at start when the
/// text has no entry yet.
class LocalizedTextSetter : public LocalizedTextComponent {
public:
    std::string localizationKey;
    Engine::Event<const std::string&> textChanged;

    void Start() override;

protected:
    void OnTextUpdated() override;
};

}  // namespace Pelmark::Localization
