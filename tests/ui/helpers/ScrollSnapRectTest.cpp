// The paged snap scroll: its integer page layout, the swipe rule (short and
// fast: one page; otherwise the nearest), the glide with its exact stop, the
// clamping of page requests, page items' focus and the page-selection check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/media/Media.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/helpers/ScrollSnapRect.h"

namespace {

using namespace Engine;
using GameCore::UI::ScrollSnapRect;
using GameCore::UI::ScrollSnapRectItemBase;

/// A page item that records its focus changes.
class RecordingPage final : public ScrollSnapRectItemBase {
public:
    // Not owned: points to the fixture's focus list. Null until Build sets it, and a change of
    // focus before that is not recorded.
    std::vector<std::string>* record = nullptr;
    void Focus() override {
        ScrollSnapRectItemBase::Focus();
        if (record) record->push_back("focus " + gameObject()->name());
    }
    void Unfocus() override {
        ScrollSnapRectItemBase::Unfocus();
        if (record) record->push_back("unfocus " + gameObject()->name());
    }
};

/// A 360 x 600 paged view in the middle of the screen with `pages` pages.
class SnapScroll : public ::testing::Test {
protected:
    TestWorld world;
    UiDriver ui;
    LogCapture log;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    ScrollSnapRect* snap = nullptr;
    std::vector<int> changes;
    std::vector<std::string> focus;

    RectTransform* Rect(const std::string& name, Transform* parent, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    }
    /// `pages` pages; with `icons` >= 0 that many selection icons, with `buttons` each a page button.
    void Build(int pages, int icons = -1, bool buttons = false) {
        UiDriver::EnsureEventSystem();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        RectTransform* view = Rect("View", root->transform(), {360, 600});
        view->gameObject()->AddComponent<Image>();
        // The content starts one page wide and the pages stay unplaced; ScrollSnapRect does the
        // layout.
        content = Rect("Content", view, {360, 600});
        for (int i = 0; i < pages; ++i) {
            auto* page = Rect("Page" + std::to_string(i), content, {360, 600});
            page->gameObject()->AddComponent<RecordingPage>()->record = &focus;
        }
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = true;
        scroll->vertical = false;
        scroll->inertia = false;
        scroll->movementType = ScrollRect::MovementType::Unrestricted;
        snap = view->gameObject()->AddComponent<ScrollSnapRect>();
        // Attached before the first frame, so the report of the starting page is caught as well.
        snap->CurrentPageChanged.Add([this](int page) { changes.push_back(page); });
        if (icons >= 0) {
            snap->selectedPage = ScriptableObject::CreateInstance<Sprite>();
            snap->unselectedPage = ScriptableObject::CreateInstance<Sprite>();
            auto* dots = Rect("Dots", root->transform(), {100, 20});
            for (int i = 0; i < icons; ++i) {
                RectTransform* dot = Rect("Dot" + std::to_string(i), dots, {20, 20});
                // Centres at -40, 0 and 40 leave 20 px between the 20 px icons, so a tap meets one
                // of them.
                dot->SetAnchoredPosition({-40.0f + 40.0f * static_cast<float>(i), 0});
                if (!buttons) continue;
                dot->gameObject()->AddComponent<Image>();
                dot->gameObject()->AddComponent<Button>();
                auto* button = dot->gameObject()->AddComponent<GameCore::UI::ScrollSnapButton>();
                button->animator = dot->gameObject()->AddComponent<Animator>();
                button->blendSpeed = 2;
            }
            snap->pageSelectionIcons = dots;
        }
        // The component sets itself up in this frame, so pages, direction and icons must be in
        // place before it.
        world.Step();
    }
    float X() const { return content->anchoredPosition().x; }
    /// Glides until the view rests.
    void Settle() {
        // Capped at 300 frames, so a glide that never ends fails a later check instead of hanging
        // the run.
        for (int i = 0; i < 300 && snap->IsGliding(); ++i) world.Step();
    }
};

TEST_F(SnapScroll, PagesAreLaidOutInWholePixelsSideBySide) {
    Build(3);
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 1080);
    // Three pages of 360 make a range centred on 0: page i lies at 360 - 360 * i, and the content
    // moves left as the page number rises.
    const std::vector<Vector2> expected{{360, 0}, {0, 0}, {-360, 0}};
    EXPECT_EQ(snap->PagePositions(), expected);
    EXPECT_FLOAT_EQ(X(), 360) << "the starting page is shown";
    EXPECT_EQ(changes, (std::vector<int>{0}));
    EXPECT_EQ(focus, (std::vector<std::string>{"focus Page0"}));
}

TEST_F(SnapScroll, ADragEndsOnThePageTheSwipeRuleChooses) {
    struct Case {
        const char* title;
        float pixels;   // finger movement, to the left when positive
        float seconds;
        int page;
    };
    // Half a page is 180 px. Slow drags go by that: 150 falls back to page 0 and 280 goes on to 1.
    // A short fast swipe of 150 px turns one page without reaching half, while 60 px is too little
    // to count as a swipe. 500 px is about 1.4 pages and rounds to 1.
    const Case cases[] = {
        {"short and fast: the next page", 150, 0.2f, 1},
        {"slow: the nearest page (back)", 150, 0.5f, 0},
        {"slow and far: the nearest page", 280, 0.6f, 1},
        {"fast but too short: the nearest page", 60, 0.1f, 0},
        {"fast to the right on the first page: stays (clamped)", -150, 0.2f, 0},
        {"a fling of a whole page is an ordinary drag", 500, 0.2f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Build(3);
        const Vector2 from{540, 960};
        ui.Drag(from, from - Vector2(c.pixels, 0), c.seconds, 10);
        Settle();
        EXPECT_EQ(snap->CurrentPage(), c.page);
        EXPECT_FLOAT_EQ(X(), snap->PagePositions()[c.page].x) << "the glide ends exactly on the page";
        EXPECT_EQ(scroll->velocity(), Vector2::Zero());
        // Removed at once, before the next row builds another Canvas, so that pointer input and
        // Find meet a single one.
        Object::DestroyImmediate(GameObject::Find("Canvas"));
        changes.clear();
    }
}

TEST_F(SnapScroll, PageRequestsAreClampedAndFocusMovesWithThePage) {
    Build(3);
    // Drops the entry for the starting page, so the lists compared below begin with the jump.
    focus.clear();
    changes.clear();
    snap->LerpToPage(7);
    // The page number changes at the request, clamped from 7 to the last index, 2, before the
    // glide has run.
    EXPECT_EQ(snap->CurrentPage(), 2);
    Settle();
    EXPECT_FLOAT_EQ(X(), -360);
    EXPECT_FALSE(snap->CanGoNextScreen());
    snap->PreviousScreen();
    Settle();
    EXPECT_EQ(snap->CurrentPage(), 1);
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    // The old page loses focus before the new one gains it, and page 1 gets none when the jump
    // from 0 to 2 passes over it.
    EXPECT_EQ(focus, (std::vector<std::string>{"unfocus Page0", "focus Page2", "unfocus Page2", "focus Page1"}));
}

TEST_F(SnapScroll, SelectionIconsThatDoNotMatchThePagesStayHidden) {
    Build(4, 3);
    // Counts exact matches and not mere presence, so a repeated warning fails too.
    int warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.message == "Different count of pages and selection icons - will not show page selection";
    EXPECT_EQ(warnings, 1);
}

TEST_F(SnapScroll, BothDirectionsDefaultToHorizontalWithAWarning) {
    UiDriver::EnsureEventSystem();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    RectTransform* view = Rect("View", root->transform(), {360, 600});
    content = Rect("Content", view, {360, 600});
    Rect("Page0", content, {360, 600});
    Rect("Page1", content, {360, 600});
    // Built by hand because Build switches vertical off; here both directions keep the
    // ScrollRect's default, on.
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    snap = view->gameObject()->AddComponent<ScrollSnapRect>();
    world.Step();
    EXPECT_TRUE(log.Contains(LogType::Warning, "Confusing setting of horizontal/vertical direction"));
    // Two pages of 360 side by side: the width shows that the horizontal layout was chosen.
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 720);
}

TEST_F(SnapScroll, PageButtonsBlendTowardTheirFocusAndATapGlidesToTheirPage) {
    Build(3, 3, true);
    std::vector<GameCore::UI::ScrollSnapButton*> dots;
    for (int i = 0; i < 3; ++i) {
        dots.push_back(GameObject::Find("Canvas/Dots/Dot" + std::to_string(i))->GetComponent<GameCore::UI::ScrollSnapButton>());
        ASSERT_NE(dots.back(), nullptr);
    }
    auto blend = [](GameCore::UI::ScrollSnapButton* dot) { return dot->animator->GetFloat("Blend"); };
    EXPECT_TRUE(dots[0]->isFocused) << "the starting page's button";
    world.Step(3, 0.1);  // 2 a second: 0.2 a frame, after the first frame's 1/30
    // Three frames of 0.1 s at 2 per second add 0.6, and Build's first frame adds 2 / 60, about
    // 0.033.
    EXPECT_NEAR(dots[0]->blendValue, 0.2f * 3 + 2.0f / 60, 1e-4);
    EXPECT_FLOAT_EQ(blend(dots[0]), dots[0]->blendValue) << "written to the animator";
    EXPECT_FLOAT_EQ(blend(dots[1]), 0) << "never below 0";
    // 0.63 plus five steps of 0.2 would be 1.63, so the value must have been capped.
    world.Step(5, 0.1);
    EXPECT_FLOAT_EQ(blend(dots[0]), 1) << "held at 1";

    // The third button's tap glides to its page; the focus follows the nearest page.
    Vector3 c[4];
    // Corners 0 and 2 are opposite, so their midpoint is the button's centre.
    static_cast<RectTransform*>(dots[2]->transform())->GetWorldCorners(c);
    ui.Tap(Vector2((c[0] + c[2]) * 0.5f));
    Settle();
    EXPECT_EQ(snap->CurrentPage(), 2);
    EXPECT_TRUE(dots[2]->isFocused);
    EXPECT_FALSE(dots[0]->isFocused);
    EXPECT_FALSE(dots[1]->isFocused);
    EXPECT_LT(blend(dots[0]), 1) << "fading out";
    // Six steps of 0.2 make 1.2, more than the full range, so each button reaches its end value.
    world.Step(6, 0.1);
    EXPECT_FLOAT_EQ(blend(dots[0]), 0);
    EXPECT_FLOAT_EQ(blend(dots[2]), 1);
    EXPECT_FLOAT_EQ(blend(dots[1]), 0) << "passed over, back to 0";
}

}  // namespace
