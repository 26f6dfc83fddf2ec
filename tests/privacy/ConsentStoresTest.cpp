// The status stores and the controller that routes to them.

#include <gtest/gtest.h>

#include "core_services/logging/Exceptions.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "privacy/Data/ConsentStatusController.h"
#include "privacy/Data/DataServiceConsentStatusData.h"
#include "privacy/Data/PreferencesConsentStatusData.h"
#include "PrivacyTestTypes.h"

namespace PrivacyTests {
namespace {

using namespace Pelmark::Privacy;
using namespace Pelmark::Privacy::Data;
using Engine::LogType;
using Engine::PlayerPrefs;

// No entry has been written yet, so a read has to yield Unknown. That keeps "never answered" apart
// from a refusal, which is stored as 2.
TEST(PreferencesConsentStatusData, AFreshInstallReadsUnknownForEveryType) {
    Engine::TestWorld world;
    PreferencesConsentStatusData store;
    EXPECT_TRUE(store.WaitForInitialization().Result());
    for (ConsentType type : kSingleConsentTypes) EXPECT_EQ(store.GetConsentStatus(type), ConsentStatus::Unknown);
}

TEST(PreferencesConsentStatusData, WritingOneTypeWritesOnlyItsIntegerEntryAndSaveCommitsIt) {
    Engine::TestWorld world;
    PreferencesConsentStatusData store;
    store.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    // Comparing the whole key list, not probing for one key, is what proves that no other type got
    // an entry from this write.
    EXPECT_EQ(PlayerPrefs::Current().Keys(), (std::vector<std::string>{"consent_status_Analytics"}));
    EXPECT_EQ(PlayerPrefs::GetInt("consent_status_Analytics"), 1);
    // The write can be read back at once but stays pending. The count of zero after the save shows
    // that SaveConsentStatuses is the step that commits it.
    EXPECT_GT(PlayerPrefs::Current().PendingCount(), 0u);

    auto saved = store.SaveConsentStatuses();
    ASSERT_TRUE(saved.IsCompleted());
    EXPECT_TRUE(saved.Result());
    EXPECT_EQ(PlayerPrefs::Current().PendingCount(), 0u);

    // A restart of the app reads it back from the file.
    world.Restart();
    // A newly built store does the reading, so the value can't come from anything the first object
    // held in memory.
    EXPECT_EQ(PreferencesConsentStatusData().GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
}

TEST(ConsentStatusController, RoutesEveryTypeButTheAdvertisingIdentifierToTheStore) {
    Engine::TestWorld world;
    ConsentStatusController controller("Pelmark.Privacy.Data.PreferencesConsentStatusData");
    ASSERT_TRUE(controller.HasStore());
    // The loop sets the advertising identifier along with the rest, so the missing key below shows
    // that the controller held that one type back. The 2 read for Over16YearsOld is the stored
    // number of Denied.
    for (ConsentType type : kSingleConsentTypes) controller.SetConsentStatus(type, ConsentStatus::Denied);
    EXPECT_FALSE(PlayerPrefs::HasKey("consent_status_AdvertisingIdentifier"));
    EXPECT_EQ(PlayerPrefs::GetInt("consent_status_Over16YearsOld"), 2);
    EXPECT_TRUE(controller.SaveConsentStatuses().Result());
}

TEST(ConsentStatusController, ATypeThatIsNoStoreIsNotCreated) {
    Engine::TestWorld world;
    // RegisterPrivacyTestTypes registers ViewA as an IConsentView. The name therefore belongs to a
    // real type, and it is the missing store interface that has to stop the creation.
    ConsentStatusController controller("PrivacyTests.ViewA");
    EXPECT_FALSE(controller.HasStore());
    EXPECT_TRUE(world.log().Contains(LogType::Error, "ConsentStatusController could not create instance of "
                                                     "'PrivacyTests.ViewA'. Consent statuses won't be saved. Check "
                                                     "'ConsentConfigNode'"));
    // With no store a set is dropped without a throw: the value reads back as Unknown and the save
    // completes with false.
    controller.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    EXPECT_EQ(controller.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
    EXPECT_FALSE(controller.SaveConsentStatuses().Result());
}

TEST(DataServiceConsentStatusData, WithoutTheDataModuleItReportsItAndDoesNothing) {
    Engine::TestWorld world;
    DataServiceConsentStatusData store;  // the policy only reports before the core starts
    EXPECT_TRUE(world.log().Contains(LogType::Error, "DataServiceConsentStatusData requires Data module that is not "
                                                     "installed. Either install Data module or change "
                                                     "'$consentStatusDataTypeName' in '$ConsentConfigNode'."));
    EXPECT_EQ(store.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
    store.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    EXPECT_TRUE(world.log().Contains(LogType::Error, "IDataService not found. Make sure Data module is installed when "
                                                     "using 'DataServiceConsentStatusData'."));
    // An empty key list shows that the failed write did not fall back to the preferences. The save
    // then answers false instead of claiming success.
    EXPECT_TRUE(PlayerPrefs::Current().Keys().empty());
    EXPECT_FALSE(store.SaveConsentStatuses().Result());
}

TEST(DataServiceConsentStatusData, WithThrowingDiagnosticsTheMissingDataModuleIsThrown) {
    Engine::TestWorld world;
    Pelmark::Exceptions::Initialize(nullptr);  // no diagnostics setting: the policy throws
    EXPECT_THROW(DataServiceConsentStatusData(), std::runtime_error);
    // Named as the consent store, the failure leaves the consent service's start.
    EXPECT_THROW(ConsentStatusController("Pelmark.Privacy.Data.DataServiceConsentStatusData"), std::runtime_error);
    // The policy is set through static calls and belongs to no object of this test, so it is put
    // back here to keep throwing diagnostics out of the tests that follow.
    Pelmark::Exceptions::Reset();
}

}  // namespace
}  // namespace PrivacyTests
