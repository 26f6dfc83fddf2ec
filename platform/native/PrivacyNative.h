#pragma once
// Native classes of the consent flow: the terms-and-privacy popup plug-in, the
// operating system's advertising identifier and the device locale.
//
// Threading: main thread. Answers come later, never inside the call: the popup
// answers with a message through the MessageBus, the advertising identifier
// through its callback on the main thread in a later frame.

#include <functional>
#include <optional>
#include <string>

namespace Platform {

/// The eight texts of the popup, in the order the plug-in takes them.
struct PrivacyPopupTexts {
    std::string title;
    std::string description;
    std::string termsButton;
    std::string privacyButton;
    std::string acknowledgeButton;
    std::string termsUrl;
    std::string privacyUrl;
    std::string cancelMessage;
};

/// The privacy popup plug-in.
class IPrivacyPopup {
public:
    /// Scene object that receives the close message.
    static constexpr const char* kReceiver = "core_default_pp_tos_view";
    /// Message sent to kReceiver when the popup closes (one text argument).
    static constexpr const char* kClosedMessage = "NativePopupClosed";

    virtual ~IPrivacyPopup() = default;
    /// Whether the engine pauses while the popup is on screen.
    virtual void Configure(bool pauseEngine) = 0;
    /// Puts the popup on screen; it closes by the player's acknowledgement only.
    virtual void Show(const PrivacyPopupTexts& texts) = 0;
};

/// (advertising id, whether ad tracking is enabled, error text: empty when none).
using AdvertisingIdCallback =
    std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

/// The operating system's advertising identifier and ad-tracking setting.
class IAdvertisingId {
public:
    virtual ~IAdvertisingId() = default;
    /// Asks for the identifier. False when the platform cannot answer (the
    /// callback is then never called); true otherwise, the callback running on
    /// the main thread in a later frame (a misbehaving platform may call it more
    /// than once, or never).
    virtual bool Request(AdvertisingIdCallback callback) = 0;
};

struct NativeLocale {
    std::string language;  ///< as the device gives it ("pt"); may be empty
    std::string country;   ///< as the device gives it ("BR"); may be empty
};

/// The device's default locale.
class ILocale {
public:
    virtual ~ILocale() = default;
    /// The default locale; none when the device has none.
    virtual std::optional<NativeLocale> GetDefault() = 0;
};

}  // namespace Platform
