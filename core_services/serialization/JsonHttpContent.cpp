/*
 * Turns a JSON text into a POST request body and checks the charset name. The check runs during
 * construction, so an unsupported name throws before a request is touched.
 */
#include "core_services/serialization/JsonHttpContent.h"

#include <algorithm>
#include <cctype>

namespace Pelmark::Serialization::Json {

std::string JsonHttpContent::CheckedCharset(const std::string& encoding) {
    std::string key;
    // "UTF-8" and "utf_8" both become "utf8". The cast matters because tolower is undefined for
    // negative char values.
    for (char c : encoding)
        if (c != '-' && c != '_') key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (key == "utf8") return "utf-8";
    throw std::invalid_argument("Unsupported text encoding for a JSON request body: " + encoding);
}

void JsonHttpContent::ApplyTo(Platform::HttpRequest& request) const {
    request.method = Platform::HttpMethod::Post;
    request.body = text_;
    auto& headers = request.headers;
    // HTTP header names ignore case, so any spelling is removed first; appending alone could leave
    // two Content-Type headers.
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [](const auto& h) {
                                     std::string name = h.first;
                                     std::transform(name.begin(), name.end(), name.begin(),
                                                    [](unsigned char c) { return std::tolower(c); });
                                     return name == "content-type";
                                 }),
                  headers.end());
    headers.emplace_back("Content-Type", ContentType());
}

}  // namespace Pelmark::Serialization::Json
