// The placement queues' selection and prefetch, and the download manager.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "cross_promotion/Assets/AssetsDownloadManager.h"
#include "cross_promotion/Controllers/AdQueue.h"
#include "engine/testing/TestWorld.h"

using namespace Pelmark::CrossPromo;

namespace {

/// Records every download started; the test answers them.
struct FakeDownloads {
    // One download the cache did not answer: its address and the two callbacks the manager passed
    // in, held so that a test can finish it later through Succeed or Fail.
    struct Call {
        std::string url;
        std::function<void(const std::string&)> ok;
        std::function<void()> fail;
    };
    // In start order. An answered entry stays in place, so the index given to Succeed or Fail
    // counts from the first download started in the test and not from those still running.
    std::vector<Call> calls;
    std::set<std::string> cached;  // answered inside the call
    // The returned function captures this, so the fake has to outlive the manager that holds it.
    AssetsDownloadManager::Downloader Downloader() {
        return [this](const std::string& url, auto ok, auto fail) {
            // A cached address is answered before the call returns and leaves no entry in calls.
            // The manager therefore has to cope with its success callback running while it is
            // still starting the download.
            if (cached.count(url)) {
                ok("/cache/" + url);
                return;
            }
            calls.push_back({url, std::move(ok), std::move(fail)});
        };
    }
    void Succeed(std::size_t i) { calls.at(i).ok("/cache/" + calls.at(i).url); }
    void Fail(std::size_t i) { calls.at(i).fail(); }
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (auto& c : calls) urls.push_back(c.url);
        return urls;
    }
};

// Derives the fields from one name: Creative("A", true) gets the identifier com.promo.A, the
// remote content A.mp4 and the local copy /cache/A.mp4, the same path the fake answers with. With
// an empty host the creative has no page to fetch.
std::shared_ptr<AdData> Creative(const std::string& name, bool ready, const std::string& host = "") {
    auto data = std::make_shared<AdData>();
    data->internalIdentifier = "com.promo." + name;
    data->name = name;
    data->remoteContentAssetUrl = name + ".mp4";
    data->remoteHostAssetUrl = host;
    if (ready) data->localContentAssetUrl = "/cache/" + name + ".mp4";
    return data;
}

class QueueTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    FakeDownloads fake;
    // Built from fake, so fake has to stay declared above it: members are constructed in this
    // order and destroyed in reverse.
    AssetsDownloadManager manager{fake.Downloader()};
    std::set<std::string> installed;
    // True means the advert may be used. It looks into installed at each call, so a test can
    // install an app after the queue was built and still change its answers.
    AdQueue::Filter filter = [this](const AdData& d) { return !installed.count(d.internalIdentifier); };
};

}  // namespace

TEST_F(QueueTest, RotationListsNotReadyCreativesAndAnswersThemOnceReady) {
    AdQueue queue("default", filter, nullptr);
    auto a = Creative("A", false), b = Creative("B", true), c = Creative("C", false);
    for (auto& d : {a, b, c}) queue.Add(d);

    // The walk starts at index 0, lists A there because it has no local file, and stops at B,
    // which moves the current index to 1.
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, true), b);
    EXPECT_EQ(queue.NotReadyElements(), std::vector<int>{0});
    EXPECT_EQ(queue.CurrentAdIndex(), 1);
    // Asking again without an impression answers the same creative.
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, true), b);

    // The step leads to index 2, where C is not ready. The search lists it and wraps round to B,
    // so the list grows to 0 and 2 and the index comes back to 1.
    queue.Advance();
    EXPECT_EQ(queue.CurrentAdIndex(), 2);
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, true), b);
    EXPECT_EQ(queue.NotReadyElements(), (std::vector<int>{0, 2}));
    EXPECT_EQ(queue.CurrentAdIndex(), 1);

    // The queue is not told about the new file: readiness is read from the creative when the queue
    // is asked. A listed creative that became ready goes ahead of the rotation, leaves the list,
    // and does not move the index from 1.
    a->localContentAssetUrl = "/cache/A.mp4";
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, true), a);
    EXPECT_EQ(queue.NotReadyElements(), std::vector<int>{2});
    EXPECT_EQ(queue.CurrentAdIndex(), 1);
}

TEST_F(QueueTest, AskingWhetherAnAdvertIsAvailableChangesNothing) {
    AdQueue queue("default", filter, nullptr);
    queue.Add(Creative("A", false));
    queue.Add(Creative("B", true));
    queue.Add(Creative("C", false, "page.html"));
    // B at index 1 is found, yet the index stays 0 and A is not listed. GetNextReadyQueueElement
    // on the same queue would change both.
    EXPECT_TRUE(queue.IsNextAdAvailable(false, true));
    EXPECT_FALSE(queue.IsNextAdAvailable(true, true));  // only C has a page, and it is not ready
    EXPECT_EQ(queue.CurrentAdIndex(), 0);
    EXPECT_TRUE(queue.NotReadyElements().empty());
}

TEST_F(QueueTest, AnInstalledAppIsNeitherAnsweredNorListedNorPrefetched) {
    installed.insert("com.promo.A");
    AdQueue queue("default", filter, &manager);
    queue.Add(Creative("A", false));
    queue.Add(Creative("B", false));
    queue.StartDownloadingAssets(2);
    // Two downloads were asked for but one starts, because the filter takes A out before a request
    // is made for it.
    EXPECT_EQ(fake.Urls(), std::vector<std::string>{"B.mp4"});

    // B becomes installed while its download is running. The download may still finish, but the
    // filter is asked again at selection, so the ready file does not make B an answer.
    installed.insert("com.promo.B");
    fake.Succeed(0);
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, true), nullptr);
    EXPECT_TRUE(queue.NotReadyElements().empty());
}

TEST_F(QueueTest, AFailedDownloadMarksItsCreativeAndThePrefetchGoesPastIt) {
    AdQueue queue("default", filter, &manager);
    auto a = Creative("A", false), b = Creative("B", false), c = Creative("C", false);
    for (auto& d : {a, b, c}) queue.Add(d);
    queue.StartDownloadingAssets(1);
    ASSERT_EQ(fake.Urls(), std::vector<std::string>{"A.mp4"});
    fake.Fail(0);  // a 404
    EXPECT_TRUE(a->failed);

    // A is still first in the queue and still has no file. Its failed mark is what lets this step
    // pass on to B.
    queue.QueueNextAdForDownload();
    ASSERT_EQ(fake.Urls(), (std::vector<std::string>{"A.mp4", "B.mp4"}));
    fake.Succeed(1);
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, true), b);
    queue.Advance();  // the impression's step reaches C
    EXPECT_EQ(fake.Urls(), (std::vector<std::string>{"A.mp4", "B.mp4", "C.mp4"}));
    // The failed address is never asked for again, and a new creative with it is failed at once.
    auto again = Creative("A", false);
    manager.QueueAssetDownload("A.mp4", true, again, 2);
    EXPECT_TRUE(again->failed);
    // Still three, for A, B and C: the manager remembers the failure by address, so the new
    // creative was refused without another download.
    EXPECT_EQ(fake.calls.size(), 3u);
}

TEST_F(QueueTest, OneStepServesOneCreativeAndARunningDownloadHoldsTheWalk) {
    AdQueue queue("default", filter, &manager);
    auto a = Creative("A", false, "a.html"), b = Creative("B", false);
    queue.Add(a);
    queue.Add(b);
    queue.StartDownloadingAssets(2);  // both of A's files; the second step holds at A
    EXPECT_EQ(fake.Urls(), (std::vector<std::string>{"A.mp4", "a.html"}));
    // The request can be found by address while its download runs, and it holds the creatives
    // waiting for the result.
    const AssetRequest* request = manager.FindRequest("A.mp4");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->elements.size(), 1u);  // re-asking does not attach the creative twice
    // Content and page are two downloads that finish separately, and each result has to land in
    // its own field of A.
    fake.Succeed(0);
    fake.Succeed(1);
    EXPECT_EQ(a->localHostAssetUrl, "/cache/a.html");
    EXPECT_EQ(a->localContentAssetUrl, "/cache/A.mp4");
}

TEST_F(QueueTest, AnAddressUsedAsPageAndAsContentFillsEachCreativesOwnField) {
    auto page = Creative("P", false, "shared.bin"), content = Creative("Q", false);
    content->remoteContentAssetUrl = "shared.bin";
    // One address is asked for in two roles, false for the page and true for the content. A single
    // answer serves both creatives, so the role has to be kept per creative and not per address.
    manager.QueueAssetDownload("shared.bin", false, page, 2);
    manager.QueueAssetDownload("shared.bin", true, content, 2);
    fake.Succeed(0);
    EXPECT_EQ(page->localHostAssetUrl, "/cache/shared.bin");
    EXPECT_EQ(content->localContentAssetUrl, "/cache/shared.bin");
    EXPECT_TRUE(content->localHostAssetUrl.empty());
}

TEST_F(QueueTest, AtMostTheLimitRunsAndTheRestLeaveInPriorityThenRequestOrder) {
    manager.SetMaximumActiveDownloads(3);
    std::vector<std::shared_ptr<AdData>> keep;
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        keep.push_back(Creative(name, false));
        manager.QueueAssetDownload(std::string(name) + ".mp4", true, keep.back(), 2);
    }
    // With a limit of three, 1, 2 and 3 start at once while 4 and 5 wait.
    EXPECT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(manager.ActiveDownloads(), 3);
    // A repeated request for a waiting address halves its priority and moves it forward.
    manager.QueueAssetDownload("5.mp4", true, keep.back(), 2);
    // 5 was waiting with priority 2 and now has 1. The lower value leaves first, so it overtakes
    // 4, which still has 2.
    EXPECT_EQ(manager.PendingPriority("5.mp4"), 1.0f);
    // A success and a failure both free a slot: the end of 1 lets 5 out and the failure of 2 lets
    // 4 out, so three are running again.
    fake.Succeed(0);
    EXPECT_EQ(fake.Urls().back(), "5.mp4");
    fake.Fail(1);
    EXPECT_EQ(fake.Urls().back(), "4.mp4");
    EXPECT_EQ(manager.ActiveDownloads(), 3);
}

TEST_F(QueueTest, DownloadsDroppedByAStopWaitAgainWhenAskedFor) {
    manager.SetMaximumActiveDownloads(1);
    auto a = Creative("A", false), b = Creative("B", false);
    manager.QueueAssetDownload("A.mp4", true, a, 2);
    manager.QueueAssetDownload("B.mp4", true, b, 2);
    // With a limit of one, A is running and B waits. The stop forgets B but leaves A's callbacks
    // valid, as the next answer shows.
    manager.StopAllDownloads();
    EXPECT_FALSE(manager.IsQueued("B.mp4"));
    fake.Succeed(0);  // the running one finishes
    EXPECT_EQ(fake.calls.size(), 1u);
    // Being dropped is not a failure: B may be asked for again, and it starts at once because the
    // end of A freed the slot.
    manager.QueueAssetDownload("B.mp4", true, b, 2);
    ASSERT_EQ(fake.calls.size(), 2u);
    fake.Succeed(1);
    EXPECT_TRUE(b->IsReady());
}

TEST_F(QueueTest, AChainOfCachedFilesCompletesWithoutDeepRecursion) {
    manager.SetMaximumActiveDownloads(1);
    std::vector<std::shared_ptr<AdData>> all;
    // With these addresses cached, each completion happens inside the call that starts the
    // download.
    for (int i = 0; i < 2000; ++i) fake.cached.insert(std::to_string(i));
    for (int i = 0; i < 2000; ++i) {
        all.push_back(Creative(std::to_string(i), false));
        manager.QueueAssetDownload(std::to_string(i), true, all.back(), 2);
    }
    for (auto& d : all) EXPECT_TRUE(d->IsReady());
    // A download that ends inside its own start must be counted out as well as in, or the single
    // slot would stay taken.
    EXPECT_EQ(manager.ActiveDownloads(), 0);
}
