// The writing half of Json: values to compact JSON text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core_services/logging/Log.h"
#include "core_services/serialization/GenericData.h"
#include "core_services/serialization/Json.h"
#include "engine/core/Object.h"
#include "engine/math/DateTime.h"

namespace Pelmark::Serialization::Json {
namespace {

using Engine::ValueKind;
using Engine::ValueType;

// Pads to two places: 7 gives "07" and 12 gives "12".
std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Builds year-month-day, a "T", then hour:minute:second, with no fraction and no offset. The year
// is padded on the left to four digits, so 33 becomes "0033", which keeps the text at a fixed
// width for years up to 9999.
std::string DateText(const Engine::DateTime& d) {
    std::string year = std::to_string(d.Year());
    while (year.size() < 4) year.insert(year.begin(), '0');
    return year + "-" + TwoDigits(d.Month()) + "-" + TwoDigits(d.Day()) + "T" + TwoDigits(d.Hour()) + ":" +
           TwoDigits(d.Minute()) + ":" + TwoDigits(d.Second());
}

// A PropertyTree is registered with the Record kind, yet it stands for JSON that already has its
// own structure. Value, InPlaceNamed and SerializeValue ask this first so that it is written as
// that JSON and not field by field.
bool IsPropertyTree(const ValueType& type) { return type.kind == ValueKind::Record && type.target == typeid(PropertyTree); }

// Appends one value to a caller's string, which must outlive the writer. Root starts a record and
// looks for a generic data provider; Record walks the fields and hands each to Value or Generic;
// Value calls itself for elements and goes back to Record for nested records. path_ and
// openObjects_ act as stacks: each push is matched by a pop once the nested value is written,
// since Generic and Reference rely on their exact content.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    void Key(std::string_view key) {
        if (key.find('"') != std::string_view::npos) out_.append(key);
        else {
            out_.push_back('"');
            out_.append(key);
            out_.push_back('"');
        }
        out_.push_back(':');
    }

    void Quoted(std::string_view text) {
        out_.push_back('"');
        JsonUtility::AppendEscaped(out_, text);
        out_.push_back('"');
    }

    // Takes text that is already valid JSON when bare, such as 5 or true. With asString set it
    // becomes a JSON string, "5" or "true".
    void Scalar(const std::string& text, bool asString) {
        if (asString) Quoted(text);
        else out_ += text;
    }

    // Writes exactly one JSON value for the address. A case that succeeds returns; a case that
    // breaks must not have appended anything, because the code after the switch reports the value
    // and writes null in its place. The address must point to a value of the described type, as it
    // is cast without a check.
    void Value(const void* address, const ValueType& type, const Engine::FieldInfo* field, std::string_view key) {
        // The field is null for map entries and list elements, so a marker on a container field
        // does not reach its elements. An optional passes its field on, so the marker still
        // applies to the contained value.
        const bool asString = field && field->HasMarker(Markers::kSerializeToJsonAsString);
        switch (type.kind) {
            case ValueKind::String: Quoted(*static_cast<const std::string*>(address)); return;
            case ValueKind::Enum: {
                const int64_t number = type.getEnum(address);
                const Engine::TypeInfo* enumType = type.TargetType();
                // Either the field's marker or the enum type's own attribute asks for the name.
                const bool byName = asString || (enumType && enumType->GetOwnAttribute<SerializeToJsonAsString>());
                const std::string* name = enumType ? enumType->EnumName(number) : nullptr;
                // A number with no matching name, such as a combination of flags, falls back to
                // the bare number, even when the name was asked for.
                if (byName && name) Quoted(*name);
                else out_ += std::to_string(number);
                return;
            }
            case ValueKind::Bool: Scalar(*static_cast<const bool*>(address) ? "true" : "false", asString); return;
            case ValueKind::Char: {
                // Characters are written as their code, so 'A' becomes 65. The cast to unsigned
                // char keeps 8-bit codes in 0 to 255: the byte 0xE9 gives 233 and not -23 on
                // platforms where char is signed.
                const unsigned code = type.bits == 8 ? static_cast<unsigned char>(*static_cast<const char*>(address))
                                                     : static_cast<unsigned>(*static_cast<const char16_t*>(address));
                Scalar(std::to_string(code), asString);
                return;
            }
            case ValueKind::Integer: Scalar(IntegerText(address, type), asString); return;
            case ValueKind::Float:
                Scalar(type.bits == 32 ? JsonUtility::FormatFloat(*static_cast<const float*>(address))
                                       : JsonUtility::FormatDouble(*static_cast<const double*>(address)),
                       asString);
                return;
            case ValueKind::DateTime: Quoted(DateText(*static_cast<const Engine::DateTime*>(address))); return;
            case ValueKind::Optional:
                if (!type.hasValue(address)) out_ += "null";
                else if (const void* inner = OptionalValue(address)) Value(inner, *type.element, field, key);
                else break;
                return;
            case ValueKind::Map: {
                out_.push_back('{');
                bool first = true;
                void* map = const_cast<void*>(address);  // entry() only finds: every key listed exists
                for (const std::string& k : type.keys(address)) {
                    if (!first) out_.push_back(',');
                    first = false;
                    Quoted(k);
                    out_.push_back(':');
                    // The entry's key joins the path, so a generic field inside an entry gets a
                    // path of its own.
                    path_.push_back(k);
                    Value(type.entry(map, k), *type.element, nullptr, k);
                    path_.pop_back();
                }
                out_.push_back('}');
                return;
            }
            case ValueKind::List: {
                out_.push_back('[');
                const std::size_t count = type.size(address);
                // A list type without element access cannot be walked. A non-empty one is reported
                // and comes out as [], because the loop below also tests type.at.
                if (count && !type.at) {
                    Log::Error("Unable to parse object of type " + type.cppName + " with key " + std::string(key));
                }
                for (std::size_t i = 0; type.at && i < count; ++i) {
                    if (i) out_.push_back(',');
                    // Elements are known by index in the path: field "payload" of the third
                    // element of "items" is at "items/2/payload".
                    path_.push_back(std::to_string(i));
                    Value(type.at(const_cast<void*>(address), i), *type.element, nullptr, {});
                    path_.pop_back();
                }
                out_.push_back(']');
                return;
            }
            case ValueKind::Record: {
                if (IsPropertyTree(type)) {
                    JsonParser::AppendJson(out_, *static_cast<const PropertyTree*>(address));
                    return;
                }
                // A record whose type is not registered has no known fields, so it ends in the
                // report and null below.
                if (const Engine::TypeInfo* record = type.TargetType()) {
                    Record(address, *record);
                    return;
                }
                break;
            }
            case ValueKind::ObjectRef:
                // On false nothing has been appended yet, so the report below adds the only null.
                if (Reference(address, type, key)) return;
                break;
            case ValueKind::Vector2:
            case ValueKind::Vector3:
            case ValueKind::Vector4:
            case ValueKind::Quaternion:
            case ValueKind::Color:
            case ValueKind::Rect: MathRecord(address, type.kind); return;
            default: break;
        }
        // No JSON form: reported, and written as null so that the text stays valid.
        Log::ErrorFormat("Unable to parse object {0} of type {1} with key {2}", "(value)", type.cppName, std::string(key));
        out_ += "null";
    }

    /// An engine object reference: "null" when it holds no live object, else the record
    /// form of the object's own type, named when the declared type is abstract or an
    /// interface. False when the object has no registered record form, or is already
    /// being written further up (a cycle).
    bool Reference(const void* address, const ValueType& type, std::string_view key) {
        // A reference type without an accessor is treated like an empty reference.
        Engine::Object* object = type.getRef ? type.getRef(address) : nullptr;
        if (!object) {
            out_ += "null";
            return true;
        }
        const Engine::TypeInfo* declared = type.TargetType();
        // The object's own registered type is preferred, so the fields of a derived type are
        // written too. The declared type serves only when the object's type is not registered.
        const Engine::TypeInfo* actual = Engine::TypeRegistry::TypeOf(*object);
        if (!actual) actual = declared;
        if (!actual || !actual->fromObject) return false;
        // Only objects still being written count, so the same object may appear twice side by side
        // and is written in full each time. Without this test two objects that refer to each other
        // would recurse without end.
        for (const Engine::Object* open : openObjects_)
            if (open == object) {
                // The cycle is reported here and null is written here. The result is true because
                // the value is complete; false would make Value report it again and append a
                // second null.
                Log::ErrorFormat("Unable to parse object {0} of type {1} with key {2}", object->name(), actual->fullName,
                                 std::string(key));
                out_ += "null";
                return true;
            }
        // A reader cannot create an abstract type or an interface from the declaration alone, so
        // the text has to name the concrete type.
        const bool nameType = declared && (declared->isAbstract || declared->category == Engine::TypeCategory::Interface);
        openObjects_.push_back(object);
        // fromObject turns the engine object pointer into the record address that the type's field
        // access expects.
        Record(actual->fromObject(object), *actual, nameType);
        openObjects_.pop_back();
        return true;
    }

    // Writes either the type's custom form or an object with its serializable fields. nameType
    // forces the type name in; the type's own attribute can ask for it as well.
    void Record(const void* address, const Engine::TypeInfo& type, bool nameType = false) {
        // A type with custom serialization supplies the whole value. Its tree replaces the braces,
        // the fields and also the type name, even when nameType is set; a null tree becomes null.
        if (const auto* custom = static_cast<const ICustomJsonSerialization*>(
                type.CastTo(const_cast<void*>(address), Engine::TypeRegistry::Get<ICustomJsonSerialization>()))) {
            auto tree = custom->Serialize();
            if (tree) JsonParser::AppendJson(out_, *tree);
            else out_ += "null";
            return;
        }
        out_.push_back('{');
        bool first = true;
        // The type name comes before all fields, and clearing first makes the next field start
        // with a comma.
        if (nameType || type.GetAttribute<EncodeInstanceTypeToJson>()) {
            Quoted("core_InstanceType");
            out_.push_back(':');
            Quoted(type.fullName);
            first = false;
        }
        type.ForEachField(const_cast<void*>(address), [&](const Engine::FieldInfo& field, void* fieldAddress) {
            // Skipped fields return before first is touched, so they leave no stray comma behind.
            if (!JsonUtility::IsSerializable(field)) return;
            if (!first) out_.push_back(',');
            first = false;
            Key(field.Key());
            // The key is pushed before either branch because Generic builds its path from path_,
            // including the field's own key.
            path_.push_back(field.Key());
            if (field.HasMarker(Markers::kGenericObject)) Generic(fieldAddress, *field.type, field);
            else Value(fieldAddress, *field.type, &field, field.Key());
            path_.pop_back();
        });
        out_.push_back('}');
    }

    /// Writes a root record: its generic data go to the record itself when it keeps them.
    void Root(const void* address, const Engine::TypeInfo& type) {
        // Only the root is asked for a provider. Generic fields at any depth below it store their
        // data there, under paths that start at the root.
        provider_ = static_cast<IGenericDataProvider*>(
            type.CastTo(const_cast<void*>(address), Engine::TypeRegistry::Get<IGenericDataProvider>()));
        // The fields must be written before the provider is updated, since Generic changes the
        // provider's trees during this walk. Serializing can therefore modify the record, although
        // its address is passed as const.
        Record(address, type);
        if (!provider_) return;
        if (changed_) provider_->MarkDirty();
        provider_->UpdateIfDirty();
    }

    /// A field marked GenericObject: into the provider at its path (the text holds the
    /// path), or in place with its type named when there is no provider.
    void Generic(const void* address, const ValueType& type, const Engine::FieldInfo& field) {
        if (!provider_) {
            InPlaceNamed(address, type, field);
            return;
        }
        std::string path;
        // Joins the keys with slashes and without a leading one: "items", "2", "payload" gives
        // "items/2/payload".
        for (const std::string& part : path_) path += (path.empty() ? "" : "/") + part;
        // Only optionals and references can be empty; any other kind counts as having a value.
        const bool hasValue = type.kind == ValueKind::Optional   ? type.hasValue(address)
                              : type.kind == ValueKind::ObjectRef ? type.getRef && type.getRef(address)
                                                                  : true;
        if (!hasValue) {
            out_ += "null";
            // Looks before it creates: with nothing stored, no parent node is made and the
            // provider is not marked as changed.
            if (provider_->GetGenericData(path)) {
                const auto slash = path.rfind('/');
                // Removal goes through the parent node. "items/2/payload" removes "payload" from
                // "items/2", while a path without a slash is removed from the node at the empty
                // path.
                PropertyTree& parent = provider_->GetOrCreateGenericData(
                    slash == std::string::npos ? std::string_view{} : std::string_view(path).substr(0, slash));
                parent.RemovePropertyTree(slash == std::string::npos ? path : path.substr(slash + 1));
                changed_ = true;
            }
            return;
        }
        std::string value;
        // A separate writer collects the value's text. It has no provider, so generic fields
        // nested inside are written in place with this value and not as paths of their own.
        Writer inner(value);
        inner.InPlaceNamed(address, type, field);
        // The text may be a bare scalar, so it is wrapped as the single property of an object
        // before parsing. The result is then looked up under the same name, as a leaf or as a
        // branch.
        auto wrapped = JsonParser::ParseJsonToPropertyTree("{\"" + std::string(kGenericInstanceValue) + "\":" + value + "}");
        PropertyTree& node = provider_->GetOrCreateGenericData(path);
        // Clears what an earlier write left, so that an old branch cannot remain beside a new
        // leaf.
        node = PropertyTree();
        node.SetProperty(kGenericInstanceType, TypeName(address, type), JsonObjectType::String);
        // A scalar keeps its JSON type along with its text, so the number 5 does not turn into the
        // string "5".
        if (const auto* leaf = wrapped->FindLeaf(kGenericInstanceValue)) node.SetProperty(kGenericInstanceValue, leaf->Value(), leaf->Type());
        else if (auto branch = wrapped->FindBranchPtr(kGenericInstanceValue)) node.SetPropertyTree(kGenericInstanceValue, branch);
        changed_ = true;
        Quoted(path);
    }

    /// A value in place; a record names its type.
    void InPlaceNamed(const void* address, const ValueType& type, const Engine::FieldInfo& field) {
        // Only registered records are forced to name their type here. A property tree has no
        // fields to name, and other kinds go through Value with its usual rules.
        if (type.kind == ValueKind::Record && !IsPropertyTree(type))
            if (const Engine::TypeInfo* record = type.TargetType()) {
                Record(address, *record, true);
                return;
            }
        Value(address, type, &field, field.Key());
    }

    // Goes from the most exact name to the least: the registered type of the referenced object,
    // the element of an optional, the registered target type, then the plain C++ type name.
    static std::string TypeName(const void* address, const ValueType& type) {
        if (type.kind == ValueKind::ObjectRef && type.getRef)
            if (Engine::Object* object = type.getRef(address))
                if (const Engine::TypeInfo* actual = Engine::TypeRegistry::TypeOf(*object)) return actual->fullName;
        if (type.kind == ValueKind::Optional && type.element) return TypeName(address, *type.element);
        if (const Engine::TypeInfo* info = type.TargetType()) return info->fullName;
        return type.cppName;
    }

    /// A math value as the record of its float fields.
    void MathRecord(const void* address, ValueKind kind) {
        out_.push_back('{');
        bool first = true;
        for (const auto& f : JsonUtility::MathFields(kind)) {
            if (!first) out_.push_back(',');
            first = false;
            Key(f.name);
            out_ += JsonUtility::FormatFloat(*f.at(const_cast<void*>(address)));
        }
        out_.push_back('}');
    }

private:
    // The pointer type must match the stored width and sign, or bytes beside the value would be
    // read. Widths other than 8, 16 and 32 are read as 64 bits. The 8-bit values are promoted to
    // int by std::to_string, so they come out as numbers and not as characters.
    static std::string IntegerText(const void* address, const ValueType& type) {
        if (type.isSigned) {
            switch (type.bits) {
                case 8: return std::to_string(*static_cast<const int8_t*>(address));
                case 16: return std::to_string(*static_cast<const int16_t*>(address));
                case 32: return std::to_string(*static_cast<const int32_t*>(address));
                default: return std::to_string(*static_cast<const int64_t*>(address));
            }
        }
        switch (type.bits) {
            case 8: return std::to_string(*static_cast<const uint8_t*>(address));
            case 16: return std::to_string(*static_cast<const uint16_t*>(address));
            case 32: return std::to_string(*static_cast<const uint32_t*>(address));
            default: return std::to_string(*static_cast<const uint64_t*>(address));
        }
    }
    /// The contained value of an engaged optional. The registry offers no accessor for
    /// it (emplace would reset the value), so this relies on std::optional keeping its
    /// value at its own address, which is checked once.
    static const void* OptionalValue(const void* address) {
        static const bool valueFirst = [] {
            std::optional<std::int64_t> probe(1);
            return static_cast<const void*>(&*probe) == static_cast<const void*>(&probe);
        }();
        // A null result makes Value report the optional and write null, so no wrong address is
        // read where the layout differs.
        return valueFirst ? address : nullptr;
    }

    std::string& out_;
    IGenericDataProvider* provider_ = nullptr;  // the root record's generic data, when it keeps them
    std::vector<std::string> path_;             // keys from the root record to the value being written
    bool changed_ = false;                      // generic data were written or removed
    std::vector<const Engine::Object*> openObjects_;  // referenced objects being written, outermost first
};

}  // namespace

std::string Json::SerializeValue(const void* address, const Engine::ValueType& type, bool prettyPrint) {
    std::string out;
    // Registered records go through Root, which gives them a provider for generic data. Everything
    // else, property trees included, goes straight to Value, where generic fields are written in
    // place.
    const Engine::TypeInfo* record = type.kind == ValueKind::Record && !IsPropertyTree(type) ? type.TargetType() : nullptr;
    if (record) Writer(out).Root(address, *record);
    else Writer(out).Value(address, type, nullptr, {});
    return prettyPrint ? JsonUtility::PrettyPrintJson(out) : out;
}

std::string Json::SerializeRecord(const void* address, const Engine::TypeInfo& type, bool prettyPrint) {
    std::string out;
    Writer(out).Root(address, type);
    return prettyPrint ? JsonUtility::PrettyPrintJson(out) : out;
}

std::string Json::GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint) {
    std::string out = JsonParser::GetJsonFromPropertyTree(tree);
    return prettyPrint ? JsonUtility::PrettyPrintJson(out) : out;
}

}  // namespace Pelmark::Serialization::Json
