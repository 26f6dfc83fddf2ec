/*
 * Tests two small widgets of the build screen, each built in code from bare components with new
 * sprites. The all-types entry keeps a click action and a state, swaps its background at once and
 * animates its scale over time, so its tests step the clock before reading the scale. The build
 * button draws its normal look when it is enabled or redrawn. Its tests first put a wrong look in
 * place, so that only a real redraw can pass.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiAssets.h"
#include "ui/screens/AssemblyView.h"

namespace {

using UI::AssemblyView::AllTypesViewItem;
using UI::TapToPlayView::BuildButton;
using ViewState = AllTypesViewItem::ViewState;

// ---- the all-types entry ----

class AllTypesViewItemTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    AllTypesViewItem* item = nullptr;
    Engine::Image* background = nullptr;
    Engine::Sprite* selected = nullptr;
    Engine::Sprite* notSelected = nullptr;

    // The two sprites are separate instances, so comparing pointers tells which one is drawn.
    void SetUp() override {
        Engine::GameObject* object = Engine::GameObject::Create("AllTypes");
        background = object->AddComponent<Engine::Image>();
        item = object->AddComponent<AllTypesViewItem>();
        selected = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
        notSelected = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
        item->backgroundImage = background;
        item->selectedBgSprite = selected;
        item->notSelectedBgSprite = notSelected;
    }
    // Reads x alone, taking the entry to scale evenly on all axes.
    float Scale() const { return item->transform()->localScale().x; }
};

TEST_F(AllTypesViewItemTest, SetStoresTheActionWithoutDrawing) {
    int clicks = 0;
    // Puts the selected look on screen first. `Set` then resets the state to not selected while
    // the old sprite stays, which shows that state and drawing are separate steps.
    item->ChangeViewState(ViewState::Selected);
    world.StepSeconds(0.5);
    item->Set([&clicks] { ++clicks; });
    EXPECT_TRUE(item->IsSet());
    EXPECT_EQ(item->State(), ViewState::NotSelected);
    EXPECT_EQ(background->sprite.Get(), selected) << "nothing is drawn yet";
    item->Click();
    item->Click();
    // Two clicks run the action twice, so it is kept after use.
    EXPECT_EQ(clicks, 2);
}

TEST_F(AllTypesViewItemTest, ClickWithoutAnActionDoesNothing) {
    EXPECT_NO_THROW(item->Click());
}

// One state with the sprite and the scale it should end with.
struct LookCase {
    const char* name;
    ViewState state;
    bool selectedSprite;
    float finalScale;
};

class AllTypesLookTest : public AllTypesViewItemTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(AllTypesLookTest, DrawsTheStateLook) {
    const LookCase& c = GetParam();
    // Starts from 0.5, a scale that neither look ends on. Otherwise the not-selected case, which
    // ends at 1, could pass without any animation.
    item->transform()->SetLocalScale(Engine::Vector3(0.5f, 0.5f, 0.5f));
    item->ChangeViewState(c.state);
    // Read before any frame has run: the sprite changes at once, while the scale needs time.
    EXPECT_EQ(background->sprite.Get(), c.selectedSprite ? selected : notSelected);
    world.StepSeconds(1);
    EXPECT_NEAR(Scale(), c.finalScale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(States, AllTypesLookTest,
                         ::testing::Values(LookCase{"Selected", ViewState::Selected, true, 1.2f},
                                           LookCase{"NotSelected", ViewState::NotSelected, false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AllTypesViewItemTest, ANewLookStopsTheRunningOne) {
    item->ChangeViewState(ViewState::Selected);
    // Three frames leave the growth towards 1.2 unfinished. If it kept running beside the new
    // animation, the two would compete and the scale might not settle at 1.
    world.Step(3);
    item->ChangeViewState(ViewState::NotSelected);
    world.StepSeconds(1);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

TEST_F(AllTypesViewItemTest, AnUnknownStateIsAnArgumentFailure) {
    // The value 5 is cast in to stand for a state with no look of its own. It must throw rather
    // than fall back to one of the known looks.
    EXPECT_THROW(item->ChangeViewState(static_cast<ViewState>(5)), std::invalid_argument);
}

TEST_F(AllTypesViewItemTest, DestroyingItStopsItsAnimation) {
    item->ChangeViewState(ViewState::Selected);
    world.Step(2);
    Engine::Transform* t = item->transform();
    // Destroys the component and not its object, so the transform remains and can still be read.
    Engine::Object::Destroy(item);
    world.Step();
    // Taken after the frame that carries out the destruction. The later comparison is exact,
    // because nothing should write the scale any more.
    const float scale = t->localScale().x;
    world.StepSeconds(1);
    EXPECT_EQ(t->localScale().x, scale);
}

// ---- the build button ----

class BuildButtonTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    Engine::GameObject* object = nullptr;
    BuildButton* button = nullptr;
    Engine::Image* image = nullptr;
    Engine::Label* text = nullptr;
    Engine::Sprite* normal = nullptr;
    Engine::Sprite* hardcore = nullptr;

    void SetUp() override {
        object = Engine::GameObject::Create("Build");
        // Made inactive before the button is added, so that it is not enabled while its sprites,
        // image and label are still unset. Tests switch the object on themselves.
        object->SetActive(false);
        image = object->AddComponent<Engine::Image>();
        Engine::GameObject* caption = Engine::GameObject::Create("Caption", object->transform());
        text = caption->AddComponent<Engine::Label>();
        button = object->AddComponent<BuildButton>();
        normal = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
        hardcore = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
        button->normalImage = normal;
        button->hardcoreImage = hardcore;
        button->image = image;
        button->text = text;
    }
    // Applies the hardcore sprite and white, the default hardcore text colour, so the normal look
    // can only come back if the button draws it.
    void Spoil() {
        image->sprite = hardcore;
        text->SetColor(Engine::Color::White());
    }
};

TEST_F(BuildButtonTest, DefaultTextColoursAreBlackAndWhite) {
    EXPECT_EQ(button->normalTextColor, Engine::Color(0, 0, 0, 1));
    EXPECT_EQ(button->hardcoreTextColor, Engine::Color::White());
}

TEST_F(BuildButtonTest, ShowsTheNormalLookOnEachEnable) {
    // The second round disables and enables the same object again, which would catch a look drawn
    // on the first enable alone.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Spoil();
        object->SetActive(true);
        EXPECT_EQ(image->sprite.Get(), normal);
        EXPECT_EQ(text->GetColor(), Engine::Color(0, 0, 0, 1));
        object->SetActive(false);
    }
}

TEST_F(BuildButtonTest, RedrawShowsTheNormalLook) {
    object->SetActive(true);
    // Changed after the button was enabled, so the test also shows that `Redraw` reads the colour
    // field at the time of the call.
    button->normalTextColor = Engine::Color(0, 0.5f, 0, 1);
    Spoil();
    button->Redraw();
    EXPECT_EQ(image->sprite.Get(), normal);
    EXPECT_EQ(text->GetColor(), Engine::Color(0, 0.5f, 0, 1));
}

}  // namespace
