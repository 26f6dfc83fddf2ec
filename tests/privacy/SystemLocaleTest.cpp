// The device culture and region read before the first scene.

#include <gtest/gtest.h>

#include "platform/testing/PlatformHarness.h"
#include "privacy/Locale/SystemLocaleProvider.h"

namespace PrivacyTests {
namespace {

using Pelmark::Privacy::SystemLocaleProvider;

// One row: title becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores. locale is what the fake device reports, with nullopt for none, and the
// last three fields are the expected results.
struct LocaleCase {
    const char* title;
    std::optional<Platform::NativeLocale> locale;
    const char* culture;
    const char* language;
    const char* region;
};

class SystemLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(SystemLocale, GivesTheCultureAndRegionOfTheDeviceLocale) {
    Platform::PlatformHarness h;
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name, "");  // invariant before the read
    // Set before Initialize, which reads the device locale; CultureInfo and RegionInfo then answer
    // from that reading.
    h.fakes().locale.locale = GetParam().locale;
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name, GetParam().culture);
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName, GetParam().language);
    // The region is resolved apart from the culture: "fr" with "XQ" gives culture fr and falls
    // back to region US, while "qqq" with "DE" gives the invariant culture and still region DE.
    EXPECT_EQ(SystemLocaleProvider::RegionInfo().Name, GetParam().region);
}

// The runtime's own culture headless is en-US.
INSTANTIATE_TEST_SUITE_P(
    Locales, SystemLocale,
    testing::Values(LocaleCase{"LanguageAndCountry", Platform::NativeLocale{"pt", "BR"}, "pt-BR", "pt", "BR"},
                    LocaleCase{"NoCountry", Platform::NativeLocale{"de", ""}, "de", "de", "US"},
                    LocaleCase{"UnknownCountry", Platform::NativeLocale{"fr", "XQ"}, "fr", "fr", "US"},
                    LocaleCase{"HebrewOldCode", Platform::NativeLocale{"iw", "IL"}, "he-IL", "he", "IL"},
                    LocaleCase{"IndonesianOldCode", Platform::NativeLocale{"in", "ID"}, "id-ID", "id", "ID"},
                    LocaleCase{"YiddishOldCode", Platform::NativeLocale{"ji", ""}, "yi", "yi", "US"},
                    LocaleCase{"UnknownLanguage", Platform::NativeLocale{"qqq", "DE"}, "", "iv", "DE"},
                    LocaleCase{"NoLocale", std::nullopt, "en-US", "en", "US"}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.title); });

TEST(SystemLocale, AFailingNativeCallPassesOutAndKeepsTheValues) {
    Platform::PlatformHarness h;
    h.fakes().locale.locale = Platform::NativeLocale{"pt", "BR"};
    SystemLocaleProvider::Initialize();
    // Scripted after the first Initialize, so that the failure hits the second read, when pt-BR is
    // already stored.
    h.fakes().locale.ScriptNext("GetDefault", Platform::Script::Throw("no JVM"));
    EXPECT_THROW(SystemLocaleProvider::Initialize(), std::exception);
    // A value changed before the native call failed would show here as another name or an empty
    // one.
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name, "pt-BR");
}

}  // namespace
}  // namespace PrivacyTests
