#pragma once
// ConfigNode: the base of every typed configuration node. A node is built from
// the subtree under its top-level key (Key()) by the framework JSON and is
// refreshed in place when a patch updates that subtree, after which
// UpdatedExternally is raised.
//
// Nodes are plain shared objects (not engine assets): the configuration keeps
// them weakly, so a node nobody holds is rebuilt on the next request.
// Threading: main thread only.

#include <string>

#include "core_services/serialization/JsonTypes.h"
#include "engine/core/Event.h"

namespace Pelmark::Config {

class ConfigNode : public Serialization::Json::IDeserializationCallback {
public:
    ~ConfigNode() override = default;

    /// Raised after the node's fields were refreshed from an updated configuration.
    Engine::Event<> UpdatedExternally;
    Engine::Event<> ContainerUpdated;

    /// Called by the configuration after it refreshed the node's fields.
    virtual void NotifyUpdatedExternally() {
        OnContentExternallyUpdated();
        UpdatedExternally.Invoke();
    }
    /// The node's top-level configuration key.
    virtual std::string Key() const = 0;
    virtual bool SupportsCache() const { return true; }
    virtual bool SupportsGoogleSheets() const { return false; }
    virtual void OnWillSerialize() {}
    void OnDeserialization(const void* /*sender*/) override {}
    virtual bool IsValid() const { return true; }
    virtual bool Validate() { return false; }
    virtual void OnOwnerContainerUpdated() {}
    virtual void OnContentExternallyUpdated() {}
    virtual bool WantsExternalUpdates() const { return true; }
};

}  // namespace Pelmark::Config
