/*
 * Turns a key or plain text plus parameters into the final string, scale and preferred size of one
 * label. Setters change the input fields and then call MarkDirty, which runs the whole layout at
 * once if the label, its font and the Core are ready, and otherwise leaves the dirty flag set for
 * a later call. A layout gets and cases the text, settles the font, measures words, shrinks or
 * re-wraps them, and only then applies right-to-left ordering. The order matters, because widths
 * depend on the font and line breaks must be chosen in logical order. Language changes enter
 * through the observer callbacks and take the same path.
 */
#include "core_services/Localization/LocalizedLabelController.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/Localization/BidiReorderer.h"
#include "core_services/Localization/LocalizationConfig.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/utility/Utf8.h"
#include "engine/runtime/Application.h"

namespace Pelmark::Localization::Internal {
namespace {

using Utility::TextUtility;

// These end a word and stay part of it: fullwidth comma, ideographic full stop and ideographic
// comma. They allow a line break in text written without blanks.
constexpr char32_t kInclusiveWordSplitChars[] = {0xFF0C, 0x3002, 0x3001};
// These end a word and are dropped from it. Text from SplitLines no longer holds line feeds or
// carriage returns, so there only the blank and the form feed matter.
constexpr char32_t kExclusiveWordSplitChars[] = {' ', 0x000A, 0x000D, 0x000C};
// The two-character separator must come first, or "\r\n" would count as two line breaks.
constexpr const char* kLinesSplitStrings[] = {"\r\n", "\n", "\r"};
constexpr const char* kRightToLeftMark = "\u200F";

bool IsInclusive(char32_t c) {
    return std::find(std::begin(kInclusiveWordSplitChars), std::end(kInclusiveWordSplitChars), c) !=
           std::end(kInclusiveWordSplitChars);
}
bool IsExclusive(char32_t c) {
    return std::find(std::begin(kExclusiveWordSplitChars), std::end(kExclusiveWordSplitChars), c) !=
           std::end(kExclusiveWordSplitChars);
}
// Wider than the set of splitting characters: a no-break space (0xA0), for example, does not end a
// word, but a word made only of such characters counts as blank in MeasureWord.
bool IsWhiteSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// Splits at the line separators, trying them in order at each position.
std::vector<std::string> SplitLines(const std::string& text) {
    // There is one more entry than there are separators: "a\r\nb" gives "a" and "b", "a\n" gives
    // "a" and an empty line, and an empty text gives one empty line.
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        bool split = false;
        for (const char* separator : kLinesSplitStrings) {
            const std::string_view s(separator);
            if (text.compare(i, s.size(), s) == 0) {
                lines.push_back(std::move(current));
                current.clear();
                i += s.size();
                split = true;
                break;
            }
        }
        if (!split) current += text[i++];
    }
    lines.push_back(std::move(current));
    return lines;
}

// Pairs each code point with its own source bytes, so that words can be put together again without
// re-encoding. The loop relies on DecodeAt returning a length above zero.
std::vector<std::pair<char32_t, std::string>> CodePoints(const std::string& text) {
    std::vector<std::pair<char32_t, std::string>> out;
    for (std::size_t i = 0; i < text.size();) {
        auto decoded = Utility::Utf8::DecodeAt(text, i);
        out.emplace_back(decoded.codePoint, text.substr(i, decoded.length));
        i += decoded.length;
    }
    return out;
}

// Null outside play mode, even if the Core holds a service; callers must handle that, for instance
// by showing the key itself.
std::shared_ptr<ILocalizationService> RunningService() {
    return Engine::Application::isPlaying() ? Core::Localization() : nullptr;
}

}  // namespace

const Word Word::NewLine = [] {
    Word word;
    word.isNewLine = true;
    return word;
}();

const std::regex& LocalizedLabelController::RichTextRegex() {
    // Matches tags such as <b>, </b>, <size=40> and <color=#ff0000>, the last also with quotes
    // around the value. A tag like <color=red> does not match and is measured as visible text. The
    // pattern is static so that it is compiled only once.
    static const std::regex pattern(R"((<\/?\w+>)|(<\w+=("?#\w+"?|\d+)>))");
    return pattern;
}

// ---- lifetime -------------------------------------------------------------------

LocalizedLabelController::LocalizedLabelController(const LocalizedLabelController& other) { *this = other; }

// The target keeps its own label, initial font and registration. Nothing is marked dirty here, so
// the copied values show only after a later MarkDirty.
LocalizedLabelController& LocalizedLabelController::operator=(const LocalizedLabelController& other) {
    if (this == &other) return *this;
    wrapMode = other.wrapMode;
    useNonLocalizedTextInput = other.useNonLocalizedTextInput;
    nonLocalizedText = other.nonLocalizedText;
    useLanguageFontForNonLocalized = other.useLanguageFontForNonLocalized;
    localizedStringKey = other.localizedStringKey;
    parameters = other.parameters;
    maxWrapLines = other.maxWrapLines;
    caseFormat = other.caseFormat;
    alwaysApplyBiDi = other.alwaysApplyBiDi;
    return *this;
}

// The service was given a plain pointer to this object, so it has to be withdrawn before the
// object goes away.
LocalizedLabelController::~LocalizedLabelController() { UnregisterFromLanguageChanges(); }

void LocalizedLabelController::Initialize(ILocalizedLabel* label) {
    label_ = label;
    // Taken before any layout can replace the label's font, since later layouts start their font
    // choice from this one. Without it UpdateIfDirty does nothing.
    initialFont_ = label ? label->Font() : nullptr;
    usingReplacementFont_ = false;
    RegisterForLanguageChanges();
}

void LocalizedLabelController::Deinitialize() { UnregisterFromLanguageChanges(); }

void LocalizedLabelController::RegisterForLanguageChanges() {
    // The flag is set by the service through OnRegisteredToLanguageChanges, not here.
    // UpdateIfDirty calls this method again on each layout attempt, so a label set up before the
    // service was available still gets registered.
    if (registered_) return;
    auto service = RunningService();
    if (!service) return;
    service_ = service;
    service->RegisterILanguageChangeObserver(this);
}

void LocalizedLabelController::UnregisterFromLanguageChanges() {
    if (!registered_ || !Engine::Application::isPlaying()) return;
    // The service registered with, even when the facade already let go of it.
    if (auto service = service_.lock()) service->UnregisterILanguageChangeObserver(this);
    registered_ = false;
    service_.reset();
}

void LocalizedLabelController::OnLanguageChanged(const ILanguage&) { MarkDirty(); }
void LocalizedLabelController::OnLanguageChanged(const std::string&) { MarkDirty(); }

// ---- setters --------------------------------------------------------------------

void LocalizedLabelController::AssignKey(std::optional<std::string> key) {
    if (!key) LogWarning("Setting null reference as a key. Make sure this was intended!");
    useNonLocalizedTextInput = false;
    localizedStringKey = key.value_or("");
}

void LocalizedLabelController::AssignText(std::optional<std::string> text) {
    if (!text) LogWarning("Setting null reference as a text. Make sure this was intended!");
    useNonLocalizedTextInput = true;
    nonLocalizedText = text.value_or("");
}

void LocalizedLabelController::AssignParameters(const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i < parameters.size()) parameters[i] = values[i];
        else parameters.push_back(values[i]);
    }
}

void LocalizedLabelController::LogWarning(const char* message) const {
    // Passing the scene object, when there is one, ties the log entry to the label concerned.
    if (label_ && label_->Context()) Log::Warning(message, *label_->Context());
    else Log::Warning(message);
}

void LocalizedLabelController::SetText(std::optional<std::string> key) {
    AssignKey(std::move(key));
    MarkDirty();
}
// Key and parameters are both in place before MarkDirty, because it may lay out immediately;
// marking after each step would format the new key with the old parameters.
void LocalizedLabelController::SetText(std::optional<std::string> key, const std::vector<std::string>& values) {
    AssignKey(std::move(key));
    AssignParameters(values);
    MarkDirty();
}
void LocalizedLabelController::SetText(std::optional<std::string> key, std::string p1) {
    SetText(std::move(key), std::vector<std::string>{std::move(p1)});
}
void LocalizedLabelController::SetText(std::optional<std::string> key, std::string p1, std::string p2) {
    SetText(std::move(key), std::vector<std::string>{std::move(p1), std::move(p2)});
}
void LocalizedLabelController::SetText(std::optional<std::string> key, std::string p1, std::string p2,
                                       std::string p3) {
    SetText(std::move(key), std::vector<std::string>{std::move(p1), std::move(p2), std::move(p3)});
}

void LocalizedLabelController::SetNonLocalizedText(std::optional<std::string> text) {
    AssignText(std::move(text));
    MarkDirty();
}
void LocalizedLabelController::SetNonLocalizedText(std::optional<std::string> text,
                                                   const std::vector<std::string>& values) {
    AssignText(std::move(text));
    AssignParameters(values);
    MarkDirty();
}
void LocalizedLabelController::SetNonLocalizedText(std::optional<std::string> text, std::string p1) {
    SetNonLocalizedText(std::move(text), std::vector<std::string>{std::move(p1)});
}
void LocalizedLabelController::SetNonLocalizedText(std::optional<std::string> text, std::string p1, std::string p2) {
    SetNonLocalizedText(std::move(text), std::vector<std::string>{std::move(p1), std::move(p2)});
}
void LocalizedLabelController::SetNonLocalizedText(std::optional<std::string> text, std::string p1, std::string p2,
                                                   std::string p3) {
    SetNonLocalizedText(std::move(text), std::vector<std::string>{std::move(p1), std::move(p2), std::move(p3)});
}

void LocalizedLabelController::SetParameters(const std::vector<std::string>& values) {
    AssignParameters(values);
    MarkDirty();
}
void LocalizedLabelController::SetParameters(std::string p1) { SetParameters(std::vector<std::string>{std::move(p1)}); }
void LocalizedLabelController::SetParameters(std::string p1, std::string p2) {
    SetParameters(std::vector<std::string>{std::move(p1), std::move(p2)});
}
void LocalizedLabelController::SetParameters(std::string p1, std::string p2, std::string p3) {
    SetParameters(std::vector<std::string>{std::move(p1), std::move(p2), std::move(p3)});
}

void LocalizedLabelController::SetParameterValue(int index, std::string value) {
    if (index < 0) {
        Exceptions::Throw(std::out_of_range("Index has to be greater than 0 (Parameter 'index')"));
        // Needed where Throw reports the error and comes back: a negative index must not reach the
        // conversion to an unsigned position below.
        return;
    }
    const auto position = static_cast<std::size_t>(index);
    // With one parameter present, index 3 grows the list to four entries, leaving 1 and 2 empty. A
    // larger list keeps its size.
    if (parameters.size() <= position) parameters.resize(position + 1);
    parameters[position] = std::move(value);
    MarkDirty();
}

void LocalizedLabelController::SetUseLanguageFontForNonLocalized(bool value) {
    // Setting the same value again costs no layout.
    if (value == useLanguageFontForNonLocalized) return;
    useLanguageFontForNonLocalized = value;
    MarkDirty();
}

void LocalizedLabelController::SetInitialFont(FontPtr font) {
    // A null font stops further layouts, because UpdateIfDirty requires an initial font; the label
    // then keeps what it last showed.
    initialFont_ = std::move(font);
    MarkDirty();
}

// Works synchronously: when the conditions in UpdateIfDirty hold, the label has its new text
// before this returns.
void LocalizedLabelController::MarkDirty() {
    isDirty_ = true;
    UpdateIfDirty();
}

// ---- update ---------------------------------------------------------------------

std::string LocalizedLabelController::FormatOrLog(const std::string& text, const std::string& keyForLog) const {
    FormatArgs values(parameters.begin(), parameters.end());
    // A text whose placeholders do not match the parameters is logged and returned unformatted, so
    // the label shows the raw text and the layout goes on.
    try {
        return Engine::Format(text, values);
    } catch (const std::exception& e) {
        const std::string message =
            Engine::Format("Incorrect parameters count ({0}) in label using translated string key \"{1}\". "
                           "FormatException message: {2}",
                           static_cast<int>(parameters.size()), keyForLog, std::string(e.what()));
        if (label_ && label_->Context()) Log::Error(message, *label_->Context());
        else Log::Error(message);
        return text;
    }
}

std::string LocalizedLabelController::GetTranslatedString() const {
    // Without parameters the plain text skips the formatter, so braces in it stay as typed.
    if (useNonLocalizedTextInput)
        return parameters.empty() ? nonLocalizedText : FormatOrLog(nonLocalizedText, localizedStringKey);
    auto service = RunningService();
    // With no running service the key itself becomes the visible text, and goes through casing and
    // layout like any other.
    if (!service) return localizedStringKey;
    if (parameters.empty()) return service->GetString(localizedStringKey);
    // The translation formatted here rather than by the service, so that a
    // formatting failure is reported against this label.
    std::string text;
    // On a failed lookup, whatever the service left in the text is shown as it is, without
    // formatting.
    if (!service->TryGetString(localizedStringKey, text)) return text;
    return FormatOrLog(text, localizedStringKey);
}

void LocalizedLabelController::UpdateIfDirty() {
    // Each of these early exits leaves the dirty flag set, so the next MarkDirty tries again with
    // the latest values.
    if (!isDirty_ || !label_ || !label_->IsActive() || !initialFont_) return;
    // Comes before the Core check so that a label still waiting for its first layout can already
    // be told of language changes.
    RegisterForLanguageChanges();
    if (!Core::IsInitialized()) return;

    auto service = RunningService();
    const LanguagePtr active = service ? service->ActiveLanguage() : nullptr;
    const std::string culture = active ? active->CultureInfo() : TextUtility::CurrentCulture();

    // Casing comes before measuring because upper and lower case differ in width. It needs the
    // culture because some languages have case rules of their own, such as the Turkish dotted i.
    const std::string cased = TextUtility::ToCase(GetTranslatedString(), caseFormat, culture);
    const bool rightToLeft = TextUtility::IsAnyCharacterRightToLeft(cased);
    // Used only to choose the font and to request characters. The layout below works on the
    // logical text, since lines broken from the visual order would get the wrong words.
    const std::string visual = rightToLeft ? ApplyBidiToText(cased) : cased;

    if (!visual.empty() && Engine::Application::isPlaying()) {
        FontPtr choice;
        // Plain text is checked against the font by its own characters, unless it is set to use
        // the language font. Translated text is judged by the active language as a whole, and
        // falls back to the character check when there is no language.
        if (useNonLocalizedTextInput && !useLanguageFontForNonLocalized)
            choice = ValidateText(initialFont_, visual);
        else if (active && service)
            choice = service->FontSupportsLanguage(initialFont_, active.get()) ? initialFont_ : DefaultFont();
        else
            choice = ValidateText(initialFont_, visual);
        // Without a default font the label keeps a font rather than none.
        if (!choice) choice = initialFont_;
        if (label_->Font() != choice) {
            usingReplacementFont_ = choice != initialFont_;
            label_->SetFont(choice);
        }
    }

    // Read back after the choice above, because MeasureWord and GetResizeScale also take the
    // label's current font and all widths have to come from the same one.
    const FontPtr font = label_->Font();
    int spaceWidth = 0;
    if (font) {
        CharacterInfo space;
        // Dynamic fonts are measured at the label's size and style. Others are measured at their
        // own size, and CalculateBounds converts the sums later, so the space must follow the same
        // rule as the words in MeasureWord.
        if (font->Dynamic()) {
            font->RequestCharactersInTexture(visual, label_->FontSize(), label_->FontStyle());
            font->GetCharacterInfo(' ', space, label_->FontSize(), label_->FontStyle());
        } else {
            font->GetCharacterInfo(' ', space, font->FontSize(), 0);
        }
        spaceWidth = space.advance;
    }

    const Paragraph logical = GetLogicalTextStructure(cased, spaceWidth);
    const float realLineHeight = GetRealLineHeight(font);

    float scale = 1;
    Paragraph wrapped;
    const Paragraph* chosen = &logical;
    // Text that already fits keeps scale 1 and its original lines. Re-wrapping is tried only when
    // the box would force the text to shrink.
    if (label_->Resize() && !cased.empty() && GetResizeScale(logical, spaceWidth, realLineHeight) < 1) {
        scale = WrapText(logical, GetResizeScale(logical, spaceWidth, realLineHeight), wrapped, spaceWidth,
                         realLineHeight);
        chosen = &wrapped;
    }

    // Measured at the unscaled font size, so the preferred size is what the chosen line breaks
    // would need without shrinking, not the size finally shown.
    const Bounds bounds = CalculateBounds(font, *chosen, label_->LineSpacing(), label_->FontSize(), 1, spaceWidth,
                                          realLineHeight);
    preferredWidth_ = bounds.width;
    preferredHeight_ = bounds.height;

    std::string text = BuildText(*chosen);
    // Reordering comes last, once the line breaks are part of the text.
    if (rightToLeft) text = ApplyBidiToText(text);
    label_->ApplyScale(scale);
    label_->SetText(text);
    // Has to follow both the scale and the text: LocalizedLabel rebuilds its mesh here, and an
    // earlier call would build it from old values.
    label_->Updated();
    // Cleared only at the end, so a layout cut short by an exception stays due.
    isDirty_ = false;
}

// ---- structure and measuring ----------------------------------------------------

void LocalizedLabelController::MeasureWord(Word& word) const {
    word.isNonWhitespace = false;
    for (const auto& [c, bytes] : CodePoints(word.rawLogicalString))
        if (!IsWhiteSpace(c)) word.isNonWhitespace = true;
    word.advance = 0;
    word.maxHeight = 0;
    // Blank words keep an advance of 0, and CalculateBounds and GetWrappedText skip them.
    if (!word.isNonWhitespace || !label_) return;
    const FontPtr font = label_->Font();
    if (!font) return;

    std::string measured = word.rawLogicalString;
    // Tags are taken out of the measured copy only and stay in the word itself: "<b>Go</b>" is as
    // wide as "Go" but is still written with its tags.
    if (label_->SupportRichText()) measured = std::regex_replace(measured, RichTextRegex(), "");
    // Measures the word after the same conversion the final text goes through, as that can change
    // its characters.
    if (TextUtility::IsAnyCharacterRightToLeft(measured)) measured = ApplyBidiToText(measured);
    const bool dynamic = font->Dynamic();
    const int size = dynamic ? label_->FontSize() : font->FontSize();
    const int style = dynamic ? label_->FontStyle() : 0;
    for (const auto& [c, bytes] : CodePoints(measured)) {
        CharacterInfo info;
        // A character the font cannot supply adds no width, so the word may be measured too narrow
        // but the layout continues.
        if (!font->GetCharacterInfo(c, info, size, style)) continue;
        word.advance += info.advance;
        word.maxHeight = std::max(word.maxHeight, info.glyphHeight);
    }
}

Paragraph LocalizedLabelController::GetLogicalTextStructure(const std::string& text, int spaceWidth) const {
    Paragraph paragraph;
    const std::vector<std::string> lines = SplitLines(text);
    paragraph.lines = static_cast<int>(lines.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Break markers stand between lines, not after the last one, so there is always one marker
        // fewer than paragraph.lines.
        if (l > 0) paragraph.words.push_back(Word::NewLine);
        std::vector<Word> lineWords;
        Word current;
        auto finish = [&](bool appendSpace) {
            current.appendSpace = appendSpace;
            MeasureWord(current);
            lineWords.push_back(std::move(current));
            // The moved-from word is replaced by a fresh one, so no text or flag carries over into
            // the next.
            current = Word();
        };
        const auto characters = CodePoints(lines[l]);
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const auto& [c, bytes] = characters[i];
            if (IsInclusive(c)) {
                current.rawLogicalString += bytes;
                finish(false);
            } else if (IsExclusive(c)) {
                // The check for an empty word makes runs of blanks collapse and leading blanks
                // vanish: "a  b" gives the two words "a" and "b".
                if (!current.rawLogicalString.empty()) finish(true);
            } else {
                current.rawLogicalString += bytes;
                // Closes the word at the end of the line, which has no separator after it and
                // would otherwise be lost.
                if (i + 1 == characters.size()) finish(true);
            }
        }
        int lineLength = 0;
        for (const Word& word : lineWords) {
            lineLength += word.advance;
            paragraph.longestWordLength = std::max(paragraph.longestWordLength, word.advance);
        }
        // Counts one space per gap between words: widths 30, 40 and 50 with a space of 5 give 120
        // + 10 = 130.
        if (!lineWords.empty()) lineLength += spaceWidth * (static_cast<int>(lineWords.size()) - 1);
        paragraph.longestLineLength = std::max(paragraph.longestLineLength, lineLength);
        for (Word& word : lineWords) paragraph.words.push_back(std::move(word));
    }
    return paragraph;
}

// The first configuration entry with the font's name wins. The section is deserialized on every
// call, so UpdateIfDirty calls this once per layout and passes the result on.
float LocalizedLabelController::GetRealLineHeight(const FontPtr& font) {
    if (!font) return 0;
    auto config = Core::Config();
    if (!config || !config->ContainsPropertyTreeKey("localization")) return font->LineHeight() + 1;
    auto node = config->GetDeserializedPropertyTree<Configuration::LocalizationConfigNode>("localization");
    if (node)
        for (const auto& configuration : node->fontsConfiguration)
            if (configuration.fontName == font->Name()) return font->LineHeight() + configuration.lineHeightOffset;
    return font->LineHeight() + 1;
}

LocalizedLabelController::Bounds LocalizedLabelController::CalculateBounds(const FontPtr& font, const Paragraph& text,
                                                                           float lineSpacing, int fontSize,
                                                                           float characterSize, int spaceWidth,
                                                                           float realFontLineHeight) const {
    Bounds bounds;
    // The size check prevents a division by zero below. The empty bounds returned here make
    // GetResizeScale answer 1, as an extent of 0 sets no limit.
    if (!label_ || !font || font->FontSize() <= 0) return bounds;
    int widest = 0, line = 0;
    bool lineHasWord = false;
    for (const Word& word : text.words) {
        if (word.isNewLine) {
            widest = std::max(widest, line);
            line = 0;
            lineHasWord = false;
            continue;
        }
        if (!word.isNonWhitespace) continue;
        // The space is added before a word rather than after it, so the end of a line carries no
        // extra width.
        if (lineHasWord) line += spaceWidth;
        line += word.advance;
        lineHasWord = true;
    }
    // The last line has no break marker after it and is compared here.
    widest = std::max(widest, line);

    const float s = label_->FontPixelScale() * characterSize;
    const float lines = static_cast<float>(text.lines);
    const float ownSize = static_cast<float>(font->FontSize());
    if (font->Dynamic()) {
        bounds.width = s * static_cast<float>(widest);
        // With an own size of 100, a real line height of 121, font size 40, two lines and spacing
        // 1, the height is 1.21 x 40 x 2 = 96.8. The width needs no such conversion because the
        // words were already measured at the label's size.
        bounds.height = s * (realFontLineHeight / ownSize) * static_cast<float>(fontSize) * lines * lineSpacing;
    } else {
        // Converts from the font's own size to the label's: with own size 50 and label size 25 the
        // factor is 0.5, and a measured width of 200 becomes 100.
        const float f = static_cast<float>(fontSize) / ownSize;
        bounds.width = s * f * static_cast<float>(widest);
        bounds.height = s * f * font->LineHeight() * lines * lineSpacing;
    }
    return bounds;
}

float LocalizedLabelController::GetResizeScale(const Paragraph& text, int spaceWidth, float realFontLineHeight) const {
    if (text.lines == 0 || !label_) return 0;
    const Bounds bounds = CalculateBounds(label_->Font(), text, label_->LineSpacing(), label_->FontSize(), 1,
                                          spaceWidth, realFontLineHeight);
    // An extent of 0 never limits the scale.
    float scale = 1;
    // The tighter side decides: a text of 200 x 50 in a box of 100 x 40 gives 0.8 for the height
    // and 0.5 for the width, so the result is 0.5.
    if (bounds.height > 0) scale = std::min(scale, label_->MaximumHeight() / bounds.height);
    if (bounds.width > 0) scale = std::min(scale, label_->MaximumWidth() / bounds.width);
    return scale;
}

// Tries ever narrower lines and keeps the structure with the largest scale. Narrower lines relieve
// the width but add height, so the scale tends to rise and then fall; the search stops after a run
// of worse results instead of trying every width.
float LocalizedLabelController::WrapText(const Paragraph& originalText, float initScale, Paragraph& wrappedText,
                                         int spaceWidth, float realFontLineHeight) const {
    if (wrapMode == WrapMode::NotAllowed) {
        wrappedText = originalText;
        return initScale;
    }
    float bestScale = GetResizeScale(originalText, spaceWidth, realFontLineHeight);
    if (bestScale >= 1) {
        wrappedText = originalText;
        return bestScale;
    }
    // One buffer holds the best attempt while the other takes the next. They swap roles only on an
    // improvement, so the structure that best points to is never overwritten.
    Paragraph scratch[2];
    for (Paragraph& p : scratch) p.words.reserve(originalText.words.size() + 10);
    int current = 0;
    const Paragraph* best = &originalText;
    int worseTries = 0;
    // The scale can dip between two good widths, so some worse results are tolerated, more of them
    // for longer words. A longest word of 60 pixels gives a limit of 11, and the twelfth worse
    // result without an improvement in between ends the search.
    const int worseLimit = originalText.longestWordLength / 6 + 1;

    // Starts below the longest line, because the unwrapped text has already been rated. With a
    // longest line of 300 and a longest word of 80, the targets begin at 294 and must stay above
    // 86, so a word always fits on a line.
    int target = originalText.longestLineLength - 6;
    while (target > originalText.longestWordLength + 6) {
        Paragraph& attempt = scratch[current];
        GetWrappedText(originalText, target, attempt, spaceWidth);
        // Ends the search rather than skipping the attempt, because narrower lines can never need
        // fewer lines. Breaks from the source text count towards the limit.
        if (maxWrapLines > 0 && attempt.lines > maxWrapLines) break;
        const float s = GetResizeScale(attempt, spaceWidth, realFontLineHeight);
        // Skips widths that would give the same breaks: if the target 294 produced a longest line
        // of 250, the next one tried is 244.
        target = std::min(target, attempt.longestLineLength);
        if (s < bestScale) {
            // The count starts again at each improvement, and an equal scale neither adds to it
            // nor resets it.
            if (++worseTries > worseLimit) break;
        } else if (s - bestScale >= std::numeric_limits<float>::denorm_min()) {
            bestScale = s;
            best = &attempt;
            current = 1 - current;
            worseTries = 0;
            // GetResizeScale never returns more than 1, so no later attempt could do better.
            if (s >= 1) {
                bestScale = 1;
                break;
            }
        }
        target -= 6;
    }
    // If no attempt was better, this copies the original structure together with its original
    // scale.
    wrappedText = *best;
    return bestScale;
}

// Fills each line with as many words as fit. Three words of 40 with spaces of 5 and a target of 90
// give a first line of 85; the third word would reach 130, so it starts a second line.
void LocalizedLabelController::GetWrappedText(const Paragraph& textToWrap, int targetLineLength,
                                              Paragraph& wrappedText, int spaceWidth) {
    // The paragraph is reused between attempts, so every field is reset here; clearing the words
    // keeps the memory already reserved.
    wrappedText.words.clear();
    wrappedText.lines = textToWrap.words.empty() ? 0 : 1;
    wrappedText.longestLineLength = 0;
    // Words are moved between lines but never split, so the longest word stays the same.
    wrappedText.longestWordLength = textToWrap.longestWordLength;
    int lineLength = 0, pendingSpace = 0;
    for (const Word& word : textToWrap.words) {
        if (word.isNewLine) {
            wrappedText.words.push_back(word);
            ++wrappedText.lines;
            wrappedText.longestLineLength = std::max(wrappedText.longestLineLength, lineLength);
            lineLength = pendingSpace = 0;
            continue;
        }
        if (!word.isNonWhitespace) continue;
        int start = lineLength + pendingSpace;
        // A word wider than the target is still placed, on a line of its own. WrapText keeps its
        // targets above the longest word, so for it no break is added in front of a line's first
        // word.
        if (start + word.advance > targetLineLength) {
            wrappedText.words.push_back(Word::NewLine);
            ++wrappedText.lines;
            wrappedText.longestLineLength = std::max(wrappedText.longestLineLength, lineLength);
            // The pending space is dropped at a break, so the new line starts at the word itself.
            start = 0;
        }
        wrappedText.words.push_back(word);
        lineLength = start + word.advance;
        // Held back until the next word is placed, so a space at the end of a line does not count
        // towards its length.
        pendingSpace = word.appendSpace ? spaceWidth : 0;
    }
    wrappedText.longestLineLength = std::max(wrappedText.longestLineLength, lineLength);
}

std::string LocalizedLabelController::BuildText(const Paragraph& text) {
    // The first character of the first word decides for the whole text. The checks before it cover
    // a text without words and one that begins with a line break, whose word is empty.
    const bool firstRightToLeft =
        !text.words.empty() && !text.words.front().rawLogicalString.empty() &&
        TextUtility::IsCharacterRAndAlCat(text.words.front().rawLogicalString, 0);
    std::string out;
    bool wordOnLine = false;
    for (const Word& word : text.words) {
        if (word.isNewLine) {
            out += '\n';
            // Each new line gets its own mark, so that a line beginning with a number or a Latin
            // word still starts out right to left.
            if (firstRightToLeft) out += kRightToLeftMark;
            wordOnLine = false;
            continue;
        }
        if (wordOnLine && word.appendSpace) out += ' ';
        out += word.rawLogicalString;
        wordOnLine = true;
    }
    return out;
}

// Applied to single words for measuring, to the whole text for the font choice, and to the
// finished text with its line breaks. The input is expected in logical order each time.
std::string LocalizedLabelController::ApplyBidiToText(const std::string& text) {
    const std::string marked = BidiReorderer::StartsRightToLeft(text) ? kRightToLeftMark + text : text;
    return BidiReorderer::LogicalToVisual(marked);
}

}  // namespace Pelmark::Localization::Internal
