// The reading half of Json: trees to records.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/serialization/GenericData.h"
#include "core_services/serialization/Json.h"
#include "core_services/serialization/JsonProperty.h"
#include "core_services/utility/ReflectionUtility.h"
#include "core_services/utility/Utf8.h"
#include "engine/core/Object.h"
#include "engine/data/Resources.h"
#include "engine/math/DateTime.h"

namespace Pelmark::Serialization::Json {
namespace {

using Engine::ValueKind;
using Engine::ValueType;

/// The serializable fields of a record type with the base steps that reach each.
struct TypeFields {
    // The number of steps from the type up to the base that declares the field: 0 for the type
    // itself, 1 for its direct base. FieldAddress needs it because the accessor of an inherited
    // field expects the address of that base.
    struct Entry {
        const Engine::FieldInfo* field;
        int depth;
    };
    // The two maps hold positions in this vector rather than pointers, since it may reallocate
    // while it is being filled.
    std::vector<Entry> fields;
    std::unordered_map<std::string, std::size_t> byName, byAlias;
};

// Builds the lookup table for a type on first use and hands out the same one afterwards. The
// reference stays good after the lock is released: entries are not erased, and the unique_ptr
// keeps each table in place when the map rehashes. The cache keeps pointers to the type and to its
// fields, so neither may move or be destroyed while reading goes on.
const TypeFields& FieldsOf(const Engine::TypeInfo& type) {
    static std::mutex mutex;
    static std::unordered_map<const Engine::TypeInfo*, std::unique_ptr<TypeFields>> cache;
    std::lock_guard lock(mutex);
    auto& slot = cache[&type];
    if (!slot) {
        slot = std::make_unique<TypeFields>();
        int depth = 0;
        // The walk runs from the most derived type to its bases, and try_emplace keeps the first
        // entry under a name. When a type and its base both declare "id", the key "id" therefore
        // reaches the derived field.
        for (const Engine::TypeInfo* t = &type; t; t = t->base, ++depth)
            for (const auto& f : t->fields) {
                if (!JsonUtility::IsSerializable(f)) continue;
                const std::size_t at = slot->fields.size();
                slot->fields.push_back({&f, depth});
                slot->byName.try_emplace(f.name, at);
                if (!f.alias.empty()) slot->byAlias.try_emplace(f.alias, at);
            }
    }
    return *slot;
}

// Moves the address up one base at a time before asking the field for its own address, because a
// base may lie at another offset than the derived object. A base step without a conversion gives
// null, which callers take as a field to skip.
void* FieldAddress(const Engine::TypeInfo& type, void* address, const TypeFields::Entry& entry) {
    const Engine::TypeInfo* t = &type;
    for (int i = 0; i < entry.depth && t && address; ++i) {
        address = t->toBase ? t->toBase(address) : nullptr;
        t = t->base;
    }
    return address ? entry.field->address(address) : nullptr;
}

// Names are tried before aliases over the whole chain of bases, so a field's real name wins even
// against an alias declared by a more derived type. Null means the key belongs to no serializable
// field, and Record then ignores it.
const TypeFields::Entry* FindEntry(const TypeFields& fields, const std::string& key) {
    if (auto it = fields.byName.find(key); it != fields.byName.end()) return &fields.fields[it->second];
    if (auto it = fields.byAlias.find(key); it != fields.byAlias.end()) return &fields.fields[it->second];
    return nullptr;
}

// A tree-valued field has the kind Record as well, so BranchInto has to ask this before it treats
// the value as a record with fields.
bool IsPropertyTree(const ValueType& type) { return type.kind == ValueKind::Record && type.target == typeid(PropertyTree); }

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads the whole text as a decimal integer of exactly the type I. The value is written only on
// success, so a failure leaves the target alone. "300" for uint8_t fails as out of range, "-1"
// fails for unsigned types, and "3.0" fails because characters remain after the 3.
template <typename I>
bool ParseInteger(std::string_view text, void* address) {
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    I value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    *static_cast<I*>(address) = value;
    return true;
}

// Also used as the test for a numeric key, so its result has to be checked before `out` is used:
// for "12ab" it returns false although `out` already holds 12.
bool ParseInt64(std::string_view text, int64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The names of the non-finite values are matched without regard to case; other text must be
// consumed completely by from_chars. A number outside the range of F, such as 1e999 for a double,
// is refused rather than turned into infinity.
template <typename F>
bool ParseFloating(std::string_view text, void* address) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const std::string lower = Lower(text);
    F value{};
    if (lower == "nan") value = std::numeric_limits<F>::quiet_NaN();
    else if (lower == "infinity") value = std::numeric_limits<F>::infinity();
    else if (lower == "-infinity") value = -std::numeric_limits<F>::infinity();
    else {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    }
    *static_cast<F*>(address) = value;
    return true;
}

/// "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss" with an optional fraction and "Z" (a blank may stand for "T").
bool ParseDate(std::string_view text, Engine::DateTime& out) {
    // Reads exactly `length` digits at a fixed position. The bounds check comes first, so a text
    // that is too short fails without being read past its end.
    const auto number = [&](std::size_t at, std::size_t length, int& value) {
        if (at + length > text.size()) return false;
        value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The order of the tests matters: the size is known to be at least 10 before positions 4 and 7
    // are read. Hours, minutes and seconds stay 0 when the text ends after the date.
    if (!number(0, 4, y) || text.size() < 10 || text[4] != '-' || !number(5, 2, mo) || text[7] != '-' || !number(8, 2, d))
        return false;
    std::size_t at = 10;
    std::int64_t fractionTicks = 0;
    bool utc = false;
    if (at < text.size()) {
        // The time takes nine characters from `at`: the separator and "HH:mm:ss". With `at` at 10,
        // the colons are expected at 13 and 16, and the text must have at least 19 characters.
        if ((text[at] != 'T' && text[at] != ' ') || !number(at + 1, 2, h) || text.size() < at + 9 ||
            text[at + 3] != ':' || !number(at + 4, 2, mi) || text[at + 6] != ':' || !number(at + 7, 2, s))
            return false;
        at += 9;
        if (at < text.size() && text[at] == '.') {
            std::int64_t scale = Engine::TimeSpan::TicksPerSecond;
            ++at;
            const std::size_t digitsStart = at;
            // Each digit is worth a tenth of the one before. With ten million ticks to the second,
            // ".25" adds 2 * 1000000 and 5 * 100000, which makes 2500000 ticks. Once the scale has
            // reached 0, further digits are accepted but add nothing.
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                scale /= 10;
                fractionTicks += (text[at] - '0') * scale;
                ++at;
            }
            if (at == digitsStart) return false;
        }
        if (at < text.size() && text[at] == 'Z') {
            utc = true;
            ++at;
        }
        // Anything left over fails the parse, including a numeric offset such as "+02:00"; "Z" is
        // the one zone mark understood.
        if (at != text.size()) return false;
    }
    // The milliseconds are passed as 0 and the fraction is added as ticks afterwards, so that
    // digits finer than a millisecond are kept. An empty result fails the parse before `out` is
    // touched.
    auto date = Engine::DateTime::FromParts(y, mo, d, h, mi, s, 0,
                                            utc ? Engine::DateTimeKind::Utc : Engine::DateTimeKind::Unspecified);
    if (!date) return false;
    out = date->AddTicks(fractionTicks);
    return true;
}

// Carries out one read by mutual recursion: Record matches keys to fields and hands leaves to
// LeafInto and branches to BranchInto, which comes back to Record for nested records. The `fresh`
// flag passed down separates building a new value, where nested values are reset first, from
// refreshing an existing one, where what the tree does not mention is mostly kept. The provider
// belongs to the root, and nested records use the same one.
class Reader {
public:
    /// Parses a leaf's text into the value; false when the text does not fit the type.
    bool Leaf(const std::string& text, JsonObjectType kind, const ValueType& type, void* address) {
        // An unquoted null resets a value of whatever kind, or leaves it alone when its type has
        // no reset; both count as success. The quoted text "null" is kept as text for a plain
        // string field, but is treated as null for the other kinds.
        if (text == "null" && (kind != JsonObjectType::String || type.kind != ValueKind::String)) {
            if (type.reset) type.reset(address);
            return true;
        }
        switch (type.kind) {
            case ValueKind::Bool: {
                const std::string lower = Lower(text);
                if (lower != "true" && lower != "false") return false;
                *static_cast<bool*>(address) = lower == "true";
                return true;
            }
            case ValueKind::Char: {
                const auto d = text.empty() ? Utility::Utf8::Decoded{} : Utility::Utf8::DecodeAt(text, 0);
                std::int64_t code = -1;
                // A text that is exactly one character stands for that character, and longer text
                // is tried as a numeric code. "A" and "65" both give 'A', while "5" gives the
                // digit character with code 53, not code 5.
                if (d.valid && d.length == text.size()) code = d.codePoint;
                else if (!ParseInt64(text, code)) return false;
                // The value must fit one unit of the target, so a character above U+FFFF is
                // refused for a 16-bit field instead of being cut into half a surrogate pair.
                const std::int64_t limit = type.bits == 8 ? 0xFF : 0xFFFF;
                if (code < 0 || code > limit) return false;
                if (type.bits == 8) *static_cast<char*>(address) = static_cast<char>(code);
                else *static_cast<char16_t*>(address) = static_cast<char16_t>(code);
                return true;
            }
            case ValueKind::Integer:
                // Size and sign pick the instantiation, because ParseInteger writes through a
                // pointer of exactly that type; a wrong width would overwrite neighbouring fields
                // or leave bytes unset.
                if (type.isSigned) {
                    switch (type.bits) {
                        case 8: return ParseInteger<int8_t>(text, address);
                        case 16: return ParseInteger<int16_t>(text, address);
                        case 32: return ParseInteger<int32_t>(text, address);
                        default: return ParseInteger<int64_t>(text, address);
                    }
                }
                switch (type.bits) {
                    case 8: return ParseInteger<uint8_t>(text, address);
                    case 16: return ParseInteger<uint16_t>(text, address);
                    case 32: return ParseInteger<uint32_t>(text, address);
                    default: return ParseInteger<uint64_t>(text, address);
                }
            case ValueKind::Float:
                return type.bits == 32 ? ParseFloating<float>(text, address) : ParseFloating<double>(text, address);
            case ValueKind::String: *static_cast<std::string*>(address) = text; return true;
            case ValueKind::Enum: {
                const Engine::TypeInfo* enumType = type.TargetType();
                std::int64_t number = 0;
                if (ParseInt64(text, number)) {
                    // A number without a name in the enum is accepted only for flags enums, where
                    // a combination such as 1 | 4 = 5 need not have a name of its own, or when
                    // there is no type information to check against.
                    if (!enumType || enumType->EnumName(number) || enumType->GetOwnAttribute<FlagsEnum>()) {
                        type.setEnum(address, number);
                        return true;
                    }
                    return false;
                }
                if (!enumType) return false;
                // Text that is not a number has to be the name of a value. An unknown name fails
                // before setEnum is called.
                if (auto value = enumType->EnumValue(text)) {
                    type.setEnum(address, *value);
                    return true;
                }
                return false;
            }
            case ValueKind::DateTime: {
                Engine::DateTime date;
                if (!ParseDate(text, date)) return false;
                *static_cast<Engine::DateTime*>(address) = date;
                return true;
            }
            case ValueKind::Optional: {
                if (text == "null") {
                    if (type.reset) type.reset(address);
                    return true;
                }
                // The inner value must exist before there is an address to parse into, so it is
                // created first. When the text does not fit, the optional is reset rather than
                // left holding the value just created for the attempt.
                void* inner = type.emplace(address);
                if (Leaf(text, kind, *type.element, inner)) return true;
                if (type.reset) type.reset(address);
                return false;
            }
            // Kinds made of several parts, such as records, lists, maps and vectors, cannot be
            // filled from a single text. Apart from null, handled above, such a leaf ends as an
            // error logged by LeafInto.
            default: return false;
        }
    }

    // A leaf that does not fit is logged and reading goes on, so one bad value does not stop the
    // rest of the record from being filled.
    void LeafInto(const std::string& label, const PropertyTree::Leaf& leaf, const ValueType& type, void* address) {
        if (Leaf(leaf.Value(), leaf.Type(), type, address)) return;
        // The value stays as it was: a fresh record keeps its declared default.
        Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", label, leaf.Value());
    }

    /// Fills the value at `address` from a branch. `fresh`: the value starts from its default.
    void BranchInto(const std::string& label, const PropertyTree& tree, const ValueType& type, void* address, bool fresh) {
        switch (type.kind) {
            case ValueKind::Record: {
                // A field that is itself a tree takes over the whole branch, with no matching of
                // keys to fields.
                if (IsPropertyTree(type)) {
                    *static_cast<PropertyTree*>(address) = tree;
                    return;
                }
                const Engine::TypeInfo* record = type.TargetType();
                if (!record) break;
                // Fields missing from the branch then have their defaults in a new value. In a
                // refresh the reset is left out, so they keep what they held.
                if (fresh && type.reset) type.reset(address);
                Record(tree, *record, address, fresh);
                return;
            }
            case ValueKind::List: {
                if (type.fixedSize) {
                    FixedArray(tree, type, address, fresh);
                    return;
                }
                if (!type.resize || !type.at) break;
                // A new list starts empty, so its length comes from the tree alone. In a refresh
                // the old elements stay and are overwritten by index; the list can grow but does
                // not shrink when the tree brings fewer elements.
                if (fresh) type.resize(address, 0);
                Members(tree, [&](const std::string& key, const PropertyTree::Leaf* leaf, const PropertyTree* branch) {
                    std::size_t index = type.size(address);
                    std::int64_t parsed = 0;
                    // The key is the index. Keys "0" and "2" give a list of three, with element 1
                    // as resize made it. A key that is no number, is negative, or is 16777216 or
                    // more goes to the end instead, so that a single huge key cannot force an
                    // enormous allocation.
                    if (ParseInt64(key, parsed) && parsed >= 0 && parsed < (1 << 24)) index = static_cast<std::size_t>(parsed);
                    const bool added = index >= type.size(address);
                    // The list has to grow before the element's address is taken, since growing
                    // may move the elements.
                    if (added) type.resize(address, index + 1);
                    void* element = type.at(address, index);
                    const std::string elementLabel = "array[" + std::to_string(index) + "]";
                    if (leaf) LeafInto(elementLabel, *leaf, *type.element, element);
                    else BranchInto(elementLabel, *branch, *type.element, element, fresh || added);
                });
                return;
            }
            case ValueKind::Map: {
                // In a refresh the map is not reset, so entries whose keys the tree does not
                // mention remain.
                if (fresh && type.reset) type.reset(address);
                for (const PropertyTree::Leaf& leaf : tree.Leaves())
                    LeafInto("value", leaf, *type.element, type.entry(address, leaf.Key()));
                // Entries read from branches are passed on as fresh even in a refresh: an existing
                // record under such a key starts again from its defaults instead of being merged
                // with the branch.
                for (const PropertyTree::Branch& branch : tree.Branches())
                    if (branch.Tree())
                        BranchInto("value", *branch.Tree(), *type.element, type.entry(address, branch.Key()), true);
                return;
            }
            case ValueKind::Optional: {
                // As in the map, the content is read as fresh, so a refresh replaces an optional
                // record as a whole rather than merging into it.
                void* inner = type.emplace(address);
                BranchInto(label, tree, *type.element, inner, true);
                return;
            }
            case ValueKind::ObjectRef:
                // When no object can be made or assigned, control leaves the switch and the
                // mismatch is logged below.
                if (Reference(tree, type, address)) return;
                break;
            case ValueKind::Vector2:
            case ValueKind::Vector3:
            case ValueKind::Vector4:
            case ValueKind::Quaternion:
            case ValueKind::Color:
            case ValueKind::Rect: {
                // A plain record of float fields: keys naming no field are ignored,
                // missing ones keep the value's default.
                if (fresh && type.reset) type.reset(address);
                const auto fields = JsonUtility::MathFields(type.kind);
                for (const PropertyTree::Leaf& leaf : tree.Leaves()) {
                    for (const auto& f : fields)
                        if (leaf.Key() == f.name) LeafInto(f.name, leaf, Engine::ValueTypeOf<float>(), f.at(address));
                }
                // A branch cannot fill a float, so one whose key names a component is reported;
                // branches with other keys are ignored just like leaves.
                for (const PropertyTree::Branch& branch : tree.Branches()) {
                    if (!branch.Tree()) continue;
                    for (const auto& f : fields)
                        if (branch.Key() == f.name)
                            Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", f.name,
                                             JsonParser::GetJsonFromPropertyTree(*branch.Tree()));
                }
                return;
            }
            default: break;
        }
        // Reached when the declared kind cannot take a branch at all, or its type lacks the
        // operations needed for it. The target is left as it was, and just the message depends on
        // the case.
        if (!fresh && tree.HasSequentialLayout()) {
            // A refresh that brings a list where the node has none.
            Log::Error("Can't parse target sequential object to IList!");
            return;
        }
        Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", label,
                         JsonParser::GetJsonFromPropertyTree(tree));
    }

    /// A fixed array read element by element at its decimal indices. An index past
    /// its end would need the array to grow: then nothing of it is changed.
    void FixedArray(const PropertyTree& tree, const ValueType& type, void* address, bool fresh) {
        const std::size_t count = type.size(address);
        bool fits = true;
        // A first pass checks all keys before anything is written, which is what keeps the update
        // all or nothing. For an array of 3, a key "3" or "x" refuses the whole branch, even if
        // "0" to "2" are present.
        Members(tree, [&](const std::string& key, const PropertyTree::Leaf*, const PropertyTree*) {
            std::int64_t parsed = 0;
            if (!ParseInt64(key, parsed) || parsed < 0 || static_cast<std::uint64_t>(parsed) >= count) fits = false;
        });
        if (!fits) {
            Log::Warning("Dynamic expansion of arrays is not supported through reflection. Array will not be updated!");
            return;
        }
        // After the check each key is known to parse to an index within the array, so the result
        // of ParseInt64 is not tested again. Elements the tree does not mention are not touched.
        Members(tree, [&](const std::string& key, const PropertyTree::Leaf* leaf, const PropertyTree* branch) {
            std::int64_t index = 0;
            ParseInt64(key, index);
            void* element = type.at(address, static_cast<std::size_t>(index));
            const std::string elementLabel = "array[" + key + "]";
            if (leaf) LeafInto(elementLabel, *leaf, *type.element, element);
            else BranchInto(elementLabel, *branch, *type.element, element, fresh);
        });
    }

    /// An engine object reference read from a branch: a new designer asset of the declared
    /// type (or of the "core_InstanceType" it names, when that is one of the declared
    /// type) filled from the branch. False for types that are not designer assets:
    /// scene objects and components cannot be made apart from a scene.
    bool Reference(const PropertyTree& tree, const ValueType& type, void* address) {
        // Makes a new object even when the field already refers to one; a refresh thus replaces
        // the reference and does not write into the asset it pointed to.
        const Engine::TypeInfo* target = type.TargetType();
        if (!target || !type.setRef) return false;
        if (const auto* named = tree.FindLeaf("core_InstanceType"); named && !named->Value().empty()) {
            const Engine::TypeInfo* instanceType = Utility::ReflectionUtility::GetTypeIncludingFormerNames(named->Value());
            // The named type is used only if it can stand where the declared type is expected. An
            // unknown or unrelated name is passed over and the declared type is kept.
            if (instanceType && instanceType->IsAssignableTo(target)) target = instanceType;
        }
        if (!target->createObject || !target->fromObject ||
            !target->IsAssignableTo(Engine::TypeRegistry::Get<Engine::ScriptableObject>()))
            return false;
        Engine::Object* object = target->createObject();
        auto* asset = dynamic_cast<Engine::ScriptableObject*>(object);
        if (!asset) {
            // Not yet adopted at this point, so the object is still owned here and is deleted
            // directly. After Adopt below it has to go through Destroy instead.
            delete object;
            return false;
        }
        Engine::ScriptableObject::Adopt(asset);  // the runtime owns it from here on
        // The fields are described relative to the record type, so fromObject turns the engine
        // pointer into the address they expect. The asset is filled before setRef, so the field
        // does not refer to a half-read object.
        Record(tree, *target, target->fromObject(object), true);
        if (type.setRef(address, object)) return true;
        Engine::Object::Destroy(object);
        return false;
    }

    void Record(const PropertyTree& tree, const Engine::TypeInfo& type, void* address, bool fresh) {
        // A type with its own reading gets the tree as it is, and the matching of keys to fields
        // is skipped entirely. The callback at the end runs in both cases.
        if (auto* custom = static_cast<ICustomJsonSerialization*>(
                type.CastTo(address, Engine::TypeRegistry::Get<ICustomJsonSerialization>()))) {
            custom->Deserialize(tree);
        } else {
            const TypeFields& fields = FieldsOf(type);
            for (const PropertyTree::Leaf& leaf : tree.Leaves()) {
                const TypeFields::Entry* entry = FindEntry(fields, leaf.Key());
                if (!entry) continue;
                void* at = FieldAddress(type, address, *entry);
                if (!at) continue;
                // For a field marked as generic, a quoted text is not the value but the path of
                // its node in the provider's data. If the root keeps no generic data, the text is
                // read as an ordinary leaf.
                if (provider && leaf.Type() == JsonObjectType::String && entry->field->HasMarker(Markers::kGenericObject))
                    GenericInto(entry->field->name, leaf.Value(), *entry->field->type, at);
                else
                    LeafInto(entry->field->name, leaf, *entry->field->type, at);
            }
            for (const PropertyTree::Branch& branch : tree.Branches()) {
                if (!branch.Tree()) continue;
                const TypeFields::Entry* entry = FindEntry(fields, branch.Key());
                if (!entry) continue;
                if (void* at = FieldAddress(type, address, *entry))
                    BranchInto(entry->field->name, *branch.Tree(), *entry->field->type, at, fresh);
            }
        }
        // Told last, once the fields are in place. Nested records finish inside BranchInto, so
        // their callbacks run before that of the record holding them.
        if (auto* told = static_cast<IDeserializationCallback*>(
                type.CastTo(address, Engine::TypeRegistry::Get<IDeserializationCallback>())))
            told->OnDeserialization(nullptr);
    }

    /// A generic field from the provider's node at `path`; a node of the older form
    /// (the value itself) is converted to the current one.
    void GenericInto(const std::string& label, const std::string& path, const ValueType& type, void* address) {
        const PropertyTree* node = provider->GetGenericData(path);
        if (!node) {
            Log::ErrorFormat("No generic data at '{0}' for field {1}", path, label);
            return;
        }
        // The current form wraps the value under its own key, as a leaf for simple values or a
        // branch for compound ones. A node with neither is taken to be the value itself.
        if (const auto* leaf = node->FindLeaf(kGenericInstanceValue)) {
            LeafInto(label, *leaf, type, address);
            return;
        }
        if (const auto* branch = node->FindBranch(kGenericInstanceValue)) {
            BranchInto(label, *branch, type, address, true);
            return;
        }
        // The copy is needed because the node may be the very tree that is emptied below. It is
        // read first, then becomes the value branch of the new wrapper.
        auto old = std::make_shared<PropertyTree>(*node);
        BranchInto(label, *old, type, address, true);
        PropertyTree& current = provider->GetOrCreateGenericData(path);
        current = PropertyTree();
        const Engine::TypeInfo* declared = type.TargetType();
        current.SetProperty(kGenericInstanceType, declared ? declared->fullName : type.cppName, JsonObjectType::String);
        current.SetPropertyTree(kGenericInstanceValue, old);
        // Noted here and acted on in ReadRoot, so that several conversions in one read lead to a
        // single update of the provider.
        converted = true;
    }

    IGenericDataProvider* provider = nullptr;  // the root record's generic data, when it keeps them
    bool converted = false;                    // older generic data were converted

private:
    /// Visits the members of a tree in the order of their decimal keys (leaves and
    /// branches merged), other keys after them in tree order.
    template <typename Visit>
    static void Members(const PropertyTree& tree, Visit&& visit) {
        // Points into the tree instead of copying from it, so the tree must not change while its
        // members are visited. Exactly one of `leaf` and `branch` is set, which is how visitors
        // tell them apart.
        struct Member {
            std::int64_t index;
            const std::string* key;
            const PropertyTree::Leaf* leaf;
            const PropertyTree* branch;
        };
        std::vector<Member> members;
        members.reserve(tree.Leaves().size() + tree.Branches().size());
        // Keys that are not usable indices are numbered from here upwards, which puts them behind
        // ordinary indices. Keys "10", "x" and "2" are visited as "2", "10", "x".
        std::int64_t next = std::numeric_limits<std::int32_t>::max();
        for (const PropertyTree::Leaf& leaf : tree.Leaves()) {
            std::int64_t i = 0;
            members.push_back({ParseInt64(leaf.Key(), i) && i >= 0 ? i : next++, &leaf.Key(), &leaf, nullptr});
        }
        for (const PropertyTree::Branch& branch : tree.Branches()) {
            std::int64_t i = 0;
            if (!branch.Tree()) continue;
            members.push_back({ParseInt64(branch.Key(), i) && i >= 0 ? i : next++, &branch.Key(), nullptr, branch.Tree().get()});
        }
        // Merges what the tree stores apart: [1, {...}, 3] has leaves "0" and "2" and a branch
        // "1", and they come out as 0, 1, 2. The order is by number, not by text, so "10" follows
        // "2". The stable sort keeps tree order among equal indices.
        std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.index < b.index; });
        for (const auto& m : members) visit(*m.key, m.leaf, m.branch);
    }
};

}  // namespace

namespace {
// Common entry of both public calls. The provider is looked up on the root record before reading
// starts, since fields met on the way may need it; it stays null for types that keep no generic
// data.
void ReadRoot(const PropertyTree& tree, const Engine::TypeInfo& type, void* address, bool fresh) {
    Reader reader;
    reader.provider = static_cast<IGenericDataProvider*>(type.CastTo(address, Engine::TypeRegistry::Get<IGenericDataProvider>()));
    reader.Record(tree, type, address, fresh);
    // Converted nodes are pushed through the provider only after the whole record has been read,
    // and not at all when nothing was converted.
    if (reader.provider && reader.converted) {
        reader.provider->MarkDirty();
        reader.provider->UpdateIfDirty();
    }
}
}  // namespace

Json::Built Json::DeserializeFromPropertyTree(const PropertyTree* tree, const Engine::TypeInfo* type) {
    if (!tree) {
        Exceptions::Throw(std::invalid_argument("Property tree cannot be null (propertyTree)"));
        return {};
    }
    if (!type) {
        Exceptions::Throw(std::invalid_argument("Type cannot be null when deserializing object (type)"));
        return {};
    }
    // The tree may ask for a more specific type than the caller did, but it is followed only when
    // assignable to the requested type. This has to precede the creation of the instance, and the
    // type finally used is returned with it so that the caller can interpret the untyped pointer.
    if (const auto* named = tree->FindLeaf("core_InstanceType"); named && !named->Value().empty()) {
        const Engine::TypeInfo* instanceType = Utility::ReflectionUtility::GetTypeIncludingFormerNames(named->Value());
        if (instanceType && instanceType->IsAssignableTo(type)) type = instanceType;
    }
    // A request for a tree needs no reading: the result is a clone of the input.
    if (type->id == typeid(PropertyTree)) {
        auto copy = tree->Clone();
        return {std::static_pointer_cast<void>(copy), type};
    }
    auto instance = Utility::ReflectionUtility::CreateInstance(type);
    if (!instance) {
        Log::Error("Cannot create an instance of " + type->fullName + " to deserialize into.");
        return {};
    }
    ReadRoot(*tree, *type, instance.get(), true);
    return {instance, type};
}

// Refreshes an existing object in place. Its type is given by the caller, and a
// "core_InstanceType" at the root is not used to change it. A null address does nothing.
void Json::PopulateFromPropertyTree(const PropertyTree& tree, const Engine::TypeInfo& type, void* address) {
    if (address) ReadRoot(tree, type, address, false);
}

}  // namespace Pelmark::Serialization::Json
