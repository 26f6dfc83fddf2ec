/*
 * Runs the built program as a separate process and judges it from outside: by exit code, printed
 * text, the call journal, the SQLite preference store and the files it writes or deletes. The
 * tests work in fresh scratch folders and share no state. Where progress must survive, a test
 * passes the same data folder to a second run. Small helpers turn the raw material into lines,
 * journal entries or stored numbers. Much of the checking matches exact wording, so changing a
 * printed message in the program means changing it here too.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <fstream>
#include <sstream>
#include <vector>

#include "AppRunner.h"

namespace {

using namespace Acceptance;
namespace fs = std::filesystem;

// Defined in the second unnamed namespace further down. Unnamed namespaces of one source file are
// the same namespace, so this declaration and that definition match.
std::vector<std::string> LinesWith(const std::string& out, const std::string& fragment);

// Counts newline characters, not pieces of text: an unfinished last line adds nothing. A test that
// expects 1 therefore also requires the error message to end with a newline.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

/// Reads an int entry from the preference store's database file.
std::optional<long long> StoredInt(const fs::path& db, const std::string& key) {
    sqlite3* handle = nullptr;
    // Opened read-only, so a missing file fails here instead of being created empty. A missing
    // database, an unknown key and an entry of another kind all come back as an empty optional.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must still be closed;
        // closing a null one does nothing.
        sqlite3_close(handle);
        return std::nullopt;
    }
    sqlite3_stmt* stmt = nullptr;
    std::optional<long long> value;
    if (sqlite3_prepare_v2(handle, "SELECT value FROM entries WHERE key = ? AND kind = 'int'", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    }
    // The statement has to go before the connection, since sqlite3_close refuses while one is
    // still open. After a failed prepare stmt is null, which finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return value;
}

TEST(App, HelpExplainsTheOptions) {
    Scratch scratch;
    auto r = RunFlarnow("--help", scratch.path);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option :
         {"--data-dir", "--assets", "--profile", "--journal", "--levels", "--frames", "--seed", "--log-level"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

/// The options ("--name" or "-x") named in a text.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    // Group 2 is the option; group 1 demands the start of the text or a character that is neither
    // a word character nor a dash before it. So "--log-level" is found whole, and its inner
    // "-level" is not taken for an option of its own.
    static const std::regex option(R"((^|[^\w-])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

TEST(App, TheReadmeAndTheHelpNameTheSameOptions) {
    Scratch scratch;
    auto help = RunFlarnow("--help", scratch.path);
    std::ifstream in(fs::path(FLARNOW_ASSETS).parent_path() / "README.md");
    const std::string readme(std::istreambuf_iterator<char>(in), {});
    // The compared part runs from this heading to the first blank line after the table's header
    // row, so options mentioned elsewhere in the README do not count. If the header row is
    // missing, the search for the blank line starts at npos and fails too, which the second
    // assertion catches.
    const auto begin = readme.find("Options of `flarnow`");
    ASSERT_NE(begin, std::string::npos);
    const auto end = readme.find("\n\n", readme.find("| option |", begin));
    ASSERT_NE(end, std::string::npos);
    const auto helpOptions = OptionsIn(help.out);
    // Pins the number of distinct options, which also stops two empty sets from passing as equal.
    // A new option needs this number, the help text and the README table changed together.
    EXPECT_EQ(helpOptions.size(), 12u) << help.out;
    EXPECT_EQ(OptionsIn(readme.substr(begin, end - begin)), helpOptions) << help.out;
}

TEST(App, BadOptionsGiveOneClearLineAndAFailingExit) {
    Scratch scratch;
    // In order: a missing value, a value that is no number, a negative count, an unknown option
    // and an unknown level name. All must end with exit code 2 and a single line.
    for (const char* args : {"--frames", "--frames zero", "--levels -1", "--bogus", "--log-level loud"}) {
        auto r = RunFlarnow(args, scratch.path);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(CountLines(r.err), 1) << args << ": " << r.err;
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(r.err.rfind("flarnow: ", 0), 0u) << r.err;
    }
}

TEST(App, MalformedDeviceProfileNamesTheFileAndTheJsonPath) {
    Scratch scratch;
    auto profile = scratch.path / "device.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(profile) << R"({"screen": {"width": "wide"}})";
    auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --frames 5", scratch.path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    // The message must lead to the exact value: the file, then the dotted path to the member, then
    // what was expected there.
    EXPECT_NE(r.err.find("device.json: screen.width: expected a whole number"), std::string::npos) << r.err;

    r = RunFlarnow("--profile " + Quote((scratch.path / "missing.json").string()) + " --frames 5", scratch.path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("missing.json"), std::string::npos) << r.err;

    // The parent folders do not exist, so the journal cannot be opened. That must stop the run
    // like a bad option instead of playing on without a journal.
    r = RunFlarnow("--journal " + Quote((scratch.path / "no" / "folder" / "j.jsonl").string()) + " --frames 5",
                   scratch.path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
}

TEST(App, SampleProfileRunWritesTheJournalAsJsonLines) {
    Scratch scratch;
    auto journal = scratch.path / "journal.jsonl";
    auto r = RunFlarnow("--profile " + Quote((fs::path(FLARNOW_ASSETS) / "Profiles" / "device.json").string()) +
                            " --journal " + Quote(journal.string()) + " --data-dir " +
                            Quote((scratch.path / "d").string()) + " --frames 120 --log-level none",
                        scratch.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    ASSERT_TRUE(fs::exists(journal));
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a malformed line yields a discarded value that is no object,
        // so the assertion below can print the offending line.
        auto entry = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(entry.is_object()) << line;
        for (const char* key : {"frame", "time", "target", "method", "args", "consent"})
            EXPECT_TRUE(entry.contains(key)) << key << " in " << line;
        // Each call records the whole consent state at that moment, not just the part that
        // concerns its target.
        EXPECT_EQ(entry["consent"].size(), 5u) << line;
    }
}

std::vector<nlohmann::json> ReadJournal(const fs::path& file) {
    std::vector<nlohmann::json> entries;
    std::ifstream in(file);
    // A malformed line is kept as a discarded value, so the order and count of lines stay intact.
    // Calling value() on it later throws, which fails the test.
    for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line, nullptr, false));
    return entries;
}

// Returns the index of the first matching entry. Entries are in file order, so comparing two
// indexes compares which call was written first; -1 means there was no such call.
long FirstCall(const std::vector<nlohmann::json>& journal, const std::string& target, const std::string& method) {
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i].value("target", "") == target && journal[i].value("method", "") == method) return long(i);
    return -1;
}

TEST(App, TheJournalShowsTheSdkRoadWithTheConsentAtEachCall) {
    Scratch scratch;
    auto journalFile = scratch.path / "journal.jsonl";
    auto r = RunFlarnow("--journal " + Quote(journalFile.string()) + " --data-dir " +
                            Quote((scratch.path / "d").string()) + " --frames 400 --log-level none",
                        scratch.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("sdk started"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sdk: the advert provider starts"), std::string::npos) << r.out;
    auto journal = ReadJournal(journalFile);
    const long consent = FirstCall(journal, "com.tollane.sdk.firebase.core.Analytics", "setConsent");
    // Must be checked first: a missing call gives -1, which would satisfy the "less than" below
    // without proving anything. In the later comparisons the missing call is on the right-hand
    // side, where -1 fails, as in 12 < -1.
    ASSERT_GE(consent, 0);
    EXPECT_LT(consent, FirstCall(journal, "com.appsflyer.AppsFlyerLib", "initSDK"));
    EXPECT_LT(FirstCall(journal, "com.appsflyer.AppsFlyerLib", "initSDK"),
              FirstCall(journal, "Tollane.Quilbo.IAdsProvider", "Initialize"));
    // These two calls only have to happen; their place among the others is left open.
    EXPECT_GE(FirstCall(journal, "com.facebook.FacebookSdk", "sdkInitialize"), 0);
    EXPECT_GE(FirstCall(journal, "com.tollane.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig", "fetch"), 0);
    // Every call to these targets must carry a granted analytics consent. That includes the
    // setConsent call itself, so the recorded state has to change before the call is journalled.
    const std::set<std::string> gated{"com.tollane.sdk.firebase.core.Analytics", "com.appsflyer.AppsFlyerLib",
                                      "com.facebook.FacebookSdk",
                                      "com.tollane.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig",
                                      "Tollane.Quilbo.IAdsProvider"};
    for (const auto& entry : journal) {
        if (gated.count(entry.value("target", ""))) {
            EXPECT_EQ(entry["consent"]["Analytics"], "Granted") << entry.dump();
        }
    }
}

TEST(App, WithoutAConsentAnswerOnlyTheFrameworkServicesOwnCallsLeave) {
    Scratch scratch;
    auto profile = scratch.path / "profile.json";
    // The popup opens but never answers, so the consent stays unknown for the whole run. At 60
    // frames a second, 900 frames are 15 s, well inside the splash's wait of 120 s.
    std::ofstream(profile) << R"({"privacyPopup": {"autoClose": false}})";
    auto journalFile = scratch.path / "journal.jsonl";
    auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --journal " + Quote(journalFile.string()) +
                            " --data-dir " + Quote((scratch.path / "d").string()) + " --frames 900 --log-level none",
                        scratch.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A list of what may leave, not of what may not: a target added to the program later fails
    // here until someone decides that it may be called without consent.
    const std::set<std::string> allowed{"com.tollane.sdk.firebase.FCrashlytics",
                                        "com.tollane.plugins.firebase.messaging.TLFirebaseMessagingService",
                                        "com.qel.vorinandroidnative.Utils", "Engine.Application",
                                        "com.tollane.privacy.PrivacyPopup", "java.util.Locale"};
    auto journal = ReadJournal(journalFile);
    // Without this an empty journal would pass the loop below unchecked.
    EXPECT_FALSE(journal.empty());
    for (const auto& entry : journal) EXPECT_TRUE(allowed.count(entry.value("target", ""))) << entry.dump();
}

TEST(App, TheSplashReachesTheLevelWhenThePrivacyPopupFailsOrNeverCloses) {
    struct Case {
        const char* title;
        const char* profile;
        int frames;
    };
    // A popup that never closes ends the splash's wait after 120 s (7200 frames).
    const Case cases[] = {{"fails", R"({"privacyPopup": {"fail": true}})", 600},
                          {"never closes", R"({"privacyPopup": {"autoClose": false}})", 7800}};
    // The second case gets 600 frames beyond the 7200 of the wait, as many as the failing popup
    // gets in all, so both have equal time to load and build the level.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Scratch scratch;
        auto profile = scratch.path / "profile.json";
        std::ofstream(profile) << c.profile;
        auto data = scratch.path / "d";
        auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --data-dir " + Quote(data.string()) +
                                " --frames " + std::to_string(c.frames) + " --log-level none",
                            scratch.path);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Exactly one: the level must load even without an answer, but the end of the wait must
        // not load it a second time.
        EXPECT_EQ(LinesWith(r.out, "splash: loading World1_Level1").size(), 1u) << r.out;
        EXPECT_FALSE(LinesWith(r.out, "] state BUILD").empty()) << r.out;
        EXPECT_TRUE(LinesWith(r.out, "consent PrivacyPolicy: Granted").empty()) << r.out;
        // Going on without an answer must not be stored as a yes. The fallback of -1 lets a
        // missing entry pass, while a stored 1 fails.
        EXPECT_NE(StoredInt(data / "prefs.sqlite", "consent_status_PrivacyPolicy").value_or(-1), 1);
    }
}

TEST(App, RunsHeadlessAndKeepsProgressInTheDataFolder) {
    Scratch scratch;
    auto data = scratch.path / "data";
    // Both runs get identical arguments, so the data folder alone can make the second one differ.
    std::string args = "--data-dir " + Quote(data.string()) + " --frames 30 --log-level none";
    auto first = RunFlarnow(args, scratch.path);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("summary: 30 frames"), std::string::npos) << first.out;
    // An empty optional never equals a number, so a missing entry or database fails here just as a
    // wrong count does.
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "launchCountDataName"), 1);
    auto second = RunFlarnow(args, scratch.path);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.out.find("launch 2"), std::string::npos) << second.out;
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "launchCountDataName"), 2);
}

TEST(App, AsksForConsentOnTheFirstRunOnlyAndKeepsTheAnswers) {
    Scratch scratch;
    auto data = scratch.path / "data";
    // Enough frames for the splash (video, fade) and the popup's answer.
    std::string args = "--data-dir " + Quote(data.string()) + " --frames 300 --log-level none";
    auto first = RunFlarnow(args, scratch.path);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Each answer is checked twice, as printed and as stored, because the second run can only rely
    // on the stored one.
    for (const char* type : {"PrivacyPolicy", "Analytics", "Profiling", "Over16YearsOld", "AdvertisingIdentifier"}) {
        EXPECT_NE(first.out.find(std::string("consent ") + type + ": Granted"), std::string::npos) << type << first.out;
        EXPECT_EQ(StoredInt(data / "prefs.sqlite", std::string("consent_status_") + type), 1) << type;
    }
    auto second = RunFlarnow(args, scratch.path);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // The short fragment is deliberate: it matches "consent Analytics: Granted" as well as
    // "splash: privacy consent asked", so neither a question nor a change can slip through.
    EXPECT_EQ(second.out.find("consent "), std::string::npos) << second.out;  // nothing asked, nothing changed
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "consent_status_Analytics"), 1);
}

TEST(App, TheDeveloperPanelsLoadTheLevelAndRestartItAtTheNextChunk) {
    Scratch scratch;
    auto data = scratch.path / "data";
    auto run = RunFlarnow("--data-dir " + Quote(data.string()) + " --debug-panels --levels 1 --log-level none", scratch.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto load = run.out.find("debug panel: load World1 level 1");
    auto restart = run.out.find("debug panel: restart at chunk 2");
    ASSERT_NE(load, std::string::npos) << run.out;
    ASSERT_NE(restart, std::string::npos) << run.out;
    EXPECT_LT(load, restart);
    // The restart ends the run on the chunk the level was on; the next run plays the chosen one.
    auto after = run.out.substr(restart);
    // These are offsets into the text from the restart onwards, so a launch or a passed chunk from
    // before it cannot satisfy the order checks.
    auto passFirst = after.find("chunk 1 passed");
    auto launched = after.find("run 1 launched");
    auto passSecond = after.find("chunk 2 passed");
    EXPECT_NE(passFirst, std::string::npos) << after;
    // The expected order is chunk 1 passed, run 1 launched, chunk 2 passed. A missing launch gives
    // npos, the largest value, which passes this comparison but fails the next one.
    EXPECT_LT(passFirst, launched) << after;
    EXPECT_LT(launched, passSecond) << after;
    EXPECT_NE(run.out.find("level completed: World1_Level1"), std::string::npos) << run.out;
}

TEST(App, StartUpCleansTheAssetCache) {
    Scratch scratch;
    auto data = scratch.path / "data";
    auto temp = data / "persistent" / "Temp";
    std::filesystem::create_directories(temp);
    std::filesystem::create_directories(data / "persistent" / "AssetBundles");
    auto write = [](const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; };
    // The years 2000 and 2999 lie far on either side of the present, so the outcome does not
    // depend on the clock of the machine or on the exact age limit.
    write(temp / "stale_1.meta", R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png","lastUseTime":"2000-01-01T00:00:00"})");
    write(temp / "stale_1.png", "old");
    write(temp / "fresh_2.meta", R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png","lastUseTime":"2999-01-01T00:00:00"})");
    write(temp / "fresh_2.png", "new");
    // A partial download has no .meta beside it, so it has to be recognised without a last use
    // time.
    write(temp / "cut_3.download", "partial");
    // This .meta has no lastUseTime and an empty extension, so its data file is named "retired"
    // with nothing after it. The data file is expected to go as well.
    write(data / "persistent" / "AssetBundles" / "retired.meta", R"({"fileVersion":1,"fileExtension":""})");
    write(data / "persistent" / "AssetBundles" / "retired", "unowned");

    // The splash starts the services after its video and fade.
    auto run = RunFlarnow("--data-dir " + Quote(data.string()) + " --frames 150", scratch.path);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(temp / "stale_1.png"));
    EXPECT_FALSE(std::filesystem::exists(temp / "stale_1.meta"));
    EXPECT_FALSE(std::filesystem::exists(temp / "cut_3.download"));
    EXPECT_TRUE(std::filesystem::exists(temp / "fresh_2.png"));
    EXPECT_FALSE(std::filesystem::exists(data / "persistent" / "AssetBundles" / "retired"));
    // Removing old files is routine work and must not be reported as an error.
    EXPECT_EQ(run.err.find("[Error] Removed"), std::string::npos) << run.err;
}

TEST(App, CapturesWriteOnePngPerStateChange) {
    Scratch scratch;
    auto data = scratch.path / "data";
    auto shots = scratch.path / "shots";
    auto run = RunFlarnow("--data-dir " + Quote(data.string()) + " --capture " + Quote(shots.string()) +
                              " --frames 300 --log-level none",
                          scratch.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::is_directory(shots));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(shots)) {
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        // Zeroed, so a file shorter than 24 bytes fails the checks below instead of comparing
        // leftover memory.
        char head[24] = {};
        in.read(head, sizeof head);
        // A PNG starts with a non-text byte, and the three letters follow it at positions 1 to 3.
        EXPECT_EQ(std::string(head + 1, 3), "PNG") << entry.path();
        // IHDR: the screen's 1080 x 1920.
        auto u32 = [&](int at) {
            // PNG stores numbers with the highest byte first. 1920 is 00 00 07 80, and 7 * 256 +
            // 128 gives it back. The cast to uint8_t matters where char is signed: 0x80 would
            // otherwise turn negative and spoil the sum.
            return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
                   (uint32_t(uint8_t(head[at + 2])) << 8) | uint8_t(head[at + 3]);
        };
        // Width starts at byte 16, after the 8-byte signature and the 4-byte length and 4-byte
        // type of the first chunk; height follows at byte 20.
        EXPECT_EQ(u32(16), 1080u);
        EXPECT_EQ(u32(20), 1920u);
        // Each file in the folder must also have been announced with its full path, so nothing is
        // written silently.
        EXPECT_NE(run.out.find("capture " + entry.path().string()), std::string::npos) << run.out;
    }
    EXPECT_GE(files, 1);
}

TEST(App, BrokenDesignerDataNamesTheFileAndTheJsonPath) {
    Scratch scratch;
    // A folder holding nothing but the scene under test, so the first error can only come from
    // there.
    auto assets = scratch.path / "assets";
    fs::create_directories(assets / "Scenes");
    // The splash is the first scene.
    std::ofstream(assets / "Scenes" / "Splash.json") << R"({ "objects": [ { "name": "Map", "components": [ { "type": "No.Such.Type" } ] } ] })";
    auto r = RunFlarnow("--assets " + Quote(assets.string()) + " --data-dir " + Quote((scratch.path / "d").string()) +
                            " --frames 10 --log-level none",
                        scratch.path);
    // Exit code 1 means that the start failed on the data's content. Options that cannot be used,
    // such as the missing assets folder at the end of this test, give 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("Splash.json: objects[0].components[0].type"), std::string::npos) << r.err;

    // Opening the file again empties it first, so this replaces the scene with one that breaks off
    // inside the array. It is now the JSON itself that fails, before any component type is looked
    // up.
    std::ofstream(assets / "Scenes" / "Splash.json") << R"({ "objects": [ )";
    r = RunFlarnow("--assets " + Quote(assets.string()) + " --data-dir " + Quote((scratch.path / "d").string()) +
                       " --frames 10 --log-level none",
                   scratch.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Splash.json: malformed JSON"), std::string::npos) << r.err;

    r = RunFlarnow("--assets " + Quote((scratch.path / "nowhere").string()) + " --frames 10", scratch.path);
    EXPECT_EQ(r.exitCode, 2);
}

/// A copy of the project's designer data in the scratch folder.
fs::path CopyAssets(const fs::path& scratch) {
    // Tests change or delete files in this copy, so the project's own assets stay untouched and
    // each case starts from the shipped state.
    fs::path copy = scratch / "assets";
    fs::copy(FLARNOW_ASSETS, copy, fs::copy_options::recursive);
    return copy;
}

/// The cross-promotion service's line while its waterfall source is not built yet (its
/// configuration can name none): known, and the only error line a normal run may have.
constexpr const char* kWaterfallsNotBuilt = "Could not initialize Cross Promo service. The waterfall source is not set!";

/// The lines of standard error that report a failure (engine errors and the app's own).
std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    // Only lines that begin with one of these prefixes count. Warnings, other output and a prefix
    // in the middle of a line are ignored, and so is the known cross-promotion line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[Error]", 0) == 0 || line.rfind("[Exception]", 0) == 0 || line.rfind("flarnow: ", 0) == 0)
            if (line.find(kWaterfallsNotBuilt) == std::string::npos) lines.push_back(line);
    return lines;
}

TEST(App, ANormalRunPrintsNoErrorLine) {
    Scratch scratch;
    // Leaves out the "--log-level none" that other tests pass to keep standard error quiet, since
    // it could hide the very lines looked for here.
    auto r = RunFlarnow("--data-dir " + Quote((scratch.path / "d").string()) + " --levels 1", scratch.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ErrorLines(r.err).empty()) << r.err;
}

TEST(App, TheConfigurationIsReadAsTheGrammarSaysAndACorruptOneStopsTheStart) {
    // The cases are edits of the shipped file rather than small samples, so they fail for the edit
    // alone and follow the file when it changes.
    const std::string shipped = [] {
        std::ifstream in(fs::path(FLARNOW_ASSETS) / "Resources/Core/config.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* title;
        std::string document;  // empty: no configuration file
        int exitCode;
        std::vector<std::string> errLines;  // fragments, one per expected line of standard error
    };
    std::string trailingComma = shipped;
    // Puts a comma before the last closing brace, so the outermost object ends in ",}". The
    // program's reader is expected to accept this.
    trailingComma.insert(trailingComma.rfind('}'), ",");
    std::string corrupt = shipped;
    // Puts a comma right before a key, where no member stands in front of it. Unlike a comma at
    // the end, this must be refused.
    corrupt.insert(corrupt.find("\"diagnostics\""), ",");
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + shipped, 0, {}},
        {"trailing comma", trailingComma, 0, {}},
        {"corrupt", corrupt, 1, {"Corrupted config file. Check config.json. "}},
        {"missing", "", 0, {"Local config not found (looked for "}},
    };
    for (const auto& c : cases) {
        Scratch scratch;
        fs::path assets = CopyAssets(scratch.path);
        fs::path file = assets / "Resources/Core/config.json";
        // An empty document stands for a deleted file, not for a file of length zero.
        if (c.document.empty()) fs::remove(file);
        else std::ofstream(file, std::ios::binary) << c.document;
        auto r = RunFlarnow("--assets " + Quote(assets.string()) + " --data-dir " + Quote((scratch.path / "d").string()) +
                                " --frames 60",
                            scratch.path);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.title << ": " << r.err;
        // Without a configuration the services run on their defaults and say what they miss.
        if (!c.document.empty()) {
            // Compares the count as well as the wording, so an additional error line fails even
            // when the expected one is present.
            EXPECT_EQ(ErrorLines(r.err).size(), c.errLines.size()) << c.title << ": " << r.err;
        }
        for (const auto& fragment : c.errLines) EXPECT_NE(r.err.find(fragment), std::string::npos) << c.title << ": " << r.err;
        if (!c.errLines.empty()) {
            // The full path is required because the search may look in more than one place, and
            // the reader has to know which file was meant.
            EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.title << ": " << r.err;
        }
        if (c.exitCode == 1) {
            EXPECT_NE(r.err.find("JSON error at '"), std::string::npos) << r.err;
            // The start must stop before the core is up, not merely report the error and run on.
            EXPECT_EQ(r.out.find("core initialised"), std::string::npos) << r.out;
        }
    }
}

}  // namespace

namespace {

using namespace Acceptance;

// Returns matching lines in the order printed, without their newlines. The match is a plain
// substring, so callers add brackets, colons or spaces to keep it narrow.
std::vector<std::string> LinesWith(const std::string& out, const std::string& fragment) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(App, PlaysTheFirstWorldFromTheMapAndContinuesOnTheNextRun) {
    Scratch scratch;
    auto data = scratch.path / "data";
    std::string common = "--data-dir " + Quote(data.string()) + " --log-level none";

    // One level as a player counts it: the results' continue after the first chunk
    // leaves the level; it is completed with its last chunk.
    auto first = RunFlarnow(common + " --levels 1", scratch.path);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The road of a level: build, countdown, flight, results, in that order.
    auto states = LinesWith(first.out, "] state ");
    std::string road;
    // Keeps what follows "state " (six characters) and joins it with spaces, giving "BUILD
    // GAMEPLAY_COUNTDOWN ...". The search below then proves both the order and that no other state
    // came in between.
    for (const auto& s : states) road += s.substr(s.find("state ") + 6) + " ";
    EXPECT_NE(road.find("BUILD GAMEPLAY_COUNTDOWN GAMEPLAY GAME_OVER"), std::string::npos) << road;
    EXPECT_EQ(LinesWith(first.out, "level completed").size(), 1u) << first.out;
    EXPECT_EQ(LinesWith(first.out, "level left: World1_Level1").size(), 1u) << first.out;
    EXPECT_NE(first.out.find("1 levels completed"), std::string::npos) << first.out;
    EXPECT_FALSE(LinesWith(first.out, "run 1 ended").empty());
    EXPECT_FALSE(LinesWith(first.out, "new part: ").empty());
    EXPECT_FALSE(LinesWith(first.out, "chunk 1 passed").empty());
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "World1_Level1CompletedCounter"), 2);
    // A missing entry becomes 0 and fails, because places start at 1.
    EXPECT_GE(StoredInt(data / "prefs.sqlite", "World1_Level1_Chunk2_place").value_or(0), 1);

    // The second run starts with the current level (the splash loads it), then goes on
    // from the map where the first run stopped and completes the world.
    auto second = RunFlarnow(common, scratch.path);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(LinesWith(second.out, "splash: loading World1_Level1").size(), 1u) << second.out;
    EXPECT_EQ(LinesWith(second.out, "level completed: World1_Level2").size(), 1u) << second.out;
    EXPECT_EQ(LinesWith(second.out, "world completed: World1").size(), 1u) << second.out;
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "World2unlocked"), 1);
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "World1completeCount"), 1);
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "launchCountDataName"), 2);
    EXPECT_GE(StoredInt(data / "prefs.sqlite", "totalChunkCompleteCount").value_or(0), 8);

    // Over the whole first world, each run's line tells its build, its flight and its place; the places
    // follow play: the build that reached its goal came first, one that fell
    // short did not.
    std::set<int> places;
    bool reached = false, missed = false;
    for (const auto& line : LinesWith(first.out + second.out, "] run ")) {
        // The fragment "] run " also matches other run messages, such as the launch; only the line
        // that ends a run carries the figures.
        if (line.find(" ended: ") == std::string::npos) continue;
        for (const char* part : {"parts ", "peak ", "distance ", "progress ", "goal ", "place ", " coins", "objectives "})
            EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        // every sample chunk has one reach objective: reached exactly with the goal
        EXPECT_EQ(line.find("objectives 1/1 reached") != std::string::npos,
                  line.find("goal reached") != std::string::npos)
            << line;
        // The number starts six characters after the beginning of "place ", and stoi stops at the
        // first character that is no digit.
        int place = std::stoi(line.substr(line.find("place ") + 6));
        places.insert(place);
        if (line.find("goal reached") != std::string::npos) {
            reached = true;
            EXPECT_EQ(place, 1) << line;
        } else {
            missed = true;
            EXPECT_NE(place, 1) << line;
        }
    }
    // Both outcomes must occur, or one of the two branches above would have checked nothing.
    EXPECT_TRUE(reached && missed) << first.out << second.out;

    // The build view's part strip was swiped to parts past its edge and snapped to them;
    // each level was opened by a tap under the map badge that follows its miniature.
    const std::string all = first.out + second.out;
    EXPECT_FALSE(LinesWith(all, "autoplay: swiped the part strip; it snapped to part ").empty()) << all;
    // The space after the number keeps "level 1 " from also matching a level 10.
    for (const char* level : {"level 1 ", "level 2 "})
        EXPECT_FALSE(LinesWith(all, std::string("autoplay: taps ") + level + "under its map badge at (").empty())
            << level << all;
    EXPECT_GE(places.size(), 2u) << "a good and a poor build finish differently";

    // The meta game: each run's coins are credited by the reward button taken on the results,
    // an upgrade is bought with them, and the balance after the levels grows from the start's 100.
    std::vector<int> balances;
    for (const auto& line : LinesWith(all, "level completed: ")) {
        auto at = line.find(", balance ");
        ASSERT_NE(at, std::string::npos) << line;
        // The fragment ", balance " is ten characters long, so the number begins right after it.
        balances.push_back(std::stoi(line.substr(at + 10)));
    }
    ASSERT_GE(balances.size(), 2u) << all;
    for (int balance : balances) EXPECT_GT(balance, 100) << all;
    // Only the first and last balances are compared, since buying an upgrade may lower the one in
    // between.
    EXPECT_GT(balances.back(), balances.front()) << all;
    EXPECT_NE(second.out.find("(after each level: "), std::string::npos) << second.out;
    EXPECT_FALSE(LinesWith(all, "] coins +").empty()) << all;
    EXPECT_FALSE(LinesWith(all, "] coins -").empty()) << "an upgrade is paid for: " << all;
    EXPECT_FALSE(LinesWith(all, " now level ").empty()) << all;
    int upgraded = 0;
    for (const char* id : {"slingshot", "engine", "bonus"})
        upgraded += StoredInt(data / "prefs.sqlite", std::string("upgrade_") + id + "_level").value_or(1) - 1;
    EXPECT_EQ(upgraded, static_cast<int>(LinesWith(all, " now level ").size())) << "every purchase is kept";
    // The build tutorial came once; the rate-me popup came after the results and was answered.
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "wasBuildTutorial"), 1);
    EXPECT_EQ(StoredInt(data / "prefs.sqlite", "BuildTutorialShown"), 1);
    EXPECT_FALSE(LinesWith(all, "rate-me popup shown").empty()) << all;
    // Each popup shown must end in exactly one of the two ways: two shown could be one put off and
    // one answered.
    EXPECT_EQ(LinesWith(all, "rate-me popup shown").size(),
              LinesWith(all, "rate-me popup put off").size() + LinesWith(all, "rate-me popup answered").size());
}

}  // namespace

TEST(App, AnInfoLevelRunShowsTheFrameworkServicesInfoLines) {
    // The shipped logger configuration lets every severity of the framework's
    // categories through: the echo level alone decides what is printed.
    Scratch scratch;
    // The splash starts the services after its video and fade.
    auto r = RunFlarnow("--data-dir " + Quote((scratch.path / "d").string()) + " --frames 150 --log-level info",
                        scratch.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Initializing ostrel waterfall source"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Initialize service of type 'Pelmark.CrossPromo.CrossPromoService'"), std::string::npos);
    r = RunFlarnow("--data-dir " + Quote((scratch.path / "d").string()) + " --frames 150", scratch.path);
    // The same run without a log level must not print the line, so the default has to be stricter
    // than info.
    EXPECT_EQ(r.err.find("Initializing ostrel waterfall source"), std::string::npos) << r.err;
}
