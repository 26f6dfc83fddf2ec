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
#include "engine/ui/UiAssets.h"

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

/// A sprite drawn in the world (headless: kept): its sprite tinted by `color`,
/// flipped, and ordered among other sprites by sortingOrder. Its drawn size is
/// the sprite's pixel size over its pixels per unit, scaled by the object.
class SpriteRenderer : public RendererComponent {
public:
    Ref<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    int sortingOrder = 0;

    /// The sprite's size in local units; zero without a sprite or with pixels per unit <= 0.
    Vector2 localSize() const;
    /// The drawn rectangle's corners in world space (bottom left, top left, top right,
    /// bottom right), around the sprite's pivot; all at the object's position without a sprite.
    void GetWorldCorners(Vector3 corners[4]) const;
    /// The colour drawn: `color` times the shared material's "_Color" when it has one.
    Color drawnColor() const;
};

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
