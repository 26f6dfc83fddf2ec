/*
 * Turns JSON files into dormant game objects and field values, and makes deep copies of object
 * trees. A file is parsed into a document, then objects are built from it depth first, with each
 * value read through the registered type descriptions; references between objects are queued and
 * resolved after the last object exists. One build context carries the file name, the queued
 * references and the first error through the readers. Copies work in a similar order: first the
 * whole tree with a table from old to new objects, then the fields, then the references inside
 * them. Install() hooks the readers up to the scene and asset layers, and has to run before those
 * can reach this code.
 */
#include "engine/data/internal/DesignerData.h"
#include "engine/data/DesignerDataErrors.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <string_view>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/data/DesignerEvent.h"
#include "engine/scene/LayerMask.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/internal/SceneFiles.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/internal/AssetOwner.h"

namespace Engine {

using nlohmann::json;
namespace fs = std::filesystem;

// The event is made on the first call, so a handler can be added at any point of start-up without
// depending on the order in which globals are constructed.
Event<const std::string&>& DesignerData::OnDataError() {
    static Event<const std::string&> event;
    return event;
}

// Gives out the same event object as the class, so a handler added here also hears errors reported
// through DesignerData::ReportError.
Event<const std::string&>& OnDesignerDataError() { return DesignerData::OnDataError(); }

void ReportDesignerDataError(const std::string& message) { DesignerData::ReportError(message); }

// The log line is written before the handlers run, so the message is on record whatever a handler
// does.
void DesignerData::ReportError(const std::string& message) {
    Debug::LogError(message);
    OnDataError().Invoke(message);
}

// ---- paths ------------------------------------------------------------------------------

fs::path DesignerData::AssetsRoot() {
    return fs::path(Application::dataPath());
}

// A refused name gives an empty path. A name may hold slashes: "Caves/Upper" becomes
// "Scenes/Caves/Upper.json" under the assets root.
fs::path DesignerData::ScenePath(const std::string& sceneName) {
    if (!IsName(sceneName)) return {};  // no file system call for a text that cannot be a name
    return AssetsRoot() / "Scenes" / (sceneName + ".json");
}

// Tells whether a text can serve as a relative name below the assets root, by checking each part
// between slashes and then every byte. On refusal `why`, if given, gets the end of a sentence for
// the caller's message; on success it is left untouched.
bool DesignerData::IsName(const std::string& name, std::string* why) {
    auto no = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return no("it is empty");
    if (name.size() > 1024) return no("it is longer than 1024 bytes");
    if (name.front() == '/') return no("it is not relative");
    size_t start = 0;
    // The test is <= so that a trailing slash is seen. For "a/" the first part ends at 1 and start
    // becomes 2, equal to the size; the loop runs once more, finds an empty part and refuses the
    // name.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view segment(name.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return no("it has an empty, '.' or '..' part");
        if (segment.size() > 200) return no("a part of it is longer than 200 bytes");
        start = end + 1;
    }
    // The bytes are taken as unsigned because a signed char would make the bytes of non-ASCII
    // UTF-8 letters negative, and so smaller than 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return no("it holds a control character or a backslash");
    return true;
}

// Writes a value for an error message in at most 60 bytes. Invalid UTF-8 is replaced while dumping
// instead of throwing, as a message about bad data must not fail on that data.
std::string DesignerData::Shown(const json& value) {
    // The parser bounds the nesting, so writing the value cannot recurse deeply.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr size_t kShown = 60;
    if (text.size() <= kShown) return text;
    // Leaves room for the three dots: 57 + 3 = 60. If byte 57 is inside a multi-byte character,
    // the cut moves back to where that character starts, so the text may end up slightly shorter.
    size_t cut = kShown - 3;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return text.substr(0, cut) + "...";
}

// Tries the extensions in the order listed and takes the first regular file, so "hero.json" wins
// over "hero.txt". The empty extension comes last and lets a name carry its own. No match and a
// refused name both give an empty path.
fs::path DesignerData::FindResource(const std::string& resourcePath) {
    if (!IsName(resourcePath)) return {};
    fs::path base = AssetsRoot() / "Resources" / resourcePath;
    for (const char* ext : {".json", ".txt", ".plist", ".xml", ".bytes", ""}) {
        fs::path candidate = base;
        // Appends the extension instead of replacing one: "hero.v2" is looked up as
        // "hero.v2.json", not as "hero.json".
        candidate += ext;
        std::error_code ec;
        // With the error code overload, a file system failure counts as "not there" and the next
        // extension is tried; the other overload would throw.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

namespace {

/// A JSON path for messages: long ones keep their start and end.
std::string ShortPath(const std::string& path) {
    // A path of up to 163 bytes stays whole. A longer one becomes exactly 163: the first 100,
    // three dots and the last 60, which name the place nearest to the fault.
    constexpr size_t kHead = 100, kTail = 60;
    if (path.size() <= kHead + kTail + 3) return path;
    return path.substr(0, kHead) + "..." + path.substr(path.size() - kTail);
}

/// Where the parser is, as a JSON path ("objects[0].transform.position[1]"), and how
/// deep: kept up to date from the parser's events.
class ParsePosition {
public:
    // Thrown out of the parser callback to end the parse at once. It carries nothing, because the
    // position object lives outside the parser and still knows the path when ReadDocument catches
    // it.
    struct TooDeep {};

    // Follows the parser with one level per open object or array. It returns true throughout,
    // which tells the parser to keep the value; returning false would drop it from the document.
    bool Event(int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Checked before the push, so kMaxDepth open levels are accepted and the next one
                // throws, with the path still naming the container that holds it.
                if (static_cast<int>(levels_.size()) >= DesignerData::kMaxDepth) throw TooDeep{};
                levels_.push_back({event == json::parse_event_t::array_start, 0, {}});
                break;
            case json::parse_event_t::key:
                if (!levels_.empty() && parsed.is_string()) levels_.back().key = parsed.get<std::string>();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!levels_.empty()) levels_.pop_back();
                // Runs after the pop, because a closed container is itself a finished element of
                // the level around it. When the first object of "objects" closes, the array level
                // below it goes from index 0 to 1.
                Completed();
                break;
            case json::parse_event_t::value: Completed(); break;
        }
        return true;
    }

    // Joins the open levels from the outside in. An object whose first key has not been read yet
    // adds nothing, and the first key gets no leading dot, so a fault at the top of the file gives
    // an empty path.
    std::string Path() const {
        std::string path;
        for (const Level& level : levels_) {
            if (level.array) path += "[" + std::to_string(level.index) + "]";
            else if (!level.key.empty()) path += (path.empty() ? "" : ".") + level.key;
        }
        return ShortPath(path);
    }

private:
    // For an array `index` counts the finished elements, which is also the index of the one being
    // read. For an object `key` is the last key seen.
    struct Level {
        bool array;
        size_t index;
        std::string key;
    };
    // Only arrays need to advance here; in an object the next key event overwrites the old key.
    void Completed() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    }
    std::vector<Level> levels_;
};

}  // namespace

namespace {

/// Builds the document and bounds its nesting in one linear pass. The positioned
/// parse below keeps the path of every value for the error messages, but
/// nlohmann's callback parser scans the enclosing array after every object it
/// closes (quadratic in a scene's object count), so it runs only for documents
/// this pass refuses (malformed, or nested nearly as deep as allowed); it then
/// finds the fault again and names its place.
class BoundedBuilder {
public:
    using Json = json;
    // Writes straight into `out`, which must outlive the builder. The false turns off the inner
    // builder's own throwing on parse errors.
    explicit BoundedBuilder(json& out) : dom_(out, false) {}
    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) { return dom_.number_float(value, text); }
    bool string(json::string_t& value) { return dom_.string(value); }
    bool binary(json::binary_t& value) { return dom_.binary(value); }
    // At the depth limit Open() gives false, the inner builder is not called, and the false result
    // makes the parser stop.
    bool start_object(std::size_t size) { return Open() && dom_.start_object(size); }
    bool key(json::string_t& value) { return dom_.key(value); }
    // The comma lowers the depth first and then returns the inner builder's answer.
    bool end_object() { return --depth_, dom_.end_object(); }
    bool start_array(std::size_t size) { return Open() && dom_.start_array(size); }
    bool end_array() { return --depth_, dom_.end_array(); }
    // False ends the parse without a message; the positioned parse that follows produces one.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Stops one level earlier than ParsePosition does: with a limit of 10, the tenth open
    // container is refused here but accepted there. A document of exactly that depth therefore
    // still loads, through the slower parse.
    bool Open() { return ++depth_ < DesignerData::kMaxDepth; }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int depth_ = 0;
};

}  // namespace

// Reads and parses one file. `out.file` is set only on success and `error` only on failure, so
// callers must go by the return value.
bool DesignerData::ReadDocument(const fs::path& file, Document& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // The whole text is held in memory because it may be parsed twice. The file is opened as
    // binary so that byte offsets in messages match the bytes on disk.
    std::stringstream buffer;
    buffer << in.rdbuf();
    ParsePosition position;
    // Puts the file and the parser's current place before the message. It returns false so that
    // the catch blocks can report and leave in one statement.
    auto at = [&](const std::string& message) {
        const std::string path = position.Path();
        error = file.string() + ": " + (path.empty() ? "" : path + ": ") + message;
        return false;
    };
    const std::string text = buffer.str();
    {
        // Parsed into a local value, so a refused document leaves nothing half-built in `out`.
        json parsed;
        BoundedBuilder builder(parsed);
        bool built = false;
        try {
            built = json::sax_parse(text, &builder);
        } catch (const json::exception&) {
            // told with its place by the positioned parse below
        }
        if (built) {
            out.json = std::move(parsed);
            out.file = file;
            return true;
        }
    }
    // The handlers below go from the special to the general: json::exception is the base of the
    // parse and range errors and would take them if it came first.
    try {
        out.json = json::parse(text, [&](int depth, json::parse_event_t event, json& parsed) {
            return position.Event(depth, event, parsed);
        });
    } catch (const ParsePosition::TooDeep&) {
        return at("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const json::parse_error& e) {
        // A syntax error is located by its byte offset, since the path only says which element was
        // being read.
        error = file.string() + ": malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what();
        return false;
    } catch (const json::out_of_range& e) {
        return at(std::string("number out of range: ") + e.what());
    } catch (const json::exception& e) {
        return at(e.what());
    }
    // Reached when the first pass refused the document for its depth but this parse found it just
    // within the limit.
    out.file = file;
    return true;
}

// Loader access to the parts of game objects that only loading and copying touch.
struct GameObjectAccess {
    // Links parent and child on both sides and nothing else: it leaves the pose alone and marks
    // nothing dirty. Clone calls Repose on the root afterwards for that reason.
    static void AttachChild(GameObject* child, Transform* parent) {
        child->transform_->parent_ = parent;
        parent->children_.push_back(child->transform_);
    }
    // Writes the flag directly, so setting it while an object is being built runs no activation
    // code.
    static void SetActiveSelf(GameObject* go, bool value) { go->activeSelf_ = value; }
    static void SetDormant(GameObject* go) { go->dormant_ = true; }
    static GameObject* CreateDormant(const std::string& name, SceneHandle scene) {
        return GameObject::CreateDormant(name, scene);
    }
    static void SetEnabledRaw(Component* c, bool value) { c->enabled_ = value; }
    // Clears the flag before MarkDirty, so the call starts from the same state whether or not the
    // transform was dirty already.
    static void Repose(Transform* t) {
        t->dirty_ = false;
        t->MarkDirty();
    }
};

// ---- reading values -------------------------------------------------------------------------

namespace {

// What one load shares between its readers. `address` in a queued reference is a raw pointer into
// a field, so whatever holds the field must not move until ResolveRefs has run.
struct BuildContext {
    fs::path file;
    std::map<std::string, GameObject*> roots;
    struct PendingRef {
        void* address;
        const ValueType* type;
        std::string objectPath;
        std::string component;
        std::string jsonPath;
    };
    std::vector<PendingRef> refs;
    std::string error;

    // Keeps the first error and ignores later ones, so the message names the original fault and
    // not something that followed from it. It returns false so that readers can write "return
    // ctx.Fail(...)".
    bool Fail(const std::string& jsonPath, const std::string& message) {
        if (error.empty()) error = file.string() + ": " + (jsonPath.empty() ? "" : jsonPath + ": ") + message;
        return false;
    }
};

bool ReadValue(BuildContext& ctx, const json& j, const ValueType& vt, void* address, const std::string& path);

/// A number as a float: refused (with the path) when it is beyond the float range.
bool ReadFloat(BuildContext& ctx, const json& j, float& out, const std::string& path) {
    if (!j.is_number()) return ctx.Fail(path, "expected a number");
    const double v = j.get<double>();
    // The range is tested on the double, before narrowing: 1e39 is a fine double but beyond the
    // largest float, about 3.4e38, and converting it would be undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX))
        return ctx.Fail(path, "number " + DesignerData::Shown(j) + " out of range for a float");
    out = static_cast<float>(v);
    return true;
}

/// An optional text member of an object: absent keeps `out`; present must be a text.
bool ReadText(BuildContext& ctx, const json& j, const char* key, std::string& out, const std::string& path,
              const char* expected = "expected a text") {
    auto it = j.find(key);
    // An absent member is no error, so the caller puts its default in `out` before the call.
    if (it == j.end()) return true;
    if (!it->is_string()) return ctx.Fail(path + "." + key, std::string(expected) + ", not " + DesignerData::Shown(*it));
    out = it->get<std::string>();
    return true;
}

// Reads `count` floats into memory starting at `out`. On a failure the elements before the bad one
// have already been written, so callers must give up the whole value.
bool ReadFloats(BuildContext& ctx, const json& j, float* out, size_t count, const std::string& path,
                const char* const* names) {
    if (j.is_array()) {
        if (j.size() != count) return ctx.Fail(path, "expected an array of " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i)
            if (!ReadFloat(ctx, j[i], out[i], path + "[" + std::to_string(i) + "]")) return false;
        return true;
    }
    if (j.is_object()) {
        // The object form may be partial: {"y": 2} on (1, 1, 1) gives (1, 2, 1). Members with
        // names outside `names` are not looked at.
        for (size_t i = 0; i < count; ++i) {
            auto it = j.find(names[i]);
            if (it == j.end()) continue;
            if (!ReadFloat(ctx, *it, out[i], path + "." + names[i])) return false;
        }
        return true;
    }
    return ctx.Fail(path, "expected an array of " + std::to_string(count) + " numbers");
}

bool ReadInteger(BuildContext& ctx, const json& j, const ValueType& vt, void* address, const std::string& path) {
    if (!j.is_number()) return ctx.Fail(path, "expected an integer");
    // Takes the number in the form the parser stored it. Reading a large unsigned value as int64_t
    // would turn it negative before the range check.
    long double v = j.is_number_float() ? static_cast<long double>(j.get<double>())
                                        : (j.is_number_unsigned() ? static_cast<long double>(j.get<uint64_t>())
                                                                  : static_cast<long double>(j.get<int64_t>()));
    // Whole numbers written as floats pass: 3.0 is taken as 3, while 3.5 is refused.
    if (std::floor(v) != v) return ctx.Fail(path, "expected an integer, got " + DesignerData::Shown(j));
    // The limits follow from the field's width: 8 bits give -128 to 127 when signed and 0 to 255
    // when unsigned.
    long double lo = vt.isSigned ? -std::ldexp(1.0L, vt.bits - 1) : 0.0L;
    long double hi = vt.isSigned ? std::ldexp(1.0L, vt.bits - 1) - 1 : std::ldexp(1.0L, vt.bits) - 1;
    if (v < lo || v > hi) return ctx.Fail(path, "integer " + DesignerData::Shown(j) + " out of range");
    // The width picks the type written through the raw address, so `bits` has to match the field's
    // real size; whatever is not 8, 16 or 32 is written as 64 bits.
    switch (vt.bits) {
        case 8: vt.isSigned ? void(*static_cast<int8_t*>(address) = static_cast<int8_t>(v)) : void(*static_cast<uint8_t*>(address) = static_cast<uint8_t>(v)); break;
        case 16: vt.isSigned ? void(*static_cast<int16_t*>(address) = static_cast<int16_t>(v)) : void(*static_cast<uint16_t*>(address) = static_cast<uint16_t>(v)); break;
        case 32: vt.isSigned ? void(*static_cast<int32_t*>(address) = static_cast<int32_t>(v)) : void(*static_cast<uint32_t*>(address) = static_cast<uint32_t>(v)); break;
        default: vt.isSigned ? void(*static_cast<int64_t*>(address) = static_cast<int64_t>(v)) : void(*static_cast<uint64_t*>(address) = static_cast<uint64_t>(v)); break;
    }
    return true;
}

// Goes by the keys in the file, not by the fields of the type: a field the file leaves out keeps
// its value, and an unknown key is an error, which catches misspelt names.
bool ReadRecord(BuildContext& ctx, const json& j, const TypeInfo& type, void* address, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected an object for " + type.fullName);
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto [field, fieldAddress] = type.FindFieldAt(address, it.key());
        if (!field) return ctx.Fail(path + "." + it.key(), "no field '" + it.key() + "' in " + type.fullName);
        if (!ReadValue(ctx, it.value(), *field->type, fieldAddress, path + "." + it.key())) return false;
    }
    // The checks the type (and its bases) registered for their fields.
    void* at = address;
    // Runs after all fields are read, so a check can compare several of them. References to other
    // objects are only queued by then and not yet assigned. toBase adjusts the address at each
    // step, because a base part need not start where the derived object does.
    for (const TypeInfo* t = &type; t && at; t = t->base) {
        for (const auto& check : t->checks) {
            std::string problem = check.check(at);
            if (!problem.empty()) return ctx.Fail(path + "." + check.field, problem);
        }
        at = t->toBase ? t->toBase(at) : nullptr;
    }
    return true;
}

/// Sets a reference field to `object` or, when that does not fit, to a fitting component of it.
bool AssignRef(const ValueType& vt, void* address, Object* object, const std::string& component) {
    // A null object clears the reference.
    if (!object) return vt.setRef(address, nullptr);
    GameObject* go = dynamic_cast<GameObject*>(object);
    // With a component named, only that type will do: if the object lacks it the assignment fails,
    // and no other component is tried. An object that is not a game object skips this block, and
    // the name is not used.
    if (!component.empty() && go) {
        const TypeInfo* wanted = TypeRegistry::Find(component);
        if (!wanted) return false;
        for (auto& c : go->components()) {
            const TypeInfo* t = c->GetType();
            // A component of a derived type fits as well; the first one in component order is
            // taken.
            if (t && t->IsAssignableTo(wanted)) return vt.setRef(address, c.get());
        }
        return false;
    }
    // The object itself comes before its components, so a field that can hold a game object gets
    // the game object.
    if (vt.setRef(address, object)) return true;
    if (go) {
        for (auto& c : go->components())
            if (vt.setRef(address, c.get())) return true;
    }
    return false;
}

// Null clears the field and an asset is loaded and assigned at once, but a "ref" is only noted.
// True for a "ref" therefore does not mean that its target exists; ResolveRefs finds that out.
bool ReadRef(BuildContext& ctx, const json& j, const ValueType& vt, void* address, const std::string& path) {
    if (j.is_null()) return vt.setRef(address, nullptr);
    if (!j.is_object()) return ctx.Fail(path, "expected {\"ref\": ...} or {\"asset\": ...}");
    std::string component;
    if (!ReadText(ctx, j, "component", component, path, "expected a type name")) return false;
    if (auto ref = j.find("ref"); ref != j.end()) {
        if (!ref->is_string()) return ctx.Fail(path + ".ref", "expected an object path");
        // The target may stand later in the file and not exist yet. The address and the type
        // description are kept by pointer and must stay valid until the references are resolved.
        ctx.refs.push_back({address, &vt, ref->get<std::string>(), component, path});
        return true;
    }
    if (auto asset = j.find("asset"); asset != j.end()) {
        if (!asset->is_string()) return ctx.Fail(path + ".asset", "expected a resource path");
        std::string resource = asset->get<std::string>();
        std::string why;
        // The name is checked before loading so that the message can say why it was refused, not
        // merely that nothing was found.
        if (!DesignerData::IsName(resource, &why))
            return ctx.Fail(path + ".asset", DesignerData::Shown(*asset) + " is not a resource name (" + why + ")");
        Object* loaded = Resources::Load(resource);
        if (!loaded) return ctx.Fail(path, "asset '" + resource + "' not found or unreadable");
        if (!AssignRef(vt, address, loaded, component))
            return ctx.Fail(path, "asset '" + resource + "' is not of the field's type");
        return true;
    }
    return ctx.Fail(path, "expected {\"ref\": ...} or {\"asset\": ...}");
}

bool ReadEvent(BuildContext& ctx, const json& j, void* address, const std::string& path) {
    auto* event = static_cast<DesignerEvent*>(address);
    // Null keeps the calls the event already has, for example those copied from a template; an
    // empty list removes them.
    if (j.is_null()) return true;
    if (!j.is_array()) return ctx.Fail(path, "expected a list of calls");
    auto& calls = event->PersistentCalls();
    calls.clear();
    calls.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const json& c = j[i];
        std::string p = path + "[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("method") || !c["method"].is_string())
            return ctx.Fail(p, "a call needs a \"method\"");
        auto& call = calls.emplace_back();
        call.method = c["method"].get<std::string>();
        if (!ReadText(ctx, c, "component", call.component, p, "expected a type name")) return false;
        if (auto arg = c.find("argument"); arg != c.end()) {
            float number = 0;
            // The JSON type decides the argument's type: true is a bool, 1 an int, 1.0 a float and
            // "1" a text. A null argument is accepted and sets nothing.
            if (arg->is_boolean()) call.argument = arg->get<bool>();
            else if (arg->is_number_integer()) {
                // Signed and unsigned values are compared in their own type. 3000000000 is stored
                // unsigned and is refused here, where a plain conversion to int would have changed
                // its value.
                const bool fits = arg->is_number_unsigned() ? arg->get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                                           : arg->get<int64_t>() >= INT_MIN && arg->get<int64_t>() <= INT_MAX;
                if (!fits) return ctx.Fail(p + ".argument", "integer " + DesignerData::Shown(*arg) + " out of range");
                call.argument = static_cast<int>(arg->get<int64_t>());
            } else if (arg->is_number()) {
                if (!ReadFloat(ctx, *arg, number, p + ".argument")) return false;
                call.argument = number;
            } else if (arg->is_string()) call.argument = arg->get<std::string>();
            else if (!arg->is_null()) return ctx.Fail(p + ".argument", "unsupported argument");
        }
    }
    // Targets are resolved once the calls vector no longer moves.
    for (size_t i = 0; i < j.size(); ++i) {
        // The first loop made exactly one call per element, so calls[i] belongs to j[i]. ReadRef
        // may queue the address of calls[i].target, which a growing vector would leave dangling.
        auto target = j[i].find("target");
        if (target == j[i].end()) continue;
        if (!ReadRef(ctx, *target, ValueTypeOf<Ref<Object>>(), &calls[i].target, path + "[" + std::to_string(i) + "].target"))
            return false;
    }
    return true;
}

// Reads one value into raw memory, choosing by the kind in `vt`, which must describe what really
// lies at `address`. Lists, maps, optionals and records come back here for their parts, each
// adding its piece to the path.
bool ReadValue(BuildContext& ctx, const json& j, const ValueType& vt, void* address, const std::string& path) {
    static const char* const xyzw[] = {"x", "y", "z", "w"};
    static const char* const rgba[] = {"r", "g", "b", "a"};
    switch (vt.kind) {
        case ValueKind::Bool:
            // Integers are accepted too: 0 is false and any other number true.
            if (j.is_boolean()) *static_cast<bool*>(address) = j.get<bool>();
            else if (j.is_number_integer()) *static_cast<bool*>(address) = j.get<int64_t>() != 0;
            else return ctx.Fail(path, "expected true or false");
            return true;
        case ValueKind::Char:
            // One character means one byte here, so a letter that takes two bytes in UTF-8 is
            // refused.
            if (j.is_string() && j.get<std::string>().size() == 1) *static_cast<char*>(address) = j.get<std::string>()[0];
            else if (j.is_number_integer() && j.get<int64_t>() >= CHAR_MIN && j.get<int64_t>() <= CHAR_MAX)
                *static_cast<char*>(address) = static_cast<char>(j.get<int64_t>());
            else return ctx.Fail(path, "expected one character");
            return true;
        case ValueKind::Integer: return ReadInteger(ctx, j, vt, address, path);
        case ValueKind::Float:
            // A width of 32 means float; the other case is written as a double.
            if (vt.bits == 32) return ReadFloat(ctx, j, *static_cast<float*>(address), path);
            if (!j.is_number()) return ctx.Fail(path, "expected a number");
            *static_cast<double*>(address) = j.get<double>();
            return true;
        case ValueKind::String:
            // Null gives an empty text instead of an error.
            if (j.is_null()) *static_cast<std::string*>(address) = std::string();
            else if (j.is_string()) *static_cast<std::string*>(address) = j.get<std::string>();
            else return ctx.Fail(path, "expected a text");
            return true;
        case ValueKind::Enum: {
            const TypeInfo* type = vt.TargetType();
            // A number is stored directly and needs no registered type; a name has to be looked up
            // among the type's members.
            if (j.is_number_integer()) {
                vt.setEnum(address, j.get<int64_t>());
                return true;
            }
            if (j.is_string() && type) {
                if (auto v = type->EnumValue(j.get<std::string>())) {
                    vt.setEnum(address, *v);
                    return true;
                }
                return ctx.Fail(path, "'" + j.get<std::string>() + "' is not a member of " + type->fullName);
            }
            return ctx.Fail(path, "expected an enumeration member name");
        }
        case ValueKind::DateTime: {
            if (!j.is_string()) return ctx.Fail(path, "expected a date text yyyy-MM-ddTHH:mm:ss");
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            auto text = j.get<std::string>();
            // sscanf returns how many parts it filled. Three are enough, so "2024-05-01" is read
            // with the time 00:00:00.
            if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3)
                return ctx.Fail(path, "expected a date text yyyy-MM-ddTHH:mm:ss");
            auto dt = DateTime::FromParts(y, mo, d, h, mi, s);
            if (!dt) return ctx.Fail(path, "impossible date " + text);
            *static_cast<DateTime*>(address) = *dt;
            return true;
        }
        // The vector's members are filled as a float array starting at x, so they must be floats
        // that follow each other in the order of the names.
        case ValueKind::Vector2: return ReadFloats(ctx, j, &static_cast<Vector2*>(address)->x, 2, path, xyzw);
        case ValueKind::Vector3: return ReadFloats(ctx, j, &static_cast<Vector3*>(address)->x, 3, path, xyzw);
        case ValueKind::Vector4: return ReadFloats(ctx, j, &static_cast<Vector4*>(address)->x, 4, path, xyzw);
        case ValueKind::Quaternion: {
            auto* q = static_cast<Quaternion*>(address);
            // Three numbers are Euler angles and are converted; four are the raw x, y, z, w. The
            // object form also names the raw parts, so {"y": 90} does not set an angle.
            if (j.is_array() && j.size() == 3) {
                Vector3 euler;
                if (!ReadFloats(ctx, j, &euler.x, 3, path, xyzw)) return false;
                *q = Quaternion::Euler(euler);
                return true;
            }
            return ReadFloats(ctx, j, &q->x, 4, path, xyzw);
        }
        case ValueKind::Color: {
            auto* c = static_cast<Color*>(address);
            if (j.is_string()) {
                auto parsed = Color::Parse(j.get<std::string>());
                if (!parsed) return ctx.Fail(path, "unknown colour " + DesignerData::Shown(j));
                *c = *parsed;
                return true;
            }
            if (j.is_array() && j.size() == 3) {
                // A colour of three numbers is opaque, whatever alpha it had before. In the object
                // form a missing "a" keeps the old alpha.
                c->a = 1;
                return ReadFloats(ctx, j, &c->r, 3, path, rgba);
            }
            return ReadFloats(ctx, j, &c->r, 4, path, rgba);
        }
        case ValueKind::Rect: {
            static const char* const names[] = {"x", "y", "width", "height"};
            return ReadFloats(ctx, j, &static_cast<Rect*>(address)->x, 4, path, names);
        }
        case ValueKind::Curve: {
            auto* curve = static_cast<AnimationCurve*>(address);
            // Takes either a bare list of keys or an object with the list under "keys". Paths in
            // messages leave "keys" out in both cases.
            const json& keys = j.is_object() && j.contains("keys") ? j["keys"] : j;
            if (!keys.is_array()) return ctx.Fail(path, "expected a list of keys [time, value, inTangent, outTangent]");
            *curve = AnimationCurve();
            for (size_t i = 0; i < keys.size(); ++i) {
                float k[4] = {0, 0, 0, 0};
                static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
                const json& key = keys[i];
                std::string p = path + "[" + std::to_string(i) + "]";
                // A key of two numbers gets zero tangents: [0.5, 1] becomes time 0.5, value 1 and
                // tangents 0, 0. An array of three is refused, while an object may name any of the
                // four.
                if (key.is_array() && key.size() == 2) {
                    if (!ReadFloats(ctx, key, k, 2, p, names)) return false;
                } else if (!ReadFloats(ctx, key, k, 4, p, names)) {
                    return false;
                }
                curve->AddKey(Keyframe{k[0], k[1], k[2], k[3]});
            }
            return true;
        }
        case ValueKind::List: {
            if (!j.is_array()) return ctx.Fail(path, "expected a list");
            if (!vt.resize || !vt.at) return ctx.Fail(path, "this list cannot be read from designer data");
            // The list gets its final size before an element address is taken, because ReadRef may
            // keep such an address until all objects are built.
            vt.resize(address, j.size());
            for (size_t i = 0; i < j.size(); ++i)
                if (!ReadValue(ctx, j[i], *vt.element, vt.at(address, i), path + "[" + std::to_string(i) + "]"))
                    return false;
            return true;
        }
        case ValueKind::Map: {
            if (!j.is_object()) return ctx.Fail(path, "expected an object");
            // The map is not cleared first: entries that the JSON does not name remain, and named
            // ones are read into the place that `entry` gives for the key.
            for (auto it = j.begin(); it != j.end(); ++it)
                if (!ReadValue(ctx, it.value(), *vt.element, vt.entry(address, it.key()), path + "." + it.key()))
                    return false;
            return true;
        }
        case ValueKind::Optional:
            // Null empties the optional, so it is never passed on to the reader of the inner type.
            if (j.is_null()) {
                vt.reset(address);
                return true;
            }
            return ReadValue(ctx, j, *vt.element, vt.emplace(address), path);
        case ValueKind::Record: {
            const TypeInfo* type = vt.TargetType();
            if (!type) return ctx.Fail(path, "record type " + vt.cppName + " is not registered");
            return ReadRecord(ctx, j, *type, address, path);
        }
        case ValueKind::ObjectRef: return ReadRef(ctx, j, vt, address, path);
        case ValueKind::Event: return ReadEvent(ctx, j, address, path);
        case ValueKind::Opaque: break;
    }
    return ctx.Fail(path, "this field cannot be read from designer data");
}

// ---- building objects --------------------------------------------------------------------------

GameObject* BuildObject(BuildContext& ctx, const json& j, SceneHandle scene, Transform* parent, const std::string& path);

// The type is handled first because it replaces the transform object: a pose or field set before
// that would go to the old one. From there on only `t` is valid.
bool ApplyTransform(BuildContext& ctx, const json& j, GameObject* go, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected an object");
    Transform* t = go->transform();
    if (auto type = j.find("type"); type != j.end()) {
        const TypeInfo* info = type->is_string() ? TypeRegistry::Find(type->get<std::string>()) : nullptr;
        if (!info || !info->createObject) return ctx.Fail(path + ".type", "unknown transform type " + DesignerData::Shown(*type));
        Object* made = info->createObject();
        auto* fresh = dynamic_cast<Transform*>(made);
        if (!fresh) {
            // Nothing owns the new object yet, so it is deleted here when it proves not to be a
            // transform.
            delete made;
            return ctx.Fail(path + ".type", DesignerData::Shown(*type) + " is not a transform");
        }
        t = go->ReplaceTransform(std::unique_ptr<Transform>(fresh));
    }
    static const char* const xyz[] = {"x", "y", "z"};
    Vector3 v;
    if (auto p = j.find("position"); p != j.end()) {
        // Starts from the current position, so the object form changes only the axes it names.
        // This matters for template copies, which already have a pose.
        v = t->localPosition();
        if (!ReadFloats(ctx, *p, &v.x, 3, path + ".position", xyz)) return false;
        t->SetLocalPosition(v);
    }
    if (auto r = j.find("rotation"); r != j.end()) {
        Quaternion q = t->localRotation();
        // Goes through ReadValue because a rotation may be three angles as well as four raw parts.
        if (!ReadValue(ctx, *r, ValueTypeOf<Quaternion>(), &q, path + ".rotation")) return false;
        t->SetLocalRotation(q);
    }
    if (auto s = j.find("scale"); s != j.end()) {
        v = t->localScale();
        if (!ReadFloats(ctx, *s, &v.x, 3, path + ".scale", xyz)) return false;
        t->SetLocalScale(v);
    }
    if (auto f = j.find("fields"); f != j.end()) {
        const TypeInfo* info = t->GetType();
        if (!info) return ctx.Fail(path, "transform type is not registered");
        // fromObject turns the object pointer into the address that the type's field descriptions
        // count from.
        if (!ReadRecord(ctx, *f, *info, info->fromObject(t), path + ".fields")) return false;
    }
    return true;
}

bool ApplyComponent(BuildContext& ctx, const json& j, GameObject* go, const std::string& path) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        return ctx.Fail(path, "a component needs a \"type\"");
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info) return ctx.Fail(path + ".type", "unknown component type '" + typeName + "'");
    Component* c = go->AddComponent(*info);
    // The name is registered, but the type cannot be added as a component.
    if (!c) return ctx.Fail(path + ".type", "'" + typeName + "' is not a component type");
    if (auto e = j.find("enabled"); e != j.end()) {
        if (!e->is_boolean()) return ctx.Fail(path + ".enabled", "expected true or false");
        // Set before the fields are read. The object is still dormant at this point.
        c->SetEnabled(e->get<bool>());
    }
    if (auto f = j.find("fields"); f != j.end())
        if (!ReadRecord(ctx, *f, *info, info->fromObject(c), path + ".fields")) return false;
    return true;
}

// One object of a file without its children; on an error (in ctx) it returns what it made.
GameObject* BuildOne(BuildContext& ctx, const json& j, SceneHandle scene, Transform* parent, const std::string& path) {
    if (!j.is_object()) {
        ctx.Fail(path, "expected an object");
        return nullptr;
    }
    std::string name = "GameObject";
    if (!ReadText(ctx, j, "name", name, path)) return nullptr;
    GameObject* go = nullptr;
    // A template gives a full copy, components and children included; the rest of this function
    // then changes that copy. Children listed in the file are added after the ones from the
    // template.
    if (auto t = j.find("template"); t != j.end()) {
        GameObject* original = t->is_string() ? Resources::Load<GameObject>(t->get<std::string>()) : nullptr;
        if (!original) {
            ctx.Fail(path + ".template", "template " + DesignerData::Shown(*t) + " not found or unreadable");
            return nullptr;
        }
        go = DesignerData::CloneDormant(original, scene);
    } else {
        go = GameObjectAccess::CreateDormant(name, scene);
    }
    // Replaces the "(Clone)" name of a template copy, with "GameObject" if the file gives no name.
    go->SetName(name);
    // Attached before anything else can fail, so a half-built child still hangs under the root
    // that BuildObject returns.
    if (parent) GameObjectAccess::AttachChild(go, parent);
    if (auto layer = j.find("layer"); layer != j.end()) {
        // A layer is a number or a name. Any other JSON type becomes -1, which falls into the
        // range check below; the valid layers are 0 to 31.
        const int64_t value = layer->is_number_integer() ? layer->get<int64_t>()
                              : layer->is_string()       ? LayerMask::NameToLayer(layer->get<std::string>())
                                                         : -1;
        if (value < 0 || value > 31) {
            ctx.Fail(path + ".layer", "unknown layer " + DesignerData::Shown(*layer));
            return go;
        }
        go->SetLayer(static_cast<int>(value));
    }
    if (auto tag = j.find("tag"); tag != j.end() && tag->is_string()) go->SetTag(tag->get<std::string>());
    if (auto active = j.find("active"); active != j.end()) {
        if (!active->is_boolean()) {
            ctx.Fail(path + ".active", "expected true or false");
            return go;
        }
        GameObjectAccess::SetActiveSelf(go, active->get<bool>());
    }
    if (auto t = j.find("transform"); t != j.end() && !ApplyTransform(ctx, *t, go, path + ".transform")) return go;
    if (auto comps = j.find("components"); comps != j.end()) {
        if (!comps->is_array()) {
            ctx.Fail(path + ".components", "expected a list");
            return go;
        }
        for (size_t i = 0; i < comps->size(); ++i)
            if (!ApplyComponent(ctx, (*comps)[i], go, path + ".components[" + std::to_string(i) + "]")) return go;
    }
    return go;
}

// An object and everything under it, depth first in file order like the file reads,
// with a work list instead of a call per level (files may nest deeply).
GameObject* BuildObject(BuildContext& ctx, const json& j, SceneHandle scene, Transform* parent, const std::string& path) {
    // `object` points into the parsed document, which therefore has to stay alive and unchanged
    // during the build.
    struct Pending {
        const json* object;
        Transform* parent;
        std::string path;
    };
    std::vector<Pending> work{{&j, parent, path}};
    GameObject* root = nullptr;
    bool first = true;
    while (!work.empty()) {
        Pending next = std::move(work.back());
        work.pop_back();
        GameObject* go = BuildOne(ctx, *next.object, scene, next.parent, next.path);
        // Only the first item is the root. It is returned even after an error further down, so the
        // caller gets hold of everything made so far.
        if (first) root = go;
        first = false;
        if (!go || !ctx.error.empty()) return root;
        auto children = next.object->find("children");
        if (children == next.object->end()) continue;
        if (!children->is_array()) {
            ctx.Fail(next.path + ".children", "expected a list");
            return root;
        }
        // Pushed in reverse because the list is taken from its end: for children A and B, B goes
        // in first, so A and all below it are built before B. The parent's transform is asked for
        // only now, since BuildOne may have replaced it.
        for (size_t i = children->size(); i-- > 0;)
            work.push_back({&(*children)[i], go->transform(), next.path + ".children[" + std::to_string(i) + "]"});
    }
    return root;
}

// The part before the first slash names a root and the rest is searched below it:
// "Player/Arm/Hand" looks up "Player" and then finds "Arm/Hand" from its transform. Without a
// slash the root itself is the result.
GameObject* ResolvePath(const BuildContext& ctx, const std::string& objectPath) {
    size_t slash = objectPath.find('/');
    auto root = ctx.roots.find(objectPath.substr(0, slash));
    if (root == ctx.roots.end()) return nullptr;
    if (slash == std::string::npos) return root->second;
    Transform* t = root->second->transform()->Find(objectPath.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

// Needs the finished set of roots. It stops at the first reference that cannot be set; those
// before it are already assigned.
bool ResolveRefs(BuildContext& ctx) {
    for (auto& r : ctx.refs) {
        GameObject* target = ResolvePath(ctx, r.objectPath);
        if (!target) return ctx.Fail(r.jsonPath, "no object '" + r.objectPath + "' in this file");
        if (!AssignRef(*r.type, r.address, target, r.component))
            return ctx.Fail(r.jsonPath, "object '" + r.objectPath + "' has no " +
                                            (r.component.empty() ? std::string("fitting component") : r.component));
    }
    return true;
}

}  // namespace

// Builds the objects of a document and appends them to `roots`, still dormant; waking them is left
// to the caller. On failure `roots` may hold objects already made, which the caller then has to
// deal with.
bool DesignerData::BuildObjects(const Document& document, SceneHandle scene, std::vector<GameObject*>& roots,
                                std::string& error) {
    BuildContext ctx;
    ctx.file = document.file;
    const json& j = document.json;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        error = document.file.string() + ": expected {\"objects\": [...]}";
        return false;
    }
    const json& objects = j["objects"];
    try {
        for (size_t i = 0; i < objects.size(); ++i) {
            GameObject* go = BuildObject(ctx, objects[i], scene, nullptr, "objects[" + std::to_string(i) + "]");
            if (go) {
                // Added before the error test below, so that a half-built object also reaches the
                // caller.
                roots.push_back(go);
                // emplace keeps the first entry, so when two roots share a name, paths lead to the
                // earlier one.
                ctx.roots.emplace(go->name(), go);
            }
            if (!ctx.error.empty()) break;
        }
        if (ctx.error.empty()) ResolveRefs(ctx);
    } catch (const std::exception& e) {
        // Every value is checked before it is taken; this is the net under a case missed.
        ctx.Fail("", std::string("cannot be read: ") + e.what());
    }
    // Assigned in every case, so a success also clears an old text in `error`.
    error = ctx.error;
    return error.empty();
}

// Reads one record outside a scene, as for a designer asset. On failure some fields may already
// hold new values.
bool DesignerData::ReadFields(const json& fields, const TypeInfo& type, void* address, const fs::path& file,
                              const std::string& jsonPath, std::string& error) {
    BuildContext ctx;
    ctx.file = file;
    try {
        // There are no scene objects to search here, so a queued "ref" could never be resolved;
        // the first one is reported as the error.
        if (ReadRecord(ctx, fields, type, address, jsonPath) && !ctx.refs.empty())
            ctx.Fail(ctx.refs.front().jsonPath, "a designer asset can only refer to assets, not to objects");
    } catch (const std::exception& e) {
        ctx.Fail(jsonPath, std::string("cannot be read: ") + e.what());
    }
    error = ctx.error;
    return error.empty();
}

// ---- deep copies ---------------------------------------------------------------------------------

namespace {

using RemapTable = std::unordered_map<const Object*, Object*>;

// Points references at the copies. A target found in the table lies inside the copied tree and is
// exchanged; one that is not found lies outside and stays shared. A copied door thus uses its own
// copied handle but still refers to the same player.
void RemapValue(const ValueType& vt, void* address, const RemapTable& table) {
    switch (vt.kind) {
        case ValueKind::ObjectRef: {
            Object* current = vt.getRef(address);
            if (!current) return;
            auto it = table.find(current);
            if (it != table.end()) vt.setRef(address, it->second);
            return;
        }
        case ValueKind::List:
            if (!vt.at) return;
            for (size_t i = 0, n = vt.size(address); i < n; ++i) RemapValue(*vt.element, vt.at(address, i), table);
            return;
        case ValueKind::Map:
            for (const auto& key : vt.keys(address)) RemapValue(*vt.element, vt.entry(address, key), table);
            return;
        case ValueKind::Optional:
            // hasValue is asked first so that an empty optional stays empty; emplace is used here
            // to get the address of the inner value.
            if (vt.hasValue(address)) RemapValue(*vt.element, vt.emplace(address), table);
            return;
        case ValueKind::Record:
            if (const TypeInfo* type = vt.TargetType())
                type->ForEachField(address, [&](const FieldInfo& f, void* a) { RemapValue(*f.type, a, table); });
            return;
        case ValueKind::Event:
            // Only the target of a call can refer into the tree; its method and argument stay as
            // copied.
            for (auto& call : static_cast<DesignerEvent*>(address)->PersistentCalls())
                if (Object* t = call.target.Get()) {
                    auto it = table.find(t);
                    if (it != table.end()) call.target = it->second;
                }
            return;
        default: return;
    }
}

// Makes the structure of the copy without its registered fields, and notes each old and new object
// in `table`. Fields have to wait, because one may refer to an object further on in the tree that
// has no copy yet.
void CloneTree(GameObject* source, GameObject* copy, RemapTable& table,
               std::vector<std::pair<Component*, Component*>>& pairs) {
    table[source] = copy;
    copy->SetLayer(source->layer());
    copy->SetTag(source->tag());
    GameObjectAccess::SetActiveSelf(copy, source->activeSelf());
    Transform* st = source->transform();
    Transform* ct = copy->transform();
    // Only a transform of a derived type is replaced and paired for field copying; for a plain one
    // the pose is all that is copied. The exact type is compared, since a derived one would also
    // pass as a Transform.
    if (const TypeInfo* tt = st->GetType(); tt && typeid(*st) != typeid(Transform) && tt->createObject) {
        ct = copy->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(tt->createObject())));
        pairs.emplace_back(st, ct);
    }
    ct->CopyPoseFrom(*st);
    // Entered after a possible replacement, so references lead to the transform the copy really
    // keeps.
    table[st] = ct;
    for (auto& c : source->components()) {
        // The transform has been handled above and would be made twice; components no longer alive
        // are left out.
        if (c.get() == st || !c->IsAlive()) continue;
        const TypeInfo* type = c->GetType();
        Component* made = type ? copy->AddComponent(*type) : nullptr;
        if (!made) {
            Debug::LogWarning("Instantiate: component of '" + source->name() + "' has no registered type; not copied");
            continue;
        }
        GameObjectAccess::SetEnabledRaw(made, c->enabled());
        table[c.get()] = made;
        pairs.emplace_back(c.get(), made);
    }
    for (Transform* child : st->children()) {
        GameObject* childCopy = GameObjectAccess::CreateDormant(child->gameObject()->name(), copy->scene());
        // Attached to `ct`, the transform after any replacement, and before the recursion, so each
        // level below already has its parent.
        GameObjectAccess::AttachChild(childCopy, ct);
        CloneTree(child->gameObject(), childCopy, table, pairs);
    }
}

// Copies the fields of the type and then of each base, moving both addresses with toBase so they
// keep naming the same part. A field whose type has no copy function keeps the value it was
// constructed with.
void CopyFields(const TypeInfo& type, void* dst, void* src) {
    const TypeInfo* t = &type;
    while (t && dst && src) {
        for (const auto& f : t->fields)
            if (f.type->copy) f.type->copy(f.address(dst), f.address(src));
        if (!t->toBase) break;
        dst = t->toBase(dst);
        src = t->toBase(src);
        t = t->base;
    }
}

}  // namespace

// Makes a copy that has no parent, is not entered among the scene's roots and does not wake; the
// caller does that. Only the root's name gets "(Clone)"; children keep theirs.
GameObject* DesignerData::CloneDormant(GameObject* original, SceneHandle scene) {
    GameObject* root = GameObjectAccess::CreateDormant(original->name() + "(Clone)", scene);
    RemapTable table;
    std::vector<std::pair<Component*, Component*>> pairs;
    CloneTree(original, root, table, pairs);
    // The table is complete by now. The copy is remapped after its own fields are copied, because
    // copying would overwrite the new references. CloneTree pairs only objects with a registered
    // type, so `type` is not null.
    for (auto& [from, to] : pairs) {
        const TypeInfo* type = from->GetType();
        void* dst = type->fromObject(to);
        CopyFields(*type, dst, type->fromObject(from));
        type->ForEachField(dst, [&](const FieldInfo& f, void* a) { RemapValue(*f.type, a, table); });
    }
    return root;
}

// Copies an object into the scene of `parent`, or into the active scene without one. A null
// original or one no longer alive gives null.
GameObject* DesignerData::Clone(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || !original->IsAlive()) return nullptr;
    auto& runtime = Runtime::Instance();
    SceneHandle scene = parent ? parent->gameObject()->scene() : runtime.Scenes().Active();
    GameObject* root = CloneDormant(original, scene);
    if (parent) GameObjectAccess::AttachChild(root, parent);
    else runtime.Scenes().AddRoot(root, scene);
    // AttachChild and AddRoot come first, so that the transform is marked dirty under its final
    // parent.
    GameObjectAccess::Repose(root->transform());
    // Otherwise the copied local pose counts relative to the new parent. With an original at x = 1
    // and an unrotated, unscaled parent at x = 10, the copy lands at 11; with worldPositionStays
    // it is put back to 1.
    if (worldPositionStays && parent)
        root->transform()->SetPositionAndRotation(original->transform()->position(), original->transform()->rotation());
    if (parent && parent->gameObject()->isTemplate()) return root;  // stays part of the template
    // Comes last, so the components wake with their fields, references, parent and pose in place.
    root->Wake();
    return root;
}

// ---- installation -------------------------------------------------------------------------

namespace {
// Lets the scene layer load files without knowing the document type: Read hands the document out
// as an untyped pointer and Build casts it back. Build must therefore only be given a document
// that came from Read.
class SceneFileReader final : public SceneFiles {
public:
    fs::path ScenePath(const std::string& sceneName) override { return DesignerData::ScenePath(sceneName); }
    std::shared_ptr<const void> Read(const fs::path& file, std::string& error) override {
        // The shared pointer remembers how to destroy a Document even after it is converted to a
        // pointer to const void.
        auto document = std::make_shared<DesignerData::Document>();
        if (!DesignerData::ReadDocument(file, *document, error)) return nullptr;
        return document;
    }
    bool Build(const void* document, SceneHandle scene, std::vector<GameObject*>& roots, std::string& error) override {
        return DesignerData::BuildObjects(*static_cast<const DesignerData::Document*>(document), scene, roots, error);
    }
    void ReportError(const std::string& error) override { DesignerData::ReportError(error); }
};

// Passes the asset layer's release requests on to the resource cache, so that layer needs no
// knowledge of Resources.
class ResourceCacheOwner final : public AssetOwner {
public:
    void Release(Object* asset) override { Resources::Release(asset); }
    void ReleaseAll() override { Resources::UnloadAll(); }
};
}  // namespace

// The two objects are static because only their addresses are handed over, and they must outlast
// the call. Calling this again sets the same objects once more.
void DesignerData::Install() {
    static SceneFileReader reader;
    static ResourceCacheOwner assets;
    SceneFiles::Set(&reader);
    AssetOwner::Set(&assets);
}

}  // namespace Engine
