#include <gtest/gtest.h>

#include "Receivers.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;
using PlatformTests::Receiver;

// One answer as the callback received it, stamped with its frame so a test can measure the delay
// since the call.
struct IdAnswer {
    std::string id;
    bool tracking;
    std::string error;
    int64_t frame;
};

class AdvertisingIdFake : public ::testing::Test {
protected:
    PlatformHarness h;
    std::vector<IdAnswer> answers;
    // The return value only says whether the request was taken; the answer comes later. The
    // callback appends, so a request that is answered twice leaves two elements. It captures the
    // fixture, which must outlive any pending answer.
    bool Request() {
        return h.device().advertisingId().Request([this](const std::string& id, bool tracking, const std::string& error) {
            answers.push_back({id, tracking, error, Engine::Time::frameCount()});
        });
    }
};

TEST_F(AdvertisingIdFake, AnswersAfterItsFramesNeverInsideTheCall) {
    h.fakes().advertisingId.trackingEnabled = false;
    int64_t calledAt = Engine::Time::frameCount();
    ASSERT_TRUE(Request());
    EXPECT_TRUE(answers.empty());
    h.Step(5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].tracking);
    // Five steps only leave room for the answer; this line pins the exact frame to the delay set
    // in the profile.
    EXPECT_EQ(answers[0].frame, calledAt + h.device().profile().answerFrames);
}

TEST_F(AdvertisingIdFake, ScriptsPerCall) {
    struct Case {
        const char* name;
        Script script;
        // Counted after the first 30 frames only, so Late(100) expects 0 here although its answer
        // does come later.
        int answersAfter30Frames;
        bool throws;
    };
    const Case cases[] = {
        {"succeed", Script::Succeed(3), 1, false},
        {"fail", Script::Fail("no play services", 3), 1, false},
        {"twice", Script::Twice(3), 2, false},
        {"late", Script::Late(100), 0, false},
        {"never", Script::Never(), 0, false},
        {"throw", Script::Throw(), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The late case is answered at frame 100, within its 30 + 100 steps but after its count
        // was checked. Without this clear, that answer would be counted in the "never" case.
        answers.clear();
        h.fakes().advertisingId.ScriptNext("Request", c.script);
        if (c.throws) EXPECT_THROW(Request(), NativeException);
        else EXPECT_TRUE(Request());
        h.Step(30);
        EXPECT_EQ(static_cast<int>(answers.size()), c.answersAfter30Frames);
        h.Step(100);  // let a late answer land before the next case
    }
    // Six cases make six entries, so the call that threw was journaled too.
    EXPECT_EQ(h.journal().Count("Engine.Application", "RequestAdvertisingIdentifierAsync"), 6u);
}

TEST_F(AdvertisingIdFake, FailedAnswerCarriesTheErrorAndNoId) {
    h.fakes().advertisingId.ScriptNext("Request", Script::Fail("limited"));
    Request();
    h.Step(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, "");
    EXPECT_EQ(answers[0].error, "limited");
}

TEST_F(AdvertisingIdFake, UnsupportedPlatformAnswersFalseAndNeverCallsBack) {
    h.fakes().advertisingId.supported = false;
    // Refusal shows only in the return value. A caller that ignores it and waits for the callback
    // would wait forever.
    EXPECT_FALSE(Request());
    h.Step(10);
    EXPECT_TRUE(answers.empty());
}

class PrivacyPopupFake : public ::testing::Test {
protected:
    PlatformHarness h;
    // The object must carry the name the popup sends to, or the close message would find no
    // target. Declared after h, so the harness is already up when the object is created.
    Receiver* view = Engine::GameObject::Create(IPrivacyPopup::kReceiver)->AddComponent<Receiver>();
};

TEST_F(PrivacyPopupFake, ShowRecordsTheEightTextsInOrderAndClosesByMessage) {
    h.fakes().privacyPopup.ScriptNext("Show", Script::Succeed(4));
    PrivacyPopupTexts t{"Title", "Body", "Terms", "Privacy", "Accept", "https://t", "https://p", "Cancel"};
    h.device().privacyPopup().Show(t);
    auto entry = h.journal().Last("com.tollane.privacy.PrivacyPopup", "ShowTosAndPrivacyPolicyPopup");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->args, nlohmann::json::array({"Title", "Body", "Terms", "Privacy", "Accept", "https://t",
                                                  "https://p", "Cancel"}));
    EXPECT_TRUE(h.fakes().privacyPopup.isOpen());
    // The script closes the popup after 4 frames: three steps bring no message, and the fourth
    // brings it and clears isOpen.
    h.Step(3);
    EXPECT_TRUE(view->got.empty());
    h.Step();
    ASSERT_EQ(view->got.size(), 1u);
    EXPECT_EQ(view->got[0].method, "NativePopupClosed");
    EXPECT_FALSE(h.fakes().privacyPopup.isOpen());
}

TEST_F(PrivacyPopupFake, NeverClosingPopupStaysUntilTheTestCloses) {
    h.fakes().privacyPopup.ScriptNext("Show", Script::Never());
    h.device().privacyPopup().Show({});
    h.Step(200);
    EXPECT_TRUE(view->got.empty());
    // Closing by hand also answers through a message, so a step is still needed before the
    // receiver sees it. The text given here becomes the message's argument.
    h.fakes().privacyPopup.Close("ok");
    h.Step();
    ASSERT_EQ(view->got.size(), 1u);
    EXPECT_EQ(view->got[0].argument, "ok");
}

TEST_F(PrivacyPopupFake, PopupScriptedTwiceSendsTwoCloseMessages) {
    h.fakes().privacyPopup.ScriptNext("Show", Script::Twice(1));
    h.device().privacyPopup().Show({});
    h.Step(3);
    EXPECT_EQ(view->got.size(), 2u);
}

TEST_F(PrivacyPopupFake, ProfileWithoutAutoCloseNeverCloses) {
    DeviceProfile profile;
    profile.privacyPopupAutoClose = false;
    // The receiver was made before this restart and is read after it, so the test relies on scene
    // objects surviving Restart.
    h.Restart(profile);
    h.device().privacyPopup().Show({});
    h.Step(100);
    EXPECT_TRUE(view->got.empty());
    EXPECT_TRUE(h.fakes().privacyPopup.isOpen());
}

TEST(LocaleFake, GivesTheProfileLocaleNoneOrThrows) {
    DeviceProfile profile;
    profile.locale = NativeLocale{"pt", "BR"};
    PlatformHarness h(profile);
    auto locale = h.device().locale().GetDefault();
    ASSERT_TRUE(locale);
    EXPECT_EQ(locale->language, "pt");
    EXPECT_EQ(locale->country, "BR");

    // A script applies to the call that follows it: Fail yields no locale, and Throw raises
    // NativeException. With the first plain call this makes the three journal entries counted
    // below.
    h.fakes().locale.ScriptNext("GetDefault", Script::Fail());
    EXPECT_FALSE(h.device().locale().GetDefault());
    h.fakes().locale.ScriptNext("GetDefault", Script::Throw("no JVM"));
    EXPECT_THROW(h.device().locale().GetDefault(), NativeException);
    EXPECT_EQ(h.journal().Count("java.util.Locale", "getDefault"), 3u);
}

}  // namespace
