/*
 * Gives the asset configuration its derived values and registers its types, together with the
 * cache's sidecar type, under fixed names. GetVariants hides whether a resource lists variants,
 * and TemporaryResourcesRetentionSpan turns the configured number of days into a time span.
 */
#include "core_services/Assets/AssetsConfig.h"

#include "core_services/Assets/AssetMetadata.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Assets::Config {

// The result has at least one element: the default variant stands in only when the list is empty
// and is left out otherwise. The pointers refer into this resource, so they must not outlive it or
// a change to `variants`.
std::vector<AssetsResourceVariant*> AssetsResource::GetVariants() {
    std::vector<AssetsResourceVariant*> out;
    if (variants.empty()) {
        out.push_back(&defaultVariant);
    } else {
        for (auto& variant : variants) out.push_back(&variant);
    }
    return out;
}

Engine::TimeSpan AssetsConfigNode::TemporaryResourcesRetentionSpan() {
    // Converted on the first call and kept, so a later change to temporaryResourcesRetention has
    // no effect on this node's span.
    if (!retention_) retention_ = Engine::TimeSpan::FromDays(temporaryResourcesRetention);
    return *retention_;
}

void RegisterAssetsConfigTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<AssetsServerConfig>("Pelmark.Assets.Config.AssetsServerConfig")
        .Field<&AssetsServerConfig::url>("url");
    TypeRegistry::Class<AssetsResourceVariant>("Pelmark.Assets.Config.AssetsResourceVariant")
        .Field<&AssetsResourceVariant::identifier>("identifier")
        .Field<&AssetsResourceVariant::resourceName>("resourceName")
        .Field<&AssetsResourceVariant::requiredVersion>("requiredVersion")
        .Field<&AssetsResourceVariant::serverRelativePath>("serverRelativePath")
        .Field<&AssetsResourceVariant::customServerConfig>("customServerConfig")
        .Field<&AssetsResourceVariant::streamingAssetsPath>("streamingAssetsPath")
        .Field<&AssetsResourceVariant::versionInStreamingAssets>("versionInStreamingAssets");
    TypeRegistry::Class<AssetsResource>("Pelmark.Assets.Config.AssetsResource")
        .Field<&AssetsResource::identifier>("identifier")
        .Field<&AssetsResource::defaultVariant>("defaultVariant")
        .Field<&AssetsResource::variants>("variants");
    TypeRegistry::Class<AssetsConfigNode>("Pelmark.Assets.Config.AssetsConfigNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&AssetsConfigNode::timeout>("timeout")
        .Field<&AssetsConfigNode::temporaryResourcesRetention>("temporaryResourcesRetention")
        .Field<&AssetsConfigNode::serverConfig>("serverConfig")
        .Field<&AssetsConfigNode::resources>("resources");
    // "fileVersion" is also the key that AssetsCache::ReadSidecar requires in the JSON, so the two
    // strings must stay the same.
    TypeRegistry::Class<AssetMetadata>("Pelmark.Assets.AssetMetadata")
        .Field<&AssetMetadata::fileVersion>("fileVersion")
        .Field<&AssetMetadata::mimeType>("mimeType")
        .Field<&AssetMetadata::fileExtension>("fileExtension")
        .Field<&AssetMetadata::fileSize>("fileSize")
        .Field<&AssetMetadata::lastUseTime>("lastUseTime");
}

}  // namespace Pelmark::Assets::Config
