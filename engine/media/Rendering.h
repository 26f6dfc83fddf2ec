#pragma once
// Rendering state as game code sees it, headless: the scene's fog and ambient
// light, renderers with their shared materials and shadow
// options, static batching, and trail and line renderers as point lists.
// Nothing is drawn; every value is kept for the renderer interface (and for
// captures, see ScreenCapture.h). Main thread only; RenderSettings returns to
// its defaults at Runtime::Reset.

#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Material.h"

namespace Engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

/// The scene's fog and ambient light.
class RenderSettings {
public:
    static bool fog();
    static void SetFog(bool on);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static Color fogColor();
    static void SetFogColor(const Color& color);
    /// World units from the camera where linear fog begins and where it is full.
    static float fogStartDistance();
    static void SetFogStartDistance(float distance);
    static float fogEndDistance();
    static void SetFogEndDistance(float distance);
    static float fogDensity();
    static void SetFogDensity(float density);
    static Color ambientLight();
    static void SetAmbientLight(const Color& color);
};

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

/// Draws its object with its materials (headless: keeps them). Named apart
/// from Renderer, the drawing seam of Renderer.h.
class RendererComponent : public Behaviour {
public:
    std::vector<Ref<Material>> sharedMaterials;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    /// The first shared material, or null.
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    bool isPartOfStaticBatch() const { return staticBatched_; }

private:
    friend class StaticBatchingUtility;
    bool staticBatched_ = false;
};

class MeshRenderer : public RendererComponent {};

class StaticBatchingUtility {
public:
    /// Marks every renderer under `root` (itself included) as part of one static batch.
    static void Combine(GameObject* root);
};

/// A trail of the points its object passed in the last `time` seconds.
class TrailRenderer : public RendererComponent {
public:
    float time = 5;  ///< seconds a point stays
    float widthMultiplier = 1;
    float minVertexDistance = 0.1f;  ///< world units between recorded points

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    /// The points, oldest first.
    std::vector<Vector3> GetPositions() const;

    void LateUpdate() override;
    void OnEnable() override;

private:
    struct Point {
        Vector3 position;
        float bornAt = 0;
    };
    std::vector<Point> points_;
};

/// A line through given points.
class LineRenderer : public RendererComponent {
public:
    bool useWorldSpace = true;
    float widthMultiplier = 1;
    void SetPositions(std::vector<Vector3> points) { points_ = std::move(points); }
    const std::vector<Vector3>& GetPositions() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }

private:
    std::vector<Vector3> points_;
};

}  // namespace Engine
