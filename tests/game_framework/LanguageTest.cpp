// The game controller's language: the saved choice is re-applied once the core
// framework has initialised, and every later change is saved.

#include <gtest/gtest.h>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/DeviceLocale.h"
#include "core_services/Localization/ILocalizationService.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"

namespace {

using GameCore::GameController;
using Engine::PlayerPrefs;

// The fixture gives each test a new world whose config offers two languages and a translation of
// one key, so a language change shows both in the active name and in the looked-up text.
class LanguageTest : public testing::Test {
protected:
    void SetUp() override {
        Pelmark::RegisterCoreTypes();
        Pelmark::RegisterServiceTypes();
        world.WriteAsset("Resources/Core/config.json", R"({"diagnostics":{"throwExceptions":false},
          "localization":{"languages":[{"name":"English"},{"name":"German"}],
            "languageTranslationsCollection":{"english":{"level":"Level"},"german":{"level":"Stufe"}}}})");
        // The device locale is pinned to English, so the cases that expect the device language do
        // not depend on the machine running the tests.
        Pelmark::Platform::DeviceLocale::SetLocale("en-US");
    }

    // Both a missing service and a service without an active language give "(none)". That makes
    // the helper usable before Core::Initialize, where the saved-language test relies on it.
    static std::string ActiveLanguage() {
        auto localization = Pelmark::Core::Localization();
        auto active = localization ? localization->ActiveLanguage() : nullptr;
        return active ? active->Name() : "(none)";
    }

    Engine::TestWorld world;
};

struct SavedCase {
    const char* title;
    const char* saved;       // nullptr: nothing saved
    bool coreBeforeController;
    const char* active;
};

class SavedLanguage : public LanguageTest, public testing::WithParamInterface<SavedCase> {};

TEST_P(SavedLanguage, BecomesActiveOnceTheCoreHasInitialised) {
    const SavedCase& c = GetParam();
    // The choice has to be in the store before the controller is first made, since the controller
    // may apply it at once when the core is already up.
    if (c.saved) PlayerPrefs::SetString("GameControllerLanguage", c.saved);
    if (c.coreBeforeController) Pelmark::Core::Initialize();
    GameController::Instance();
    // Only the late-core cases check the state in between: making the controller must not activate
    // a language by itself while the core is still down.
    if (!c.coreBeforeController) {
        EXPECT_EQ(ActiveLanguage(), "(none)");
        Pelmark::Core::Initialize();
    }
    EXPECT_EQ(ActiveLanguage(), c.active);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedLanguage,
    testing::Values(SavedCase{"CoreInitialisedLater", "German", false, "German"},
                    SavedCase{"CoreAlreadyInitialised", "German", true, "German"},
                    SavedCase{"NameInAnyCase", "german", false, "German"},
                    SavedCase{"NothingSavedKeepsTheDeviceLanguage", nullptr, false, "English"},
                    SavedCase{"UnknownNameKeepsTheDeviceLanguage", "Klingon", false, "English"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(LanguageTest, AChangeIsSavedAndReappliedAtTheNextLaunch) {
    auto& controller = GameController::Instance();
    Pelmark::Core::Initialize();
    // The change goes through the service and not through the controller, so it is saved only if
    // the controller listens to the service.
    Pelmark::Core::Localization()->SetActiveLanguage("German");
    EXPECT_EQ(PlayerPrefs::GetString("GameControllerLanguage"), "German");
    EXPECT_EQ(controller.Language(), "German");

    // The restart drops the running singletons and keeps the saved preferences, so German can only
    // come from the store. The reference `controller` belongs to the launch before it and is not
    // used again.
    world.Restart();
    GameController::Instance();
    Pelmark::Core::Initialize();
    EXPECT_EQ(ActiveLanguage(), "German");
    EXPECT_EQ(Pelmark::Core::Localization()->GetString("level"), "Stufe");
}

}  // namespace
