/*
 * Loads assets by resource path and keeps them in one process-wide cache. Resources::Load tries
 * the cache, then finds the file and lets its content decide between LoadTemplate, LoadAsset and
 * LoadText, each of which records its result under the path. Assets made in code enter the same
 * cache through ScriptableObject::Adopt, without a path. Release drops a single asset and
 * UnloadAll empties the cache, which destroys the text and designer assets it owns.
 */
#include "engine/data/Resources.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/data/internal/DesignerData.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

struct Cache {
    std::map<std::string, std::unique_ptr<Object>> owned;  // text and designer assets by path
    // Templates live in the runtime's template scene, so the cache only refers to them and must
    // expect a reference to be dead.
    std::map<std::string, Ref<GameObject>> templates;
    std::map<std::string, std::unique_ptr<TextAsset>> texts;  // LoadText by path
    // The way back from an object to its path, for PathOf and Release.
    std::map<const Object*, std::string> paths;
    std::vector<std::unique_ptr<ScriptableObject>> created;  // CreateInstance
    // Paths whose load is still running further up the call stack.
    std::set<std::string> loading;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

Object* LoadTemplate(const std::string& path, const DesignerData::Document& document) {
    auto& scenes = Runtime::Instance().Scenes();
    std::vector<GameObject*> roots;
    std::string error;
    bool ok = DesignerData::BuildObjects(document, scenes.Templates(), roots, error);
    if (ok && roots.size() != 1) {
        ok = false;
        error = document.file.string() + ": a template holds exactly one root object";
    }
    if (!ok) {
        DesignerData::ReportError(error);
        // BuildObjects may have made some roots before it failed, and a file with two roots has
        // made both. They are destroyed here because nothing else refers to them yet.
        for (GameObject* root : roots) Runtime::Instance().DestroyNow(root);
        return nullptr;
    }
    // BuildObjects leaves its roots unattached, so the scene has to be given the root explicitly.
    scenes.AddRoot(roots[0], scenes.Templates());
    TheCache().templates[path] = roots[0];
    TheCache().paths[roots[0]] = path;
    return roots[0];
}

Object* LoadAsset(const std::string& path, const DesignerData::Document& document) {
    const auto& j = document.json;
    // Relies on Load having checked that "type" exists and is a string; get would throw on another
    // kind of value.
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->createObject) {
        DesignerData::ReportError(document.file.string() + ": type: unknown designer asset type '" + typeName + "'");
        return nullptr;
    }
    // Held by a unique_ptr until it is cached, so each early return below destroys the half-built
    // asset.
    std::unique_ptr<Object> asset(type->createObject());
    auto* scriptable = dynamic_cast<ScriptableObject*>(asset.get());
    if (!scriptable) {
        DesignerData::ReportError(document.file.string() + ": type: '" + typeName + "' is not a designer asset type");
        return nullptr;
    }
    // Without a "name" the last path segment serves, so "Items/Sword" is named "Sword".
    std::string name = std::filesystem::path(path).filename().string();
    if (auto given = j.find("name"); given != j.end()) {
        if (!given->is_string()) {
            DesignerData::ReportError(document.file.string() + ": name: expected a text, not " + DesignerData::Shown(*given));
            return nullptr;
        }
        name = given->get<std::string>();
    }
    asset->SetName(name);
    if (auto fields = j.find("fields"); fields != j.end()) {
        std::string error;
        // A failure here comes before caching, so a later Load of the path reads the file again.
        if (!DesignerData::ReadFields(*fields, *type, type->fromObject(asset.get()), document.file, "fields", error)) {
            DesignerData::ReportError(error);
            return nullptr;
        }
    }
    Object* raw = asset.get();
    // Cached before OnEnable runs, so a Load of the same path from inside OnEnable returns this
    // instance instead of building another.
    TheCache().owned[path] = std::move(asset);
    TheCache().paths[raw] = path;
    Runtime::Guard("ScriptableObject.OnEnable", [scriptable] { scriptable->OnEnable(); });
    return raw;
}

}  // namespace

void ResourceRequest::Finish(Object* asset) {
    // Only the first call counts, so completed is raised at most once. The result is stored before
    // the event, so handlers can read asset(), which is null after a failed load.
    if (done_) return;
    done_ = true;
    asset_ = asset;
    completed.Invoke(this);
}

ScriptableObject* ScriptableObject::Adopt(ScriptableObject* asset) {
    // Ownership is taken before OnEnable runs.
    TheCache().created.emplace_back(asset);
    Runtime::Guard("ScriptableObject.OnEnable", [asset] { asset->OnEnable(); });
    return asset;
}

Object* Resources::Load(const std::string& path) {
    auto& cache = TheCache();
    if (auto it = cache.owned.find(path); it != cache.owned.end()) return it->second.get();
    if (auto it = cache.templates.find(path); it != cache.templates.end()) {
        // A template that has been destroyed leaves a dead reference; its entry is dropped and the
        // file is loaded afresh.
        if (it->second) return it->second.Get();
        cache.templates.erase(it);
    }
    auto file = DesignerData::FindResource(path);
    if (file.empty()) return nullptr;
    if (file.extension() != ".json") return LoadText(path);
    // If A refers to B and B back to A, the nested request for A ends here with null instead of
    // recursing without end.
    if (cache.loading.count(path)) {
        DesignerData::ReportError(file.string() + ": refers to itself through its references");
        return nullptr;
    }
    DesignerData::Document document;
    std::string error;
    if (!DesignerData::ReadDocument(file, document, error)) {
        DesignerData::ReportError(error);
        return nullptr;
    }
    cache.loading.insert(path);
    Object* result = nullptr;
    const auto& j = document.json;
    // JSON that fits neither shape, such as a plain settings file or a top-level array, is handed
    // out as text.
    if (j.is_object() && j.contains("objects")) result = LoadTemplate(path, document);
    else if (j.is_object() && j.contains("type") && j["type"].is_string() && j.contains("fields")) result = LoadAsset(path, document);
    else result = LoadText(path);
    cache.loading.erase(path);
    return result;
}

TextAsset* Resources::LoadText(const std::string& path) {
    auto& cache = TheCache();
    // Texts have their own map, so asking for the TextAsset of a template file gives its raw JSON
    // beside the built template.
    if (auto it = cache.texts.find(path); it != cache.texts.end()) return it->second.get();
    auto file = DesignerData::FindResource(path);
    if (file.empty()) return nullptr;
    auto text = std::make_unique<TextAsset>(ReadFile(file));
    text->SetName(file.stem().string());
    TextAsset* raw = text.get();
    cache.paths[raw] = path;
    cache.texts[path] = std::move(text);
    return raw;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path) {
    auto request = std::make_shared<ResourceRequest>();
    // The posted function shares ownership of the request, so it completes even if the caller
    // drops its pointer. The load itself is an ordinary Load, run when the posted function runs.
    Runtime::Instance().Post([request, path] { request->Finish(Load(path)); });
    return request;
}

bool Resources::Exists(const std::string& path) { return !DesignerData::FindResource(path).empty(); }

std::filesystem::path Resources::FileOf(const std::string& path) { return DesignerData::FindResource(path); }

std::filesystem::path Resources::Root() { return DesignerData::AssetsRoot() / "Resources"; }

std::string Resources::PathOf(const Object* asset) {
    auto& paths = TheCache().paths;
    auto it = paths.find(asset);
    return it == paths.end() ? std::string() : it->second;
}

void Resources::Release(Object* asset) {
    auto& cache = TheCache();
    // The path must be read before its entry is erased, as it is the key to the owning maps.
    std::string path = PathOf(asset);
    cache.paths.erase(asset);
    if (!path.empty()) {
        cache.owned.erase(path);
        cache.texts.erase(path);
    }
    std::erase_if(cache.created, [asset](const auto& p) { return p.get() == asset; });
}

void Resources::UnloadAll() {
    auto& cache = TheCache();
    // OnDisable runs while the maps are still full, so a handler can still reach other cached
    // assets.
    for (auto& [path, asset] : cache.owned)
        if (auto* s = dynamic_cast<ScriptableObject*>(asset.get())) Runtime::Guard("OnDisable", [s] { s->OnDisable(); });
    cache.owned.clear();
    cache.templates.clear();
    cache.texts.clear();
    cache.paths.clear();
    cache.created.clear();
    cache.loading.clear();
}

}  // namespace Engine
