#pragma once
// A leaf of a parsed JSON tree: an observable text plus the JSON kind it came
// from. Threading and lifetime as SmartProperty.

#include <memory>
#include <string>

#include "core_services/config/SmartProperty.h"

namespace Pelmark::Serialization::Json {

enum class JsonObjectType { String, Object, Number, Boolean, Array, Null };

class JsonProperty : public SmartProperty<std::string> {
public:
    JsonProperty(std::string value, JsonObjectType type)
        : SmartProperty<std::string>(std::move(value)), objectType_(type), enquoteValue_(type == JsonObjectType::String) {}

    JsonObjectType ObjectType() const { return objectType_; }
    /// Whether the writer puts the value between quotes (true exactly for String leaves).
    bool EnquoteValue() const { return enquoteValue_; }
    void SetObjectType(JsonObjectType type) {
        objectType_ = type;
        enquoteValue_ = type == JsonObjectType::String;
    }

private:
    JsonObjectType objectType_;
    bool enquoteValue_;
};

}  // namespace Pelmark::Serialization::Json
