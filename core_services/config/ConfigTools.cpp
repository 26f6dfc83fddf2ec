/*
 * Loads the configuration document, lays the stored patch over it and keeps the result, or the
 * failure, in one process-wide state. LoadConfig drives the path: LoadConfigText fetches the text,
 * LoadConfigFromText parses it, and ApplyStoredPatch merges the patch if its recorded digest
 * matches ConfigDigest. ApplyPatch works for the following load: it writes the patch and a
 * counter-patch to disk, then records their identity in the preferences, leaving the configuration
 * in memory as it was.
 */
#include "core_services/config/ConfigTools.h"

#include <filesystem>
#include <mutex>
#include <utility>

#include "core_services/logging/Log.h"
#include "core_services/serialization/Json.h"
#include "core_services/utility/CryptographyUtility.h"
#include "core_services/utility/FileUtility.h"
#include "core_services/utility/ReflectionUtility.h"
#include "core_services/serialization/JsonProperty.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Pelmark::Config {
namespace {

using Utility::FileUtility;
using Utility::TargetDirectory;

// What the loading functions share between calls. After a failed LoadConfig, config is empty and
// failure is set, so later callers get the exception rather than an older configuration.
struct ToolsState {
    std::shared_ptr<Config> config;
    bool unchanged = false;
    /// Where the last document text came from (a file path, or the resource path).
    std::string source;
    /// The failure of the last load of a corrupt document, given again to every
    /// later caller without logging it again.
    std::optional<std::string> failure;
    /// "Local config not found" was logged.
    bool missingReported = false;
};
ToolsState& State() {
    static ToolsState state;
    return state;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The document without a leading UTF-8 byte-order mark (an editor's, not part of the text).
std::string_view WithoutByteOrderMark(std::string_view text) {
    // A text shorter than the mark is fine: substr then returns what there is and the comparison
    // fails.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

/// One line: control characters (a parse excerpt may hold line breaks) shown as blanks.
std::string OneLine(std::string text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, compare
    // below 0x20 and be blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

/// The file a resource text comes from, for messages; the resource path when it has none.
std::string ResourceSource(const char* resourcePath) {
    std::filesystem::path file = Engine::Resources::FileOf(resourcePath);
    return file.empty() ? std::string("resource ") + resourcePath : file.string();
}

// Both files and both preferences go together, since each describes the same patch and a leftover
// would be matched against the next one.
void DiscardPatch() {
    Engine::PlayerPrefs::SetString(ConfigTools::kPatchedConfigHashKey, "");
    Engine::PlayerPrefs::SetString(ConfigTools::kLastPatchIdKey, "");
    FileUtility::DeleteFile(ConfigTools::kLastPatchFile, TargetDirectory::PersistentDataPath);
    FileUtility::DeleteFile(ConfigTools::kLastCounterPatchFile, TargetDirectory::PersistentDataPath);
}

// Checks the digest before reading the file, so a patch for another document is never parsed. The
// configuration passed in is newly built and has no cached nodes yet, so this Update only merges
// and notifies no node.
void ApplyStoredPatch(Config& config) {
    if (!FileUtility::FileExists(ConfigTools::kLastPatchFile, TargetDirectory::PersistentDataPath)) return;
    const std::string digest = ConfigTools::ConfigDigest();
    const std::string stored = Engine::PlayerPrefs::GetString(ConfigTools::kPatchedConfigHashKey, "");
    if (digest.empty() || stored != digest) {
        Log::Info("The stored configuration patch was made for another configuration; it is removed.");
        DiscardPatch();
        return;
    }
    auto text = FileUtility::ReadTextFile(ConfigTools::kLastPatchFile, TargetDirectory::PersistentDataPath);
    if (!text || text->empty()) return;
    try {
        auto patch = Serialization::Json::Json::GetPropertyTreeFromJson(WithoutByteOrderMark(*text));
        config.Update(*patch);
    } catch (const Serialization::Json::InvalidJsonFormatException& e) {
        Log::Error(std::string("Corrupted config patch lastPatch.json; it is removed.\n") + e.what());
        DiscardPatch();
    }
}

/// For every leaf of the patch, the configuration's value ("null" where it has none).
std::shared_ptr<PropertyTree> CounterPatch(const PropertyTree& patch, const PropertyTree* current) {
    using Serialization::Json::JsonObjectType;
    auto counter = std::make_shared<PropertyTree>();
    counter->SetSequentialLayout(patch.HasSequentialLayout());
    for (const PropertyTree::Leaf& leaf : patch.Leaves()) {
        if (const PropertyTree::Leaf* mine = current ? current->FindLeaf(leaf.Key()) : nullptr)
            counter->SetProperty(leaf.Key(), mine->Value(), mine->Type());
        else
            counter->SetProperty(leaf.Key(), "null", JsonObjectType::Null);
    }
    for (const PropertyTree::Branch& branch : patch.Branches()) {
        const PropertyTree* mine = current ? current->FindBranch(branch.Key()) : nullptr;
        if (branch.Tree()) counter->SetPropertyTree(branch.Key(), CounterPatch(*branch.Tree(), mine));
    }
    return counter;
}

}  // namespace

// Looks the type up by name through reflection, so a build without it still links and yields an
// empty digest. The value is read from a fresh instance, and the field kind is checked before the
// address is cast to a string.
std::string ConfigTools::ConfigDigest() {
    const Engine::TypeInfo* type = Utility::ReflectionUtility::GetTypeIncludingFormerNames("Pelmark.Data.Config.ConfigHash");
    if (!type) return {};
    auto instance = Utility::ReflectionUtility::CreateInstance(type);
    if (!instance) return {};
    auto [field, address] = type->FindFieldAt(instance.get(), "HashValue");
    if (!field || field->type->kind != Engine::ValueKind::String) return {};
    return *static_cast<const std::string*>(address);
}

bool ConfigTools::IsConfigFileUnchanged() { return State().unchanged; }

std::optional<std::string> ConfigTools::LoadConfigText(bool fromFile) {
    if (fromFile) {
        if (auto text = FileUtility::ReadTextFile(kConfigStreamingFile, TargetDirectory::StreamingAssets)) {
            State().source = std::string("streaming assets ") + kConfigStreamingFile;
            return text;
        }
    }
    // Set before the lookup so that a later parse error can name the document it came from.
    State().source = ResourceSource(kConfigResource);
    Engine::TextAsset* asset = Engine::Resources::LoadText(kConfigResource);
    if (!asset || asset->text().empty()) {
        // Said once: set before the line, since a logger built by this line loads the configuration too.
        if (std::exchange(State().missingReported, true)) return std::nullopt;
        Log::Warning(std::string("Local config not found (looked for ") +
                     (Engine::Resources::Root() / kConfigResource).string() + ".json)");
        return std::nullopt;
    }
    const std::string digest = ConfigDigest();
    // The hash covers the text as loaded; a byte-order mark is removed only later, for parsing.
    State().unchanged = !digest.empty() && Utility::CryptographyUtility::MD5(asset->text()) == digest;
    return asset->text();
}

std::shared_ptr<Config> ConfigTools::LoadConfigFromText(const std::optional<std::string>& text) {
    // Without a document the stored patch is neither applied nor discarded.
    if (!text) return std::make_shared<Config>();
    std::shared_ptr<Config> config;
    try {
        config = std::make_shared<Config>(
            std::move(*Serialization::Json::Json::GetPropertyTreeFromJson(WithoutByteOrderMark(*text))));
    } catch (const Serialization::Json::InvalidJsonFormatException& e) {
        // Running on defaults would hide the fault (and throw soft failures): the caller stops.
        const std::string& source = State().source;
        std::string line = OneLine("Corrupted config file. Check config.json. " +
                                   (source.empty() ? std::string() : source + ": ") + e.what());
        // Recorded before the line is logged: a logger built by this very line loads the
        // configuration too, and gets the failure back without logging it a second time.
        State().failure = line;
        Log::Error(line);
        throw Serialization::Json::InvalidJsonFormatException(line);
    }
    // Outside the try block, so trouble with the patch is not reported as a corrupt document.
    ApplyStoredPatch(*config);
    return config;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(bool reload) {
    auto& state = State();
    // Must precede the check below, or a reload after a corrupt document would only repeat the old
    // failure.
    if (reload) state.failure.reset();
    if (state.failure) throw Serialization::Json::InvalidJsonFormatException(*state.failure);
    if (!state.config || reload) {
        try {
            state.config = LoadConfigFromText(LoadConfigText());
        } catch (const Serialization::Json::InvalidJsonFormatException&) {
            // On a failed reload this drops the earlier configuration too, so nobody goes on with
            // outdated values.
            state.config.reset();
            throw;
        }
    }
    return state.config;
}

// Callers that hold the old configuration keep it; the next LoadConfig reads everything again and
// may log its warnings anew.
void ConfigTools::ResetConfigCache() {
    State().config.reset();
    State().unchanged = false;
    State().failure.reset();
    State().source.clear();
    State().missingReported = false;
}

void ConfigTools::ApplyPatch(std::string_view patchText) {
    const std::string id = Utility::CryptographyUtility::MD5(patchText);
    const bool havePatch = FileUtility::FileExists(kLastPatchFile, TargetDirectory::PersistentDataPath);
    // The file must exist as well: an id without its file would otherwise block storing the patch
    // again.
    if (havePatch && Engine::PlayerPrefs::GetString(kLastPatchIdKey, "") == id) {
        Log::Info("New patch is identical to currently applied one");
        return;
    }
    std::shared_ptr<PropertyTree> patch;
    try {
        // Parsed before anything is written, so a malformed patch leaves the stored one intact.
        patch = Serialization::Json::Json::GetPropertyTreeFromJson(patchText);
    } catch (const Serialization::Json::InvalidJsonFormatException& e) {
        Log::Error(std::string("Unable to apply patch. Invalid json format. Details in exception:\n") + e.what());
        return;
    }
    const std::string digest = ConfigDigest();
    // Comes before the preference is compared below, because loading may discard a stored patch
    // made for another document. A corrupt document throws from here, with nothing written yet.
    auto config = LoadConfig();
    auto counter = CounterPatch(*patch, config.get());
    const bool sameDocument =
        havePatch && !digest.empty() && Engine::PlayerPrefs::GetString(kPatchedConfigHashKey, "") == digest;
    // The loaded configuration may already contain the previous patch. With 1 in the document and
    // 2 from that patch, the new counter-patch holds 2; laying the stored one over it restores 1.
    if (sameDocument) {
        auto stored = FileUtility::ReadTextFile(kLastCounterPatchFile, TargetDirectory::PersistentDataPath);
        if (!stored) {
            Log::Error("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            // Going on would overwrite the record of the document's own values with already
            // patched ones.
            return;
        }
        try {
            // The stored counter-patch holds the document's own values: they win.
            counter->suppressEvents = true;
            counter->Update(*Serialization::Json::Json::GetPropertyTreeFromJson(*stored));
        } catch (const Serialization::Json::InvalidJsonFormatException&) {
            Log::Error("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return;
        }
    }
    // The counter-patch goes first, and a failure there skips the patch, so a new patch is not
    // stored without its undo data.
    if (!FileUtility::WriteTextFile(kLastCounterPatchFile, Serialization::Json::Json::GetJsonFromPropertyTree(*counter),
                                    TargetDirectory::PersistentDataPath) ||
        !FileUtility::WriteTextFile(kLastPatchFile, patchText, TargetDirectory::PersistentDataPath)) {
        Log::Error("Could not save patch on the disk because of I/O Exception");
        return;
    }
    // Recorded only once both files are written; the digest ties the patch to this document for
    // the check in ApplyStoredPatch.
    Engine::PlayerPrefs::SetString(kLastPatchIdKey, id);
    Engine::PlayerPrefs::SetString(kPatchedConfigHashKey, digest);
}

}  // namespace Pelmark::Config
