// General web requests: the URL-encoded payload, the checked headers, and
// GET and POST against a loopback server.

#include <gtest/gtest.h>
#include <zlib.h>

#include "core_services/Threading/ThreadUtility.h"
#include "core_services/Web/WebRequest.h"
#include "engine/testing/TestWorld.h"
#include "web/LoopbackServer.h"

namespace {

using Pelmark::Utility::ThreadUtility;
using Pelmark::Web::IWebRequestPayload;
using Pelmark::Web::UrlEncodedPayload;
using Pelmark::Web::WebRequest;

TEST(UrlEncodedPayloadText, PairsAreEscapedAndJoined) {
    UrlEncodedPayload payload({{"a b", "1&2=3"}, {"id", "7"}, {"name", "\xC3\xA9t\xC3\xA9~"}});
    EXPECT_EQ(payload.Payload(), "?a%20b=1%262%3D3&id=7&name=%C3%A9t%C3%A9~");
    EXPECT_TRUE(payload.AttachToUri());
    EXPECT_EQ(payload.DefaultMethod(), "GET");
    EXPECT_EQ(UrlEncodedPayload({}).Payload(), "?");
}

class TextPayload final : public IWebRequestPayload {
public:
    explicit TextPayload(std::string text) : text_(std::move(text)) {}
    std::string Payload() const override { return text_; }
    std::string ContentType() const override { return "application/json"; }
    std::string DefaultMethod() const override { return "POST"; }
    bool AttachToUri() const override { return false; }
    std::vector<std::uint8_t> BinaryData() const override { return {text_.begin(), text_.end()}; }

private:
    std::string text_;
};

std::string Gzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class WebRequestTest : public testing::Test {
protected:
    void SetUp() override {
        auto& http = server.server();
        http.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string text = "q=" + req.get_param_value("q") + ";referer=" + req.get_header_value("Referer") +
                               ";connection=" + req.get_header_value("Connection") +
                               ";auth=" + req.get_header_value("Authorization");
            res.set_content(text, "text/plain");
        });
        http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        http.Get("/packed", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) {
                res.set_content("plain", "text/plain");
                return;
            }
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(std::string(1000, 'z')), "text/plain");
        });
        server.Start();
    }

    /// Sends and waits for Executed; "S" or "F" followed by "E".
    std::string Run(const std::shared_ptr<WebRequest>& request) {
        std::string journal;
        request->DispatchEventsInMainThread = true;
        request->Succeeded += [&](WebRequest&) { journal += "S"; };
        request->Failed += [&](WebRequest&) { journal += "F"; };
        request->Executed += [&](WebRequest&) { journal += "E"; };
        request->Send();
        EXPECT_TRUE(Testing::WaitFor([&] { return journal.size() == 2; }, [] { ThreadUtility::InvokeAwaitingCallbacks(); }));
        return journal;
    }

    Engine::TestWorld world;
    Testing::LoopbackServer server;
};

TEST_F(WebRequestTest, AGetCarriesThePayloadInTheUrlAndTheCheckedHeaders) {
    auto request = WebRequest::Create(server.Url("/echo"), std::make_shared<UrlEncodedPayload>(UrlEncodedPayload::Data{{"q", "a b"}}));
    request->Authorization = "Bearer t";
    request->Headers = {{"Referer", "https://game.example/"}, {"Keep-Alive", "false"}, {"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}};
    EXPECT_EQ(Run(request), "SE");
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->ResponseText(), "q=a b;referer=https://game.example/;connection=close;auth=Bearer t");
}

TEST_F(WebRequestTest, APostSendsThePayloadAsTheBody) {
    auto request = WebRequest::Create(server.Url("/echo"), std::make_shared<TextPayload>(R"({"n":1})"));
    EXPECT_EQ(Run(request), "SE");
    EXPECT_EQ(request->ResponseText(), R"(application/json|{"n":1})");
}

TEST_F(WebRequestTest, AutomaticDecompressionAsksForACompressedAnswerAndDecodesIt) {
    auto packed = WebRequest::Create(server.Url("/packed"));
    packed->AutomaticDecompression = true;
    EXPECT_EQ(Run(packed), "SE");
    EXPECT_EQ(packed->ResponseText(), std::string(1000, 'z'));
    auto plain = WebRequest::Create(server.Url("/packed"));
    EXPECT_EQ(Run(plain), "SE");
    EXPECT_EQ(plain->ResponseText(), "plain") << "no compressed answer unless asked";
}

TEST_F(WebRequestTest, AnErrorAnswerFailsWithItsStatus) {
    auto request = WebRequest::Create(server.Url("/missing"));
    EXPECT_EQ(Run(request), "FE");
    EXPECT_EQ(request->StatusCode(), 404);
    EXPECT_EQ(request->Error(), "The remote server returned an error: (404) NotFound.");
}

TEST_F(WebRequestTest, BadHeaderValuesAndOtherMethodsAreRefusedBeforeSending) {
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"GET", {"Date", "yesterday"}},   {"GET", {"If-Modified-Since", "1994-11-06"}},
        {"GET", {"Keep-Alive", "maybe"}}, {"GET", {"Content-Length", "12"}},
        {"GET", {"Range", "rows=1-2"}},   {"PUT", {"Accept", "*/*"}},
    };
    for (const auto& [method, header] : cases) {
        auto request = WebRequest::Create(server.Url("/echo"));
        request->Method = method;
        request->Headers = {header};
        EXPECT_EQ(Run(request), "FE") << method << " " << header.first;
        EXPECT_FALSE(request->Error().empty());
        EXPECT_EQ(request->StatusCode(), 0) << "nothing was sent";
    }
}

}  // namespace
