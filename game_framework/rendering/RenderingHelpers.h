#pragma once
// Scene components that adjust rendering, placed by designers in scenes and
// templates: a preview camera rendered into a texture shown on interface
// images, a setter of particle start colours and the mesh-merge debug record.
// Main thread only.

#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/Camera.h"
#include "engine/media/Media.h"
#include "engine/ui/Graphic.h"

namespace GameCore::Utils {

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
