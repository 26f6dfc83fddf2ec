#pragma once
// Scene components that adjust rendering, placed by designers in scenes and
// templates: a warm-up that draws every material of each newly loaded scene
// once before the loading window closes, a scroller of a material's texture
// offset, a preview camera rendered into a texture shown on interface images,
// a scene fog override, a setter of particle start colours, an override of
// shadow options with static batching, a grouping of renderers by material
// that switches them to an instanced copy, and the mesh-merge debug record.
// Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/Camera.h"
#include "engine/media/Media.h"
#include "engine/media/Rendering.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"

namespace GameCore::Utils {

/// Kept across scene loads: after each load it puts every distinct shared
/// material of the new scene on its quad, one per frame, in front of the
/// camera, then hides the loading window.
class MaterialBurner : public Engine::MonoBehaviour {
public:
    /// Hides a window asset; installed by the interface layer (the loading window is its type).
    static std::function<void(Engine::ScriptableObject*)> HideWindow;

    Engine::Ref<Engine::MeshRenderer> renderer;
    Engine::Ref<Engine::Transform> renderQuad;
    int indexCounter = 0;
    std::vector<Engine::Ref<Engine::Material>> materialsList;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<Engine::ScriptableObject> loading;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SceneLoaded(Engine::Scene scene, Engine::LoadSceneMode mode);
};

/// Scrolls its material's main texture offset by `speed` per second. Of several
/// scrollers on one material only the first enabled one scrolls; when it is
/// disabled the next takes over, and the disabled one's material gets back the
/// offset it had when that scroller was enabled.
class MaterialOffsetModificator : public Engine::MonoBehaviour {
public:
    static std::vector<Engine::Ref<MaterialOffsetModificator>> activeModificators;
    static Engine::Event<> OnActiveModificatorsChanged;

    Engine::Vector2 speed;  ///< texture units per second
    Engine::Ref<Engine::Material> mat;
    Engine::Vector2 initOffset;
    bool canUpdate = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Reevaluate();
};

}  // namespace GameCore::Utils

namespace GameCore {

/// Applies its own fog to the scene while enabled and puts the scene's back when disabled.
class FogSettingsChanger : public Engine::MonoBehaviour {
public:
    struct Settings {
        bool enabled = false;
        Engine::Color color = Engine::Color::White();
        float start = 0;  ///< world units
        float end = 300;  ///< world units
    };
    Settings settings;
    Settings defaultSettings;

    void OnEnable() override;
    void OnDisable() override;
    static void Apply(const Settings& settings);
};

}  // namespace GameCore

namespace GameCore::Utils {

/// Gives every renderer among its active children the shadow options, then,
/// when asked, combines its children for static batching.
class MeshRendererSettingsOverride : public Engine::MonoBehaviour {
public:
    Engine::ShadowCastingMode ShadowCastingMode = Engine::ShadowCastingMode::On;
    bool ReceiveShadows = true;
    bool IsStaticBatchRoot = false;

    void Awake() override;
};

/// Renderers grouped by shared material; setting a property switches a group
/// to its own copy of the material, restoring puts the originals back.
class MaterialGroup {
public:
    struct MaterialData {
        std::vector<Engine::Ref<Engine::RendererComponent>> renderers;
        Engine::Ref<Engine::Material> originMat;
        Engine::Ref<Engine::Material> instancedMat;
        bool haveInstance = false;
        bool isUsingInstance = false;
    };
    std::map<const Engine::Material*, MaterialData> materialsData;

    explicit MaterialGroup(const std::vector<Engine::RendererComponent*>& renderers);
    void SetProperty(const std::string& name, float value);
    void SetProperty(const std::string& name, const Engine::Color& value);
    void RestoreRenderers();

private:
    template <typename Set>
    void SetOnInstances(const std::string& name, Set set);
    static void UseInstance(MaterialData& data);
};

/// A camera rendered into a texture that interface images show.
class RenderToTextureScript : public Engine::MonoBehaviour {
public:
    struct ResolutionStruct {
        int width = 512;   ///< pixels, > 0
        int height = 512;  ///< pixels, > 0
        int antiAliasing = 1;
        ResolutionStruct() = default;
        ResolutionStruct(int w, int h) : width(w), height(h) {}
        ResolutionStruct(int w, int h, int aa) : width(w), height(h), antiAliasing(aa) {}
    };
    static constexpr int DepthBits = 16;

    bool startStopOnEnable = false;
    Engine::Ref<Engine::Camera> previewCamera;
    std::vector<Engine::Ref<Engine::RawImage>> previewTexture;
    ResolutionStruct renderResolution;
    bool isStartDone = false;
    bool isReady = false;
    Engine::Ref<Engine::RenderTexture> previewRender;

    bool isRendering() const { return isRendering_; }
    /// Makes the texture and readies the camera (once; nothing without a camera).
    void Init();
    void StartRender();
    void StartRender(int width, int height, int antiAliasing);
    void StopRender();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::RenderTexture* MakeTexture() const;
    bool isRendering_ = false;
};

/// The start colour of a set of particle systems.
class ColorComponent : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<Engine::ParticleSystem>> particles;
    Engine::Color defaultColor = Engine::Color::White();

    Engine::Color Color() const { return defaultColor; }
    /// Stores the colour and sets it on every particle system; the same colour again does nothing.
    void SetColor(const Engine::Color& value);
};

/// Rectangles recorded while merging meshes, outlined in the editor only: in
/// the running game the component's object removes itself when created.
class MeshMergerVisualization : public Engine::MonoBehaviour {
public:
    struct FourPoint {
        float max_x = 0, min_x = 0, max_z = 0, min_z = 0;
        int group = 0;
    };
    static std::vector<FourPoint> chunks;
    static std::vector<FourPoint> items;
    static int maxGroup;

    /// The two components of the outline colour selector, and the label colour.
    Engine::Vector2 colourSelector{0, 1};
    Engine::Color labelColor = Engine::Color::Black();

    static void AddChunk(float max_x, float min_x, float max_z, float min_z, int group);
    static void AddChunk(const Engine::Vector4& bounds, int group);
    static void AddItemToChank(float max_x, float min_x, float max_z, float min_z, int group);
    static void AddItemToChank(const Engine::Vector4& bounds, int group);
    static void DeleteChunks();
    void SwapColour();

    void Awake() override;
};

void RegisterRenderingTypes();

}  // namespace GameCore::Utils
