/*
 * Drives small visual effects on interface elements in three ways. AnimatedImage and
 * DelayedUIElement advance their own counters in Update. FadingImage, ImageAnimation and RedDot
 * hand the work to a tween and keep its handle, so that a restart or a disable can end it; each
 * kills the old tween before creating the next, or two would write to the same target.
 * GameStateImage does nothing between game state events.
 */
#include "ui/helpers/VisualEffects.h"

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/GameController.h"

namespace GameCore::UI {

// ---- AnimatedImage ----

Engine::Material* AnimatedImage::Material() {
    // _mat doubles as the mark that the copy has been made. The copy matters because Awake and
    // Update change its texture scale and offset, which would otherwise show on every image
    // sharing the material.
    if (!_mat) {
        if (!_image) _image = GetComponent<Engine::Image>();
        auto* image = _image.Get();
        if (!image) return nullptr;
        // An image without a material gets a fresh one, so callers only have to handle the missing
        // image.
        Engine::Material* copy = image->material ? Engine::Material::Copy(*image->material)
                                                 : Engine::ScriptableObject::CreateInstance<Engine::Material>();
        image->material = copy;
        _mat = copy;
    }
    return _mat.Get();
}

bool AnimatedImage::SheetUsable() {
    // Guards the divisions by sheetSize in Awake and Update. Update asks every frame, so `warned`
    // limits the log to one line per component.
    if (sheetSize.x >= 1 && sheetSize.y >= 1) return true;
    if (!warned) Engine::Debug::LogWarning("[AnimatedImage] " + ObjectName() + ": the sheet needs at least one column and row");
    warned = true;
    return false;
}

void AnimatedImage::Awake() {
    if (!SheetUsable()) return;
    // Shrinks the visible part of the texture to one cell: a 4 by 2 sheet gives a scale of (0.25,
    // 0.5).
    if (auto* m = Material()) m->mainTextureScale = {1 / sheetSize.x, 1 / sheetSize.y};
}

void AnimatedImage::Update() {
    if (!SheetUsable()) return;
    auto* m = Material();
    if (!m) return;
    // The column was raised at the end of an earlier update, so it is wrapped before the offset is
    // worked out. On a 4 by 2 sheet, column 4 of row 0 becomes column 0 of row -1, offset (0,
    // -0.5).
    if (currentFrame.x >= sheetSize.x) {
        currentFrame.x = 0;
        currentFrame.y -= 1;
    }
    // Past the last row the sheet starts over: with two rows, row -2 goes back to (0, 0).
    if (currentFrame.y <= -sheetSize.y) currentFrame = {0, 0};
    m->mainTextureOffset = {currentFrame.x / sheetSize.x, currentFrame.y / sheetSize.y};
    timeCounter += Engine::Time::deltaTime() * speed;
    // An update moves on by at most one cell and drops the time beyond 1. At speed 10 with 0.03 s
    // frames the counter goes 0.3, 0.6, 0.9, 1.2, so the cell changes on the fourth update.
    if (timeCounter >= 1) {
        timeCounter = 0;
        currentFrame.x += 1;
    }
}

// ---- DelayedUIElement ----

Engine::CanvasGroup* DelayedUIElement::canvasGroup() {
    if (!_canvsGroup) _canvsGroup = GetComponent<Engine::CanvasGroup>();
    return _canvsGroup.Get();
}

void DelayedUIElement::OnEnable() {
    // A fade interrupted by disabling still has isAnimating set, so the next enable carries on
    // from its counter instead of starting again.
    if (isAnimating) return;
    animationCounter = 0;
    const auto& keys = animCurve.Keys();
    // back() must not be called on an empty list; a curve without keys gets duration 0 and ends in
    // the first Update.
    animationDuration = keys.empty() ? 0 : keys.back().time;
    isAnimating = true;
    if (auto* group = canvasGroup()) {
        // Set here rather than left to Update, so the element does not appear with its old alpha
        // first.
        group->alpha = animCurve.Evaluate(0);
        if (blockInput) group->interactable = false;
    }
}

void DelayedUIElement::Update() {
    if (!isAnimating) return;
    animationCounter += Engine::Time::deltaTime();
    auto* group = canvasGroup();
    if (group) group->alpha = animCurve.Evaluate(animationCounter);
    // The last step usually overshoots, for example 0.52 on a 0.5 s curve, so the closing alpha
    // below is read at exactly the last key's time.
    if (animationCounter < animationDuration) return;
    isAnimating = false;
    if (group) {
        group->interactable = true;
        group->alpha = animCurve.Evaluate(animationDuration);
    }
}

// ---- FadingImage ----

void FadingImage::Awake() {
    // An image assigned in the editor is kept; the lookup only fills an empty field.
    if (!img) img = GetComponent<Engine::Image>();
}

void FadingImage::OnEnable() {
    // Ends any earlier run before the colour is reset, so that it cannot overwrite startColor.
    tween.Kill();
    auto* image = img.Get();
    if (!image) return;
    image->SetColor(startColor);
    tween = Engine::Tweens::ColorTo(image, endColor, duration).SetEase(ease).SetLoops(loopCount, loopType);
}

void FadingImage::OnDisable() { tween.Kill(); }

// ---- ImageAnimation ----

Engine::Image* ImageAnimation::image() {
    if (!_image) _image = GetComponent<Engine::Image>();
    return _image.Get();
}

void ImageAnimation::Play() {
    // useColor gates both ways of starting: autoPlay alone has no effect while it is false.
    if (!useColor) return;
    colorTween.Kill();
    auto* target = image();
    if (!target) return;
    target->SetColor(startColor);
    // The kill callback empties the handle so that it does not outlive its tween. It captures
    // `this`, which is why the tween has to be stopped before the component is destroyed.
    colorTween = Engine::Tweens::ColorTo(target, endColor, colorDuration)
                     .SetEase(colorEase)
                     .SetLoops(colorLoops, colorLoopType)
                     .OnKill([this] { colorTween = {}; });
}

void ImageAnimation::Stop() { colorTween.Kill(); }

void ImageAnimation::OnEnable() {
    if (autoPlay) Play();
}
void ImageAnimation::OnDisable() { Stop(); }
// An endless tween would otherwise go on holding the image and this component.
void ImageAnimation::OnDestroy() { Stop(); }

// ---- GameStateImage ----

void GameStateImage::Start() {
    GameController::OnGameStateChangedEvent.Add(this, &GameStateImage::OnStateChanged);
    img = GetComponent<Engine::Image>();
}

// Pairs with the Add in Start. Enabling and disabling do not touch the subscription, so a disabled
// component still follows the game state.
void GameStateImage::OnDestroy() { GameController::OnGameStateChangedEvent.Remove(this, &GameStateImage::OnStateChanged); }

void GameStateImage::OnStateChanged(GameState state, const StateArgs&) {
    auto* image = img.Get();
    if (!image) return;
    for (const auto& entry : gameStateColors) {
        // A state without an entry falls through the loop and leaves the current colour as it is.
        if (entry.state != state) continue;
        image->SetColor(entry.color);
        return;
    }
}

}  // namespace GameCore::UI

namespace UI {

// ---- RedDot ----

void RedDot::Awake() {
    // Taken once, before any pulse, as the resting scale that Play returns to; without content it
    // stays at (1, 1, 1).
    if (auto* c = content.Get()) initScale = c->localScale();
}

void RedDot::Play() {
    auto* c = content.Get();
    if (!c) return;
    c->gameObject()->SetActive(true);
    // The tween starts from the current scale, so a restart in mid-pulse at 1.1 would otherwise
    // swing between 1.1 and 1.2 instead of 1 and 1.2.
    c->SetLocalScale(initScale);
    animation.Kill();
    // Loops without end until killed; with the default 0.5 s each way, a full pulse takes one
    // second.
    animation = Engine::Tweens::Scale(c, initScale * scale, duration)
                    .SetLoops(-1, Engine::LoopType::Yoyo)
                    .OnKill([this] { animation = {}; });
}

void RedDot::Stop() {
    animation.Kill();
    if (auto* c = content.Get()) c->gameObject()->SetActive(false);
}

// Also hides the content, and enabling does not bring it back: Play has to be called again.
void RedDot::OnDisable() { Stop(); }

}  // namespace UI

namespace GameCore::UI {

// Registers the designer's settings and the Play and Stop calls by name; counters, tween handles
// and cached lookups are left out as run-time state.
void RegisterVisualEffectTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<AnimatedImage>("GameCore.UI.AnimatedImage")
        .Base<Engine::MonoBehaviour>()
        .Field<&AnimatedImage::sheetSize>("sheetSize")
        .Field<&AnimatedImage::currentFrame>("currentFrame")
        .Field<&AnimatedImage::speed>("speed");
    TypeRegistry::Class<DelayedUIElement>("GameCore.UI.DelayedUIElement")
        .Base<Engine::MonoBehaviour>()
        .Field<&DelayedUIElement::animCurve>("animCurve")
        .Field<&DelayedUIElement::blockInput>("blockInput");
    TypeRegistry::Class<FadingImage>("GameCore.UI.FadingImage")
        .Base<Engine::MonoBehaviour>()
        .Field<&FadingImage::startColor>("startColor")
        .Field<&FadingImage::endColor>("endColor")
        .Field<&FadingImage::duration>("duration")
        .Field<&FadingImage::ease>("ease")
        .Field<&FadingImage::loopCount>("loopCount")
        .Field<&FadingImage::loopType>("loopType")
        .Field<&FadingImage::img>("img");
    TypeRegistry::Class<ImageAnimation>("GameCore.UI.ImageAnimation")
        .Base<Engine::MonoBehaviour>()
        .Field<&ImageAnimation::autoPlay>("autoPlay")
        .Field<&ImageAnimation::useColor>("useColor")
        .Field<&ImageAnimation::startColor>("startColor")
        .Field<&ImageAnimation::endColor>("endColor")
        .Field<&ImageAnimation::colorDuration>("colorDuration")
        .Field<&ImageAnimation::colorEase>("colorEase")
        .Field<&ImageAnimation::colorLoops>("colorLoops")
        .Field<&ImageAnimation::colorLoopType>("colorLoopType")
        .Method<&ImageAnimation::Play>("Play")
        .Method<&ImageAnimation::Stop>("Stop");
    // The entry type is registered as well, since GameStateImage's gameStateColors field is a list
    // of it.
    TypeRegistry::Class<GameStateImage::GameStateColor>("GameCore.UI.GameStateColor")
        .Field<&GameStateImage::GameStateColor::state>("state")
        .Field<&GameStateImage::GameStateColor::color>("color");
    TypeRegistry::Class<GameStateImage>("GameCore.UI.GameStateImage")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameStateImage::gameStateColors>("gameStateColors");
    TypeRegistry::Class<::UI::RedDot>("UI.RedDot")
        .Base<Engine::MonoBehaviour>()
        .Field<&::UI::RedDot::duration>("duration")
        .Field<&::UI::RedDot::content>("content")
        .Field<&::UI::RedDot::scale>("scale")
        .Method<&::UI::RedDot::Play>("Play")
        .Method<&::UI::RedDot::Stop>("Stop");
}

}  // namespace GameCore::UI
