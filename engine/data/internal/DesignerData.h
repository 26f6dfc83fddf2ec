#pragma once
// Internal: reading designer data files (scenes, templates, designer assets)
// into objects through the type registry, and deep copies of hierarchies.
//
// Scene and template file: {"objects": [object...]} where an object is
//   {"name", "layer" (number or layer name), "tag", "active",
//    "template" (resource path: start from a copy of that template),
//    "transform": {"position": [x,y,z], "rotation": [euler x,y,z] or [x,y,z,w],
//                  "scale": [x,y,z], "type": "Engine.RectTransform", "fields": {}},
//    "components": [{"type": "Full.Name", "enabled": true, "fields": {...}}],
//    "children": [object...]}
// References: {"ref": "Root/Child"} (an object in the same file) or
// {"asset": "Resource/Path"}, each with an optional "component": "Type".
// Designer event lists: [{"target": {"ref": ...}, "component": "Type",
// "method": "Name", "argument": value}].
// Errors name the file and the JSON path of the offending value.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"

namespace Engine {

class DesignerData {
public:
    struct Document {
        std::filesystem::path file;
        nlohmann::json json;
    };

    /// Raised with the message of every designer-data error (scene, template or
    /// asset), after it was logged; the app stops on it.
    static Event<const std::string&>& OnDataError();
    /// Logs a designer-data error and raises OnDataError.
    static void ReportError(const std::string& message);

    /// Deepest nesting of arrays and objects a designer file may have; deeper files are refused.
    static constexpr int kMaxDepth = 128;

    static std::filesystem::path AssetsRoot();
    /// assets/Scenes/<name>.json; empty for a text that is no scene name (see IsName).
    static std::filesystem::path ScenePath(const std::string& sceneName);
    /// The file of a resource path (extension probing), or empty when none (also for
    /// a text that is no resource name: it is checked before the file system is asked).
    static std::filesystem::path FindResource(const std::string& resourcePath);
    /// Whether `name` can be a resource path or scene name: not empty, at most 1024
    /// bytes, relative, segments of at most 200 bytes that are neither "." nor "..",
    /// no control characters or backslashes. `why` (when given) says what is wrong.
    static bool IsName(const std::string& name, std::string* why = nullptr);
    /// A value for a message: its JSON text, cut to a few dozen characters.
    static std::string Shown(const nlohmann::json& value);

    /// Reads and parses a designer file. Errors name the file and, for values the
    /// parser refuses (numbers out of range, nesting beyond kMaxDepth), the JSON path.
    static bool ReadDocument(const std::filesystem::path& file, Document& out, std::string& error);
    /// Creates the document's objects dormant in `scene` (not yet roots of it).
    static bool BuildObjects(const Document& document, SceneHandle scene, std::vector<GameObject*>& roots,
                             std::string& error);
    /// Fills a registered object (a designer asset) from {"fields": {...}}.
    static bool ReadFields(const nlohmann::json& fields, const TypeInfo& type, void* address,
                           const std::filesystem::path& file, const std::string& jsonPath, std::string& error);

    /// A deep copy of `original` under `parent` (or a root of the active scene).
    static GameObject* Clone(GameObject* original, Transform* parent, bool worldPositionStays);
    /// A dormant deep copy in `scene`, attached nowhere.
    static GameObject* CloneDormant(GameObject* original, SceneHandle scene);

    /// Start-up (Engine::RegisterTypes): makes this reader the scene table's file reader
    /// and the resource cache the runtime's asset owner. Idempotent.
    static void Install();
};

}  // namespace Engine
