#pragma once
// The journal of native calls: every call a fake receives, in order, with the
// frame, the game time, the native class and method (as the binding table names
// them), the arguments and the consent statuses at that moment. Tests query it;
// the app writes it as JSON lines (`flarnow --journal FILE`), one object a call:
//   {"frame": 812, "time": 13.52, "target": "<native class>",
//    "method": "<method>", "args": [...],
//    "consent": {"PrivacyPolicy": "Granted", "Analytics": "Unknown", ...}}
//
// Threading: Record and the queries may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/journal/ConsentSnapshot.h"

namespace Platform {

struct JournalEntry {
    int64_t frame = 0;  ///< the engine's frame count at the call
    double time = 0;    ///< game time in seconds at the call (scaled)
    std::string target;  ///< native class
    std::string method;
    nlohmann::json args = nlohmann::json::array();
    ConsentSnapshot consent;

    nlohmann::ordered_json ToJson() const;
    /// One line of compact JSON (no line break).
    std::string ToJsonLine() const;
};

class Journal {
public:
    Journal();
    ~Journal();

    /// Records a call now. `args` must be a JSON array.
    void Record(const std::string& target, const std::string& method, nlohmann::json args);

    /// The provider of consent snapshots; null puts the default one back.
    void SetConsentProvider(std::shared_ptr<const IConsentSnapshotProvider> provider);

    std::vector<JournalEntry> Entries() const;
    /// Calls to `target` (and `method` when not empty), in order.
    std::vector<JournalEntry> Calls(const std::string& target, const std::string& method = {}) const;
    size_t Count(const std::string& target, const std::string& method = {}) const;
    std::optional<JournalEntry> Last(const std::string& target, const std::string& method = {}) const;
    void Clear();

    /// Writes every entry so far to `path` as JSON lines and then each new one
    /// as it is recorded (flushed per line, so a crash loses nothing). False with
    /// `error` set when the file cannot be opened.
    bool WriteTo(const std::filesystem::path& path, std::string& error);
    /// Stops writing to the file (and closes it).
    void CloseFile();

private:
    mutable std::mutex mutex_;
    std::vector<JournalEntry> entries_;
    std::shared_ptr<const IConsentSnapshotProvider> provider_;
    std::ofstream file_;
};

}  // namespace Platform
