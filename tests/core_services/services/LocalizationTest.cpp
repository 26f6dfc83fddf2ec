// The localization service, its right-to-left output and the game's helpers.

#include <gtest/gtest.h>

#include "engine/ui/Label.h"

#include <optional>

#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/DeviceLocale.h"
#include "core_services/Localization/GameLocalization.h"
#include "core_services/Localization/LocalizationService.h"
#include "core_services/utility/Utf8.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Pelmark;
using Localization::LocalizationService;

// Puts a localization section into the shape of the whole configuration file. The argument is
// spliced in as raw JSON, so it must be a complete object.
std::string Config(const std::string& localization) {
    return R"({"diagnostics":{"throwExceptions":false},"localization":)" + localization + "}";
}

// The translations are filed under lower-case names while the languages are capitalised, so the
// two have to be matched without regard to case. German lacks only_english and menu/play on
// purpose. The text must begin with its opening brace, because the lookup test inserts a setting
// right after it.
const char* kTwoLanguages = R"({
  "languages": [ {"name": "English", "translatedName": "English", "cultureInfoName": "en-US"},
                 {"name": "German", "translatedName": "Deutsch", "cultureInfoName": "de-DE"} ],
  "languageTranslationsCollection": {
    "english": { "level": "Level", "level_title": "Level {0}", "only_english": "Only here", "menu/play": "Play" },
    "german":  { "level": "Stufe", "level_title": "Stufe {0}" } } })";

class LocalizationTest : public testing::Test {
protected:
    void SetUp() override { RegisterServiceTypes(); }

    // Starts a service on its own, without the core. The configuration and the device locale must
    // be in place before Initialize, which picks the active language from them; changing them
    // afterwards would come too late for the tests.
    std::shared_ptr<LocalizationService> Start(const std::string& localization, const std::string& locale = "en-US") {
        world.WriteAsset("Resources/Core/config.json", Config(localization));
        Platform::DeviceLocale::SetLocale(locale);
        auto service = std::make_shared<LocalizationService>();
        service->Initialize();
        EXPECT_TRUE(service->IsInitialized()) << "the service always starts";
        return service;
    }

    Engine::TestWorld world;
};

struct ChoiceCase {
    const char* title;
    const char* localization;
    const char* deviceLocale;
    // Empty when no language should be active.
    std::optional<std::string> active;
};

class LanguageChoice : public LocalizationTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoice, DeviceLanguageThenDefaultThenEnglishThenFirstUsable) {
    auto service = Start(GetParam().localization, GetParam().deviceLocale);
    auto active = service->ActiveLanguage();
    // ActiveLanguage can be null, so it is turned into an empty optional before the comparison and
    // Name is only called on a real language.
    EXPECT_EQ(active ? std::optional<std::string>(active->Name()) : std::nullopt, GetParam().active);
}

// The cases walk down the order of choice. A forced default beats the device: en-US still gives
// German. With the default French not configured, BritishEnglish is taken although German is
// listed first, since its name contains English. An unsupported language is skipped at each stage,
// so de-DE ends at Arabic, and with nothing left the service starts without an active language.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    testing::Values(
        ChoiceCase{"DeviceLanguage", kTwoLanguages, "de-DE", "German"},
        ChoiceCase{"UnconfiguredDeviceLanguageFallsBackToDefault", kTwoLanguages, "ja-JP", "English"},
        ChoiceCase{"ForcedDefault", R"({"forceDefaultLanguage":true,"defaultLanguage":"German",
                     "languages":[{"name":"English"},{"name":"German"}]})", "en-US", "German"},
        ChoiceCase{"AnEnglishLanguageWhenTheDefaultIsMissing", R"({"defaultLanguage":"French",
                     "languages":[{"name":"German"},{"name":"BritishEnglish"}]})", "ja-JP", "BritishEnglish"},
        ChoiceCase{"FirstUsableOtherwise", R"({"defaultLanguage":"Spanish",
                     "languages":[{"name":"German"},{"name":"Arabic"}]})", "ja-JP", "German"},
        ChoiceCase{"UnsupportedDeviceLanguageIsSkipped", R"({"defaultLanguage":"Spanish",
                     "languages":[{"name":"German","isSupported":false},{"name":"Arabic"}]})", "de-DE", "Arabic"},
        ChoiceCase{"NoUsableLanguageLeavesNoneActive", R"({"languages":[{"name":"German","isSupported":false}]})",
                   "de-DE", std::nullopt}),
    [](const auto& info) { return std::string(info.param.title); });

struct LookupCase {
    const char* title;
    const char* key;
    const char* language;
    bool debug;
    // The text is expected even when found is false, as a failed lookup still fills it with
    // something to show.
    const char* text;
    bool found;
};

class Lookup : public LocalizationTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FallsBackToTheKeyOrDebugText) {
    const LookupCase& c = GetParam();
    std::string localization = kTwoLanguages;
    // Position 1 is just behind the opening brace, and the inserted setting brings its own
    // trailing comma, so the result stays valid JSON.
    if (c.debug) localization.insert(1, R"("returnDebugInfoInLocalizedStrings": true,)");
    auto service = Start(localization);
    std::string text;
    EXPECT_EQ(service->TryGetString(c.key, c.language, text), c.found);
    EXPECT_EQ(text, c.text);
}

// A failed lookup gives back the key itself, or a description of the failure when debug
// information is on. For an empty key this means an empty text or "key is empty". A key that
// German lacks does not borrow the English text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    testing::Values(LookupCase{"Found", "level", "German", false, "Stufe", true},
                    LookupCase{"LanguageNameInAnyCase", "level", "german", false, "Stufe", true},
                    LookupCase{"KeyWithSlashIsAPath", "menu/play", "English", false, "Play", true},
                    LookupCase{"MissingInThatLanguageGivesTheKey", "only_english", "German", false, "only_english", false},
                    LookupCase{"MissingWithDebugInfo", "only_english", "German", true,
                               "key not found in lang German / only_english", false},
                    LookupCase{"EmptyKey", "", "English", false, "", false},
                    LookupCase{"EmptyKeyWithDebugInfo", "", "English", true, "key is empty", false}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(LocalizationTest, MissingKeyWarningNamesKeyAndLanguage) {
    auto service = Start(kTwoLanguages, "de-DE");
    // GetString looks in the active language, here German. The key exists in English only, so the
    // key comes back and the warning names the language that was searched.
    EXPECT_EQ(service->GetString("only_english"), "only_english");
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "Key 'only_english' not found in localization data for 'German'"));
    // The argument replaces {0} in "Stufe {0}".
    EXPECT_EQ(service->GetStringFormat("level_title", {3}), "Stufe 3");
}

// Writes down each notification in order, so one list shows both what arrived and when.
struct RecordingObserver : Localization::ILanguageChangeObserver {
    std::vector<std::string> events;
    // When set, the observer leaves this service in the middle of a notification; null means it
    // stays registered.
    Localization::ILocalizationService* unregisterFrom = nullptr;
    void OnRegisteredToLanguageChanges() override { events.push_back("registered"); }
    void OnUnregisteredFromLanguageChanges() override { events.push_back("unregistered"); }
    void OnLanguageChanged(const Localization::ILanguage& language) override {
        events.push_back("changed to " + language.Name());
        // Removes the observer while the service is still going through its observers. The ones
        // after it must still be told, and this one gets its unregistered event before the call
        // returns.
        if (unregisterFrom) unregisterFrom->UnregisterILanguageChangeObserver(this);
    }
    // The overload with a plain string is left silent, so a change is recorded once, through the
    // language object.
    void OnLanguageChanged(const std::string&) override {}
};

TEST_F(LocalizationTest, SwitchingNotifiesObserversThenTheEventAndObserversMayUnregisterWhileNotified) {
    auto service = Start(kTwoLanguages);
    RecordingObserver leaving, staying;
    leaving.unregisterFrom = service.get();
    // The leaving observer is registered first, so its removal happens while staying is still
    // waiting for its turn. The other way round, a skipped neighbour would go unnoticed.
    service->RegisterILanguageChangeObserver(&leaving);
    service->RegisterILanguageChangeObserver(&staying);
    std::vector<std::string> raised;
    service->LanguageChanged().Add([&](const Localization::LanguagePtr& l) { raised.push_back(l->Name()); });

    // Names are matched in any case. The two calls after this one must add no event, which the
    // exact lists below would reveal.
    service->SetActiveLanguage("GERMAN");
    service->SetActiveLanguage("German");  // already active: nothing
    service->SetActiveLanguage("Klingon");  // not configured: nothing

    EXPECT_EQ(service->ActiveLanguage()->Name(), "German");
    EXPECT_EQ(leaving.events, (std::vector<std::string>{"registered", "changed to German", "unregistered"}));
    EXPECT_EQ(staying.events, (std::vector<std::string>{"registered", "changed to German"}));
    EXPECT_EQ(raised, std::vector<std::string>{"German"});

    // Shutting down unregisters the observers that are still there. This has to happen while
    // staying exists, and as a local declared after service it is destroyed before it.
    service->Deinitialize();
    EXPECT_EQ(staying.events.back(), "unregistered");
}

// Turns UTF-8 into code points so that expectations can be written as character numbers. It moves
// on by the length of each decoded character, so U+0645, two bytes long, gives one entry.
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        auto d = Utility::Utf8::DecodeAt(text, i);
        out.push_back(d.codePoint);
        i += d.length;
    }
    return out;
}

TEST_F(LocalizationTest, ArabicIsReorderedShapedAndMarkedRightToLeft) {
    // Written before the service starts, which reads it. 1570 is the decimal number of U+0622,
    // split here into U+0627 and U+0653 and joined again by the second table. The key x is no
    // number and must cost only a warning, not the start of the service.
    world.WriteAsset("Resources/Localization/bidiShapingData.json",
                     R"({"decomMapping":{"1570":"\u0627\u0653","x":"bad"},"composeMapping":{"\u0627\u0653":"\u0622"}})");
    auto service = Start(kTwoLanguages);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "Could not parse x to char"));

    // "salam" (seen, lam, alef, meem): shown right to left in joined forms, lam and alef
    // as one ligature; the leading mark sets the direction and ends up at the left end.
    const auto visual = CodePoints(service->ApplyBiDi("\u0633\u0644\u0627\u0645"));
    // From left to right: meem in its isolated form, since alef does not join to the letter after
    // it; the lam-alef ligature in its final form; seen in its initial form; and the right-to-left
    // mark.
    EXPECT_EQ(visual, (std::vector<char32_t>{0xFEE1, 0xFEFC, 0xFEB3, 0x200F}));
    // Left-to-right text passes unchanged; each line keeps its place.
    EXPECT_EQ(service->ApplyBiDi("Level 3"), "Level 3");
    // Lines are reordered one by one. Noon in its final form, meem in its initial form and the
    // mark stay ahead of the line break, and "ab" after it is left alone.
    EXPECT_EQ(CodePoints(service->ApplyBiDi("\u0645\u0646\nab")), (std::vector<char32_t>{0xFEE6, 0xFEE3, 0x200F, '\n', 'a', 'b'}));
}

// A font whose only possible gap is the digits, so a test can decide by a single character whether
// a text is covered. The sizes are constants, as the tests here look only at coverage and at which
// font is returned.
class Glyphs : public Localization::IFont {
public:
    explicit Glyphs(std::string name, bool digits) : name_(std::move(name)), digits_(digits) {}
    std::string Name() const override { return name_; }
    bool HasCharacter(char32_t c) const override { return digits_ || c < '0' || c > '9'; }
    bool Dynamic() const override { return true; }
    int FontSize() const override { return 10; }
    float LineHeight() const override { return 10; }
    void RequestCharactersInTexture(const std::string&, int, int) override {}
    bool GetCharacterInfo(char32_t, Localization::CharacterInfo& info, int, int) const override {
        info = {5, 8};
        return true;
    }

private:
    std::string name_;
    bool digits_;
};

TEST_F(LocalizationTest, FontCheckSkipsPlaceholdersButTestsLiteralCharacters) {
    auto service = Start(R"({"languages":[{"name":"English"},{"name":"German"}],
        "languageTranslationsCollection":{"english":{"a":"Level {0}","b":"{{x}}"},"german":{"a":"Stufe 5"}}})");
    auto noDigits = std::make_shared<Glyphs>("NoDigits", false);
    // The font has no 0, yet the English text passes: {0} is a placeholder that is filled later,
    // and its digit is never shown.
    EXPECT_TRUE(service->ValidateFont(noDigits, "English"));
    // The 5 in "Stufe 5" is literal text, so the same font fails for German.
    EXPECT_FALSE(service->ValidateFont(noDigits, "German"));
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "Unsupported character '5' (53) in text \"Stufe 5\""));

    Localization::SetDefaultFont(std::make_shared<Glyphs>("Default", true));
    service->SetActiveLanguage("German");
    // The active language is German, which this font can't show, so the default font is returned
    // in its place.
    EXPECT_EQ(service->ValidateFontForCurrentLanguage(noDigits)->Name(), "Default");
}

TEST_F(LocalizationTest, WithoutADefaultFontSetTheEnginesDefaultFontIsTheFallback) {
    auto service = Start(R"({"languages":[{"name":"English"},{"name":"German"}],
        "languageTranslationsCollection":{"german":{"a":"Stufe 5"}}})");
    service->SetActiveLanguage("German");
    auto fallback = service->ValidateFontForCurrentLanguage(std::make_shared<Glyphs>("NoDigits", false));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->Name(), "Arial") << "the engine's built-in default font";
    // The same object and not just the same name: DefaultFont gives the engine's font when none
    // has been set.
    EXPECT_EQ(fallback, Localization::DefaultFont());
}

// Has every character but four. Three of them are accepted by the check regardless of the font,
// and x is the one that has to be noticed.
class NoSpaces : public Glyphs {
public:
    NoSpaces() : Glyphs("Plain", true) {}
    // none of tab, no-break space or the right quote, nor 'x'
    bool HasCharacter(char32_t c) const override { return c != '\t' && c != 0xA0 && c != 0x2019 && c != 'x'; }
};

TEST_F(LocalizationTest, TheLabelFontCheckIsTheEngineFontCheck) {
    // The returned service is not kept, since ValidateText is a free function that is given the
    // font and the text directly.
    Start(R"({"languages":[{"name":"English"}]})");
    auto font = std::make_shared<NoSpaces>();
    auto fallback = std::make_shared<Glyphs>("Fallback", true);
    Localization::SetDefaultFont(fallback);
    // The font lacks the tab, the no-break space and the right quote, but these count as present,
    // so the font itself comes back and nothing is logged.
    EXPECT_EQ(Localization::ValidateText(font, "a\tb\u00a0c\u2019d"), font) << "always present";
    EXPECT_FALSE(world.log().Contains(Engine::LogType::Warning, "Unsupported character"));
    EXPECT_EQ(Localization::ValidateText(font, "a\U0001F600b"), font) << "beyond U+FFFF: not checked";
    EXPECT_EQ(Localization::ValidateText(font, "box"), fallback);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "Unsupported character x (120) in text \"box\""));
    // With no font at all the default is used as well, so callers need not test for null first.
    EXPECT_EQ(Localization::ValidateText(nullptr, "a"), fallback);
    Localization::SetDefaultFont(nullptr);
}

// ---- the game's helpers -------------------------------------------------------------

TEST_F(LocalizationTest, GameLookupIsNullSafeWithoutTheCore) {
    using GameCore::Localization::LocalizationController;
    // Before the core is started there is no service to ask, and the helper gives the key back
    // instead of failing.
    EXPECT_EQ(LocalizationController::GetString("level"), "level");
    // Configuration and locale have to be set before Core::Initialize, as the active language is
    // chosen during the start.
    world.WriteAsset("Resources/Core/config.json", Config(kTwoLanguages));
    Platform::DeviceLocale::SetLocale("de-DE");
    Core::Initialize();
    EXPECT_EQ(LocalizationController::GetString("level"), "Stufe");
}

// Stands in for a label that is reached through the IStyledLabel interface, and keeps plain fields
// that the test can read and change.
class FakeLabel : public Engine::MonoBehaviour, public GameCore::Localization::IStyledLabel {
public:
    int FontStyle() const override { return style; }
    void SetFontStyle(int value) override { style = value; }
    void SetAutoSizing(bool enabled) override { autoSizing = enabled; }
    // 17 is 16 + 1, upper case and bold, so both adding and removing bold can be seen.
    int style = 17;
    bool autoSizing = true;
};

TEST_F(LocalizationTest, BolderThinsListedScriptsAndBoldsOthers) {
    world.WriteAsset("Resources/Core/config.json", Config(R"({"languages":[{"name":"English"},{"name":"Japanese"}]})"));
    Platform::DeviceLocale::SetLocale("ja-JP");
    Core::Initialize();
    auto* object = Engine::GameObject::Create("Title");
    // The label goes on the object first, so it is already there when the two helpers look for it.
    auto* label = object->AddComponent<FakeLabel>();
    object->AddComponent<LanguageBolder>();
    object->AddComponent<FontAutoSizeDisabler>();
    // One frame is enough for the style but not for the auto sizing, which is switched off a frame
    // later. The two steps are kept apart to show that delay.
    world.Step();
    EXPECT_EQ(label->style, 16) << "thin: the bold flag goes";
    EXPECT_TRUE(label->autoSizing) << "switched off one frame after the start";
    world.Step();
    EXPECT_FALSE(label->autoSizing);

    // The label follows a language change at once, without another frame: English brings bold
    // back, 16 to 17.
    Core::Localization()->SetActiveLanguage("English");
    EXPECT_EQ(label->style, 17);
    // 18 has no bold bit to take away. The result of 16 shows that the thin style is set as upper
    // case alone, so italic is lost as well; just clearing bold would have left 18.
    label->style = 2 | 16;  // italic upper case, no bold
    Core::Localization()->SetActiveLanguage("Japanese");
    EXPECT_EQ(label->style, 16) << "thin without bold: upper case alone";
    Engine::Object::Destroy(object);
    world.Step();
}

TEST_F(LocalizationTest, BolderAndAutoSizeSwitchActOnTheEnginesOwnLabel) {
    world.WriteAsset("Resources/Core/config.json", Config(R"({"languages":[{"name":"English"},{"name":"Japanese"}]})"));
    Platform::DeviceLocale::SetLocale("en-US");
    Core::Initialize();
    auto* object = Engine::GameObject::Create("Title");
    auto* label = object->AddComponent<Engine::Label>();
    // Switched on first, so that the switch to false can be seen.
    label->enableAutoSizing = true;
    object->AddComponent<LanguageBolder>();
    object->AddComponent<FontAutoSizeDisabler>();
    // The first frame starts the components and the second lets the delayed switch of the auto
    // sizing happen.
    world.Step(2);
    EXPECT_EQ(label->fontStyle, Engine::FontStyleBold | Engine::FontStyleUpperCase);
    EXPECT_FALSE(label->enableAutoSizing);
    Core::Localization()->SetActiveLanguage("Japanese");
    // The same rule as with the interface, here on the fields of the engine's label: Japanese
    // leaves upper case without bold.
    EXPECT_EQ(label->fontStyle, Engine::FontStyleUpperCase);
    Engine::Object::Destroy(object);
    world.Step();
}

}  // namespace

namespace {

struct ShippedCase {
    const char* locale;
    const char* language;
    const char* level;
};

// Stands apart from the fixture above because its world has to be created with the project's own
// assets, and no configuration is written over them.
class ShippedTranslations : public testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedTranslations, DeviceLanguageSelectsTheShippedTranslations) {
    Engine::TestWorld world(Engine::TestWorld::Assets::Project);
    Pelmark::RegisterServiceTypes();
    // Set before the core starts, which is when the device language is looked at.
    Pelmark::Platform::DeviceLocale::SetLocale(GetParam().locale);
    Pelmark::Core::Initialize();
    auto localization = Pelmark::Core::Localization();
    // Stops the case here if the core has no localization service, as the lines below use the
    // pointer.
    ASSERT_TRUE(localization);
    EXPECT_EQ(localization->ActiveLanguage()->Name(), GetParam().language);
    EXPECT_EQ(localization->GetString("level"), GetParam().level);
    // The project's bidi data has to load without an error too, whichever language is active.
    EXPECT_FALSE(world.log().Contains(Engine::LogType::Error, "bidi shaping data"));
}

// de-AT and ar-EG show that a language is found from a locale of another region, and ja-JP ends at
// English. The Arabic text is expected in reading order with its basic letters, so GetString does
// no reordering or shaping; that is left to ApplyBiDi.
INSTANTIATE_TEST_SUITE_P(Cases, ShippedTranslations,
                         testing::Values(ShippedCase{"en-US", "English", "Level"}, ShippedCase{"de-AT", "German", "Stufe"},
                                         ShippedCase{"ar-EG", "Arabic", "\u0627\u0644\u0645\u0633\u062a\u0648\u0649"},
                                         ShippedCase{"ja-JP", "English", "Level"}));

}  // namespace
