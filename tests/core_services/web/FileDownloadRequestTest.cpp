// File downloads against loopback servers: outcomes and their status codes, the
// partial file that never reaches the destination, stalls, drips, cancel, the
// existing destination and a full disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core_services/Threading/ThreadUtility.h"
#include "core_services/Web/FileDownloadRequest.h"
#include "engine/testing/TestWorld.h"
#include "web/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using Pelmark::Utility::ThreadUtility;
using Pelmark::Web::AnalyzeHttpStatusCode;
using Pelmark::Web::FileDownloaderStatusCode;
using Pelmark::Web::FileDownloadRequest;
using Pelmark::Web::GetMessage;

// ---- status codes ------------------------------------------------------------------

TEST(FileDownloaderStatus, HttpStatusesMapByRange) {
    // Only 200 to 299 is a success and only 500 to 599 a server error; all other numbers, with 0
    // and an unfollowed redirect among them, are a bad request. The rows sit on both sides of the
    // limits, such as 499 and 500.
    const std::pair<int, FileDownloaderStatusCode> cases[] = {
        {0, FileDownloaderStatusCode::BadWebRequest},   {199, FileDownloaderStatusCode::BadWebRequest},
        {200, FileDownloaderStatusCode::Success},       {299, FileDownloaderStatusCode::Success},
        {302, FileDownloaderStatusCode::BadWebRequest}, {404, FileDownloaderStatusCode::BadWebRequest},
        {499, FileDownloaderStatusCode::BadWebRequest}, {500, FileDownloaderStatusCode::ServerError},
        {599, FileDownloaderStatusCode::ServerError},   {600, FileDownloaderStatusCode::BadWebRequest},
    };
    for (const auto& [http, expected] : cases) EXPECT_EQ(AnalyzeHttpStatusCode(http), expected) << http;
}

TEST(FileDownloaderStatus, EveryCodeHasItsTextAndOtherNumbersNone) {
    EXPECT_EQ(GetMessage(0), "File has been successfully downloaded.");
    EXPECT_EQ(GetMessage(2), "Request timed out.");
    EXPECT_EQ(GetMessage(101), "Not enough space on disk to save file.");
    EXPECT_EQ(GetMessage(102),
              "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file overwrites");
    EXPECT_EQ(GetMessage(401), "Web request has been cancelled.");
    for (int code : {1, 100, 400, 500}) EXPECT_TRUE(GetMessage(code).has_value()) << code;
    // The gaps between and around the known codes give no text at all, not an empty one.
    for (int code : {-1, 3, 103, 402, 499, 501}) EXPECT_FALSE(GetMessage(code).has_value()) << code;
}

// ---- downloads ------------------------------------------------------------------------

std::string Body(std::size_t size) {
    std::string body(size, '\0');
    // The letters run from a to z and start over: byte 25 is z and byte 26 is a again. A piece
    // that is lost or out of place is thus far easier to catch than in a body of one repeated
    // byte.
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

// Gives each test its own world, loopback server, destination folder and event journal. A test
// builds a request with Make, starts it and calls Finish, which runs the queued events on the
// test's thread. The journal then holds one letter per event in order of arrival: S for success, F
// for failure and E for executed.
class FileDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        auto& http = server.server();
        http.Get("/ok.bin", [this](const httplib::Request&, httplib::Response& res) {
            // Counted so that a test can prove that no request reached the server at all.
            server.CountHit();
            res.set_content(Body(200'000), "application/octet-stream");
        });
        http.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            server.CountHit();
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        http.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "file:///etc/hostname");
        });
        http.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            // Points back at itself, so the client has to stop by its own limit on redirects.
            res.set_header("Location", "/loop");
        });
        // Headers and a length, then nothing until the test ends.
        http.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "text/plain", [this](std::size_t, std::size_t, httplib::DataSink&) {
                // Far longer than the one-second timeout of the stall case, so the client must be
                // the one to give up.
                server.Pause(std::chrono::seconds(30));
                return false;
            });
        });
        // Two bytes every half second: never a stall, never an end in time.
        http.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(200, "text/plain", [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                // At 2 bytes per half second the 200 bytes would take 50 seconds. Each gap is well
                // below the 5-second stall timeout, so only the overall deadline can end this
                // transfer. A false from Pause ends the body, so the handler doesn't hold up the
                // shutdown.
                if (!server.Pause(std::chrono::milliseconds(500))) return false;
                return sink.write("xx", 2);
            });
        });
        // Half of the announced body, then the connection drops.
        http.Get("/half", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call, at offset 0, sends 500 bytes. The next one comes with offset 500
                // and breaks off, leaving the client with half of the 1000 bytes it was promised.
                if (offset >= 500) return false;
                const std::string part(500, 'h');
                return sink.write(part.data(), part.size());
            });
        });
        // A slow large body for cancelling.
        http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(4'000'000, "application/octet-stream",
                                     [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         // 4,000,000 bytes in chunks of 8192 are about 489 chunks,
                                         // or close to 10 seconds at 20 ms each, which leaves
                                         // ample time to cancel midway.
                                         if (!server.Pause(std::chrono::milliseconds(20))) return false;
                                         const std::string chunk(8192, 's');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
        // Starts only after all the routes are in place, so no request can meet a server that is
        // still being set up.
        server.Start();
        // Only the path is set; the folder is not created. The download has to make it, except in
        // tests that put something there first.
        folder = world.tempDir() / "downloads";
    }
    // The handlers use the fixture through this, so the server has to stop while the members still
    // exist.
    void TearDown() override { server.Stop(); }

    std::shared_ptr<FileDownloadRequest> Make(const std::string& path, int timeoutMs = 5000) {
        auto request = FileDownloadRequest::Create(server.Url(path), (folder / "file.bin").string(), timeoutMs);
        // The journal is a plain string without a lock. Sending the events to the main thread
        // keeps the writes to it on the thread that also reads it.
        request->DispatchEventsInMainThread = true;
        request->Succeded += [this](FileDownloadRequest&) { journal += "S"; };
        request->Failed += [this](FileDownloadRequest&) { journal += "F"; };
        request->Executed += [this](FileDownloadRequest&) { journal += "E"; };
        return request;
    }
    void Finish(const std::shared_ptr<FileDownloadRequest>& request) {
        // A finished request raises two events, its result and then Executed, so two letters are
        // awaited. Completed alone would not do, since the events may still be queued; the second
        // function runs them while waiting.
        ASSERT_TRUE(Testing::WaitFor([&] { return request->Completed() && journal.size() >= 2; },
                                     [] { ThreadUtility::InvokeAwaitingCallbacks(); }));
        // Nothing more arrives later.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Picks up anything that came in during the short sleep. A repeated event would add a
        // letter and break the exact journal checks in the tests.
        ThreadUtility::InvokeAwaitingCallbacks();
    }
    bool NothingAtDestination() const {
        // Looks for the partial file as well, which carries the destination's name plus
        // ".download" during the transfer.
        return !fs::exists(folder / "file.bin") && !fs::exists(folder / "file.bin.download");
    }

    Engine::TestWorld world;
    Testing::LoopbackServer server;
    fs::path folder;
    std::string journal;
};

TEST_F(FileDownloadTest, ASuccessfulDownloadLandsWholeAtTheDestinationAndReportsOnTheMainThread) {
    auto request = Make("/ok.bin");
    std::vector<float> progress;
    bool onMainThread = true;
    request->DownloadProgressChangedTo += [&](float value) {
        progress.push_back(value);
        // Stays false once a single call has come from another thread, whatever the later calls
        // do.
        onMainThread = onMainThread && ThreadUtility::IsMainThread();
    };
    request->StartDownload();
    Finish(request);

    EXPECT_EQ(journal, "SE");
    // This is the downloader's own code, where 0 means success, and not the HTTP status 200.
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_TRUE(request->Error().empty());
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.f);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    // Progress may repeat a value but must never go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(onMainThread);
    std::ifstream in(folder / "file.bin", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, Body(200'000));
    // The partial file must be gone once the body is at its destination.
    EXPECT_FALSE(fs::exists(folder / "file.bin.download"));
}

// One row of the failure table. timeoutMs limits how long a transfer may stall and totalMs how
// long it may take as a whole; a totalMs of 0 must not act as a deadline that has already passed,
// since rows with it still expect the server's answer.
struct FailureCase {
    const char* title;
    const char* path;
    int timeoutMs;
    int totalMs;
    FileDownloaderStatusCode status;
    const char* errorPart;
};

// Joins the download fixture with the table, so each row runs with its own server, folder and
// journal.
class FailedDownload : public FileDownloadTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedDownload, FailsOnceWithItsStatusAndLeavesNoFile) {
    const auto& param = GetParam();
    auto request = Make(param.path, param.timeoutMs);
    request->TotalTimeoutMs = param.totalMs;
    request->StartDownload();
    Finish(request);

    // Exactly one failure followed by Executed, with no success and no second report.
    EXPECT_EQ(journal, "FE");
    EXPECT_EQ(request->StatusCode(), static_cast<int>(param.status));
    EXPECT_NE(request->Error().find(param.errorPart), std::string::npos) << request->Error();
    EXPECT_TRUE(NothingAtDestination());
}

// The stall row gives up after 1 second of silence. The drip row keeps getting bytes and so has to
// fail by its total of 2 seconds, long before its stall timeout of 5. The titles become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FailedDownload,
    testing::Values(
        FailureCase{"NotFound", "/missing", 5000, 0, FileDownloaderStatusCode::BadWebRequest, "(404) NotFound"},
        FailureCase{"ServerError", "/broken", 5000, 0, FileDownloaderStatusCode::ServerError, "(500)"},
        FailureCase{"RedirectToAFileIsRefused", "/to-file", 5000, 0, FileDownloaderStatusCode::BadWebRequest, ""},
        FailureCase{"EndlessRedirectsStop", "/loop", 5000, 0, FileDownloaderStatusCode::BadWebRequest, "redirect"},
        FailureCase{"StallAfterTheHeaders", "/stall", 1000, 0, FileDownloaderStatusCode::Timeout, "Request timed out."},
        FailureCase{"DripHitsTheOverallDeadline", "/drip", 5000, 2000, FileDownloaderStatusCode::Timeout,
                    "Request timed out."},
        FailureCase{"BodyDroppedHalfway", "/half", 5000, 0, FileDownloaderStatusCode::UnknownError, ""}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(FileDownloadTest, AnExistingDestinationWithoutOverwriteFailsAtOnceWithoutARequest) {
    fs::create_directories(folder);
    std::ofstream(folder / "file.bin") << "kept";
    auto request = Make("/ok.bin");
    request->StartDownload();  // the failure is raised before the call returns

    // Checked without Finish: although the events are set to go to the main thread, this failure
    // is raised directly in the call that starts the download.
    EXPECT_EQ(journal, "FE");
    EXPECT_EQ(request->StatusCode(), 102);
    // The request's own text names the path, unlike the general message that GetMessage gives for
    // 102.
    EXPECT_EQ(request->Error(), "Destination target file (" + (folder / "file.bin").string() +
                                    ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
    // Gives a request sent by mistake the time to arrive before the hits are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Hits(), 0);
    std::ifstream in(folder / "file.bin");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "kept");
}

TEST_F(FileDownloadTest, OverwriteReplacesTheOldFileOnlyWhenTheNewOneIsComplete) {
    fs::create_directories(folder);
    std::ofstream(folder / "file.bin") << "old";
    auto broken = Make("/half");
    // Even with overwriting allowed, the 500 bytes that do arrive must stay in the partial file,
    // as the old file may be replaced only by a complete one.
    broken->OverwriteIfExists = true;
    broken->StartDownload();
    Finish(broken);
    std::ifstream in(folder / "file.bin");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old") << "a broken transfer never touches the destination";

    // The letters of the failed download would otherwise satisfy the event count in Finish before
    // the second request has reported anything.
    journal.clear();
    auto good = Make("/ok.bin");
    good->OverwriteIfExists = true;
    good->StartDownload();
    Finish(good);
    EXPECT_EQ(fs::file_size(folder / "file.bin"), 200'000u);
}

TEST_F(FileDownloadTest, ACancelFinishesTheRequestOnceAsCancelled) {
    auto request = Make("/slow");
    request->StartDownload();
    // Waits until some bytes have arrived, so the cancel hits a running transfer and not one that
    // is yet to start. No callbacks are run here, so events stay queued until Finish.
    ASSERT_TRUE(Testing::WaitFor([&] { return request->DownloadProgress() > 0; }, {}));
    request->CancelDownload();
    // A second cancel must not add another failure to the journal.
    request->CancelDownload();
    Finish(request);

    EXPECT_EQ(journal, "FE");
    // 401 is the downloader's code for a cancel and has nothing to do with the HTTP status of that
    // number.
    EXPECT_EQ(request->StatusCode(), 401);
    EXPECT_EQ(request->Error(), "Request has been cancelled.");
    EXPECT_TRUE(NothingAtDestination());
    request->CancelDownload();  // after the end: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(journal, "FE");
}

TEST_F(FileDownloadTest, AFullDiskFailsWithNoSpaceAndLeavesNoFile) {
    // The folder has to exist first, because the link that stands in for the partial file is
    // placed in it.
    fs::create_directories(folder);
    // The partial file is where the body goes first; here it is the always-full device.
    fs::create_symlink("/dev/full", folder / "file.bin.download");
    auto request = Make("/ok.bin");
    request->StartDownload();
    Finish(request);

    EXPECT_EQ(journal, "FE");
    // Opening /dev/full works but writing to it fails with "no space left", so the error turns up
    // in the middle of the transfer and must be told apart from other write failures.
    EXPECT_EQ(request->StatusCode(), 101);
    EXPECT_EQ(request->Error(), "There is no space on the disk to download the file");
    EXPECT_FALSE(fs::exists(folder / "file.bin"));
    // Asks about the link itself and not the device behind it, so this shows that the partial
    // entry was removed.
    EXPECT_FALSE(fs::is_symlink(folder / "file.bin.download"));
}

TEST_F(FileDownloadTest, OnlyHttpAndHttpsAreFetched) {
    // Built without Make, since that puts the loopback server's address in front of the path.
    auto request = FileDownloadRequest::Create("file:///etc/hostname", (folder / "file.bin").string(), 5000);
    request->Failed += [this](FileDownloadRequest&) { journal += "F"; };
    request->Executed += [this](FileDownloadRequest&) { journal += "E"; };
    request->StartDownload();
    ASSERT_TRUE(Testing::WaitFor([&] { return journal.size() == 2; }, [] { ThreadUtility::InvokeAwaitingCallbacks(); }));
    // No server takes part in this, so the 400 is the downloader's own refusal of the scheme.
    EXPECT_EQ(request->StatusCode(), 400);
    EXPECT_TRUE(NothingAtDestination());
}

TEST_F(FileDownloadTest, WithoutMainThreadDispatchTheEventsArriveOnTheWorker) {
    // DispatchEventsInMainThread is left at its default, which is what sends the events to the
    // worker.
    auto request = FileDownloadRequest::Create(server.Url("/ok.bin"), (folder / "file.bin").string(), 5000);
    std::atomic<bool> done{false};
    std::atomic<bool> onWorker{false};
    request->Executed += [&](FileDownloadRequest&) {
        // Stored before done, so once the test sees done the thread check is already final.
        onWorker = !ThreadUtility::IsMainThread();
        done = true;
    };
    request->StartDownload();
    // No callbacks are run while waiting, so an event that was queued for the main thread would
    // never arrive and the wait would fail.
    ASSERT_TRUE(Testing::WaitFor([&] { return done.load(); }, {}));
    EXPECT_TRUE(onWorker.load());
    EXPECT_EQ(request->StatusCode(), 0);
}

TEST_F(FileDownloadTest, AFolderFormUsesTheUrlFileNameAndRefusesDotNames) {
    // The query is not part of the file name: /ok.bin?x=1 is saved as ok.bin.
    auto named = FileDownloadRequest::CreateInFolder(server.Url("/ok.bin?x=1"), folder.string(), 5000);
    EXPECT_EQ(named->DestinationPath(), (folder / "ok.bin").string());
    // The last part of this URL is "..", which as a file name would mean the parent folder. The
    // request is still created, but starting it fails at once with 100, before anything is sent.
    auto dots = FileDownloadRequest::CreateInFolder(server.Url("/.."), folder.string(), 5000);
    dots->StartDownload();
    EXPECT_EQ(dots->StatusCode(), 100);
    EXPECT_EQ(server.Hits(), 0);
}

}  // namespace
