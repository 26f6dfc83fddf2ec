// Tween shortcuts for UI and audio components.
#include "engine/media/Audio.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// A null rect gives an inactive handle. The lambdas hold a raw pointer, so SetTarget matters: it
// lets the update drop the tween once the rect is destroyed, before either lambda is called.
Tween Tweens::AnchorPos(RectTransform* rect, Vector2 to, float duration) {
    if (!rect) return {};
    return To([rect] { return rect->anchoredPosition(); }, [rect](Vector2 v) { rect->SetAnchoredPosition(v); }, to,
              duration)
        .SetTarget(rect);
}

Tween Tweens::AnchorPosY(RectTransform* rect, float to, float duration) {
    if (!rect) return {};
    return To([rect] { return rect->anchoredPosition().y; },
              [rect](float y) { rect->SetAnchoredPosition(Vector2(rect->anchoredPosition().x, y)); }, to, duration)
        .SetTarget(rect);
}

Tween Tweens::Fade(CanvasGroup* group, float to, float duration) {
    if (!group) return {};
    return To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, duration).SetTarget(group);
}

Tween Tweens::Fade(Graphic* graphic, float to, float duration) {
    if (!graphic) return {};
    // Writes alpha alone and leaves the other channels to whoever sets them.
    return To([graphic] { return graphic->color.a; }, [graphic](float a) { graphic->color.a = a; }, to, duration)
        .SetTarget(graphic);
}

Tween Tweens::ColorTo(Graphic* graphic, Color to, float duration) {
    if (!graphic) return {};
    // Writes alpha as well, so with a Fade running on the same graphic, the tween made later wins.
    return To([graphic] { return graphic->color; }, [graphic](Color c) { graphic->color = c; }, to, duration)
        .SetTarget(graphic);
}

Tween Tweens::FillAmount(Image* image, float to, float duration) {
    if (!image) return {};
    // With a linear ease, going from 0.2 to 1 passes 0.6 halfway.
    return To([image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, to, duration)
        .SetTarget(image);
}

Tween Tweens::Volume(AudioSource* source, float to, float duration) {
    if (!source) return {};
    return To([source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, to, duration)
        .SetTarget(source);
}

}  // namespace Engine
