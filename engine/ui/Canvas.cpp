/*
 * Sizes root canvases to the screen and answers what the canvas groups above an object allow. The
 * first canvas enabled adds RefreshAll to the input phase of the frame, and Refresh then lays out
 * each root canvas again when the screen, the scale or its size has changed. The scale comes from
 * an enabled CanvasScaler on the same object. Group queries share one upward walk and store
 * nothing, so they reflect the groups as they are at the call.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace Engine {
namespace {

struct CanvasState {
    std::vector<Canvas*> active;
    // Part of the state on purpose: a reset clears it, and the next canvas enabled adds the frame
    // system again.
    bool installed = false;
};

void ResetCanvases();

CanvasState& State() {
    static CanvasState state;
    // Lives outside the state, unlike installed, so a reset does not lead to a second
    // subscription.
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetCanvases));
    }
    return state;
}

void ResetCanvases() { State() = CanvasState{}; }

bool GroupCounts(const CanvasGroup* g) { return g->isActiveAndEnabled(); }

/// Walks the groups over `object`, nearest first, until one ignores its parents.
template <typename Visit>
void ForEachGroup(const GameObject* object, Visit visit) {
    // A null object has no groups to visit, so the queries below return their defaults.
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!GroupCounts(g)) continue;
            // A visitor that returns false ends the whole walk at once.
            if (!visit(*g)) return;
            // Only noted here, so the other groups on the same object are still visited before the
            // walk stops.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

const std::vector<Canvas*>& Canvas::Active() { return State().active; }

void Canvas::OnEnable() {
    CanvasState& s = State();
    s.active.push_back(this);
    if (!s.installed) {
        s.installed = true;
        Runtime::Instance().AddSystem(FramePhase::Input, &Canvas::RefreshAll, -90);
    }
    // Lays the canvas out now, so code running before the next input phase already finds the right
    // size.
    Refresh();
}

void Canvas::OnDisable() { std::erase(State().active, this); }

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // The walk does not stop at the first match: each enabled canvas higher up replaces the last,
    // which leaves the topmost.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) root = c;
    return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || isRootCanvas()) return sortingOrder;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) return c->EffectiveSortingOrder();
    return sortingOrder;
}

RectTransform* Canvas::rectTransform() const { return TagCast<RectTransform>(transform()); }

void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    // Nested canvases and world-space ones keep the rect they were given.
    if (!rt || renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float scale = 1;
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scale = scaler->ComputeScaleFactor(w, h);
    // Written as a negation so that NaN is caught too, along with zero and negative scales.
    if (!(scale > 0)) scale = 1;
    // The size is compared as well, so a rect resized by other code is laid out again even when
    // screen and scale are the same.
    if (scale == scaleFactor_ && screenVersion_ == Screen::version() && rt->sizeDelta() == Vector2(w / scale, h / scale))
        return;
    scaleFactor_ = scale;
    screenVersion_ = Screen::version();
    // Zero anchors and a centred pivot make the position below the canvas centre measured from the
    // bottom left. On a 1600 by 1200 screen with scale 2, the size is 800 by 600 and the centre
    // (800, 600), so the scaled rect covers the screen exactly.
    rt->SetAnchorMin(Vector2::Zero());
    rt->SetAnchorMax(Vector2::Zero());
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetLocalScale(Vector3(scale, scale, scale));
    rt->SetLocalRotation(Quaternion::Identity());
    rt->SetSizeDelta(Vector2(w / scale, h / scale));
    rt->SetAnchoredPosition(Vector2(w / 2, h / 2));
}

void Canvas::ForceUpdateCanvases() {
    // Canvases come first, so the layout groups work with rects that already have their new size.
    RefreshAll();
    LayoutGroup::LayoutAll();
}

void Canvas::RefreshAll() {
    // A copy, because a refresh may lead to canvases being enabled or disabled, which would change
    // the list during the loop.
    auto canvases = State().active;
    for (Canvas* c : canvases)
        if (c->IsAlive()) c->Refresh();
}

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    switch (uiScaleMode) {
        case ScaleMode::ScaleWithScreenSize: {
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
            const float logWidth = std::log2(screenWidth / referenceResolution.x);
            const float logHeight = std::log2(screenHeight / referenceResolution.y);
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending logarithms lets opposite changes cancel: 1600 by 300 against 800 by 600
            // gives 1 and -1, and a match of 0.5 yields 2^0 = 1. A screen side of 0 ends in 0 or
            // NaN, which Refresh replaces with 1.
            return std::pow(2.0f, logWidth + (logHeight - logWidth) * match);
        }
        case ScaleMode::ConstantPixelSize:
        case ScaleMode::ConstantPhysicalSize:
            return scaleFactor > 0 ? scaleFactor : 1;
    }
    return 1;
}

void CanvasScaler::OnEnable() {
    // Applies the scale at once. A canvas that is not active yet is skipped, since its own
    // OnEnable refreshes it.
    if (auto* c = GetComponent<Canvas>(); c && c->isActiveAndEnabled()) c->Refresh();
}

void CanvasScaler::OnDisable() {
    if (auto* c = GetComponent<Canvas>(); c && c->isActiveAndEnabled()) c->Refresh();
}

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
    float alpha = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Alphas multiply, so two nested groups at 0.5 give 0.25. Returning true keeps the walk
        // going up to the root or a group that ignores its parents.
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    bool allowed = true;
    // The assignment is also the return value: the first group that forbids interaction records
    // false and ends the walk.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

}  // namespace Engine
