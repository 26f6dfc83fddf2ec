// Localized entries and texts, the text components, and choosing a language by system language.

#include <gtest/gtest.h>

#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/LocalizedText.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Pelmark;
using Localization::LocalizedEntry;
using Localization::LocalizedText;
using Localization::LocalizedTextSetter;

const char* kConfig = R"({"diagnostics":{"throwExceptions":false},"localization":{
  "languages":[{"name":"English"},{"name":"German"}],
  "languageTranslationsCollection":{
    "english":{"level":"Level","level_title":"Level {0} of {1}","world":"World"},
    "german":{"level":"Stufe","level_title":"Stufe {0} von {1}","world":"Welt"}}}})";

// Fixture with two languages that share the same keys. The core is left stopped, so a test can
// also read entries while no localization service runs.
class LocalizedTextTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterServiceTypes();
        world.WriteAsset("Resources/Core/config.json", kConfig);
    }
    Engine::TestWorld world;
};

// One entry and the text it should give, with the core started or not.
struct EntryCase {
    const char* title;
    LocalizedEntry entry;
    bool coreStarted;
    const char* value;
};

class EntryValue : public LocalizedTextTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryValue, KeyTranslatedWhileTheServiceRunsRawAsIs) {
    // The entries are built with the case table, before this start, so a translated value must
    // come from a lookup made when Value() is read.
    if (GetParam().coreStarted) Core::Initialize();
    EXPECT_EQ(GetParam().entry.Value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryValue,
    testing::Values(EntryCase{"KeyTranslated", LocalizedEntry::Key("level"), true, "Level"},
                    EntryCase{"MissingKeyGivesTheKey", LocalizedEntry::Key("nope"), true, "nope"},
                    EntryCase{"KeyWithoutServiceGivesTheKey", LocalizedEntry::Key("level"), false, "level"},
                    EntryCase{"RawIsNotLookedUp", LocalizedEntry::Raw("level"), true, "level"},
                    EntryCase{"RawWithoutService", LocalizedEntry::Raw("5"), false, "5"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(LocalizedTextTest, ParametersAreFormattedIntoTheTranslationAndEditsRecompute) {
    Core::Initialize();
    LocalizedText text(LocalizedEntry::Key("level_title"));
    // Parameters are entries too and are resolved on their own: "3" is used as it is, while the
    // key "world" becomes "World" before it is inserted.
    text.parameters = {LocalizedEntry::Raw("3"), LocalizedEntry::Key("world")};
    std::vector<std::string> events;
    text.BecameDirty.Add([&] { events.push_back("dirty"); });
    text.ValueUpdated.Add([&] { events.push_back("updated"); });

    // The first read computes the value and raises ValueUpdated alone, as BecameDirty belongs to
    // later edits.
    EXPECT_EQ(text.Value(), "Level 3 of World");
    EXPECT_EQ(text.Value(), "Level 3 of World");  // cached: no second update
    EXPECT_EQ(events, (std::vector<std::string>{"updated"}));

    events.clear();
    // Outside a batch an edit recomputes at once: both events arrive and the text is clean again
    // before anyone reads Value().
    text.SetParameter(0, LocalizedEntry::Raw("4"));
    EXPECT_EQ(events, (std::vector<std::string>{"dirty", "updated"}));
    EXPECT_FALSE(text.IsDirty());

    events.clear();
    // Inside a batch each edit still raises BecameDirty, but the recomputation waits for
    // EndBatchEdit, so two edits cost one update.
    text.BeginBatchEdit();
    text.SetParameter(0, LocalizedEntry::Raw("5"));
    text.SetParameter(1, LocalizedEntry::Raw("9"));
    EXPECT_EQ(events, (std::vector<std::string>{"dirty", "dirty"}));
    text.EndBatchEdit();
    EXPECT_EQ(events, (std::vector<std::string>{"dirty", "dirty", "updated"}));
    EXPECT_EQ(text.Value(), "Level 5 of 9");

    // The two parameters are still set, yet the placeholder stays in the text because formatting
    // applies to key entries.
    text.SetRawString("Plain {0}");
    EXPECT_EQ(text.Value(), "Plain {0}") << "a raw entry is not formatted";
}

TEST_F(LocalizedTextTest, SetterFollowsLanguageChangesUntilDestroyed) {
    Core::Initialize();
    auto* object = Engine::GameObject::Create("Caption");
    auto* setter = object->AddComponent<LocalizedTextSetter>();
    // The entry is set before the first step, so the setter has its key when it starts.
    setter->localizedText.entry = LocalizedEntry::Key("level");
    std::vector<std::string> shown;
    setter->textChanged.Add([&](const std::string& text) { shown.push_back(text); });
    world.Step();
    // Guards the back() call below, which is undefined on an empty vector. The number of
    // notifications is left open and just the latest text is compared.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Level");
    EXPECT_TRUE(setter->RegisteredToLanguageChanges());

    // The system language is matched to the configured language "German", and the setter passes on
    // the new text within this call.
    Core::Localization()->SetActiveLanguage(Platform::SystemLanguage::German);
    EXPECT_EQ(Core::Localization()->ActiveLanguage()->Name(), "German");
    EXPECT_EQ(shown.back(), "Stufe");

    Engine::Object::Destroy(object);
    world.Step();
    // Cleared after the step, so texts sent up to the destruction do not count and a later entry
    // could come just from the language change below.
    shown.clear();
    Core::Localization()->SetActiveLanguage("English");  // the destroyed setter is no longer notified
    EXPECT_TRUE(shown.empty());
}

// Two setters carry the same legacy key. The one without an entry takes it over and shows "World";
// the other keeps its entry "level", and the unused key is logged as an error.
TEST_F(LocalizedTextTest, LegacyKeyFillsAnEmptyTextOnlyAndIsReportedOtherwise) {
    Core::Initialize();
    auto* legacy = Engine::GameObject::Create("Legacy")->AddComponent<LocalizedTextSetter>();
    legacy->localizationKey = "world";
    auto* filled = Engine::GameObject::Create("Filled")->AddComponent<LocalizedTextSetter>();
    filled->localizationKey = "world";
    filled->localizedText.entry = LocalizedEntry::Key("level");
    world.Step();

    EXPECT_EQ(legacy->localizedText.Value(), "World");
    EXPECT_EQ(filled->localizedText.Value(), "Level");
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error,
                                     "LocalizedTextSetter contains legacy localization key (world), but it cannot be "
                                     "restored to already filled localizedText (level)."));
}

TEST_F(LocalizedTextTest, SetterReadFromDesignerData) {
    // A parameter without isValueLocalizedStringKey is read as raw text, so "2" stays "2", while
    // the second one is flagged as a key and gives "World".
    world.WriteAsset("Resources/Caption.json", R"({"objects":[{"name":"Caption","components":[
      {"type":"Pelmark.Localization.LocalizedTextSetter","fields":{"localizationKey":"",
        "localizedText":{"entry":{"isValueLocalizedStringKey":true,"localizedStringKey":"level_title"},
                         "parameters":[{"rawString":"2"},{"isValueLocalizedStringKey":true,"localizedStringKey":"world"}]}}}]}]})");
    Core::Initialize();
    auto* prefab = Engine::Resources::Load<Engine::GameObject>("Caption");
    ASSERT_NE(prefab, nullptr);
    // The loaded object serves as a template; the test works on the copy, whose setter must carry
    // the nested entry and parameters.
    auto* setter = Engine::Instantiate(prefab)->GetComponent<LocalizedTextSetter>();
    ASSERT_NE(setter, nullptr);
    world.Step();
    EXPECT_EQ(setter->localizedText.Value(), "Level 2 of World");
}

// Japanese is not among the configured languages, so the request is logged as an error and
// English, active since the start, stays active.
TEST_F(LocalizedTextTest, SystemLanguageWithoutAConfiguredLanguageChangesNothing) {
    Core::Initialize();
    auto service = Core::Localization();
    service->SetActiveLanguage(Platform::SystemLanguage::Japanese);
    EXPECT_EQ(service->ActiveLanguage()->Name(), "English");
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "There's no language with identifier: 'Japanese'"));
}

}  // namespace
