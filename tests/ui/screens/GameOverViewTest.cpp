/*
 * Checks the pieces of the results screen one by one, without loading a level: the place suffix
 * and the time text as plain static calls, the star row and the two buttons as small objects built
 * by hand in a test world. The star tests hand over their input through the static fields of
 * LevelStatistics, so these are set before the row is activated and the ones changed go back to
 * zero afterwards. The button test swaps the static LevelFlow hooks for its own and clears them at
 * its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/media/Media.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/LevelBase.h"
#include "ui/screens/GameOverView.h"

namespace {

using Engine::GameObject;
using Quarrow::Scripts::UI::GameOverView::ContinueButton;
using Quarrow::Scripts::UI::GameOverView::GameOverViewPlace;
using Quarrow::Scripts::UI::GameOverView::GameOverViewStars;
using Quarrow::Scripts::UI::GameOverView::LevelStatisticsView;
using Quarrow::Scripts::UI::GameOverView::RepeatButton;
using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;

TEST(GameOverViewPlaceTest, SuffixFollowsThePlace) {
    // The text is the suffix alone, without the number. 11 is in the list because it ends in 1 and
    // still takes "th", so the last digit alone does not decide.
    const std::pair<int, const char*> cases[] = {{0, "th"}, {1, "st"}, {2, "nd"}, {3, "rd"}, {4, "th"}, {11, "th"}};
    for (auto [place, suffix] : cases) EXPECT_EQ(GameOverViewPlace::GetTextForNumber(place), suffix) << place;
}

TEST(LevelStatisticsViewTest, TimeShowsMinutesSecondsHundredths) {
    EXPECT_EQ(LevelStatisticsView::FormatTime(75), "01:15:00");
    EXPECT_EQ(LevelStatisticsView::FormatTime(0), "00:00:00");
    // 61.5 s is 1 minute, 1 second and 50 hundredths; the last field is not a count of
    // milliseconds.
    EXPECT_EQ(LevelStatisticsView::FormatTime(61.5), "01:01:50");
}

class GameOverViewStarsTest : public ::testing::Test {
protected:
    Engine::TestWorld world;

    // Builds the row under an inactive root, so the star list and the scores are complete before
    // activation lets the view read them.
    GameOverViewStars* MakeStars() {
        GameObject* root = GameObject::Create("Stars");
        root->SetActive(false);
        auto* view = root->AddComponent<GameOverViewStars>();
        for (int i = 0; i < 3; ++i) {
            GameObject* full = GameObject::Create("Full" + std::to_string(i), root->transform());
            view->stars.push_back({full->AddComponent<Engine::Image>(), nullptr, nullptr});
        }
        return view;
    }
};

TEST_F(GameOverViewStarsTest, StarsStoredBeforeTheRunShowAndOnlyTheNewlyEarnedOnesFlyIn) {
    // The run has already stored its place when the view opens: the view reads
    // the score the chunk had before the run.
    struct Case {
        int scoreBefore, place, shown, flying;
    };
    // The stars shown equal the score before. A place from 1 to 3 earns 4 minus the place, any
    // other place earns none, and the flying ones are what exceeds the score before: 3 - 1 = 2 for
    // {1, 1}, while 1 - 2 counts as none for {2, 3}.
    const Case cases[] = {
        {0, 1, 0, 3}, {0, 2, 0, 2}, {0, 3, 0, 1}, {0, 0, 0, 0}, {0, 5, 0, 0},
        {1, 1, 1, 2},  // a third place before, a win now: two new stars
        {2, 3, 2, 0},  // a worse run than before earns nothing new
        {3, 1, 3, 0},  // the chunk had all three
        {2, 0, 2, 0},  // a lost run keeps the stored stars on show
    };
    for (const Case& c : cases) {
        LevelStatistics::ScoreBeforeRun = c.scoreBefore;
        LevelStatistics::PlayerPlace = c.place;
        GameOverViewStars* view = MakeStars();
        view->gameObject()->SetActive(true);
        for (int i = 0; i < 3; ++i) {
            // The flying stars follow the shown ones directly: with one shown and two flying, star
            // 0 stands and stars 1 and 2 fly in.
            const bool shown = i < c.shown, flying = i >= c.shown && i < c.shown + c.flying;
            EXPECT_EQ(view->ShouldBeCompleted(i), shown) << "before " << c.scoreBefore << " place " << c.place << " star " << i;
            EXPECT_EQ(view->ShouldBeAnimated(i), flying) << "before " << c.scoreBefore << " place " << c.place << " star " << i;
            EXPECT_EQ(view->stars[i].fullStar->gameObject()->activeSelf(), shown || flying);
        }
    }
    // The fields are static and outlive the test, so the next test would otherwise start with this
    // one's last run.
    LevelStatistics::PlayerPlace = 0;
    LevelStatistics::ScoreBeforeRun = 0;
}

TEST_F(GameOverViewStarsTest, EachStarFindsTheSparklesBesideItAndPlaysThemWhenItHasFlownIn) {
    GameObject* root = GameObject::Create("Stars");
    root->SetActive(false);
    auto* view = root->AddComponent<GameOverViewStars>();
    std::vector<Engine::ParticleSystem*> sparkles;
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = GameObject::Create("Star" + std::to_string(i), root->transform());
        GameObject* full = GameObject::Create("Full", slot->transform());
        // The sparkles are a sibling of the full star under the same slot, and the entry pushed
        // below leaves its references null, so the view has to find them itself.
        auto* particles = GameObject::Create("Sparkles", slot->transform())->AddComponent<Engine::ParticleSystem>();
        // With this off, emission can only come from the view playing the sparkles.
        particles->playOnAwake = false;
        sparkles.push_back(particles);
        view->stars.push_back({full->AddComponent<Engine::Image>(), nullptr, nullptr});
    }
    LevelStatistics::PlayerPlace = 2;  // two stars earned, none stored: both fly in
    root->SetActive(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->stars[i].particleSystem.Get(), sparkles[i]) << "star " << i;

    world.Step();
    EXPECT_FALSE(sparkles[0]->isEmitting());
    // The stars fly one after another, so about 0.8 s falls after the first landing and before the
    // second, and 1.6 s after both.
    world.StepSeconds(0.8);
    EXPECT_TRUE(sparkles[0]->isEmitting()) << "the first star has landed";
    EXPECT_FALSE(sparkles[1]->isEmitting()) << "the second is still flying";
    world.StepSeconds(0.8);
    EXPECT_TRUE(sparkles[1]->isEmitting());
    EXPECT_FALSE(sparkles[2]->isEmitting()) << "a star not earned stays dark";
    LevelStatistics::PlayerPlace = 0;
}

TEST(ResultsButtonsTest, EachButtonActsOncePerShowing) {
    Engine::TestWorld world;
    int continues = 0;
    // Confirms at once, so a click on continue reaches CompleteLevel within the same call and the
    // counter can be checked without stepping frames.
    Game::LevelFlow::PresentNewPart = [](std::function<void()> done) { done(); };
    Game::LevelFlow::CompleteLevel = [&continues] { ++continues; };

    GameObject* view = GameObject::Create("Results");
    auto* continueButton = GameObject::Create("Continue", view->transform())->AddComponent<Engine::Button>();
    continueButton->gameObject()->AddComponent<ContinueButton>();
    auto* repeatButton = GameObject::Create("Repeat", view->transform())->AddComponent<Engine::Button>();
    repeatButton->gameObject()->AddComponent<RepeatButton>();

    EXPECT_TRUE(continueButton->Click());
    EXPECT_FALSE(continueButton->Click());  // a double tap
    EXPECT_EQ(continues, 1);
    EXPECT_TRUE(repeatButton->Click());
    EXPECT_FALSE(repeatButton->interactable);

    // Hiding the parent disables both buttons' components and showing it enables them again, which
    // is what makes continue ready for another click.
    view->SetActive(false);
    view->SetActive(true);  // the next showing
    EXPECT_TRUE(continueButton->Click());
    EXPECT_EQ(continues, 2);
    Game::LevelFlow::PresentNewPart = nullptr;
    // The hook holds a reference to the local counter, so it must not outlive this test.
    Game::LevelFlow::CompleteLevel = nullptr;
}

}  // namespace
