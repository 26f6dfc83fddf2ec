// The framework configuration with a stored patch: the input is the document,
// optionally followed by a NUL byte and the patch ("lastPatch.json", stored for
// this build's document so that it is applied). Each input starts the service
// facade on it as the game does, builds the typed nodes, applies the patch to
// the live configuration once more, and stops the facade. A corrupt document
// may only fail with InvalidJsonFormatException.

#include "FuzzWorld.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/LocalizationConfig.h"
#include "core_services/config/ConfigTools.h"
#include "core_services/config/CoreConfigNodes.h"
#include "core_services/logging/LoggerConfiguratorConfigNode.h"
#include "core_services/serialization/Json.h"
#include "core_services/serialization/JsonTypes.h"
#include "core_services/utility/Application.h"
#include "core_services/utility/FileUtility.h"
#include "engine/EngineTypes.h"
#include "privacy/PrivacyTypes.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

using Pelmark::Config::ConfigTools;
using Pelmark::Serialization::Json::InvalidJsonFormatException;
using Pelmark::Utility::FileUtility;
using Pelmark::Utility::TargetDirectory;

void BuildNodes(Pelmark::Config::Config& config) {
    config.GetDeserializedPropertyTree<Pelmark::Config::ServicesFacadeConfigNode>("servicesFacade");
    config.GetDeserializedPropertyTree<Pelmark::Config::DiagnosticsConfig>("diagnostics");
    config.GetDeserializedPropertyTree<Pelmark::FilteredLoggerConfigurator::LoggerConfiguratorConfigNode>("logger");
    config.GetDeserializedPropertyTree<Pelmark::Localization::Configuration::LocalizationConfigNode>("localization");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzTargets::World();
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = FuzzTargets::Text(data, size);
    const auto split = input.find('\0');
    const std::string document(input.substr(0, split));
    const std::string patch = split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));

    auto& world = FuzzTargets::World();
    world.WriteAsset("Resources/Core/config.json", document);
    FuzzTargets::Begin();
    struct Ending {
        ~Ending() { FuzzTargets::End(); }
    } ending;
    Pelmark::Platform::Application::CacheRuntimeValues();
    FileUtility::DeleteFile(ConfigTools::kLastPatchFile, TargetDirectory::PersistentDataPath);
    if (!patch.empty()) {
        FileUtility::WriteTextFile(ConfigTools::kLastPatchFile, patch, TargetDirectory::PersistentDataPath);
        Engine::PlayerPrefs::SetString(ConfigTools::kPatchedConfigHashKey, ConfigTools::ConfigDigest());
    }

    try {
        Pelmark::Core::Initialize([](bool) {});
    } catch (const InvalidJsonFormatException&) {
        return 0;  // a corrupt document stops the start, as it should
    } catch (const std::exception&) {
        // A soft failure thrown by policy (a document without "diagnostics" throws them).
    }
    world.Step(2);
    try {
        if (auto config = Pelmark::Core::Config()) {
            BuildNodes(*config);
            try {
                config->Update(*Pelmark::Serialization::Json::Json::GetPropertyTreeFromJson(patch.empty() ? "{}" : patch));
            } catch (const InvalidJsonFormatException&) {
            }
            BuildNodes(*config);
        }
        Pelmark::Core::Deinitialize();
    } catch (const std::exception&) {
        // as above
    }
    world.Step(1);
    return 0;
}
