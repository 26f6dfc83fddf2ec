#pragma once
// ConfigTools: loading the shipped configuration ("Core/config") and laying the
// stored configuration patch over it.
//
// A patch ("lastPatch.json" in the persistent folder) is applied only when the
// preference "Core_PatchedConfigHash" equals the digest of the shipped document
// that this build carries; a patch made for another document (or when the build
// carries no digest) is removed with its counter-patch and both preferences are
// cleared. A missing document gives an empty configuration (every node on its
// defaults) and a corrupt patch is removed, each with a log line. A corrupt
// document is logged as one line naming its file and the parse position, and the
// parse failure goes on to the caller (InvalidJsonFormatException with the same
// line): start-up stops rather than run on defaults. A leading byte-order mark is
// not part of the document.
//
// Threading: main thread only (resources, preferences and the configuration).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core_services/config/Config.h"

namespace Pelmark::Config {

class ConfigTools {
public:
    static constexpr const char* kLastPatchIdKey = "Core_LastPatchId";
    static constexpr const char* kPatchedConfigHashKey = "Core_PatchedConfigHash";
    static constexpr const char* kLastPatchFile = "lastPatch.json";
    static constexpr const char* kLastCounterPatchFile = "lastCounterPatch.json";
    static constexpr const char* kConfigResource = "Core/config";
    static constexpr const char* kConfigStreamingFile = "Core/config.json";

    /// The cached configuration, loaded on first use (reload: load again). A corrupt
    /// document throws InvalidJsonFormatException, logged once: later calls throw
    /// the same failure again without a new line, until a reload or a cache reset.
    static std::shared_ptr<Config> LoadConfig(bool reload = false);
    /// A configuration from a document text (none: empty), with the stored patch applied or
    /// discarded; a text that is not JSON throws InvalidJsonFormatException (logged).
    static std::shared_ptr<Config> LoadConfigFromText(const std::optional<std::string>& text);
    /// The document: with `fromFile`, "Core/config.json" of the streaming assets when it
    /// exists; else the text resource "Core/config" ("Local config not found" when missing).
    static std::optional<std::string> LoadConfigText(bool fromFile = false);
    static void ResetConfigCache();

    /// Whether the last resource text read had the digest this build carries.
    static bool IsConfigFileUnchanged();
    /// The digest of the shipped document ("Pelmark.Data.Config.ConfigHash", field
    /// "HashValue"); empty when the build carries none.
    static std::string ConfigDigest();

    /// Stores a patch for the next load, with the counter-patch that undoes it.
    static void ApplyPatch(std::string_view patch);
};

}  // namespace Pelmark::Config
