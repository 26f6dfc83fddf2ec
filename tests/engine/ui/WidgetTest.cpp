/*
 * Tests what widgets show and how they react: label parsing and sizing, image fill, tweens, and a
 * button loaded from scene data. Apart from the fill table, which uses a bare Image, the tests
 * build a UiFixture and put widgets on its canvas or load a scene into its world. Time passes
 * through f.ui.Step, so tweens and freshly loaded screens are checked after stepping. UiDriver
 * finds objects by their path of names, such as "Canvas/Bar".
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace {

using namespace Engine;

// Known tags are consumed, while an unknown one stays as literal text. The sprite takes one
// character in the parsed text, written here as its three UTF-8 bytes. That gives 9, 9, space,
// sprite and x, plus the nine characters of "<unknown>": 14 in total.
TEST(Label, RichTextTagsGiveSpritesColoursAndGeometry) {
    UiTests::UiFixture f;
    auto* label = f.Widget<Label>("Price", nullptr, {0, 0}, {400, 100});
    label->fontSize = 10;
    label->SetText("<color=#FF0000>9</color>9 <sprite=2><b>x</b><unknown>");
    EXPECT_EQ(label->GetParsedText(), "99 \xEF\xBF\xBCx<unknown>");
    EXPECT_EQ(label->SpriteIndices(), (std::vector<int>{2}));
    const auto& chars = label->characters();
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(chars.size(), 14u);
    EXPECT_EQ(chars[0].color, Color::Red());
    EXPECT_EQ(chars[1].color, Color::White());
    EXPECT_FALSE(chars[2].isVisible);
    EXPECT_EQ(chars[3].spriteIndex, 2);
    // Monospace metric: 6 units per glyph at size 10, a sprite is 10 wide; top-left aligned in a 400x100 rect.
    EXPECT_FLOAT_EQ(chars[0].bottomLeft.x, -200);
    // Three glyphs of 6 units come before the sprite, the space included: it has no quad but still
    // advances the line.
    EXPECT_FLOAT_EQ(chars[3].bottomLeft.x, -200 + 18);
    EXPECT_FLOAT_EQ(chars[3].topRight.x, -200 + 28);
    EXPECT_FLOAT_EQ(chars[0].topLeft.y, 50);
    EXPECT_EQ(label->vertices().size(), 4u * 13);  // the space has no quad

    // The style is set before the text, and the parsed text holds the converted letters, not the
    // ones passed in.
    label->fontStyle = FontStyleUpperCase;
    label->SetText("ok");
    EXPECT_EQ(label->GetParsedText(), "OK");
}

TEST(Label, AutoSizeFitsTheRect) {
    UiTests::UiFixture f;
    auto* label = f.Widget<Label>("Title", nullptr, {0, 0}, {120, 100});
    label->enableAutoSizing = true;
    label->fontSizeMin = 10;
    label->fontSizeMax = 80;
    label->SetText("ABCD");  // 4 x 0.6 x size <= 120 -> size 50
    EXPECT_FLOAT_EQ(label->fontSizeUsed(), 50);
    // At the minimum size 26 letters need 26 x 0.6 x 10 = 156 units, more than the 120 available,
    // so the size stops at fontSizeMin.
    label->SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_FLOAT_EQ(label->fontSizeUsed(), 10);  // nothing fits: the minimum
}

// Points are fractions of the image with (0, 0) at the bottom left. At a fill of 0.25, horizontal
// origin 0 covers x up to 0.25, while origin 1 fills from the right and covers x from 0.75, which
// includes 0.8.
TEST(Image, FillAmountCoversByMethod) {
    Image image;
    image.type = Image::Type::Filled;
    image.SetFillAmount(0.25f);
    struct Case {
        Image::FillMethod method;
        int origin;
        Vector2 point;
        bool covered;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, {0.2f, 0.5f}, true},
        {Image::FillMethod::Horizontal, 0, {0.3f, 0.5f}, false},
        {Image::FillMethod::Horizontal, 1, {0.8f, 0.5f}, true},
        {Image::FillMethod::Vertical, 0, {0.5f, 0.2f}, true},
        {Image::FillMethod::Vertical, 0, {0.5f, 0.3f}, false},
        // Radial from the bottom, clockwise: a quarter covers the bottom-left quadrant.
        {Image::FillMethod::Radial360, 0, {0.2f, 0.3f}, true},
        {Image::FillMethod::Radial360, 0, {0.8f, 0.3f}, false},
        {Image::FillMethod::Radial360, 0, {0.2f, 0.8f}, false},
    };
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        // The message prints the method and point, since the loop would otherwise not show which
        // row failed.
        EXPECT_EQ(image.FillCovers(c.point), c.covered) << static_cast<int>(c.method) << " " << c.point.x << "," << c.point.y;
    }
    // Amounts above 1 are clamped when set, so reading back gives 1 and not 3.
    image.SetFillAmount(3);
    EXPECT_FLOAT_EQ(image.fillAmount(), 1);
}

TEST(UiTweens, FadeAndFillFollowTheirTargets) {
    UiTests::UiFixture f;
    auto* image = f.Widget("Bar", nullptr, {0, 0}, {100, 10});
    image->SetFillAmount(0);
    auto* group = image->gameObject()->AddComponent<CanvasGroup>();
    // Linear easing makes the halfway value predictable. Fifteen frames are half of the 0.5 s
    // duration, so a step lasts 1/60 s, and both the fill (0 to 1) and the alpha (1 to 0) stand at
    // 0.5.
    Tweens::FillAmount(image, 1, 0.5f).SetEase(Ease::Linear);
    Tweens::Fade(group, 0, 0.5f).SetEase(Ease::Linear);
    f.ui.Step(15);
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-3);
    EXPECT_NEAR(UiDriver::EffectiveAlpha("Canvas/Bar"), 0.5f, 1e-3);
    f.ui.Step(15);
    // After 30 frames the group's alpha has reached 0, and a fully faded object counts as not
    // visible although it is still active.
    EXPECT_FALSE(UiDriver::IsVisible("Canvas/Bar"));
}

TEST(DesignerData, ScreensLoadFromSceneFiles) {
    UiTests::UiFixture f;
    // Both files must be written before LoadScene. The scene refers to the sprite as "UI/Coin",
    // its path below Resources without the extension.
    f.world.WriteAsset("Resources/UI/Coin.json",
                       R"({"type": "Engine.Sprite", "name": "Coin", "fields": {"rect": [0, 0, 64, 32]}})");
    f.world.WriteAsset("Scenes/Menu.json", R"({ "objects": [
      { "name": "EventSystem", "components": [ {"type": "Engine.EventSystem"} ] },
      { "name": "Menu", "transform": {"type": "Engine.RectTransform"},
        "components": [ {"type": "Engine.Canvas", "fields": {"sortingOrder": 5}} ],
        "children": [
          { "name": "Play",
            "transform": {"type": "Engine.RectTransform",
                          "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                     "sizeDelta": [300, 120], "anchoredPosition": [-20, 40]}},
            "components": [
              {"type": "Engine.Image", "fields": {"sprite": {"asset": "UI/Coin"}, "type": "Filled", "fillAmount": 0.5}},
              {"type": "Engine.Button"} ],
            "children": [
              { "name": "Caption", "transform": {"type": "Engine.RectTransform"},
                "components": [ {"type": "Engine.Text", "fields": {"text": "Play", "alignment": "Center"}} ] } ] } ] } ] })");
    SceneManager::LoadScene("Menu");
    f.ui.Step();
    // The button object has no text of its own; the driver finds it on the child "Caption".
    EXPECT_EQ(UiDriver::Text("Menu/Play"), "Play");
    EXPECT_EQ(UiDriver::AnchoredPosition("Menu/Play"), Vector2(-20, 40));
    const Vector2 centre = UiDriver::ScreenCenter("Menu/Play");
    // Anchor and pivot are both the bottom right corner, so the right edge is at 1080 - 20 = 1060
    // and the centre half of 300 further left, at 910. Vertically the bottom edge is at 40 and
    // half the height is 60.
    EXPECT_NEAR(centre.x, 1080 - 20 - 150, 1e-2);
    EXPECT_NEAR(centre.y, 40 + 60, 1e-2);
    auto* image = UiDriver::Find("Menu/Play")->GetComponent<Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->size(), Vector2(64, 32));
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);

    int clicks = 0;
    UiDriver::Find("Menu/Play")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // The tap goes through the input path by object name, so it also shows that the loaded Image
    // and Button work together. One tap must give exactly one click.
    EXPECT_TRUE(f.ui.Tap("Menu/Play"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.ui.ScenesLoaded(), (std::vector<std::string>{"Menu"}));
}

}  // namespace
