#pragma once
// Cameras with real projection maths (left-handed: the camera looks along its
// transform's forward axis, +Y up). Viewport points run 0..1 from the bottom
// left of the camera's viewport rect; screen points are pixels of the target
// (the render texture when set, else the Screen), origin bottom left; the z of
// both is the distance in front of the camera along its forward axis.
// Nothing is drawn headless. Main thread only.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Resources.h"
#include "engine/math/Math.h"
#include "engine/ui/UiAssets.h"

namespace Engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A texture a camera renders into (headless: only its size).
class RenderTexture : public Texture {
public:
    int depth = 24;
    int antiAliasing = 1;
    bool useMipMap = false;
    /// A render texture made from code, owned by the runtime until released.
    static RenderTexture* Create(int width, int height, int depth = 24);
    static RenderTexture* GetTemporary(int width, int height, int depth = 24) { return Create(width, height, depth); }
    static void ReleaseTemporary(RenderTexture* texture) { Release(texture); }
    /// Destroys a texture made by Create.
    static void Release(RenderTexture* texture);
    bool IsCreated() const { return IsAlive(); }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the viewport height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};  // the viewport on the target, normalised
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;
    Ref<RenderTexture> targetTexture;

    /// The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    /// Enabled cameras on active objects, by depth (then enabling order).
    static std::vector<Camera*> allCameras();

    /// The viewport rect in target pixels.
    Rect pixelRect() const;
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }
    float aspect() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    /// A ray from the near plane through the point.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    /// Renders once through the renderer interface (headless: counts only).
    /// OnPreRender and OnPostRender go to every enabled component of the
    /// camera's object around it, in component order.
    void Render();
    int renderCount() const { return renders_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 ToCamera(const Vector3& world) const;
    Vector3 FromCamera(const Vector3& local) const;
    int renders_ = 0;
};

}  // namespace Engine
