/*
 * Runs a currency reward from the request to the end of the coin flight. The CurrencyAnimator
 * overloads fill in a missing start amount or position and meet in one Play, which finds the
 * currency's label through the top bar, starts its count and hands the same difference to the
 * particle component. That component emits its coins once, then moves them towards the target in
 * each Update until the last has aged out, and reports completion.
 */
#include "ui/windows/CurrencyAnimation.h"

#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Format.h"
#include "engine/runtime/Time.h"
#include "ui/windows/UiToolkit.h"
#include "ui/windows/Window.h"

namespace UI::TopBarView {

using GameCore::Currency::CurrencyLabel;
using GameCore::Currency::CurrencyNode;

CurrencyLabel* TopBarView::GetCurrencyLabel(const CurrencyNode* node) {
    if (!node) return nullptr;
    // The labels are gathered once, on the first call with a node, so a label added under the bar
    // afterwards is not found.
    if (!collected) {
        collected = true;
        for (CurrencyLabel* label : GetComponentsInChildren<CurrencyLabel>(true)) lables.emplace_back(label);
    }
    for (const auto& label : lables) {
        CurrencyNode* shown = label ? label->GetCurrencyNode() : nullptr;
        if (shown && (shown == node || shown->id == node->id)) return label.Get();
    }
    return nullptr;
}

}  // namespace UI::TopBarView

namespace GamePlay::GameUI {

std::map<const GameCore::Currency::CurrencyNode*, Engine::Ref<CurrencyAnimation>>& CurrencyAnimation::currencyAnimations() {
    static std::map<const GameCore::Currency::CurrencyNode*, Engine::Ref<CurrencyAnimation>> animations;
    return animations;
}

CurrencyAnimation* CurrencyAnimation::GetCurrencyAnimation(const GameCore::Currency::CurrencyNode* node) {
    auto& animations = currencyAnimations();
    auto it = animations.find(node);
    return it == animations.end() ? nullptr : it->second.Get();
}

// With a gap of 80 and a multiplier of 0.5, an amount of 80 gives 80 coins but 81 gives
// floor(40.5) = 40, so the count can drop just past the gap.
int CurrencyAnimation::ParticleCount(int amount, int gap, float multiplier) {
    if (amount <= 0) return 0;
    if (amount <= gap) return amount;
    const double count = std::floor(static_cast<double>(amount) * std::max(0.0f, multiplier));
    // Converting a double beyond the int range is undefined, so 2,000,000,000 x 2 is capped at the
    // largest int before the cast.
    return count >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

Engine::ParticleSystem* CurrencyAnimation::Particles() {
    if (!_ps) _ps = GetComponent<Engine::ParticleSystem>();
    return _ps.Get();
}

void CurrencyAnimation::PlayAnimation(int value, Engine::Vector3 fromPos, Engine::Vector3 targetPos) {
    toPos = targetPos;
    vibrationCounter = 0;
    isVibrating = false;
    transform()->SetPosition(fromPos);
    // The start is set in world space first; only then can the local z be flattened without losing
    // x and y.
    Engine::Vector3 local = transform()->localPosition();
    local.z = 0;
    transform()->SetLocalPosition(local);
    isPlaying = true;
    amount = value;
    GameCore::UI::Toolkit::PlaySound(AnimationStartedSound);
    // A value of zero or less emits nothing. If no earlier coins are flying, the next Update then
    // finds no particles and completes the play.
    if (Engine::ParticleSystem* particles = Particles())
        particles->Emit(ParticleCount(value, ParticlesCountDecreesGap, ParticlesCountMultipler));
}

void CurrencyAnimation::Update() {
    if (!isPlaying) return;
    if (vibrationCounter < vibrationDelayTime) vibrationCounter += Engine::Time::deltaTime();
    Engine::ParticleSystem* particles = Particles();
    bool allDone = true;
    if (particles && particles->particleCount() > 0) {
        std::vector<Engine::ParticleSystem::Particle> live = particles->GetParticles();
        for (auto& particle : live) {
            // Age runs from 0 to 1: with a start lifetime of 2 and 0.5 remaining it is 0.75. A
            // zero start lifetime counts as finished, which also avoids the division.
            const float age = particle.startLifetime > 0 ? 1 - particle.remainingLifetime / particle.startLifetime : 1;
            // The step starts from the current position, so a curve value of 0.5 in two successive
            // frames leaves a quarter of the distance.
            particle.position = Engine::Vector3::Lerp(particle.position, toPos, particlesPosCurve.Evaluate(age));
            if (age < 1) allDone = false;
        }
        // The loop changed a copy of the particles, so nothing moves until it is written back.
        particles->SetParticles(std::move(live));
    }
    if (OnUpdate) OnUpdate();
    if (allDone) {
        // Cleared before the callback, so that a new play started from OnCompleted stays running.
        isPlaying = false;
        if (OnCompleted) OnCompleted();
    }
}

}  // namespace GamePlay::GameUI

namespace GameCore::UI {

namespace {
::UI::TopBarView::TopBarView* TopBar() { return ::UI::TopBarView::TopBarView::Instance(); }
}  // namespace

void CurrencyAnimator::Play(Currency::CurrencyNode* node, Engine::Vector3 startPosition, int amountDiff) {
    Play(node, startPosition, node ? node->Value() : 0, amountDiff);
}

void CurrencyAnimator::Play(Currency::CurrencyNode* node, int amountDiff) {
    Play(node, node ? node->Value() : 0, amountDiff);
}

void CurrencyAnimator::Play(Currency::CurrencyNode* node, int startAmount, int amountDiff) {
    auto* bar = TopBar();
    // Without a top bar the zero position is never used: the called overload finds no label, logs
    // and returns.
    Play(node, bar ? bar->transform()->position() : Engine::Vector3::Zero(), startAmount, amountDiff);
}

void CurrencyAnimator::Play(Currency::CurrencyNode* node, Engine::Vector3 startPosition, int startAmount,
                            int amountDiff) {
    auto* bar = TopBar();
    Currency::CurrencyLabel* label = bar ? bar->GetCurrencyLabel(node) : nullptr;
    if (!label) {
        Engine::Debug::LogWarning(Engine::Format("[CurrencyAnimator] the top bar has no label for the currency {0}",
                                                 node ? node->id : std::string("(none)")));
        return;
    }
    label->Animate(startAmount, Currency::SaturatingAdd(startAmount, amountDiff));
    // The cast gives null for an empty slot as well as for another component type; the label still
    // counts then, only without coins.
    auto* animation = dynamic_cast<GamePlay::GameUI::CurrencyAnimation*>(WindowsManager::Generic().coinsAnimation.Get());
    if (animation) animation->PlayAnimation(amountDiff, startPosition, label->transform()->position());
}

void RegisterCurrencyAnimationTypes() {
    using Engine::TypeRegistry;
    using GamePlay::GameUI::CurrencyAnimation;
    TypeRegistry::Class<CurrencyAnimation>("GamePlay.GameUI.CurrencyAnimation")
        .Base<Engine::MonoBehaviour>()
        .Field<&CurrencyAnimation::ParticlesCountDecreesGap>("ParticlesCountDecreesGap")
        .Field<&CurrencyAnimation::ParticlesCountMultipler>("ParticlesCountMultipler")
        .Field<&CurrencyAnimation::particlesPosCurve>("particlesPosCurve")
        .Field<&CurrencyAnimation::AnimationStartedSound>("AnimationStartedSound")
        .Field<&CurrencyAnimation::vibrationDelayTime>("vibrationDelayTime")
        .Field<&CurrencyAnimation::vibrationDuration>("vibrationDuration");
    TypeRegistry::Class<::UI::TopBarView::TopBarView>("UI.TopBarView.TopBarView").Base<Engine::MonoBehaviour>();
}

}  // namespace GameCore::UI
