#pragma once
// Request bodies made from records: the record's compact framework JSON, sent
// as "application/json".
//
//   auto content = JsonHttpContent(report);               // UTF-8
//   Platform::HttpRequest request = Platform::HttpRequest::Post(url, "");
//   content.ApplyTo(request);                             // body and Content-Type
//
//   auto payload = JsonPayload::CreatePostFromObject(report);
//   // payload.Payload: the JSON text; payload.BinaryData: its UTF-8 bytes
//
// Threading: pure values; build them on any thread once type registration is over.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core_services/serialization/Json.h"
#include "platform/http/HttpTypes.h"

namespace Pelmark::Serialization::Json {

/// A text request body holding a record's compact JSON.
class JsonHttpContent {
public:
    static constexpr const char* kMediaType = "application/json";

    /// `encoding` names the text encoding of the body; only UTF-8 ("utf-8",
    /// letter case and the dash ignored) exists here: any other name throws
    /// std::invalid_argument naming it.
    template <typename T>
    explicit JsonHttpContent(const T& record, const std::string& encoding = "utf-8")
        : text_(Json::SerializeToString(record)), charset_(CheckedCharset(encoding)) {}

    const std::string& Text() const { return text_; }
    /// "utf-8".
    const std::string& CharSet() const { return charset_; }
    /// The Content-Type header value: "application/json; charset=utf-8".
    std::string ContentType() const { return std::string(kMediaType) + "; charset=" + charset_; }
    /// Makes `request` a POST of this body with its Content-Type header (replacing one set before).
    void ApplyTo(Platform::HttpRequest& request) const;

private:
    static std::string CheckedCharset(const std::string& encoding);
    std::string text_;
    std::string charset_;
};

/// A JSON payload for the framework's generic web request.
struct JsonPayload {
    std::string Payload;
    std::vector<uint8_t> BinaryData;
    std::string ContentType = "application/json";
    std::string DefaultMethod = "POST";
    bool AttachToUri = false;

    template <typename T>
    static JsonPayload CreatePostFromObject(const T& record) {
        JsonPayload payload;
        payload.Payload = Json::SerializeToString(record);
        payload.BinaryData.assign(payload.Payload.begin(), payload.Payload.end());
        return payload;
    }
};

}  // namespace Pelmark::Serialization::Json
