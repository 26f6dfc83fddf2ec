#pragma once
// The localized label layout controller: drives one text label from a
// translation key or a plain text. It picks the translated text (formatted with
// the parameters), applies the case format, chooses a font that can draw it,
// splits it into words, shrinks or re-wraps it to fit the label's box, adds
// right-to-left ordering, and hands the final text, the scale and the preferred
// size to the label. The label is reached only through ILocalizedLabel
// (LocalizedLabel adapts the engine's Label).
//
//   controller.Initialize(&label);          // takes the label's font
//   controller.SetText("level_title", "3");  // key and first parameter
//
// Nothing is laid out before the service facade is initialised: the controller
// stays dirty and lays out on the next setter or language change.
//
// Threading: main thread only. Lifetime: the label must outlive the controller
// or call Deinitialize first; Deinitialize unregisters from language changes.

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core_services/Localization/Font.h"
#include "core_services/Localization/ILocalizationService.h"
#include "core_services/utility/TextUtility.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Pelmark::Localization::Internal {

enum class WrapMode { NotAllowed, Allowed };

/// The label a LocalizedLabelController drives.
class ILocalizedLabel {
public:
    virtual ~ILocalizedLabel() = default;
    virtual Engine::Event<>& FontChanged() = 0;
    /// The box the text has to fit, in pixels.
    virtual float MaximumWidth() const = 0;
    virtual float MaximumHeight() const = 0;
    virtual float LineSpacing() const = 0;
    virtual int FontSize() const = 0;
    /// Whether the text may be shrunk (and re-wrapped) to fit the box.
    virtual bool Resize() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool SupportRichText() const = 0;
    virtual bool AlwaysApplyBiDi() const = 0;
    virtual void SetAlwaysApplyBiDi(bool value) = 0;
    virtual FontPtr Font() const = 0;
    virtual void SetFont(FontPtr font) = 0;
    virtual int FontStyle() const = 0;
    /// The scene object used as log context (may be null).
    virtual const Engine::Object* Context() const = 0;
    virtual float FontPixelScale() const = 0;
    virtual void ApplyScale(float scale) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void Updated() = 0;
};

/// One word of a laid-out text, or a line break (isNewLine).
struct Word {
    std::string rawLogicalString;
    bool isNonWhitespace = false;
    int advance = 0;  // pixels
    bool isNewLine = false;
    int maxHeight = 0;
    /// Set when a blank separated this word from the next one in the source.
    bool appendSpace = false;

    /// The line break marker.
    static const Word NewLine;
};

struct Paragraph {
    std::vector<Word> words;
    int lines = 0;
    int longestLineLength = 0;
    int longestWordLength = 0;
};

class LocalizedLabelController final : public ILanguageChangeObserver {
public:
    LocalizedLabelController() = default;
    /// Copies the design-time fields only (a copy is not initialised).
    LocalizedLabelController(const LocalizedLabelController& other);
    LocalizedLabelController& operator=(const LocalizedLabelController& other);
    ~LocalizedLabelController() override;

    // ---- design time ----
    WrapMode wrapMode = WrapMode::NotAllowed;
    bool useNonLocalizedTextInput = false;
    std::string nonLocalizedText;
    bool useLanguageFontForNonLocalized = false;
    std::string localizedStringKey;
    std::vector<std::string> parameters;
    /// 0 or less: no limit.
    int maxWrapLines = 0;
    Utility::TextCaseFormat caseFormat = Utility::TextCaseFormat::Raw;

    /// Keeps the label, takes its font as the initial font and registers for language changes.
    void Initialize(ILocalizedLabel* label);
    /// Unregisters from language changes.
    void Deinitialize();

    /// Leaves plain-text mode and sets the key (a missing key is logged and taken as "").
    void SetText(std::optional<std::string> key);
    void SetText(std::optional<std::string> key, const std::vector<std::string>& values);
    void SetText(std::optional<std::string> key, std::string p1);
    void SetText(std::optional<std::string> key, std::string p1, std::string p2);
    void SetText(std::optional<std::string> key, std::string p1, std::string p2, std::string p3);
    /// Enters plain-text mode and sets the text (a missing text is logged and taken as "").
    void SetNonLocalizedText(std::optional<std::string> text);
    void SetNonLocalizedText(std::optional<std::string> text, const std::vector<std::string>& values);
    void SetNonLocalizedText(std::optional<std::string> text, std::string p1);
    void SetNonLocalizedText(std::optional<std::string> text, std::string p1, std::string p2);
    void SetNonLocalizedText(std::optional<std::string> text, std::string p1, std::string p2, std::string p3);
    /// Overwrites the parameters from the first on (appending where the list is
    /// shorter); parameters past the given ones stay.
    void SetParameters(const std::vector<std::string>& values);
    void SetParameters(std::string p1);
    void SetParameters(std::string p1, std::string p2);
    void SetParameters(std::string p1, std::string p2, std::string p3);
    /// Sets one parameter, padding the list with empty texts; a negative index is a soft failure.
    void SetParameterValue(int index, std::string value);

    bool UseLanguageFontForNonLocalized() const { return useLanguageFontForNonLocalized; }
    void SetUseLanguageFontForNonLocalized(bool value);
    void MarkDirty();

    float PreferredWidth() const { return preferredWidth_; }
    float PreferredHeight() const { return preferredHeight_; }
    bool UsingReplacementFont() const { return usingReplacementFont_; }
    bool RegisteredInLocalizationService() const { return registered_; }
    bool IsDirty() const { return isDirty_; }
    const FontPtr& InitialFont() const { return initialFont_; }
    void SetInitialFont(FontPtr font);
    const std::string& localeKey() const { return localizedStringKey; }
    /// Always false.
    bool ApplyBiDi() const { return false; }
    bool alwaysApplyBiDi = false;

    // ---- ILanguageChangeObserver ----
    void OnRegisteredToLanguageChanges() override { registered_ = true; }
    void OnUnregisteredFromLanguageChanges() override { registered_ = false; }
    void OnLanguageChanged(const ILanguage& language) override;
    void OnLanguageChanged(const std::string& languageName) override;

    // ---- layout steps (public for tests and tools) ----
    /// The text split into words and line breaks, measured with the label's font.
    Paragraph GetLogicalTextStructure(const std::string& text, int spaceWidth) const;
    /// The font's line height plus its configured offset (+1 when none); 0 for no font.
    static float GetRealLineHeight(const FontPtr& font);
    struct Bounds {
        float width = 0, height = 0;
    };
    Bounds CalculateBounds(const FontPtr& font, const Paragraph& text, float lineSpacing, int fontSize,
                           float characterSize, int spaceWidth, float realFontLineHeight) const;
    /// min(1, box height / text height, box width / text width); 0 for no lines.
    float GetResizeScale(const Paragraph& text, int spaceWidth, float realFontLineHeight) const;
    /// The best fitting scale over re-wraps in 6-pixel steps, and its structure.
    float WrapText(const Paragraph& originalText, float initScale, Paragraph& wrappedText, int spaceWidth,
                   float realFontLineHeight) const;
    static void GetWrappedText(const Paragraph& textToWrap, int targetLineLength, Paragraph& wrappedText,
                               int spaceWidth);
    static std::string BuildText(const Paragraph& text);
    /// U+200F in front when the text starts right to left, then logical to visual order.
    static std::string ApplyBidiToText(const std::string& text);

    static const std::regex& RichTextRegex();

private:
    void UpdateIfDirty();
    void AssignKey(std::optional<std::string> key);
    void AssignText(std::optional<std::string> text);
    void AssignParameters(const std::vector<std::string>& values);
    void LogWarning(const char* message) const;
    void RegisterForLanguageChanges();
    void UnregisterFromLanguageChanges();
    std::string GetTranslatedString() const;
    std::string FormatOrLog(const std::string& text, const std::string& keyForLog) const;
    void MeasureWord(Word& word) const;

    FontPtr initialFont_;
    bool usingReplacementFont_ = false;
    bool registered_ = false;
    float preferredWidth_ = 0, preferredHeight_ = 0;
    bool isDirty_ = true;
    ILocalizedLabel* label_ = nullptr;
    std::weak_ptr<ILocalizationService> service_;
};

}  // namespace Pelmark::Localization::Internal
