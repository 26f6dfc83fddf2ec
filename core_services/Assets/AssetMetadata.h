#pragma once
// The ".meta" sidecar of a cached file, written next to it as compact framework
// JSON: {"fileVersion":2,"mimeType":"image/png","fileExtension":".png",
// "fileSize":1234,"lastUseTime":"2026-01-01T12:00:00"}.
// The size lets a reader tell a complete file from one cut short; the last use
// (UTC) decides the retention of temporary files, because file-system access
// times are not kept on many mounts. Sidecars without the two fields (older
// writers) are read with the size unchecked and the last use from the file's
// modification time.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/math/DateTime.h"

namespace Pelmark::Assets {

struct AssetMetadata {
    std::uint32_t fileVersion = 0;
    std::optional<std::string> mimeType;  ///< the response's Content-Type, or none
    std::string fileExtension;            ///< ".mp4", ".html", ".png", ".gif", ".jpg" or empty
    std::optional<std::int64_t> fileSize;          ///< bytes of the cached file
    std::optional<Engine::DateTime> lastUseTime;   ///< UTC
};

}  // namespace Pelmark::Assets
