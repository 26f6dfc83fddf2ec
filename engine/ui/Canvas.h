#pragma once
// Canvases, their scaler and raycaster, and canvas groups.
//
// A root canvas (one with no canvas above it) in screen space covers the
// screen: its RectTransform is sized to Screen / scaleFactor, centred on the
// screen and scaled by scaleFactor, so world units under it are screen pixels
// (origin bottom left). Screen-space-camera canvases are laid out the same way
// headless; world-space canvases keep their own transform and are hit where the
// ray of their camera (worldCamera, else the main camera) through the pointer
// meets their plane. Canvases follow screen and scaler changes at the next
// frame's input phase (or at once through Canvas::RefreshAll).
//
// Hit order: canvases by sorting order (root canvases, and nested ones with
// overrideSorting), then hierarchy draw order (later draws on top). A canvas
// whose GraphicRaycaster is disabled is not hit; one without any raycaster is.
//
// Canvas groups: alpha multiplies down the hierarchy; interactable false and
// blocksRaycasts false apply to everything below; ignoreParentGroups stops the
// walk upwards at that group. Only enabled groups on active objects count.
// Main thread only.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

class Camera;
class GameObject;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    Ref<Camera> worldCamera;
    float planeDistance = 100;

    /// The scale from canvas units to screen pixels (1 without a scaler).
    float scaleFactor() const { return scaleFactor_; }
    bool isRootCanvas() const;
    /// The root canvas above (or this one).
    Canvas* rootCanvas() const;
    /// The sorting order hits use: this canvas's when root or overriding, else its parent canvas's.
    int EffectiveSortingOrder() const;
    RectTransform* rectTransform() const;

    /// Lays out this root canvas for the current screen and scaler.
    void Refresh();
    static void RefreshAll();
    /// Lays out every root canvas and then every enabled layout group now.
    static void ForceUpdateCanvases();
    /// Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& Active();

    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleFactor_ = 1;
    uint64_t screenVersion_ = 0;
};

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    /// 0 matches the width, 1 the height, between blends them logarithmically.
    float matchWidthOrHeight = 0;
    /// ConstantPixelSize: the scale factor.
    float scaleFactor = 1;

    /// The factor for a screen of the given size.
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
    void OnEnable() override;
    void OnDisable() override;
};

class GraphicRaycaster : public Behaviour {
public:
    bool ignoreReversedGraphics = true;
};

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    /// Product of the alphas of the groups over `object` (1 with none).
    static float EffectiveAlpha(const GameObject* object);
    /// Whether no group over `object` makes it non-interactable.
    static bool AllowsInteraction(const GameObject* object);
    /// Whether no group over `object` stops raycasts.
    static bool AllowsRaycasts(const GameObject* object);
};

}  // namespace Engine
