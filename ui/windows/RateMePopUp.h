#pragma once
// The rate-me popup: five stars asking the player to rate the game, first
// after a number of completed chunks and then every few chunks, until the
// player has pressed a star. High ratings open the game's store page, low
// ratings the low-rating address. Only http, https and market addresses are
// opened (a remote "storeLink" of any other kind is refused and logged).
// Opening the window runs TryShow in place of the plain show. Main thread only.

#include <memory>
#include <string>

#include "game_framework/UserData/UserDataValues.h"
#include "ui/windows/Window.h"

namespace GamePlay::GameUI {

class RateMePopUp : public GameCore::UI::WindowSingleton<RateMePopUp> {
public:
    static constexpr const char* WasShownKey = "wasRateMeShowedForFirstTime";
    static constexpr const char* UserRatedKey = "RateMePopUpUserRated";
    static constexpr const char* NextCountKey = "nextCompleteCountToShowRateMe";

    std::string AppLink = DefaultAppLink();
    std::string FakeLink = DefaultAppLink() + "a";

    /// Shared by every popup: the completed-chunk count of the first showing and the interval after it.
    static int& FirstCompleteCountToShow();
    static int& ShowInterval();

    /// The completed-chunk count at which the next showing is due (persisted).
    static int NextCompleteCountToShow();
    static void SetNextCompleteCountToShow(int value);
    bool userRated();
    void SetUserRated(bool value);
    bool CanShow() const { return canShow; }

    /// Runs TryShow.
    void Show() override;
    /// Shows the popup when it is due (see the header comment).
    void TryShow();

    void UserClickedRate1() { Rate(1); }
    void UserClickedRate2() { Rate(2); }
    void UserClickedRate3() { Rate(3); }
    void UserClickedRate4() { Rate(4); }
    void UserClickedRate5() { Rate(5); }
    void BackButtonClicked() { Hide(); }

    /// Whether `url` is an address the popup may open: http://, https:// or market://
    /// followed by a host or path, with no spaces or control characters.
    static bool IsOpenableStoreLink(const std::string& url);
    /// The store's details page of this application's identifier.
    static std::string DefaultAppLink();

    void Update() override;
    void OnDestroy() override;

protected:
    void Init() override;

private:
    void ConfigIsReady();
    void Rate(int stars);
    void MoveThresholdAbove(int count);
    void Open(const std::string& url);

    std::unique_ptr<GameCore::Utils::UserData::UserDataBool> wasShowForFirstTime;
    bool hiddenByCrate = false;
    bool canShow = false;
    bool listening = false;
};

}  // namespace GamePlay::GameUI
