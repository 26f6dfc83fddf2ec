#pragma once
// Markers, contracts and the parse failure of the framework JSON.
//
// Record types describe their fields through the engine's type registry; the
// JSON reads these field markers (free-form names given at registration):
//   "SerializeToJson"          include a non-public field (or a public "NonSerialized" one)
//   "DontSerializeToJson"      exclude the field
//   "SerializeToJsonAsString"  write a scalar between quotes (enum: its member name)
//   "SerializeField"           the engine's serialized-field marker (non-public fields)
//   "NonSerialized"            the standard not-serialized marker (public fields)
//   "GenericObject"            the value lives in the root record's generic data (GenericData.h)
// The alias given at registration is the field's SerializeToJsonAs key.

#include <memory>
#include <stdexcept>
#include <string>

namespace Pelmark {
class PropertyTree;
}

namespace Pelmark::Serialization::Json {

namespace Markers {
inline constexpr const char* kSerializeToJson = "SerializeToJson";
inline constexpr const char* kDontSerializeToJson = "DontSerializeToJson";
inline constexpr const char* kSerializeToJsonAsString = "SerializeToJsonAsString";
inline constexpr const char* kSerializeField = "SerializeField";
inline constexpr const char* kNonSerialized = "NonSerialized";
}  // namespace Markers

/// Type attributes (TypeRegistry::Class<T>(...).Attribute(...)).
struct EncodeInstanceTypeToJson {};   ///< write "core_InstanceType" with the record
struct SerializeToJsonAsString {};    ///< on an enumeration: write member names
struct FlagsEnum {};                  ///< on an enumeration: any integer is a valid value

/// The failure of the JSON parser; the message says where and why.
class InvalidJsonFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A record that writes and reads itself through a tree.
class ICustomJsonSerialization {
public:
    virtual ~ICustomJsonSerialization() = default;
    virtual std::shared_ptr<PropertyTree> Serialize() const = 0;
    virtual void Deserialize(const PropertyTree& tree) = 0;
};

/// A record told when the reader has filled it.
class IDeserializationCallback {
public:
    virtual ~IDeserializationCallback() = default;
    virtual void OnDeserialization(const void* sender) = 0;
};

}  // namespace Pelmark::Serialization::Json
