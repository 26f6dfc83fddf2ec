#pragma once
// Recording fakes of the consent flow's native classes. See FakeNative.h for
// scripts; the script of Show/Request decides when and how the answer comes.

#include <optional>
#include <string>
#include <vector>

#include "platform/fakes/FakeNative.h"
#include "platform/native/PrivacyNative.h"

namespace Platform {

/// The privacy popup: Show's script decides the close message (Succeed: one
/// close after k frames; Twice: two; Late: late; Never: open until Close). A
/// failed show (Fail) closes too: the popup has no other way out.
class FakePrivacyPopup final : public FakeNative, public IPrivacyPopup {
public:
    explicit FakePrivacyPopup(FakeContext context);

    void Configure(bool pauseEngine) override;
    void Show(const PrivacyPopupTexts& texts) override;

    /// The player acknowledges: the close message goes out for the next frame.
    void Close(const std::string& text = {});
    bool isOpen() const { return open_; }
    bool pauseEngine() const { return pauseEngine_; }
    /// Texts of every Show so far.
    const std::vector<PrivacyPopupTexts>& shown() const { return shown_; }
    /// Text carried by the automatic close message.
    std::string closeText;

private:
    bool open_ = false;
    bool pauseEngine_ = true;
    std::vector<PrivacyPopupTexts> shown_;
};

/// The advertising identifier: Request's script decides the callback (Fail:
/// empty id, tracking off, the script's error).
class FakeAdvertisingId final : public FakeNative, public IAdvertisingId {
public:
    explicit FakeAdvertisingId(FakeContext context);
    bool Request(AdvertisingIdCallback callback) override;

    bool supported = true;  ///< false: Request answers false and never calls back
    std::string advertisingId = "00000000-0000-4000-8000-000000000000";
    bool trackingEnabled = true;
};

/// The device locale. GetDefault's script: Fail answers "no locale", Throw throws.
class FakeLocale final : public FakeNative, public ILocale {
public:
    explicit FakeLocale(FakeContext context);
    std::optional<NativeLocale> GetDefault() override;

    std::optional<NativeLocale> locale = NativeLocale{"en", "US"};  ///< none: the device has no default locale
};

}  // namespace Platform
