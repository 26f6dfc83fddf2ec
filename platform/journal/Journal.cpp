/*
 * Stamps each reported call with frame, game time and consent statuses, keeps it in memory and,
 * while a file is open, also writes it there as a line of JSON. One mutex guards the entries, the
 * provider pointer and the file, and the queries return copies, so results stay valid while other
 * threads record. Consent is asked for outside that mutex.
 */
#include "platform/journal/Journal.h"

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

namespace Platform {

std::string ConsentSnapshot::StatusOf(const std::string& type) const {
    for (const auto& [name, status] : statuses)
        if (name == type) return status;
    return {};
}

const std::vector<std::string>& DefaultConsentSnapshotProvider::TypeNames() {
    // This order carries through the default snapshot into the written JSON.
    static const std::vector<std::string> names{"PrivacyPolicy", "Analytics", "Profiling", "Over16YearsOld",
                                                "AdvertisingIdentifier"};
    return names;
}

ConsentSnapshot DefaultConsentSnapshotProvider::Snapshot() const {
    ConsentSnapshot snapshot;
    for (const auto& name : TypeNames()) snapshot.statuses.emplace_back(name, "Unknown");
    return snapshot;
}

nlohmann::ordered_json JournalEntry::ToJson() const {
    nlohmann::ordered_json json;
    json["frame"] = frame;
    // Rounds to whole milliseconds: 13.5204 becomes 13520.4, then 13520, then 13.52.
    json["time"] = std::round(time * 1000.0) / 1000.0;
    json["target"] = target;
    json["method"] = method;
    // The arguments use the key-sorting JSON type, so they are converted through text; objects
    // inside them keep sorted keys.
    json["args"] = nlohmann::ordered_json::parse(args.dump());
    // Starting from an object makes an empty snapshot print as {} instead of null.
    nlohmann::ordered_json consentJson = nlohmann::ordered_json::object();
    for (const auto& [type, status] : consent.statuses) consentJson[type] = status;
    json["consent"] = std::move(consentJson);
    return json;
}

namespace {

/// Compact JSON with one space after each colon and comma, as the journal lines are written.
void WriteSpaced(const nlohmann::ordered_json& value, std::string& out) {
    // Invalid UTF-8 met here becomes the replacement character instead of raising an exception.
    constexpr auto replace = nlohmann::ordered_json::error_handler_t::replace;
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            // Dumping the key as a JSON string adds its quotes and escapes.
            out += nlohmann::ordered_json(key).dump(-1, ' ', false, replace);
            out += ": ";
            WriteSpaced(item, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            WriteSpaced(item, out);
        }
        out += ']';
    } else {
        out += value.dump(-1, ' ', false, replace);
    }
}

}  // namespace

std::string JournalEntry::ToJsonLine() const {
    std::string line;
    WriteSpaced(ToJson(), line);
    return line;
}

Journal::Journal() : provider_(std::make_shared<DefaultConsentSnapshotProvider>()) {}

Journal::~Journal() { CloseFile(); }

void Journal::Record(const std::string& target, const std::string& method, nlohmann::json args) {
    JournalEntry entry;
    // Without a runtime, frame and time stay 0.
    if (Engine::Runtime::Exists()) {
        entry.frame = Engine::Time::frameCount();
        entry.time = Engine::Time::timeAsDouble();
    }
    entry.target = target;
    entry.method = method;
    // A lone value is wrapped, so "x" is stored as ["x"].
    entry.args = args.is_array() ? std::move(args) : nlohmann::json::array({std::move(args)});
    // The copied pointer keeps the provider alive if another thread replaces it, and Snapshot runs
    // unlocked because the mutex is not recursive.
    std::shared_ptr<const IConsentSnapshotProvider> provider;
    {
        std::lock_guard lock(mutex_);
        provider = provider_;
    }
    entry.consent = provider->Snapshot();
    // Writing and appending under one lock keeps file and memory in the same order. The line is
    // written first, since the move empties the entry.
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_ << entry.ToJsonLine() << '\n' << std::flush;
    entries_.push_back(std::move(entry));
}

void Journal::SetConsentProvider(std::shared_ptr<const IConsentSnapshotProvider> provider) {
    std::lock_guard lock(mutex_);
    // The provider is never null, which Record relies on when it dereferences it.
    provider_ = provider ? std::move(provider) : std::make_shared<DefaultConsentSnapshotProvider>();
}

std::vector<JournalEntry> Journal::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<JournalEntry> Journal::Calls(const std::string& target, const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<JournalEntry> found;
    for (const auto& e : entries_)
        if (e.target == target && (method.empty() || e.method == method)) found.push_back(e);
    return found;
}

size_t Journal::Count(const std::string& target, const std::string& method) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.target == target && (method.empty() || e.method == method)) ++n;
    return n;
}

std::optional<JournalEntry> Journal::Last(const std::string& target, const std::string& method) const {
    std::lock_guard lock(mutex_);
    // Searches from the newest entry backwards and stops at the first match.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->target == target && (method.empty() || it->method == method)) return *it;
    return std::nullopt;
}

void Journal::Clear() {
    std::lock_guard lock(mutex_);
    // Lines already in an open file stay there, and recording to it continues.
    entries_.clear();
}

bool Journal::WriteTo(const std::filesystem::path& path, std::string& error) {
    // Held throughout, so no call recorded meanwhile is missed or written twice between the
    // backlog and the live lines.
    std::lock_guard lock(mutex_);
    // An open stream cannot be opened again. If the new path then fails, the earlier file stays
    // closed too.
    if (file_.is_open()) file_.close();
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) {
        error = "cannot write the journal file " + path.string();
        file_.close();
        return false;
    }
    for (const auto& e : entries_) file_ << e.ToJsonLine() << '\n';
    file_ << std::flush;
    return true;
}

void Journal::CloseFile() {
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_.close();
}

}  // namespace Platform
