// The text forms of consent types and statuses, which logs and preference keys use.

#include <gtest/gtest.h>

#include "privacy/ConsentTypes.h"
#include "privacy/Data/ConsentStatusData.h"

namespace {

using namespace Pelmark::Privacy;

struct TextCase {
    ConsentType type;
    const char* text;
};

class ConsentTypeText : public testing::TestWithParam<TextCase> {};

// A value with a name of its own, such as None or All, gives just that name. Other combinations
// list their flags from the lowest bit up, whatever order they were combined in.
TEST_P(ConsentTypeText, IsTheFlagNamesJoinedInFlagOrder) { EXPECT_EQ(ToString(GetParam().type), GetParam().text); }

// 23 is 1 + 2 + 4 + 16, so only the flag 8, AdvertisingIdentifier, is left out. 33 is 32 + 1, and
// as no flag has the value 32 the whole value prints as a number, not as "PrivacyPolicy" plus a
// remainder.
INSTANTIATE_TEST_SUITE_P(
    Masks, ConsentTypeText,
    testing::Values(TextCase{ConsentType::None, "None"}, TextCase{ConsentType::Analytics, "Analytics"},
                    TextCase{ConsentType::Over16YearsOld, "Over16YearsOld"}, TextCase{ConsentType::All, "All"},
                    TextCase{static_cast<ConsentType>(23), "PrivacyPolicy, Analytics, Profiling, Over16YearsOld"},
                    TextCase{ConsentType::Over16YearsOld | ConsentType::AdvertisingIdentifier,
                             "AdvertisingIdentifier, Over16YearsOld"},
                    TextCase{static_cast<ConsentType>(33), "33"}));

TEST(ConsentStatusText, NamesTheThreeStatusesAndNumbersAnyOther) {
    EXPECT_EQ(ToString(ConsentStatus::Unknown), "Unknown");
    EXPECT_EQ(ToString(ConsentStatus::Granted), "Granted");
    EXPECT_EQ(ToString(ConsentStatus::Denied), "Denied");
    EXPECT_EQ(ToString(static_cast<ConsentStatus>(7)), "7");
    EXPECT_FALSE(IsDefinedStatus(static_cast<ConsentStatus>(7)));
}

// The key is built from the type's text, so renaming a type would leave answers stored under the
// old key unread.
TEST(ConsentStatusKey, IsThePrefixFollowedByTheTypeName) {
    EXPECT_EQ(Data::ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::Analytics), "consent_status_Analytics");
    EXPECT_EQ(Data::ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::AdvertisingIdentifier),
              "consent_status_AdvertisingIdentifier");
}

}  // namespace
