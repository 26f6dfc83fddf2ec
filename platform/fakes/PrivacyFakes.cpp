/*
 * Fakes the privacy popup, the advertising id request and the device locale, which answer by
 * message, by callback and by return value in turn, with the script choosing success or failure.
 */
#include "platform/fakes/PrivacyFakes.h"

namespace Platform {

FakePrivacyPopup::FakePrivacyPopup(FakeContext context) : FakeNative(context, "PrivacyPopup") {}

void FakePrivacyPopup::Configure(bool pauseEngine) {
    Begin("Configure", {pauseEngine});
    pauseEngine_ = pauseEngine;
}

void FakePrivacyPopup::Show(const PrivacyPopupTexts& t) {
    Script script = Begin("Show", {t.title, t.description, t.termsButton, t.privacyButton, t.acknowledgeButton,
                                   t.termsUrl, t.privacyUrl, t.cancelMessage});
    shown_.push_back(t);
    // Open from the call itself until the reply or Close.
    open_ = true;
    RespondWithMessage(
        script, kReceiver, kClosedMessage, [this](bool) { return closeText; }, [this](bool) { open_ = false; });
}

void FakePrivacyPopup::Close(const std::string& text) {
    open_ = false;
    // The popup counts as closed at once, but the message arrives a frame later.
    SendMessage(kReceiver, kClosedMessage, text, 1);
}

FakeAdvertisingId::FakeAdvertisingId(FakeContext context) : FakeNative(context, "AdvertisingId") {}

bool FakeAdvertisingId::Request(AdvertisingIdCallback callback) {
    Script script = Begin("Request", nlohmann::json::array());
    // False means the callback will not be called. True only means that an answer was arranged; it
    // may still be an error with an empty id.
    if (!supported) return false;
    std::string error = script.error;
    Respond(script, [this, callback, error](bool success) {
        if (success) callback(advertisingId, trackingEnabled, "");
        else callback("", false, error);
    });
    return true;
}

FakeLocale::FakeLocale(FakeContext context) : FakeNative(context, "Locale") {}

std::optional<NativeLocale> FakeLocale::GetDefault() {
    Script script = Begin("GetDefault", nlohmann::json::array());
    // No value stands for a failed lookup, so callers need a fallback.
    if (script.answer == Answer::Fail) return std::nullopt;
    return locale;
}

}  // namespace Platform
