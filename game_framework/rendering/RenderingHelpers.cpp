/*
 * Implements scene components that change shared engine state, such as materials, fog, camera
 * targets and renderer options, and in several cases put it back. The components are driven by
 * engine callbacks and do not call one another. Where an original is restored, it has to be
 * captured before the first change, so the order of the steps inside those methods matters.
 * MaterialOffsetModificator and MeshMergerVisualization also share static lists between their
 * instances. RegisterRenderingTypes hooks those lists to the runtime reset, so that they start
 * empty again, and enters the types in the type registry.
 */
#include "game_framework/rendering/RenderingHelpers.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace GameCore::Utils {

// ---- MaterialBurner ----

std::function<void(Engine::ScriptableObject*)> MaterialBurner::HideWindow;

// The object goes inactive straight away, so Update has nothing to run on until a scene arrives.
// The subscription does not depend on the active state, and SceneLoaded switches the object back
// on.
void MaterialBurner::Awake() {
    DontDestroyOnLoad(gameObject());
    gameObject()->SetActive(false);
    Engine::SceneManager::sceneLoaded().Add(this, &MaterialBurner::SceneLoaded);
}

// The event outlives this object, so the handler has to be taken off with the same target and
// method it was added with.
void MaterialBurner::OnDestroy() { Engine::SceneManager::sceneLoaded().Remove(this, &MaterialBurner::SceneLoaded); }

// Fills materialsList for the new scene and rewinds indexCounter; Update then consumes the list.
// Waking the object first is what makes Update run again after the previous pass switched it off.
void MaterialBurner::SceneLoaded(Engine::Scene scene, Engine::LoadSceneMode) {
    gameObject()->SetActive(true);
    // Renderers are gathered before the quad moves under the camera. If that camera belongs to the
    // loaded scene, a later search would also find the quad's own renderer.
    std::vector<Engine::RendererComponent*> renderers;
    for (Engine::GameObject* root : scene.GetRootGameObjects())
        for (auto* r : root->GetComponentsInChildren<Engine::RendererComponent>()) renderers.push_back(r);
    // Cleared before the camera check, so a scene without a camera leaves an empty list. The next
    // Update then goes straight to its closing branch and the loading window is still hidden.
    materialsList.clear();
    indexCounter = 0;
    auto* cam = camera.Get();
    if (!cam) return;
    if (auto* quad = renderQuad.Get()) {
        quad->SetParent(cam->transform(), false);
        quad->SetLocalPosition({0, 0, 10});
        quad->SetLocalRotation(Engine::Quaternion::Identity());
    }
    // Materials are told apart by address, not by content. Renderers using A, B and A again give
    // the list A, B, in the order first met; empty material slots are skipped.
    std::set<const Engine::Material*> seen;
    for (auto* r : renderers)
        for (auto& m : r->sharedMaterials)
            if (m && seen.insert(m.Get()).second) materialsList.push_back(m);
}

// Shows one material per frame. With three materials, three calls set indexes 0, 1 and 2, and the
// fourth finds indexCounter at 3 and finishes, so the last material also stays on the quad for a
// frame.
void MaterialBurner::Update() {
    if (indexCounter >= static_cast<int>(materialsList.size())) {
        materialsList.clear();
        // Stops further Update calls until the next scene load; the rest of this call still runs.
        gameObject()->SetActive(false);
        // Takes the quad back under this persistent object, so it is no longer a child of a camera
        // that may go away with its scene.
        if (auto* quad = renderQuad.Get()) quad->SetParent(transform(), false);
        if (HideWindow && loading) HideWindow(loading.Get());
        return;
    }
    if (auto* r = renderer.Get()) r->SetSharedMaterial(materialsList[static_cast<size_t>(indexCounter)].Get());
    ++indexCounter;
}

// ---- MaterialOffsetModificator ----

std::vector<Engine::Ref<MaterialOffsetModificator>> MaterialOffsetModificator::activeModificators;
// Raised after an instance joins or leaves activeModificators; enabled instances answer with
// Reevaluate.
Engine::Event<> MaterialOffsetModificator::OnActiveModificatorsChanged;

// Saves the offset for OnDisable, then joins the shared list. Subscribing comes before the Invoke,
// since this instance gets its own canUpdate from that same round of Reevaluate calls.
void MaterialOffsetModificator::OnEnable() {
    if (auto* m = mat.Get()) initOffset = m->mainTextureOffset;
    OnActiveModificatorsChanged.Add(this, &MaterialOffsetModificator::Reevaluate);
    auto& list = activeModificators;
    if (std::find(list.begin(), list.end(), Engine::Ref<MaterialOffsetModificator>(this)) == list.end()) {
        list.emplace_back(this);
        OnActiveModificatorsChanged.Invoke();
    }
}

void MaterialOffsetModificator::OnDisable() {
    if (auto* m = mat.Get()) m->mainTextureOffset = initOffset;
    // Unsubscribing has to come before the Invoke below. Reevaluate begins by setting canUpdate to
    // true, so a handler still attached would switch this disabled instance back on.
    OnActiveModificatorsChanged.Remove(this, &MaterialOffsetModificator::Reevaluate);
    auto& list = activeModificators;
    auto it = std::find(list.begin(), list.end(), Engine::Ref<MaterialOffsetModificator>(this));
    canUpdate = false;
    if (it != list.end()) {
        list.erase(it);
        OnActiveModificatorsChanged.Invoke();
    }
}

// Claims the material unless another listed instance with the same material already holds it.
// Handlers run one after another, each seeing the flags left by those before it: with A scrolling,
// a newly enabled B finds A's canUpdate true and stands down; once A leaves the list, B finds no
// holder and takes over.
void MaterialOffsetModificator::Reevaluate() {
    canUpdate = true;
    for (auto& other : activeModificators)
        if (other && other.Get() != this && other->mat.Get() == mat.Get() && other->canUpdate) canUpdate = false;
}

void MaterialOffsetModificator::Update() {
    if (!canUpdate) return;
    auto* m = mat.Get();
    if (!m) {
        // With no material there is nothing to scroll, so the instance gives up its claim until
        // the next Reevaluate.
        canUpdate = false;
        return;
    }
    Engine::Vector2 next = m->mainTextureOffset + speed * Engine::Time::deltaTime();
    // Keeps only the fractional part, so the offset does not grow and lose float precision over a
    // long run. For example 0.9 + 0.25 = 1.15 becomes 0.15. The sign survives fmod, so a negative
    // speed gives values between -1 and 0.
    m->mainTextureOffset = {std::fmod(next.x, 1.0f), std::fmod(next.y, 1.0f)};
}

}  // namespace GameCore::Utils

namespace GameCore {

// ---- FogSettingsChanger ----

void FogSettingsChanger::Apply(const Settings& s) {
    Engine::RenderSettings::SetFog(s.enabled);
    Engine::RenderSettings::SetFogColor(s.color);
    Engine::RenderSettings::SetFogStartDistance(s.start);
    Engine::RenderSettings::SetFogEndDistance(s.end);
}

// The current fog has to be read before Apply overwrites it, or OnDisable would restore this
// component's own values. With two changers active, the second captures the first one's fog, so
// the scene's fog comes back only if they are disabled in reverse order.
void FogSettingsChanger::OnEnable() {
    defaultSettings = {Engine::RenderSettings::fog(), Engine::RenderSettings::fogColor(),
                       Engine::RenderSettings::fogStartDistance(), Engine::RenderSettings::fogEndDistance()};
    Apply(settings);
}

void FogSettingsChanger::OnDisable() { Apply(defaultSettings); }

}  // namespace GameCore

namespace GameCore::Utils {

// ---- MeshRendererSettingsOverride ----

void MeshRendererSettingsOverride::Awake() {
    // Options are written once, on Awake; changing the fields later has no effect on the
    // renderers.
    for (auto* r : GetComponentsInChildren<Engine::RendererComponent>()) {
        r->shadowCastingMode = ShadowCastingMode;
        r->receiveShadows = ReceiveShadows;
    }
    // Combining comes last, after the renderers have received their shadow options.
    if (IsStaticBatchRoot) Engine::StaticBatchingUtility::Combine(gameObject());
}

// ---- MaterialGroup ----

MaterialGroup::MaterialGroup(const std::vector<Engine::RendererComponent*>& renderers) {
    // Builds one entry per distinct shared material, keyed by address. Renderers with materials A,
    // A and B give two entries, holding two renderers and one. Null renderers and those without a
    // material are left out and so are never switched.
    for (auto* r : renderers) {
        Engine::Material* shared = r ? r->sharedMaterial() : nullptr;
        if (!shared) continue;
        MaterialData& data = materialsData[shared];
        if (!data.originMat) data.originMat = shared;
        data.renderers.emplace_back(r);
    }
}

// Copies the material at most once per entry and points the renderers at the copy. The copy is
// kept after RestoreRenderers, so when it is used again it still carries the values set earlier.
void MaterialGroup::UseInstance(MaterialData& data) {
    if (!data.haveInstance) {
        data.instancedMat = Engine::Material::Copy(*data.originMat);
        data.haveInstance = true;
    }
    if (data.isUsingInstance) return;
    data.isUsingInstance = true;
    for (auto& r : data.renderers)
        if (r) r->SetSharedMaterial(data.instancedMat.Get());
}

// Applies a change to the entries whose original material has the property; the others stay on
// their shared material. The original is tested because the copy may not exist yet. The callback
// runs before this returns, so the callers' lambdas can capture by reference.
template <typename Set>
void MaterialGroup::SetOnInstances(const std::string& name, Set set) {
    for (auto& [key, data] : materialsData) {
        if (!data.originMat || !data.originMat->HasProperty(name)) continue;
        UseInstance(data);
        if (auto* instance = data.instancedMat.Get()) set(*instance);
    }
}

void MaterialGroup::SetProperty(const std::string& name, float value) {
    SetOnInstances(name, [&](Engine::Material& m) { m.SetFloat(name, value); });
}

void MaterialGroup::SetProperty(const std::string& name, const Engine::Color& value) {
    SetOnInstances(name, [&](Engine::Material& m) { m.SetColor(name, value); });
}

// Gives the renderers their original material again. Clearing isUsingInstance is what lets the
// next SetProperty switch them back; entries that never switched are skipped.
void MaterialGroup::RestoreRenderers() {
    for (auto& [key, data] : materialsData) {
        if (!data.isUsingInstance) continue;
        data.isUsingInstance = false;
        for (auto& r : data.renderers)
            if (r) r->SetSharedMaterial(data.originMat.Get());
    }
}

// ---- RenderToTextureScript ----

Engine::RenderTexture* RenderToTextureScript::MakeTexture() const {
    // Size and sampling come from renderResolution at the moment of the call, so StartRender must
    // compare them again later.
    auto* texture = Engine::RenderTexture::Create(renderResolution.width, renderResolution.height, DepthBits);
    texture->antiAliasing = renderResolution.antiAliasing;
    texture->useMipMap = false;
    return texture;
}

// Without a camera isReady stays false, so a later call can still complete the setup.
void RenderToTextureScript::Init() {
    auto* camera = previewCamera.Get();
    if (!camera || isReady) return;
    previewRender = MakeTexture();
    // These two modes would leave old colours in the texture from one frame to the next. Clearing
    // to white with zero alpha gives a defined background that is transparent where nothing is
    // drawn.
    if (camera->clearFlags == Engine::CameraClearFlags::Nothing || camera->clearFlags == Engine::CameraClearFlags::Depth) {
        camera->clearFlags = Engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = Engine::Color(1, 1, 1, 0);
    }
    // The camera stays off until StartRender, as it has no target texture assigned here yet.
    camera->SetEnabled(false);
    isReady = true;
}

void RenderToTextureScript::Start() {
    Init();
    // OnEnable and OnDisable ignore startStopOnEnable until this is set, so they act only after
    // Start has run.
    isStartDone = true;
}

void RenderToTextureScript::OnEnable() {
    if (isStartDone && startStopOnEnable) StartRender();
}

void RenderToTextureScript::OnDisable() {
    if (isStartDone && startStopOnEnable) StopRender();
}

void RenderToTextureScript::OnDestroy() {
    if (auto* texture = previewRender.Get()) Engine::RenderTexture::Release(texture);
}

// The size is stored even while rendering is under way, but StartRender() then returns early. A
// new size given during rendering therefore takes effect at the next start after StopRender.
void RenderToTextureScript::StartRender(int width, int height, int antiAliasing) {
    renderResolution = ResolutionStruct(width, height, antiAliasing);
    StartRender();
}

void RenderToTextureScript::StartRender() {
    if (isRendering_) return;
    Init();
    auto* camera = previewCamera.Get();
    if (!camera) return;
    // Set only once a camera is known to exist, so a failed start can be tried again.
    isRendering_ = true;
    auto* texture = previewRender.Get();
    // The texture is reused while its size and sampling match. If it was made at 512 by 512 and
    // 256 by 256 is now asked for, the old one is released and a new one made.
    if (!texture || texture->width != renderResolution.width || texture->height != renderResolution.height ||
        texture->antiAliasing != renderResolution.antiAliasing) {
        if (texture) Engine::RenderTexture::Release(texture);
        previewRender = MakeTexture();
    }
    camera->SetEnabled(true);
    // The target has to be set before Render, which draws at once so the images have a picture
    // when they are enabled below.
    camera->targetTexture = previewRender;
    camera->Render();
    for (auto& ref : previewTexture) {
        if (auto* image = ref.Get()) {
            image->SetEnabled(true);
            image->texture = camera->targetTexture.Get();
        }
    }
}

// Only the camera is detached. The texture is kept for the next start, and the images keep
// referring to it.
void RenderToTextureScript::StopRender() {
    if (!isRendering_) return;
    isRendering_ = false;
    if (auto* camera = previewCamera.Get()) {
        camera->targetTexture = nullptr;
        camera->SetEnabled(false);
    }
}

// ---- ColorComponent ----

void ColorComponent::SetColor(const Engine::Color& value) {
    if (value == defaultColor) return;
    defaultColor = value;
    for (auto& ref : particles)
        if (auto* system = ref.Get()) system->startColor = value;
}

// ---- MeshMergerVisualization ----

std::vector<MeshMergerVisualization::FourPoint> MeshMergerVisualization::chunks;
std::vector<MeshMergerVisualization::FourPoint> MeshMergerVisualization::items;
int MeshMergerVisualization::maxGroup = 0;

// maxGroup is the highest group number seen in either list; it starts at 0, so negative groups do
// not lower it.
void MeshMergerVisualization::AddChunk(float max_x, float min_x, float max_z, float min_z, int group) {
    chunks.push_back({max_x, min_x, max_z, min_z, group});
    maxGroup = std::max(maxGroup, group);
}

// The vector holds x = max_x, y = min_x, z = max_z, w = min_z: each maximum comes before its
// minimum.
void MeshMergerVisualization::AddChunk(const Engine::Vector4& b, int group) { AddChunk(b.x, b.y, b.z, b.w, group); }

void MeshMergerVisualization::AddItemToChank(float max_x, float min_x, float max_z, float min_z, int group) {
    items.push_back({max_x, min_x, max_z, min_z, group});
    maxGroup = std::max(maxGroup, group);
}

void MeshMergerVisualization::AddItemToChank(const Engine::Vector4& b, int group) {
    AddItemToChank(b.x, b.y, b.z, b.w, group);
}

// Leaves maxGroup as it is; the reset hook sets that to 0 separately.
void MeshMergerVisualization::DeleteChunks() {
    chunks.clear();
    items.clear();
}

// Turns the selector from (0, 1) to (1, 0) and back. A label colour other than black becomes
// black.
void MeshMergerVisualization::SwapColour() {
    std::swap(colourSelector.x, colourSelector.y);
    labelColor = labelColor == Engine::Color::Black() ? Engine::Color::White() : Engine::Color::Black();
}

void MeshMergerVisualization::Awake() { Destroy(gameObject()); }

void RegisterRenderingTypes() {
    using Engine::TypeRegistry;
    // Guards against adding the reset hook twice if registration runs again; it is not cleared by
    // the reset itself.
    static bool resetHooked = false;
    if (!resetHooked) {
        resetHooked = true;
        // Statics survive a runtime reset unless cleared by hand. MaterialBurner::HideWindow is
        // not among those cleared here. A new static list in these classes needs a line in this
        // hook.
        Engine::Runtime::OnReset().Add([] {
            MaterialOffsetModificator::activeModificators.clear();
            MaterialOffsetModificator::OnActiveModificatorsChanged.Clear();
            MeshMergerVisualization::DeleteChunks();
            MeshMergerVisualization::maxGroup = 0;
        });
    }
    TypeRegistry::Class<MaterialBurner>("GameCore.Utils.MaterialBurner")
        .Base<Engine::MonoBehaviour>()
        .Field<&MaterialBurner::renderer>("renderer")
        .Field<&MaterialBurner::renderQuad>("renderQuad")
        .Field<&MaterialBurner::camera>("camera")
        .Field<&MaterialBurner::loading>("loading");
    // initOffset and canUpdate are left unregistered because OnEnable and Reevaluate work them out
    // at run time.
    TypeRegistry::Class<MaterialOffsetModificator>("GameCore.Utils.MaterialOffsetModificator")
        .Base<Engine::MonoBehaviour>()
        .Field<&MaterialOffsetModificator::speed>("speed")
        .Field<&MaterialOffsetModificator::mat>("mat");
    TypeRegistry::Class<GameCore::FogSettingsChanger::Settings>("GameCore.FogSettingsChanger.Settings")
        .Field<&GameCore::FogSettingsChanger::Settings::enabled>("enabled")
        .Field<&GameCore::FogSettingsChanger::Settings::color>("color")
        .Field<&GameCore::FogSettingsChanger::Settings::start>("start")
        .Field<&GameCore::FogSettingsChanger::Settings::end>("end");
    TypeRegistry::Class<GameCore::FogSettingsChanger>("GameCore.FogSettingsChanger")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameCore::FogSettingsChanger::settings>("settings");
    TypeRegistry::Class<MeshRendererSettingsOverride>("GameCore.Utils.MeshRendererSettingsOverride")
        .Base<Engine::MonoBehaviour>()
        .Field<&MeshRendererSettingsOverride::ShadowCastingMode>("ShadowCastingMode")
        .Field<&MeshRendererSettingsOverride::ReceiveShadows>("ReceiveShadows")
        .Field<&MeshRendererSettingsOverride::IsStaticBatchRoot>("IsStaticBatchRoot");
    using Resolution = RenderToTextureScript::ResolutionStruct;
    TypeRegistry::Class<Resolution>("GameCore.Utils.RenderToTextureScript.ResolutionStruct")
        .Field<&Resolution::width>("width")
        .Field<&Resolution::height>("height")
        .Field<&Resolution::antiAliasing>("antiAliasing");
    // StartRender is overloaded, so the cast is needed to choose the version without parameters.
    TypeRegistry::Class<RenderToTextureScript>("GameCore.Utils.RenderToTextureScript")
        .Base<Engine::MonoBehaviour>()
        .Field<&RenderToTextureScript::startStopOnEnable>("startStopOnEnable")
        .Field<&RenderToTextureScript::previewCamera>("previewCamera")
        .Field<&RenderToTextureScript::previewTexture>("previewTexture")
        .Field<&RenderToTextureScript::renderResolution>("renderResolution")
        .Method<static_cast<void (RenderToTextureScript::*)()>(&RenderToTextureScript::StartRender)>("StartRender")
        .Method<&RenderToTextureScript::StopRender>("StopRender");
    TypeRegistry::Class<ColorComponent>("GameCore.Utils.ColorComponent")
        .Base<Engine::MonoBehaviour>()
        .Field<&ColorComponent::particles>("particles")
        .Field<&ColorComponent::defaultColor>("defaultColor")
        .Method<&ColorComponent::SetColor>("SetColor");
    TypeRegistry::Class<MeshMergerVisualization>("GameCore.Utils.MeshMergerVisualization").Base<Engine::MonoBehaviour>();
}

}  // namespace GameCore::Utils
