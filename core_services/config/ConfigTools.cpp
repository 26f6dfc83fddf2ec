#include "core_services/config/ConfigTools.h"

#include <mutex>

#include "core_services/logging/Log.h"
#include "core_services/serialization/Json.h"
#include "core_services/utility/CryptographyUtility.h"
#include "core_services/utility/FileUtility.h"
#include "core_services/utility/ReflectionUtility.h"
#include "core_services/serialization/JsonProperty.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Pelmark::Config {
namespace {

using Utility::FileUtility;
using Utility::TargetDirectory;

struct ToolsState {
    std::shared_ptr<Config> config;
    bool unchanged = false;
};
ToolsState& State() {
    static ToolsState state;
    return state;
}

void DiscardPatch() {
    Engine::PlayerPrefs::SetString(ConfigTools::kPatchedConfigHashKey, "");
    Engine::PlayerPrefs::SetString(ConfigTools::kLastPatchIdKey, "");
    FileUtility::DeleteFile(ConfigTools::kLastPatchFile, TargetDirectory::PersistentDataPath);
    FileUtility::DeleteFile(ConfigTools::kLastCounterPatchFile, TargetDirectory::PersistentDataPath);
}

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
        auto patch = Serialization::Json::Json::GetPropertyTreeFromJson(*text);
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
        if (auto text = FileUtility::ReadTextFile(kConfigStreamingFile, TargetDirectory::StreamingAssets)) return text;
    }
    Engine::TextAsset* asset = Engine::Resources::LoadText(kConfigResource);
    if (!asset || asset->text().empty()) {
        Log::Warning("Local config not found");
        return std::nullopt;
    }
    const std::string digest = ConfigDigest();
    State().unchanged = !digest.empty() && Utility::CryptographyUtility::MD5(asset->text()) == digest;
    return asset->text();
}

std::shared_ptr<Config> ConfigTools::LoadConfigFromText(const std::optional<std::string>& text) {
    if (!text) return std::make_shared<Config>();
    std::shared_ptr<Config> config;
    try {
        config = std::make_shared<Config>(std::move(*Serialization::Json::Json::GetPropertyTreeFromJson(*text)));
    } catch (const Serialization::Json::InvalidJsonFormatException& e) {
        Log::Error("Corrupted config file. Check config.json.");
        Log::Error(e.what());
        return std::make_shared<Config>();  // the defaults of every node carry the start-up
    }
    ApplyStoredPatch(*config);
    return config;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(bool reload) {
    auto& state = State();
    if (!state.config || reload) state.config = LoadConfigFromText(LoadConfigText());
    return state.config;
}

void ConfigTools::ResetConfigCache() {
    State().config.reset();
    State().unchanged = false;
}

void ConfigTools::ApplyPatch(std::string_view patchText) {
    const std::string id = Utility::CryptographyUtility::MD5(patchText);
    const bool havePatch = FileUtility::FileExists(kLastPatchFile, TargetDirectory::PersistentDataPath);
    if (havePatch && Engine::PlayerPrefs::GetString(kLastPatchIdKey, "") == id) {
        Log::Info("New patch is identical to currently applied one");
        return;
    }
    std::shared_ptr<PropertyTree> patch;
    try {
        patch = Serialization::Json::Json::GetPropertyTreeFromJson(patchText);
    } catch (const Serialization::Json::InvalidJsonFormatException& e) {
        Log::Error(std::string("Unable to apply patch. Invalid json format. Details in exception:\n") + e.what());
        return;
    }
    const std::string digest = ConfigDigest();
    auto config = LoadConfig();
    auto counter = CounterPatch(*patch, config.get());
    const bool sameDocument =
        havePatch && !digest.empty() && Engine::PlayerPrefs::GetString(kPatchedConfigHashKey, "") == digest;
    if (sameDocument) {
        auto stored = FileUtility::ReadTextFile(kLastCounterPatchFile, TargetDirectory::PersistentDataPath);
        if (!stored) {
            Log::Error("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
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
    if (!FileUtility::WriteTextFile(kLastCounterPatchFile, Serialization::Json::Json::GetJsonFromPropertyTree(*counter),
                                    TargetDirectory::PersistentDataPath) ||
        !FileUtility::WriteTextFile(kLastPatchFile, patchText, TargetDirectory::PersistentDataPath)) {
        Log::Error("Could not save patch on the disk because of I/O Exception");
        return;
    }
    Engine::PlayerPrefs::SetString(kLastPatchIdKey, id);
    Engine::PlayerPrefs::SetString(kPatchedConfigHashKey, digest);
}

}  // namespace Pelmark::Config
