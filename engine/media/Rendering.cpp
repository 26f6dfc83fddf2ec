/*
 * Keeps the values that describe how a scene would be drawn, without drawing. The fog and ambient
 * accessors share one static state that a runtime reset returns to its defaults, while the
 * renderer components keep their own data. Trails are the part that changes by itself, gaining and
 * losing points in LateUpdate.
 */
#include "engine/media/Rendering.h"

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"

namespace Engine {

namespace {
struct SceneRenderState {
    bool fog = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float start = 0, end = 300, density = 0.01f;
    Color ambient{0.212f, 0.227f, 0.259f, 1};
};

SceneRenderState& State() {
    static SceneRenderState state;
    // The reset handler is added once, on first use; it assigns into the same static object, so
    // the defaults in SceneRenderState are also the values after a reset.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Runtime::OnReset().Add(Delegate<void()>::Keyed(&state, nullptr, [] { state = SceneRenderState{}; }));
    }
    return state;
}
}  // namespace

bool RenderSettings::fog() { return State().fog; }
void RenderSettings::SetFog(bool on) { State().fog = on; }
FogMode RenderSettings::fogMode() { return State().mode; }
void RenderSettings::SetFogMode(FogMode mode) { State().mode = mode; }
Color RenderSettings::fogColor() { return State().color; }
void RenderSettings::SetFogColor(const Color& color) { State().color = color; }
float RenderSettings::fogStartDistance() { return State().start; }
void RenderSettings::SetFogStartDistance(float distance) { State().start = distance; }
float RenderSettings::fogEndDistance() { return State().end; }
void RenderSettings::SetFogEndDistance(float distance) { State().end = distance; }
float RenderSettings::fogDensity() { return State().density; }
void RenderSettings::SetFogDensity(float density) { State().density = density; }
Color RenderSettings::ambientLight() { return State().ambient; }
void RenderSettings::SetAmbientLight(const Color& color) { State().ambient = color; }

// ---- renderers ----

Material* RendererComponent::sharedMaterial() const {
    for (const auto& m : sharedMaterials) return m.Get();
    return nullptr;
}

void RendererComponent::SetSharedMaterial(Material* material) {
    // Only slot 0 is replaced; materials in further slots stay.
    if (sharedMaterials.empty()) sharedMaterials.emplace_back(material);
    else sharedMaterials[0] = material;
}

Vector2 SpriteRenderer::localSize() const {
    const Sprite* s = sprite.Get();
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!s || !(s->pixelsPerUnit > 0)) return Vector2::Zero();
    return s->size() / s->pixelsPerUnit;
}

void SpriteRenderer::GetWorldCorners(Vector3 corners[4]) const {
    const Vector2 size = localSize();
    const Vector2 pivot = sprite ? sprite->pivot : Vector2(0.5f, 0.5f);
    // Flipping mirrors the rectangle about the pivot.
    const float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
    const float bottom = -pivot.y * size.y, top = (1 - pivot.y) * size.y;
    // Swapping and negating the edges keeps x0 below x1. With width 2 and pivot 0.25 the edges are
    // -0.5 and 1.5; flipped they become -1.5 and 0.5.
    const float x0 = flipX ? -right : left, x1 = flipX ? -left : right;
    const float y0 = flipY ? -top : bottom, y1 = flipY ? -bottom : top;
    const Vector3 local[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    for (int i = 0; i < 4; ++i) corners[i] = transform()->TransformPoint(local[i]);
}

Color SpriteRenderer::drawnColor() const {
    const Material* m = sharedMaterial();
    if (!m || !m->HasProperty("_Color")) return color;
    return color * m->GetColor("_Color");
}

void StaticBatchingUtility::Combine(GameObject* root) {
    if (!root) return;
    for (RendererComponent* r : root->GetComponentsInChildren<RendererComponent>(true)) r->staticBatched_ = true;
}

void TrailRenderer::OnEnable() {
    if (points_.empty()) points_.push_back({transform()->position(), Time::time()});
}

// The next LateUpdate starts the trail again at the object's position, so clearing after a jump
// avoids a segment across the gap.
void TrailRenderer::Clear() { points_.clear(); }

std::vector<Vector3> TrailRenderer::GetPositions() const {
    std::vector<Vector3> out;
    out.reserve(points_.size());
    for (const auto& p : points_) out.push_back(p.position);
    return out;
}

void TrailRenderer::LateUpdate() {
    const float now = Time::time();
    while (!points_.empty() && now - points_.front().bornAt > time) points_.erase(points_.begin());
    Vector3 here = transform()->position();
    // The empty test must come first, since back() needs an element. It also gives a motionless
    // object a fresh point once its last one has expired.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

}  // namespace Engine
