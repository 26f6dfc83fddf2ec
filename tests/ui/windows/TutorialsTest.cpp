// Tutorials of the sample data: the controller shows a tutorial in the tutorial
// window with physics frozen and the sound muted, its confirmation becomes
// usable only after the delay, hiding runs the continuation once and gives back
// only the freeze and mute it took, and a tutorial shown once stays shown
// after a restart of the app.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "game_framework/UserData/UserDataValues.h"
#include "game_framework/physics/PhysicsUtils.h"
#include "game_framework/sound/Sounds.h"
#include "ui/windows/Tutorials.h"

namespace {

using GameCore::Sounds::SoundsController;
using GameCore::Utils::PhysicsUtils;
using UI::AssemblyView::AssemblyViewTutorialTrigger;
using UI::TutorialPopup::Tutorial;
using UI::TutorialPopup::TutorialPopup;
using UI::TutorialPopup::TutorialsController;
using UI::TutorialPopup::TutorialShowButton;

class TutorialsTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};

    // Loaded by path at each call, so after a restart the tests read the asset as the restarted
    // world has it, not through an old pointer.
    static Tutorial* BuildTutorial() { return Engine::Resources::Load<Tutorial>("Tutorials/BuildTutorial"); }
    static TutorialsController* Controller() { return TutorialsController::Instance(); }
    // Null while the controller's window has no instance, or when that instance is of another
    // type. GotItUsable() dereferences the result unchecked, so call it only once a tutorial has
    // been shown.
    static TutorialPopup* Popup() {
        auto* window = Controller()->tutorialWindow.Get();
        return window ? dynamic_cast<TutorialPopup*>(window->window.Get()) : nullptr;
    }
    static bool GotItUsable() {
        Engine::GameObject* gotIt = Popup()->gotItButton->gameObject();
        return gotIt->GetComponent<Engine::Button>()->IsInteractable();
    }
    static bool Muted() { return SoundsController::Instance()->Muted(); }
};

TEST_F(TutorialsTest, TheConfirmationIsUsableOnlyAfterTheDelayAndItsFade) {
    Tutorial* tutorial = BuildTutorial();
    ASSERT_TRUE(tutorial);
    // The step times below are worked out from this delay. If the asset's value changes, the test
    // stops here instead of failing later on a confusing timing.
    ASSERT_FLOAT_EQ(tutorial->gotItButtonDelay, 7);
    int completed = 0;
    Controller()->Show(tutorial, [&completed] { ++completed; });
    ASSERT_TRUE(Popup());
    // At 7.4 s the 7 s delay is over but the button's fade is not, so this catches a button
    // enabled as soon as the delay ends.
    world.StepSeconds(7.4);
    EXPECT_FALSE(GotItUsable()) << "not before 7.5 s";
    // Calls the popup directly, past the disabled button, so the popup itself has to refuse the
    // early tap. The next checks come at 7.4 + 0.5 = 7.9 s.
    Popup()->GotIt();
    world.StepSeconds(0.5);
    EXPECT_TRUE(Popup()->isActiveAndEnabled()) << "a tap before then does nothing";
    EXPECT_TRUE(TutorialPopup::IsShown());
    world.StepSeconds(0.2);
    EXPECT_TRUE(GotItUsable());
    EXPECT_EQ(completed, 0);
    // The real click starts the hide and the second tap lands in the same frame, while the window
    // is still closing. A count of 1 shows that the second one did not run the continuation again.
    Popup()->gotItButton->GetComponent<Engine::Button>()->Click();
    Popup()->GotIt();  // a second tap
    world.StepSeconds(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(TutorialPopup::IsShown());
}

TEST_F(TutorialsTest, ShowingFreezesAndMutesAndHidingGivesBackOnlyWhatItTook) {
    struct Case {
        const char* name;
        bool frozenBefore, mutedBefore;
    };
    // After the hide each flag must equal its value from before the showing. In the last case, for
    // example, the freeze stays and the mute goes.
    const Case cases[] = {{"nothing held before", false, false},
                          {"muted by an advert before", false, true},
                          {"frozen by another owner before", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set afresh for each case, so no case depends on what the one before it
        // left.
        PhysicsUtils::SetFrozen(c.frozenBefore);
        SoundsController::Instance()->SetMuted(c.mutedBefore);
        Controller()->Show(BuildTutorial(), nullptr);
        EXPECT_TRUE(PhysicsUtils::Frozen());
        EXPECT_TRUE(Muted());
        // 8 s is past the 7.5 s at which the confirmation becomes usable; the further second lets
        // the hide finish.
        world.StepSeconds(8);
        Popup()->GotIt();
        world.StepSeconds(1);
        EXPECT_EQ(PhysicsUtils::Frozen(), c.frozenBefore);
        EXPECT_EQ(Muted(), c.mutedBefore);
    }
    // The last case ends frozen on purpose, and hiding does not release another owner's freeze, so
    // the test lets it go itself.
    PhysicsUtils::SetFrozen(false);
}

TEST_F(TutorialsTest, ALaterOpeningByAShowButtonRunsNoStaleContinuationAndUnmutesNothing) {
    int completed = 0;
    Controller()->Show(BuildTutorial(), [&completed] { ++completed; });
    world.StepSeconds(8);
    Popup()->GotIt();
    world.StepSeconds(1);
    ASSERT_EQ(completed, 1);

    // An advert mutes the sound; the player then opens the tutorial by its button.
    SoundsController::Instance()->SetMuted(true);
    auto* object = Engine::GameObject::Create("Help");
    object->AddComponent<Engine::Button>();
    auto* show = object->AddComponent<TutorialShowButton>();
    show->tutorial = BuildTutorial();
    // The button opens the same window as the controller does, so a continuation or a mute
    // remembered from the first showing would come to light here.
    show->tutorialPopup = Controller()->tutorialWindow;
    object->GetComponent<Engine::Button>()->Click();
    world.StepSeconds(8);
    EXPECT_TRUE(TutorialPopup::IsShown());
    EXPECT_FALSE(PhysicsUtils::Frozen()) << "a show button freezes nothing";
    Popup()->GotIt();
    world.StepSeconds(1);
    EXPECT_EQ(completed, 1) << "the continuation ran once, with its own showing";
    EXPECT_TRUE(Muted()) << "the advert's mute stays";
}

TEST_F(TutorialsTest, TheSameTutorialTwiceMakesItsObjectOnceAndNoTutorialOnlyRunsTheCallback) {
    Controller()->Show(BuildTutorial(), nullptr);
    // The pointer is kept to compare with the second showing: an equal address means the object
    // was switched on again, not built anew.
    Engine::GameObject* first = Controller()->LoadedObject(BuildTutorial());
    ASSERT_TRUE(first);
    world.StepSeconds(8);
    Popup()->GotIt();
    world.StepSeconds(1);
    EXPECT_FALSE(first->activeSelf()) << "put away when the window hides";
    Controller()->Show(BuildTutorial(), nullptr);
    EXPECT_EQ(Controller()->LoadedObject(BuildTutorial()), first);
    EXPECT_TRUE(first->activeSelf());
    world.StepSeconds(8);
    Popup()->GotIt();
    world.StepSeconds(1);

    int ran = 0;
    // With no tutorial the callback runs inside the call, which is why the count is checked before
    // any step.
    Controller()->Show(nullptr, [&ran] { ++ran; });
    EXPECT_EQ(ran, 1);
    world.Step();
    EXPECT_FALSE(TutorialPopup::IsShown());
    EXPECT_FALSE(PhysicsUtils::Frozen());
}

TEST_F(TutorialsTest, TheBuildTutorialComesOnceAndNotAgainAfterARestart) {
    // The object is inactive while the component is added, so buildTutorial is already set when
    // activation runs the trigger. On an active object the trigger would wake without its
    // tutorial.
    auto makeTrigger = [] {
        auto* object = Engine::GameObject::Create("Trigger");
        object->SetActive(false);
        auto* trigger = object->AddComponent<AssemblyViewTutorialTrigger>();
        trigger->buildTutorial = Engine::Resources::Load<Tutorial>("Tutorials/BuildTutorial");
        object->SetActive(true);
        return trigger;
    };
    EXPECT_FALSE(BuildTutorial()->WasShown());
    AssemblyViewTutorialTrigger* trigger = makeTrigger();
    // No step has run since the trigger was made, so activation alone has to show the tutorial.
    EXPECT_TRUE(PhysicsUtils::Frozen()) << "the first build shows the tutorial";
    world.StepSeconds(8);
    Popup()->GotIt();
    world.StepSeconds(1);
    EXPECT_TRUE(trigger->WasBuildTutorial());
    EXPECT_TRUE(BuildTutorial()->WasShown());
    // Switching the object off and on activates the same trigger a second time in one session.
    trigger->gameObject()->SetActive(false);
    trigger->gameObject()->SetActive(true);
    world.Step();
    EXPECT_FALSE(TutorialPopup::IsShown()) << "not twice in a session";

    world.Step();
    // Objects made before this point are not used again. The new trigger starts without memory of
    // the first, so the shown mark can come only from storage.
    world.Restart();
    EXPECT_TRUE(BuildTutorial()->WasShown()) << "stored under the tutorial asset's name";
    makeTrigger();
    world.StepSeconds(1);
    EXPECT_FALSE(TutorialPopup::IsShown()) << "nor after a restart";
    EXPECT_FALSE(PhysicsUtils::Frozen());
}

}  // namespace
