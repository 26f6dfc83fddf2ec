#pragma once
// Scripted consent views for the privacy tests, registered as
// "PrivacyTests.ViewA", "PrivacyTests.ViewB" and "PrivacyTests.ViewC". Each
// records what it was shown and answers by its script: every shown state with
// one status, an error, later (the test completes it), or an exception.

#include <string>
#include <vector>

#include "engine/testing/TestWorld.h"
#include "privacy/ConsentTypes.h"

namespace PrivacyTests {

using Pelmark::Privacy::ConsentState;
using Pelmark::Privacy::ConsentStatus;
using Pelmark::Privacy::ConsentType;
using Pelmark::Privacy::ConsentViewResult;

struct ViewScript {
    enum class Mode { Answer, Error, Later, Throw };
    ConsentType supported = ConsentType::All;
    Mode mode = Mode::Answer;
    ConsentStatus status = ConsentStatus::Granted;
    std::string error = "cancelled";
    /// Extra answers appended to the shown states (to answer what was not asked).
    std::vector<ConsentState> extra;
    // What happened.
    std::vector<std::vector<ConsentState>> shown;
    std::vector<Engine::TaskCompletionSource<ConsentViewResult>> pending;
};

/// The scripts of the three views and the order in which views were shown.
struct Views {
    static ViewScript a, b, c;
    static std::vector<std::string> order;
    static void Reset();
};

void RegisterPrivacyTestTypes();
/// A cross-promotion service that only starts and stops, in the real one's place
/// in the service scan (the real one lives above the privacy library).
void RegisterCrossPromoStandIn();

/// A world whose framework configuration is `config` (a JSON text).
void WriteConfig(Engine::TestWorld& world, const std::string& config);

}  // namespace PrivacyTests
