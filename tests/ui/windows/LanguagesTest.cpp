// Language selection: the fonts by culture, the list of one button per
// language in the service's order with the active one marked, and a tap that
// switches the language, after which every marker follows and the open
// localized labels lay themselves out again in the new language.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/DeviceLocale.h"
#include "core_services/Localization/LocalizedLabel.h"
#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "platform/device/Device.h"
#include "ui/windows/Languages.h"

namespace {

using GamePlay::Configs::FontsConfig;
using GamePlay::GameUI::LanguageButton;
using GamePlay::GameUI::LanguagesView;

/// A language that is only a culture name.
class CultureLanguage final : public Pelmark::Localization::ILanguage {
public:
    // One string serves as name, translated name and culture, so a test case needs only the
    // culture code. The two name getters return references into this object, which must outlive
    // their use.
    explicit CultureLanguage(std::string culture) : culture_(std::move(culture)) {}
    const std::string& Name() const override { return culture_; }
    const std::string& TranslatedName() const override { return culture_; }
    bool RightToLeft() const override { return false; }
    std::string CultureInfo() const override { return culture_; }

private:
    std::string culture_;
};

Engine::Font* MakeFont(const std::string& family) {
    auto* font = Engine::ScriptableObject::CreateInstance<Engine::Font>();
    font->familyName = family;
    font->advance = 0.5f;
    font->lineHeight = 1.0f;
    return font;
}

// The lookup walks the settings in list order and stops at the first one whose culture list
// contains the language's culture. "ar-EG" stands in both the first and the second setting, so it
// must give Naskh; Kufi would mean that a later setting had overridden an earlier one.
TEST(FontsConfigTest, TheFirstSettingListingTheCultureGivesTheFontElseTheDefault) {
    Engine::TestWorld world;
    auto* config = Engine::ScriptableObject::CreateInstance<FontsConfig>();
    config->defaultFont = MakeFont("Default");
    config->specificLanguages = {{"Arabic", {"ar-SA", "ar-EG"}, MakeFont("Naskh")},
                                 {"Arabic again", {"ar-EG"}, MakeFont("Kufi")},
                                 {"Japanese", {"ja-JP"}, MakeFont("Gothic")}};
    struct Case {
        const char* culture;
        const char* family;
    };
    // "de-DE" is in none of the settings and so falls through to the default font. The other
    // filled-in cultures cover the first and the second entry of one list, and a setting further
    // down.
    const Case cases[] = {{"ar-SA", "Naskh"}, {"ar-EG", "Naskh"}, {"ja-JP", "Gothic"}, {"de-DE", "Default"}, {"", "Default"}};
    for (const Case& c : cases) {
        CultureLanguage language(c.culture);
        Engine::Font* font = config->GetFont(&language);
        ASSERT_TRUE(font) << c.culture;
        EXPECT_EQ(font->familyName, c.family) << c.culture;
    }
    // A null language is allowed and gets the default font, so callers need no check of their own
    // before asking.
    EXPECT_EQ(config->GetFont(nullptr)->familyName, "Default");
}

// The order of the languages array is the order the buttons are expected in. Translations sit
// under lower-case keys such as "german", while the languages are named "German". The one font
// entry, "Fake", is the family used for the default font and for the test's open label.
const char* kConfig = R"({"diagnostics":{"throwExceptions":false},"localization":{
  "defaultLanguage":"English",
  "languages":[{"name":"English","translatedName":"English","cultureInfoName":"en-US"},
               {"name":"German","translatedName":"Deutsch","cultureInfoName":"de-DE"},
               {"name":"Arabic","translatedName":"\u0627\u0644\u0639\u0631\u0628\u064a\u0629","rightToLeft":true,"cultureInfoName":"ar-SA"},
               {"name":"French","translatedName":"Fran\u00e7ais","cultureInfoName":"fr-FR"}],
  "fontsConfiguration":[{"fontName":"Fake","lineHeightOffset":0}],
  "languageTranslationsCollection":{
    "english":{"greeting":"Hello wonderful world"},
    "german":{"greeting":"Hallo Welt"},
    "arabic":{"greeting":"\u0645\u0631\u062d\u0628\u0627"},
    "french":{"greeting":"Bonjour"}}}})";

class LanguagesViewTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    LanguagesView* view = nullptr;
    Engine::Sprite* set = nullptr;
    Engine::Sprite* notSet = nullptr;

    // The order matters: types are registered and all the assets written first, because
    // Core::Initialize needs the configuration and the registered services in place. A failed
    // ASSERT here makes GoogleTest skip the test body, so the tests may use the localization
    // service without checking it.
    void SetUp() override {
        Pelmark::RegisterCoreTypes();
        Pelmark::RegisterServiceTypes();
        world.WriteAsset("Resources/Core/config.json", kConfig);
        world.WriteAsset("Resources/Fonts/Default.json",
                         R"({"type":"Engine.Font","name":"Default","fields":{"familyName":"Fake","advance":0.5,"lineHeight":1}})");
        world.WriteAsset("Resources/Fonts/Arabic.json",
                         R"({"type":"Engine.Font","name":"Arabic","fields":{"familyName":"Naskh","advance":0.5,"lineHeight":1}})");
        world.WriteAsset("Resources/Configs/FontsConfig.json", R"({"type":"GamePlay.Configs.FontsConfig","name":"FontsConfig",
          "fields":{"defaultFont":{"asset":"Fonts/Default"},
                    "specificLanguages":[{"SettingName":"Arabic","CultureInfo":["ar-SA"],"font":{"asset":"Fonts/Arabic"}}]}})");
        // The locale and then the active language are both pinned to English, so the starting
        // marker does not depend on the machine running the test.
        Pelmark::Platform::DeviceLocale::SetLocale("en-US");
        Pelmark::Core::Initialize();
        ASSERT_TRUE(Pelmark::Core::Localization());
        Pelmark::Core::Localization()->SetActiveLanguage("English");
        // Two separate sprite objects, so the marked and the unmarked state of a button have
        // different images.
        set = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
        notSet = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
    }

    /// The language list: a switched-off template button under a list object.
    void MakeView() {
        auto* root = Engine::GameObject::Create("Languages");
        // The root stays off while the tree is built and goes on only after origin and content are
        // assigned. Switched on earlier, the view would be enabled with those references still
        // empty.
        root->SetActive(false);
        root->AddComponent<Engine::RectTransform>();
        auto* list = Engine::GameObject::Create("List", root->transform());
        list->AddComponent<Engine::RectTransform>();
        auto* origin = Engine::GameObject::Create("Origin", list->transform());
        // The template is off in its own right, so it stays hidden when the root goes on. The
        // buttons made from it have to be switched on one by one, which the first view test checks
        // through activeInHierarchy.
        origin->SetActive(false);
        origin->AddComponent<Engine::RectTransform>();
        origin->AddComponent<Engine::Image>();
        origin->AddComponent<Engine::Button>();
        auto* marker = Engine::GameObject::Create("Marker", origin->transform());
        marker->AddComponent<Engine::RectTransform>();
        auto* name = Engine::GameObject::Create("Name", origin->transform());
        name->AddComponent<Engine::RectTransform>();
        auto* button = origin->AddComponent<LanguageButton>();
        button->image = marker->AddComponent<Engine::Image>();
        button->langName = name->AddComponent<Engine::Label>();
        button->set = set;
        button->notSet = notSet;
        view = root->AddComponent<LanguagesView>();
        // Visibility must not hang on the game state here, since these tests show and hide the
        // list only by switching its object.
        view->UseGameStateToShowHide = false;
        view->PlayStopOnEnableDisable = true;  // shown while the panel is switched on, as in the sample screen
        view->origin = button;
        view->content = list->transform();
        root->SetActive(true);
        world.Step();
    }

    // Gathers the names of all marked buttons in list order. Returning a list instead of a single
    // name lets one comparison catch both a missing marker and an old one left behind.
    std::vector<std::string> Marked() const {
        std::vector<std::string> marked;
        for (const auto& button : view->Buttons())
            if (button->ShowsActive()) marked.push_back(button->Language()->Name());
        return marked;
    }
    // Gives null for a name that has no button. Callers use the result directly, so they must pass
    // a language name from kConfig.
    LanguageButton* ButtonOf(const std::string& name) const {
        for (const auto& button : view->Buttons())
            if (button->Language()->Name() == name) return button.Get();
        return nullptr;
    }
};

TEST_F(LanguagesViewTest, FourLanguagesGiveFourButtonsInTheServicesOrderWithTheActiveOneMarked) {
    MakeView();
    ASSERT_EQ(view->Buttons().size(), 4u);
    const char* names[] = {"English", "German", "Arabic", "French"};
    // Only Arabic, with culture "ar-SA", matches a setting in FontsConfig and gets Naskh. The
    // other three cultures fall back to the default font, whose family is "Fake".
    const char* families[] = {"Fake", "Fake", "Naskh", "Fake"};
    for (size_t i = 0; i < 4; ++i) {
        LanguageButton* button = view->Buttons()[i].Get();
        EXPECT_EQ(button->Language()->Name(), names[i]);
        // The label carries the translated name, so the second button reads "Deutsch" although its
        // language is called "German".
        EXPECT_EQ(button->langName->text(), button->Language()->TranslatedName()) << "the language's own name";
        ASSERT_TRUE(button->langName->font);
        EXPECT_EQ(button->langName->font->familyName, families[i]) << names[i] << " in its own font";
        EXPECT_TRUE(button->gameObject()->activeInHierarchy());
        // The buttons must hang under content, the list object, and not under the view's root.
        EXPECT_EQ(button->transform()->parent(), view->content.Get());
    }
    EXPECT_EQ(Marked(), std::vector<std::string>{"English"});
}

// Builds a localized label before the language list exists, so its English layout is settled as a
// baseline. The tap then has to reach three places: the service's active language, the markers and
// a label that the list knows nothing about.
TEST_F(LanguagesViewTest, ATapSwitchesTheLanguageMovesTheMarkerAndLaysOutTheOpenLabels) {
    // An open label in a 40 x 25 box of font size 10: "Hello wonderful world" wraps onto three lines.
    auto* title = Engine::GameObject::Create("Title");
    title->AddComponent<Engine::RectTransform>()->SetSizeDelta({40, 25});
    auto* text = title->AddComponent<Engine::Label>();
    text->font = MakeFont("Fake");
    text->fontSize = 10;
    auto* localized = title->AddComponent<Pelmark::Localization::LocalizedLabel>();
    // Wrapping has to be allowed, otherwise the line breaks expected in both languages would not
    // be put in.
    localized->controller.wrapMode = Pelmark::Localization::Internal::WrapMode::Allowed;
    // "greeting" is a translation key, not the shown text; the label has to look it up again when
    // the language changes.
    localized->controller.SetText("greeting");
    world.Step();
    ASSERT_EQ(text->text(), "Hello\nwonderful\nworld");

    MakeView();
    // Goes through the button's own Click, so the wiring from the button to the language service
    // is tested too. The result is asserted because a refused click would leave everything in
    // English.
    ASSERT_TRUE(ButtonOf("German")->gameObject()->GetComponent<Engine::Button>()->Click());
    world.Step();
    EXPECT_EQ(Pelmark::Core::Localization()->ActiveLanguage()->Name(), "German");
    // One entry means that the English marker was cleared as well as the German one set.
    EXPECT_EQ(Marked(), std::vector<std::string>{"German"});
    EXPECT_EQ(text->text(), "Hallo\nWelt") << "the open label, laid out again in German";

    // Tapping the active language sets it again; the markers stay.
    ButtonOf("German")->gameObject()->GetComponent<Engine::Button>()->Click();
    world.Step();
    EXPECT_EQ(Marked(), std::vector<std::string>{"German"});
    EXPECT_EQ(text->text(), "Hallo\nWelt");
}

// Follows a language change made while the list is off and another after it is on again. No frame
// is stepped in between, so the markers have to be updated within SetActiveLanguage itself.
TEST_F(LanguagesViewTest, AHiddenListIgnoresChangesAndFollowsAgainOnceShown) {
    MakeView();
    view->gameObject()->SetActive(false);
    Pelmark::Core::Localization()->SetActiveLanguage("French");
    EXPECT_EQ(Marked(), std::vector<std::string>{"English"}) << "an inactive button is not subscribed";
    view->gameObject()->SetActive(true);
    // A fresh change after showing proves that the buttons have subscribed again; the marker goes
    // from English to Arabic without French ever being seen marked.
    Pelmark::Core::Localization()->SetActiveLanguage("Arabic");
    EXPECT_EQ(Marked(), std::vector<std::string>{"Arabic"});
}

TEST(OpenUrlTest, OnlyWebAndStoreAddressesAreOpened) {
    Engine::TestWorld world;
    auto* opener = Engine::GameObject::Create("Links")->AddComponent<OpenUrl>();
    // A reference to the fake device's live list, so addresses opened later show up in it. It is
    // cleared first to keep earlier entries out of the exact comparison.
    auto& opened = Platform::Device::Current().fakes().urlOpener.opened;
    opened.clear();
    for (const char* url : {"https://example.org/privacy", "http://example.org/terms",
                            "market://details?id=com.example.game", "javascript:alert(1)", "file:///etc/passwd",
                            "intent://scan#Intent;end", "https://example.org/a b", ""})
        opener->Open(url);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy", "http://example.org/terms",
                                                "market://details?id=com.example.game"}));
}

// The panel starts off, so toggleOn has a visible effect. activeSelf is read because it tells the
// panel's own switch, whatever its parents do.
TEST(ToggleLanguagesTest, TheToggleSwitchesThePanelOnAndOff) {
    Engine::TestWorld world;
    auto* panel = Engine::GameObject::Create("Panel");
    panel->SetActive(false);
    auto* toggle = Engine::GameObject::Create("Toggle")->AddComponent<ToggleLanguages>();
    toggle->languagesPanel = panel;
    toggle->toggleOn();
    EXPECT_TRUE(panel->activeSelf());
    toggle->toggleOff();
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
