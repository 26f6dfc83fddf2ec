#pragma once
// The "CoreAssets" configuration node: the download server, the time-out, the
// retention of temporary resources and the configured resources with their
// variants.
//
//   "CoreAssets": { "timeout": 60000, "temporaryResourcesRetention": 7,
//                   "serverConfig": { "url": "https://cdn.example/" },
//                   "resources": [ { "identifier": "intro",
//                                    "defaultVariant": { "serverRelativePath": "intro.png" },
//                                    "variants": [] } ] }
//
// Threading: main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"
#include "engine/math/DateTime.h"

namespace Pelmark::Assets::Config {

struct AssetsServerConfig {
    std::string url;
};

class AssetsResourceVariant {
public:
    std::string identifier;          ///< may be empty (the resource's only form)
    std::string resourceName;        ///< a loaded bundle of this name serves the variant from memory
    std::uint32_t requiredVersion = 1;
    std::string serverRelativePath;
    AssetsServerConfig customServerConfig;  ///< used instead of the node's server when its url is set
    std::string streamingAssetsPath;
    std::uint32_t versionInStreamingAssets = 1;
    // The request downloading a variant is kept by the asset service, by resource
    // and variant identifier, so that a configuration refresh cannot lose it.
};

class AssetsResource {
public:
    std::string identifier;
    AssetsResourceVariant defaultVariant;
    std::vector<AssetsResourceVariant> variants;

    bool HasVariants() const { return !variants.empty(); }
    /// The variants, or the default variant alone when there are none.
    std::vector<AssetsResourceVariant*> GetVariants();
};

class AssetsConfigNode final : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "CoreAssets"; }

    int timeout = 60000;                     ///< ms, passed to every download request
    int temporaryResourcesRetention = 7;     ///< days a temporary file is kept after its last use
    AssetsServerConfig serverConfig;
    std::vector<AssetsResource> resources;

    /// The retention as a span, computed from the days on first use and then kept.
    Engine::TimeSpan TemporaryResourcesRetentionSpan();

private:
    std::optional<Engine::TimeSpan> retention_;
};

/// Registers the node and its records with the type registry (service start-up calls it).
void RegisterAssetsConfigTypes();

}  // namespace Pelmark::Assets::Config
