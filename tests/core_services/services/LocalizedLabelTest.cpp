// The localized label layout controller driving the engine label.

#include <gtest/gtest.h>

#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/LocalizedLabel.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace Pelmark;
using Localization::LocalizedLabel;
using Localization::Internal::LocalizedLabelController;
using Localization::Internal::Paragraph;
using Localization::Internal::WrapMode;
using Localization::Internal::Word;

// Glyphs of the font "Fake" advance 0.5 x size (5 px at size 10, a blank too);
// with no line-height offset a line is exactly one font size high.
const char* kConfig = R"({"diagnostics":{"throwExceptions":false},"localization":{
  "languages":[{"name":"English"},{"name":"German"}],
  "fontsConfiguration":[{"fontName":"Fake","lineHeightOffset":0}],
  "languageTranslationsCollection":{"english":{
    "greeting":"Hello wonderful world", "triple":"{0}-{1}-{2}", "pair":"{0} {1}"},
    "german":{"greeting":"Hallo Welt"}}}})";

// Fixture that registers the service types and writes the config but leaves the core stopped, so
// each test picks the moment of Core::Initialize. One test relies on this to set a text before the
// core runs.
class LocalizedLabelTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterServiceTypes();
        world.WriteAsset("Resources/Core/config.json", kConfig);
    }

    /// A label of font size 10 in a `width` x `height` rect, not yet started.
    LocalizedLabel* MakeLabel(float width, float height) {
        // The rect and the engine label go on the object before LocalizedLabel, so both are
        // already there when the component is added.
        auto* object = Engine::GameObject::Create("Title");
        object->AddComponent<Engine::RectTransform>()->SetSizeDelta({width, height});
        auto* font = Engine::ScriptableObject::CreateInstance<Engine::Font>();
        font->familyName = "Fake";
        font->advance = 0.5f;
        font->lineHeight = 1.0f;
        auto* label = object->AddComponent<Engine::Label>();
        label->font = font;
        label->fontSize = 10;
        return object->AddComponent<LocalizedLabel>();
    }

    Engine::TestWorld world;
};

// One row of the fitting table. The expected font size is 10 * scale, so a scale of 25/30 means a
// size of about 8.33.
struct FitCase {
    const char* title;
    WrapMode wrapMode;
    // Zero sets no limit, as the three-line case shows. In the NotAllowed case it plays no part,
    // because the mode already rules out wrapping.
    int maxWrapLines;
    const char* text;
    float scale;
    // Size of the chosen layout at font size 10, before scaling, so it may exceed the box: 45 x 30
    // against 40 x 25.
    float preferredWidth, preferredHeight;
};

class LabelFit : public LocalizedLabelTest, public testing::WithParamInterface<FitCase> {};

// "Hello wonderful world": words of 25, 45 and 25 px, 105 px on one line, in a 40 x 25 box.
TEST_P(LabelFit, WrapsWhereThatGivesALargerScaleThenShrinks) {
    const FitCase& c = GetParam();
    Core::Initialize();
    auto* localized = MakeLabel(40, 25);
    localized->controller.wrapMode = c.wrapMode;
    localized->controller.maxWrapLines = c.maxWrapLines;
    localized->controller.SetText("greeting");
    // The wrap settings and the key are in place before this step, so the first layout already
    // uses them.
    world.Step();

    Engine::Label* label = localized->label();
    EXPECT_EQ(label->text(), c.text);
    EXPECT_NEAR(label->fontSize, 10 * c.scale, 1e-4);
    // The controller reports the unscaled size, while the engine label further down is measured at
    // the reduced font size: 45 px becomes 37.5 px at scale 25/30.
    EXPECT_FLOAT_EQ(localized->controller.PreferredWidth(), c.preferredWidth);
    EXPECT_FLOAT_EQ(localized->controller.PreferredHeight(), c.preferredHeight);
    // The engine label, laid out at the scaled size, fits its rect.
    EXPECT_LE(label->preferredWidth(), 40 + 1e-3);
    // The tolerance absorbs float rounding, since 30 px scaled by 25/30 lands right on the limit
    // of 25.
    EXPECT_LE(label->preferredHeight(), 25 + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelFit,
    testing::Values(
        // Three lines of at most 45 px, 30 px high: scale min(25/30, 40/45).
        FitCase{"WrappedOntoThreeLinesAndScaled", WrapMode::Allowed, 0, "Hello\nwonderful\nworld", 25.0f / 30, 45, 30},
        // Three lines would exceed the limit: two lines of at most 75 px.
        FitCase{"AtMostTwoLines", WrapMode::Allowed, 2, "Hello wonderful\nworld", 40.0f / 75, 75, 20},
        FitCase{"OneLineIsOnlyShrunk", WrapMode::Allowed, 1, "Hello wonderful world", 40.0f / 105, 105, 10},
        FitCase{"WrappingNotAllowedIsOnlyShrunk", WrapMode::NotAllowed, 0, "Hello wonderful world", 40.0f / 105, 105,
                10}),
    [](const auto& info) { return std::string(info.param.title); });

// The line is 105 px wide and 10 px high, inside 200 x 25, so the text keeps its blanks and its
// size even though wrapping is allowed.
TEST_F(LocalizedLabelTest, ATextThatFitsIsNeitherWrappedNorScaled) {
    Core::Initialize();
    auto* localized = MakeLabel(200, 25);
    localized->controller.wrapMode = WrapMode::Allowed;
    localized->controller.SetText("greeting");
    world.Step();
    EXPECT_EQ(localized->label()->text(), "Hello wonderful world");
    EXPECT_FLOAT_EQ(localized->label()->fontSize, 10);
}

TEST_F(LocalizedLabelTest, NothingIsLaidOutBeforeTheCoreIsInitialised) {
    auto* localized = MakeLabel(40, 25);
    localized->controller.wrapMode = WrapMode::Allowed;
    localized->controller.SetText("greeting");
    world.Step();
    // The request is kept rather than dropped: the controller stays dirty and the engine label
    // stays empty until translations are available.
    EXPECT_TRUE(localized->controller.IsDirty());
    EXPECT_EQ(localized->label()->text(), "");

    // No step follows, so the start of the core must itself lay out the waiting label.
    Core::Initialize();
    EXPECT_FALSE(localized->controller.IsDirty());
    EXPECT_EQ(localized->label()->text(), "Hello\nwonderful\nworld");
}

TEST_F(LocalizedLabelTest, ALanguageChangeLaysTheLabelOutAgainUntilItIsDestroyed) {
    Core::Initialize();
    auto* localized = MakeLabel(40, 25);
    localized->controller.wrapMode = WrapMode::Allowed;
    localized->controller.SetText("greeting");
    world.Step();
    EXPECT_TRUE(localized->controller.RegisteredInLocalizationService());

    Core::Localization()->SetActiveLanguage("German");
    // "Hallo Welt" is 50 px on one line, too wide for 40, so it wraps. The size returns from the
    // 8.33 of the English text to 10, which shows that scaling starts from the original size and
    // does not accumulate.
    EXPECT_EQ(localized->label()->text(), "Hallo\nWelt");
    EXPECT_FLOAT_EQ(localized->label()->fontSize, 10) << "two lines of 25 and 20 px fit unscaled";

    Engine::Object::Destroy(localized->gameObject());
    // The step lets the destruction take effect before the language changes again.
    world.Step();
    Core::Localization()->SetActiveLanguage("English");  // the destroyed label is not notified
    Core::Deinitialize();
}

TEST_F(LocalizedLabelTest, ParametersBeyondTheGivenOnesStay) {
    Core::Initialize();
    auto* localized = MakeLabel(400, 25);
    // The label is started here, so the SetText calls below show their result without a further
    // step.
    world.Step();
    auto& controller = localized->controller;
    controller.SetText("triple", "a", "b", "c");
    EXPECT_EQ(localized->label()->text(), "a-b-c");
    // One argument replaces slot 0 and leaves the other two as they were; the list is not
    // shortened.
    controller.SetText("triple", "x");
    EXPECT_EQ(localized->label()->text(), "x-b-c");
    // Index 4 lies past the three entries, so the list grows to five and the skipped slot 3
    // becomes an empty string.
    controller.SetParameterValue(4, "e");
    EXPECT_EQ(controller.parameters, (std::vector<std::string>{"x", "b", "c", "", "e"}));

    // A negative index is reported in the log and leaves the list untouched.
    controller.SetParameterValue(-1, "never");
    EXPECT_TRUE(world.log().Contains("Index has to be greater than 0"));
    EXPECT_EQ(controller.parameters.size(), 5u);
}

TEST_F(LocalizedLabelTest, AFormattingFailureIsLoggedAndTheTranslationShownUnformatted) {
    Core::Initialize();
    auto* localized = MakeLabel(400, 25);
    world.Step();
    // One parameter for two placeholders makes the whole formatting fail, so the label shows
    // neither "only" nor a half-filled text.
    localized->controller.SetText("pair", "only");
    EXPECT_EQ(localized->label()->text(), "{0} {1}");
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error,
                                     "Incorrect parameters count (1) in label using translated string key \"pair\""));

    // Text that bypasses translation still has its placeholders filled from the given parameters.
    localized->controller.SetNonLocalizedText("plain {0}", std::vector<std::string>{"text"});
    EXPECT_EQ(localized->label()->text(), "plain text");
    // A null text gives a warning and clears the label instead of keeping "plain text".
    localized->controller.SetNonLocalizedText(std::nullopt);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "Setting null reference as a text."));
    EXPECT_EQ(localized->label()->text(), "");
}

// ---- joining words ------------------------------------------------------------------

Word W(std::string text, bool appendSpace) {
    // Builds a word directly, so that BuildText can be tested without going through
    // GetLogicalTextStructure.
    Word word;
    word.rawLogicalString = std::move(text);
    word.isNonWhitespace = true;
    word.appendSpace = appendSpace;
    return word;
}

TEST_F(LocalizedLabelTest, IdeographicCommaEndsAWordThatKeepsIt) {
    LocalizedLabelController controller;
    // The input has no blank, so the comma alone causes the split, and it stays with the word it
    // ends.
    Paragraph structure = controller.GetLogicalTextStructure("\u5b57\u3001\u5b57", 0);
    ASSERT_EQ(structure.words.size(), 2u);
    EXPECT_EQ(structure.words[0].rawLogicalString, "\u5b57\u3001");
    EXPECT_FALSE(structure.words[0].appendSpace);
    EXPECT_TRUE(structure.words[1].appendSpace);
    // The second word's own flag puts a blank in front of it.
    EXPECT_EQ(LocalizedLabelController::BuildText(structure), "\u5b57\u3001 \u5b57");
}

TEST_F(LocalizedLabelTest, RightToLeftTextGetsAMarkAfterEveryLineBreak) {
    Paragraph text;
    // The text opens with a right-to-left word. Both line breaks then get the mark, even the one
    // in front of the Latin "ab".
    text.words = {W("\u0645\u0646", true), Word::NewLine, W("\u0645", true), Word::NewLine, W("ab", true)};
    EXPECT_EQ(LocalizedLabelController::BuildText(text), "\u0645\u0646\n\u200F\u0645\n\u200Fab");
    // With the Latin word first no mark is added, although a right-to-left word follows the break.
    text.words = {W("ab", true), Word::NewLine, W("\u0645", true)};
    EXPECT_EQ(LocalizedLabelController::BuildText(text), "ab\n\u0645");
}

}  // namespace
