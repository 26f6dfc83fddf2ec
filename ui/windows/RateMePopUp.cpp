/*
 * Decides when the player is asked for a rating and which address a pressed star opens. Init waits
 * for the remote values, which then enable the popup and may replace the thresholds and the store
 * address. From then on TryShow compares the completed-chunk count with a threshold, shows the
 * window and moves the threshold past the count. The thresholds and the saved values sit in one
 * static state that the instances share, while the link and the enabled flag belong to the
 * instance.
 */
#include "ui/windows/RateMePopUp.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Runtime.h"
#include "game_framework/UserData/DataManager.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "gameplay/progression/LevelChunks.h"
#include "platform/device/Device.h"

namespace GamePlay::GameUI {

using GameCore::Ads::RemoteValues;
using GameCore::Ads::RewardedVideos;
using GameCore::Utils::UserData::UserDataBool;
using GameCore::Utils::UserData::UserDataInt;
using GameCore::Utils::UserData::UserDataManager;

namespace {
struct Shared {
    int first = 1;
    int interval = 5;
    std::unique_ptr<UserDataInt> next;
    std::unique_ptr<UserDataBool> rated;
};

// The reset hook is added once, on first use, and puts the defaults back. It also drops the two
// saved-value objects, so the accessors below build them again and a reference kept across a reset
// would dangle.
Shared& State() {
    static Shared shared;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&shared, nullptr, [] { shared = Shared{}; }));
    }
    return shared;
}

// The starting threshold is worked out when the object is made, so 1 and 5 give 6; changing the
// interval later does not alter it.
UserDataInt& NextCount() {
    Shared& shared = State();
    if (!shared.next)
        shared.next = std::make_unique<UserDataInt>(RateMePopUp::NextCountKey, UserDataManager::Instance(),
                                                    shared.first + shared.interval);
    return *shared.next;
}

UserDataBool& Rated() {
    Shared& shared = State();
    if (!shared.rated)
        shared.rated = std::make_unique<UserDataBool>(RateMePopUp::UserRatedKey, UserDataManager::Instance(), false);
    return *shared.rated;
}

// Only the text is lowered, so the prefix must already be in lower case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

int& RateMePopUp::FirstCompleteCountToShow() { return State().first; }
int& RateMePopUp::ShowInterval() { return State().interval; }
int RateMePopUp::NextCompleteCountToShow() { return NextCount().Value(); }
void RateMePopUp::SetNextCompleteCountToShow(int value) { NextCount().SetValue(value); }
bool RateMePopUp::userRated() { return Rated().Value(); }
void RateMePopUp::SetUserRated(bool value) { Rated().SetValue(value); }

std::string RateMePopUp::DefaultAppLink() {
    return "https://play.google.com/store/apps/details?id=" + Engine::Application::identifier();
}

bool RateMePopUp::IsOpenableStoreLink(const std::string& url) {
    std::string rest;
    for (const char* scheme : {"https://", "http://", "market://"}) {
        if (StartsWithNoCase(url, scheme)) {
            rest = url.substr(std::string(scheme).size());
            break;
        }
    }
    // Empty both when no scheme matched and when nothing follows the scheme.
    if (rest.empty()) return false;
    // Taking the byte as unsigned lets values from 0x80 up pass; as negative signed chars they
    // would count as control characters.
    return std::none_of(rest.begin(), rest.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

void RateMePopUp::Init() {
    wasShowForFirstTime = std::make_unique<UserDataBool>(WasShownKey, UserDataManager::Instance(), false);
    auto* remote = RemoteValues::Current();
    if (remote && remote->IsReady()) {
        ConfigIsReady();
    } else if (!listening) {
        // Remembers the subscription, so a second Init does not add another.
        listening = true;
        RemoteValues::Ready().Add(this, &RateMePopUp::ConfigIsReady);
    }
}

void RateMePopUp::OnDestroy() {
    // The event refers to this popup, so the subscription must end before the popup is gone.
    if (listening) RemoteValues::Ready().RemoveTarget(this);
    listening = false;
}

void RateMePopUp::ConfigIsReady() {
    canShow = true;
    if (listening) RemoteValues::Ready().RemoveTarget(this);
    listening = false;
    FirstCompleteCountToShow() = RemoteValues::GetInt("rate_me_popup_first_show_chunk", FirstCompleteCountToShow());
    // The value set to true above is the fallback here, so the popup is on unless the remote value
    // turns it off.
    canShow = RemoteValues::GetBool("rate_me_popup_active", canShow);
    ShowInterval() = RemoteValues::GetInt("rate_me_popup_interval", ShowInterval());
    std::string link = RemoteValues::GetString("storeLink", AppLink);
    if (IsOpenableStoreLink(link))
        AppLink = link;
    else
        Engine::Debug::LogWarning("The remote store link \"" + link + "\" is not an http, https or market address; keeping " + AppLink);
}

void RateMePopUp::Show() { TryShow(); }

// Nothing shows until ConfigIsReady has set canShow. The first showing is measured against the
// first-show count, later ones against the saved threshold: with the defaults 1 and 5 that is at
// counts 1, 6 and 11.
void RateMePopUp::TryShow() {
    auto* videos = RewardedVideos::Current();
    if (videos && videos->ReviewMode()) return;
    if (!canShow || userRated()) return;
    if (!wasShowForFirstTime) Init();
    const int count = Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController::TotalChunkCompleteCount();
    if (!wasShowForFirstTime->Value()) {
        if (count < FirstCompleteCountToShow()) return;
        // Qualified because Show is overridden to run TryShow; a plain call would recurse without
        // end.
        Window::Show();
        SetEnabled(true);
        wasShowForFirstTime->SetValue(true);
        MoveThresholdAbove(count);
        return;
    }
    if (count < NextCompleteCountToShow()) return;
    Window::Show();
    SetEnabled(true);
    MoveThresholdAbove(count);
}

void RateMePopUp::MoveThresholdAbove(int count) {
    // The next showing comes at the first threshold above the count, also when the count jumped.
    int next = NextCompleteCountToShow();
    if (count < next) return;
    // At least 1, since an interval of 0 would divide by zero and a negative one could move the
    // threshold down.
    const long long step = std::max(1, ShowInterval());
    // With next 6, step 5 and count 17 the quotient is 2, giving 6 + 3 * 5 = 21. The sum is 64-bit
    // so that it can be capped before it is narrowed to int.
    long long moved = next + ((static_cast<long long>(count) - next) / step + 1) * step;
    SetNextCompleteCountToShow(static_cast<int>(std::min<long long>(moved, std::numeric_limits<int>::max())));
}

void RateMePopUp::Rate(int stars) {
    // Saved before opening, so the popup stays away even when Open refuses the address.
    SetUserRated(true);
    Open(stars >= 4 ? AppLink : FakeLink);
    Hide();
}

void RateMePopUp::Open(const std::string& url) {
    if (!IsOpenableStoreLink(url)) {
        Engine::Debug::LogWarning("Not opening \"" + url + "\": not an http, https or market address");
        return;
    }
    ::Platform::Device::Current().urlOpener().OpenUrl(url);
}

void RateMePopUp::Update() {
    if (Engine::Input::GetKeyUp(Engine::KeyCode::Escape)) Hide();
}

}  // namespace GamePlay::GameUI
