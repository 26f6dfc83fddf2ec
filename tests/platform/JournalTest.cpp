/*
 * Checks what the call journal keeps when a device interface is used: target, method, arguments,
 * frame, time and a consent snapshot. The tests make calls through the harness's device, then read
 * entries back by the Java-style target and method name, not the C++ one. The line format is
 * checked on an entry built by hand, with no harness, while the file tests go through WriteTo with
 * paths under the harness's temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;

/// A consent service stand-in: statuses set by the test.
class TestConsent final : public IConsentSnapshotProvider {
public:
    // Public so a test can change the answer between two calls. Snapshot hands out a copy, which a
    // later change here does not reach.
    ConsentSnapshot value;
    ConsentSnapshot Snapshot() const override { return value; }
};

// Sets the two statuses the tests vary and leaves the other three Unknown. The order of the pairs
// matters, because the line format test expects the consent keys in this order.
ConsentSnapshot Statuses(const std::string& privacy, const std::string& advertising) {
    return {{{"PrivacyPolicy", privacy},
             {"Analytics", "Unknown"},
             {"Profiling", "Unknown"},
             {"Over16YearsOld", "Unknown"},
             {"AdvertisingIdentifier", advertising}}};
}

TEST(Journal, EntriesCarryTheConsentSnapshotOfTheMomentOfTheCall) {
    PlatformHarness h;
    auto consent = std::make_shared<TestConsent>();
    consent->value = Statuses("Unknown", "Unknown");
    h.journal().SetConsentProvider(consent);
    h.device().privacyPopup().Configure(true);
    // Changed between the calls, so the first entry must still say Unknown; an entry that asked
    // the provider only when read would say Granted for both.
    consent->value = Statuses("Granted", "Denied");
    h.Step(3);
    h.device().privacyPopup().Show({});

    auto calls = h.journal().Calls("com.tollane.privacy.PrivacyPopup");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "ConfigureTosAndPrivacyPolicyPopup");
    EXPECT_EQ(calls[0].consent.StatusOf("PrivacyPolicy"), "Unknown");
    EXPECT_EQ(calls[1].method, "ShowTosAndPrivacyPolicyPopup");
    EXPECT_EQ(calls[1].consent.StatusOf("PrivacyPolicy"), "Granted");
    EXPECT_EQ(calls[1].consent.StatusOf("AdvertisingIdentifier"), "Denied");
    EXPECT_EQ(calls[1].frame, calls[0].frame + 3);
    EXPECT_GT(calls[1].time, calls[0].time);
}

TEST(Journal, WithoutAConsentServiceEveryStatusIsUnknown) {
    PlatformHarness h;
    h.device().locale().GetDefault();
    auto entry = h.journal().Last("java.util.Locale", "getDefault");
    ASSERT_TRUE(entry);
    // Asserts the size first, since the loop below would pass on an empty list without checking
    // anything.
    ASSERT_EQ(entry->consent.statuses.size(), 5u);
    for (const auto& [type, status] : entry->consent.statuses) EXPECT_EQ(status, "Unknown") << type;
}

TEST(Journal, LineFormatIsOneCompactObjectWithSpacesInTheGivenKeyOrder) {
    JournalEntry e;
    e.frame = 812;
    e.time = 13.52;
    e.target = "com.tollane.privacy.PrivacyPopup";
    e.method = "ConfigureTosAndPrivacyPolicyPopup";
    e.args = nlohmann::json::array({true, "a\"b"});
    e.consent = Statuses("Granted", "Denied");
    // A plain nlohmann dump() would not match: it writes no spaces, and its default object type
    // sorts the keys.
    EXPECT_EQ(e.ToJsonLine(),
              R"({"frame": 812, "time": 13.52, "target": "com.tollane.privacy.PrivacyPopup", )"
              R"("method": "ConfigureTosAndPrivacyPolicyPopup", "args": [true, "a\"b"], )"
              R"("consent": {"PrivacyPolicy": "Granted", "Analytics": "Unknown", "Profiling": "Unknown", )"
              R"("Over16YearsOld": "Unknown", "AdvertisingIdentifier": "Denied"}})");
}

TEST(Journal, FileGetsEarlierEntriesAndThenEachNewOneAsItHappens) {
    PlatformHarness h;
    h.device().locale().GetDefault();
    auto path = h.world().tempDir() / "journal.jsonl";
    std::string error;
    ASSERT_TRUE(h.journal().WriteTo(path, error)) << error;
    h.device().privacyPopup().Configure(false);

    // Read while the journal is still alive, so the entry for Configure must already have reached
    // the file and not sit in a buffer.
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["method"], "getDefault");
    EXPECT_EQ(lines[1]["args"], nlohmann::json::array({false}));
    EXPECT_EQ(lines[1]["consent"]["Analytics"], "Unknown");
}

TEST(Journal, UnwritableFileIsReportedNotThrown) {
    PlatformHarness h;
    std::string error;
    EXPECT_FALSE(h.journal().WriteTo(h.world().tempDir() / "missing" / "folder" / "j.jsonl", error));
    EXPECT_NE(error.find("journal"), std::string::npos);
}

}  // namespace
