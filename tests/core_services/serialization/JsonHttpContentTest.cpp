// Request bodies from records, sent to a loopback server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <string>

#include "core_services/serialization/JsonHttpContent.h"
#include "engine/testing/TestWorld.h"
#include "platform/http/HttpClient.h"
#include "platform/testing/LoopbackServer.h"
#include "TestTypes.h"

namespace CoreTests {
namespace {

using Pelmark::Serialization::Json::JsonHttpContent;
using Pelmark::Serialization::Json::JsonPayload;

TEST(JsonHttpContent, PostsTheRecordsCompactJsonAsApplicationJson) {
    Engine::TestWorld world;
    Platform::LoopbackServer server;
    std::mutex mutex;
    std::string body, contentType;
    // The handler runs on a server thread while the test waits on its own, so the mutex guards
    // both captured strings.
    server.server().Post("/report", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        body = request.body;
        contentType = request.get_header_value("Content-Type");
        response.set_content("{}", "application/json");
    });
    server.Start();

    Inner record;
    record.x = 42;
    record.label = "caf\xC3\xA9";  // UTF-8 stays UTF-8
    // The request starts as a GET although the server has only a POST route, so ApplyTo must set
    // the method as well as the body and the header.
    Platform::HttpRequest request = Platform::HttpRequest::Get(server.Url("/report"));
    // This header differs from the content's own in letter case and value. ApplyTo has to replace
    // it whatever its case, or the request would carry two types.
    request.headers.emplace_back("content-type", "text/plain");
    JsonHttpContent(record).ApplyTo(request);

    Platform::HttpClient client;
    const Platform::HttpResponse response = client.SendBlocking(request);
    ASSERT_TRUE(response.Succeeded()) << response.error;
    std::lock_guard lock(mutex);
    EXPECT_EQ(body, "{\"x\":42,\"label\":\"caf\xC3\xA9\"}");
    EXPECT_EQ(contentType, "application/json; charset=utf-8") << "one Content-Type, the content's own";
}

TEST(JsonHttpContent, RefusesAnEncodingItCannotWrite) {
    // The encoding name is normalised, so "UTF8" is reported as "utf-8". An unsupported name
    // throws in the constructor, before any request is touched.
    EXPECT_EQ(JsonHttpContent(Inner{}, "UTF8").CharSet(), "utf-8");
    EXPECT_THROW(JsonHttpContent(Inner{}, "latin-1"), std::invalid_argument);
}

TEST(JsonPayload, APostFromARecordCarriesItsTextAndBytes) {
    Inner record;
    record.x = 3;
    const JsonPayload payload = JsonPayload::CreatePostFromObject(record);
    EXPECT_EQ(payload.Payload, "{\"x\":3,\"label\":\"\"}");
    // The bytes are exactly the characters of the text, here 18, with no terminator or byte order
    // mark added.
    EXPECT_EQ(std::string(payload.BinaryData.begin(), payload.BinaryData.end()), payload.Payload);
    EXPECT_EQ(payload.ContentType, "application/json");
    EXPECT_EQ(payload.DefaultMethod, "POST");
    EXPECT_FALSE(payload.AttachToUri);
}

}  // namespace
}  // namespace CoreTests
