// A process killed right after an ask ended keeps the answer: the child asks,
// the view answers, and it is killed before its frame ends; the parent reads
// the preference file the child left.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/testing/TestWorld.h"
#include "platform/device/Device.h"
#include "privacy/ConsentService.h"
#include "PrivacyTestTypes.h"

namespace PrivacyTests {
namespace {

using namespace Pelmark::Privacy;

std::string Config() {
    return R"({"diagnostics":{"throwExceptions":false},"consent":{"consentStatusDataTypeName":)"
           R"("Pelmark.Privacy.Data.PreferencesConsentStatusData","consentTypeViewConfigurations":[)"
           R"({"consentType":"PrivacyPolicy","consentViewTypeName":"PrivacyTests.ViewA"},)"
           R"({"consentType":"Analytics","consentViewTypeName":"PrivacyTests.ViewA"}]}})";
}

/// Runs in the child: asks, and is killed the moment the ask has ended. Writes
/// the data folder to `pipe` first.
[[noreturn]] void AskAndDie(int pipe) {
    Engine::TestWorld world;
    WriteConfig(world, Config());
    std::string folder = (world.tempDir() / "data").string();
    (void)!write(pipe, folder.data(), folder.size());
    close(pipe);
    Views::Reset();
    Views::a.supported = ConsentType::PrivacyPolicy | ConsentType::Analytics;
    Views::a.status = ConsentStatus::Granted;
    // A device without an advertising identifier answers at once, so the whole
    // ask runs inside the call, between two frames: nothing but the store's own
    // save can have written the answers when the process dies.
    Platform::Device::Current().fakes().advertisingId.supported = false;
    auto service = std::make_shared<ConsentService>();
    service->Initialize();
    auto task = service->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics);
    if (!task.IsCompleted() || task.Result().Error()) _exit(3);
    kill(getpid(), SIGKILL);
    _exit(4);
}

int ReadStatus(const std::filesystem::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ? AND kind = 'int'", -1, &statement,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST(ConsentDurability, AnAnswerSurvivesAKillRightAfterTheAsk) {
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipes[0]);
        AskAndDie(pipes[1]);
    }
    close(pipes[1]);
    std::string folder;
    char buffer[512];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) folder.append(buffer, static_cast<size_t>(n));
    close(pipes[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    ASSERT_FALSE(folder.empty());
    std::filesystem::path file = std::filesystem::path(folder) / "prefs.sqlite";
    EXPECT_EQ(ReadStatus(file, "consent_status_PrivacyPolicy"), 1);
    EXPECT_EQ(ReadStatus(file, "consent_status_Analytics"), 1);
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path(), ignored);
}

}  // namespace
}  // namespace PrivacyTests
