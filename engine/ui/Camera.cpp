/*
 * Tracks the enabled cameras and converts points between world, viewport and screen space. World
 * points pass through camera space, where position and rotation are removed, then through the
 * projection to viewport coordinates, and pixelRect maps those to pixels; the way back runs the
 * same steps in reverse. Rays are built from the same conversions. Render draws nothing itself: it
 * counts and calls the hooks of the components beside the camera. The camera list is shared state
 * that is emptied when the runtime resets.
 */
#include "engine/ui/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Screen.h"

namespace Engine {
namespace {

struct CameraState {
    std::vector<Camera*> enabled;
};

void ResetCameras();

CameraState& State() {
    static CameraState state;
    // Kept outside CameraState, because ResetCameras replaces the whole state and the handler must
    // still be added only once.
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetCameras));
    }
    return state;
}

void ResetCameras() { State() = CameraState{}; }

}  // namespace

RenderTexture* RenderTexture::Create(int width, int height, int depth) {
    auto* texture = ScriptableObject::CreateInstance<RenderTexture>();
    // Sizes below 1 become 1, so a camera rendering here never works with an empty target:
    // Create(0, -5) gives 1 by 1.
    texture->width = std::max(width, 1);
    texture->height = std::max(height, 1);
    texture->depth = depth;
    return texture;
}

void RenderTexture::Release(RenderTexture* texture) {
    if (texture && texture->IsAlive()) Object::Destroy(texture);
}

void Camera::OnEnable() { State().enabled.push_back(this); }
void Camera::OnDisable() { std::erase(State().enabled, this); }

Camera* Camera::main() {
    for (Camera* c : State().enabled)
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, since main() depends on the list staying in enabling order. The stable sort
    // keeps that order among cameras of equal depth.
    std::vector<Camera*> out = State().enabled;
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (RenderTexture* t = targetTexture.Get()) {
        w = static_cast<float>(t->width);
        h = static_cast<float>(t->height);
    }
    // With rect (0.5, 0, 0.5, 1) on a 1920 by 1080 target this gives (960, 0, 960, 1080), and
    // aspect() then returns about 0.89.
    return Rect(rect.x * w, rect.y * h, rect.width * w, rect.height * h);
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::ToCamera(const Vector3& world) const {
    // The inverse of FromCamera, so the two must change together. The transform's scale plays no
    // part in either.
    return Quaternion::Inverse(transform()->rotation()) * (world - transform()->position());
}

Vector3 Camera::FromCamera(const Vector3& local) const {
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 local = ToCamera(world);
    float halfHeight = orthographicSize;
    if (!orthographic) {
        // Keeps the division below finite for a point level with the camera. The returned z is
        // still the true distance.
        const float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
        // Half the height visible at this depth: with a field of view of 60 at z = 10 it is about
        // 5.77, so a point 5.77 above the axis lands at y = 1. Behind the camera it turns negative
        // and mirrors x and y, so callers must check the sign of z.
        halfHeight = std::tan(fieldOfView * Mathf::Deg2Rad / 2) * z;
    }
    const float halfWidth = halfHeight * aspect();
    // An orthographic size of 0 or a viewport without width has no scale to divide by, so the
    // point is reported at the centre.
    if (halfHeight == 0 || halfWidth == 0) return Vector3(0.5f, 0.5f, local.z);
    return Vector3((local.x / halfWidth + 1) / 2, (local.y / halfHeight + 1) / 2, local.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    // In perspective the extent grows with v.z, so z = 0 collapses every viewport point onto the
    // camera's position. Callers need to pass a distance in z.
    const float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * Mathf::Deg2Rad / 2) * v.z;
    const float halfWidth = halfHeight * aspect();
    return FromCamera(Vector3((v.x * 2 - 1) * halfWidth, (v.y * 2 - 1) * halfHeight, v.z));
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = pixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    return Vector3(r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0, s.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    const Vector3 nearPoint = ViewportToWorldPoint(Vector3(v.x, v.y, nearClipPlane));
    Vector3 direction = orthographic ? transform()->forward() : (nearPoint - transform()->position()).Normalized();
    // With a near plane of 0 in perspective, the near point is the camera's position and gives no
    // direction.
    if (direction == Vector3::Zero()) direction = transform()->forward();
    return {nearPoint, direction};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::Render() {
    auto notify = [this](void (Component::*hook)()) {
        // Collected before any hook runs, so a hook may add or remove components without upsetting
        // the loop. The second IsAlive check skips a component destroyed by an earlier hook, while
        // one merely disabled by it is still called.
        std::vector<Component*> listeners;
        for (auto& c : gameObject()->components())
            if (c->IsAlive() && c->enabled() && c.get() != this) listeners.push_back(c.get());
        for (Component* c : listeners)
            if (c->IsAlive()) Runtime::Guard("Camera render hook", [c, hook] { (c->*hook)(); });
    };
    notify(&Component::OnPreRender);
    // Raised between the two rounds: OnPreRender sees the old count and OnPostRender the new one.
    ++renders_;
    notify(&Component::OnPostRender);
}

}  // namespace Engine
