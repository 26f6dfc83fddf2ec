#pragma once
// ConfigNodeExtension: a designer asset that adds to a configuration node of one
// type. A project derives from it, names the node type it extends and merges its
// own values into a node built from the configuration.
//
// Threading: main thread only, like every designer asset.

#include "core_services/config/ConfigNode.h"
#include "engine/data/Resources.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Config {

class ConfigNodeExtension : public Engine::ScriptableObject {
public:
    /// The registered node type this extension adds to.
    virtual const Engine::TypeInfo* ExtendedType() const = 0;
    /// Lays this extension's values over `node` (a node of ExtendedType()).
    virtual void MergeTo(ConfigNode& node) = 0;
};

}  // namespace Pelmark::Config
