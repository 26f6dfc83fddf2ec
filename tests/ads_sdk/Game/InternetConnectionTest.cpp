// The connection page on a paged scroll view: it fades from loading to its
// content when the probe gets an answer and to its error panel when it does
// not (an error status, a closed port), probes again when its page comes back,
// and only the newest probe completes it.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <string>

#include "ads_sdk/Game/Monetization/InternetConnection.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/PlatformHarness.h"

namespace {

using Engine::CanvasGroup;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
using GamePlay::Monetization::InternetConnectionUI;

class ConnectionPage : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            Hold();
            if (slowFirst.exchange(false)) server.SleepUnlessStopping(400);
            res.status = 204;
        });
        server.server().Get("/broken", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            Hold();
            res.status = 500;
        });
        server.Start();
    }
    /// Three pages; page 1 is the connection page. The probe goes to `url`.
    void Build(const std::string& url) {
        Platform::DeviceProfile profile;
        profile.servers.connectionTest = url;
        h.Restart(profile);
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Engine::Canvas>();
        auto rect = [](const std::string& name, Engine::Transform* parent) {
            auto* r = GameObject::Create(name, parent)->AddComponent<RectTransform>();
            r->SetSizeDelta({360, 600});
            return r;
        };
        RectTransform* view = rect("View", root->transform());
        RectTransform* content = rect("Content", view);
        rect("Page0", content);
        RectTransform* connection = rect("Connection", content);
        rect("Page2", content);
        auto group = [&](const char* name) {
            auto* g = rect(name, connection)->gameObject()->AddComponent<CanvasGroup>();
            g->alpha = 0;
            return g;
        };
        loading = group("Loading");
        shown = group("Content");
        error = group("Error");
        auto* scroll = view->gameObject()->AddComponent<Engine::ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        scroll->inertia = false;
        snap = view->gameObject()->AddComponent<GameCore::UI::ScrollSnapRect>();
        connection->gameObject()->SetActive(false);
        page = connection->gameObject()->AddComponent<InternetConnectionUI>();
        page->loading = loading;
        page->content = shown;
        page->error = error;
        page->success.AddListener(Engine::Delegate<void()>::Keyed(this, nullptr, [this] { ++successes; }));
        connection->gameObject()->SetActive(true);  // created: it probes
        h.Step();
    }
    /// Keeps an answer back while `held` (so the page is seen loading, however fast the
    /// machine answers); a stopping server lets it go.
    void Hold() {
        while (held && server.SleepUnlessStopping(1)) {
        }
    }
    bool Completed(int probes) {
        return h.StepUntilReal([&] { return page->ProbesCompleted() >= probes; }, 10);
    }
    void Fades() { h.StepSeconds(0.6); }

    // The server outlives the harness: the runtime's reset closes the probes' client (and
    // its kept-alive connection) first, so the server stops at once.
    Platform::LoopbackServer server;
    Platform::PlatformHarness h;
    std::atomic<int> hits{0};
    std::atomic<bool> slowFirst{false};
    std::atomic<bool> held{false};
    CanvasGroup *loading = nullptr, *shown = nullptr, *error = nullptr;
    GameCore::UI::ScrollSnapRect* snap = nullptr;
    InternetConnectionUI* page = nullptr;
    int successes = 0;
};

TEST_F(ConnectionPage, FadesToTheContentOrToTheErrorPanel) {
    Platform::RefusingLoopbackPort closed;  // nothing listens there, nor can while the test runs
    struct Case {
        const char* title;
        std::string url;
        bool online;
    };
    const Case cases[] = {
        {"an answer", server.Url("/ok"), true},
        {"an error status", server.Url("/broken"), false},
        {"a closed port", closed.Url("/"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        successes = 0;
        held = true;
        Build(c.url);
        EXPECT_FLOAT_EQ(shown->alpha, 0);
        EXPECT_FALSE(shown->interactable);
        held = false;
        ASSERT_TRUE(Completed(1));
        Fades();
        EXPECT_FLOAT_EQ(loading->alpha, 0);
        EXPECT_FLOAT_EQ(shown->alpha, c.online ? 1 : 0);
        EXPECT_FLOAT_EQ(error->alpha, c.online ? 0 : 1);
        EXPECT_EQ(shown->interactable && shown->blocksRaycasts, c.online);
        EXPECT_FALSE(error->interactable);
        EXPECT_EQ(successes, c.online ? 1 : 0);
        GameObject::DestroyImmediate(GameObject::Find("Canvas"));
    }
}

TEST_F(ConnectionPage, ComingBackToThePageProbesAgainOtherPagesDoNot) {
    Build(server.Url("/ok"));
    ASSERT_TRUE(Completed(1));
    snap->SetPage(2);
    snap->SetPage(0);
    h.Step(5);
    EXPECT_EQ(page->ProbesCompleted(), 1) << "pages 2 and 0 are not this page";
    snap->SetPage(1);
    EXPECT_FLOAT_EQ(shown->alpha, 0) << "back to loading";
    ASSERT_TRUE(Completed(2));
    EXPECT_EQ(hits.load(), 2);
}

TEST_F(ConnectionPage, ARefreshCancelsTheProbeStillRunning) {
    slowFirst = true;
    Build(server.Url("/ok"));
    page->Refresh();  // the first probe is still waiting for its answer
    ASSERT_TRUE(Completed(1));
    h.StepUntilReal([&] { return hits.load() >= 2; }, 5);
    h.StepUntilReal([] { return false; }, 0.6);  // time for the slow answer to come back
    EXPECT_EQ(page->ProbesCompleted(), 1) << "only the newest probe completes the page";
}

}  // namespace

namespace {

/// The sample template "UI/Extras/ExtrasPages": three pages, the connection page second.
TEST(ConnectionSample, TheSamplePagesProbeWhenTheirConnectionPageComesUp) {
    Platform::LoopbackServer server;
    std::atomic<int> hits{0};
    server.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.status = 200;
    });
    server.Start();
    Platform::DeviceProfile profile;
    profile.servers.connectionTest = server.Url("/");
    Platform::PlatformHarness h(profile, Engine::TestWorld::Assets::Project);
    auto* prefab = Engine::Resources::Load<GameObject>("UI/Extras/ExtrasPages");
    ASSERT_NE(prefab, nullptr);
    GameObject* pages = Engine::Instantiate(prefab);
    auto* page = pages->GetComponentInChildren<InternetConnectionUI>(true);
    auto* snap = pages->GetComponentInChildren<GameCore::UI::ScrollSnapRect>(true);
    ASSERT_TRUE(page && snap && page->content && page->error && page->loading);
    EXPECT_EQ(page->refreshOnPage, 1);
    ASSERT_TRUE(h.StepUntilReal([&] { return page->ProbesCompleted() >= 1; }, 10));
    h.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(page->content->alpha, 1);
    snap->LerpToPage(1);
    ASSERT_TRUE(h.StepUntilReal([&] { return page->ProbesCompleted() >= 2; }, 10));
    EXPECT_EQ(hits.load(), 2);
    EXPECT_FLOAT_EQ(snap->PagePositions()[1].x, 0);
}

}  // namespace
