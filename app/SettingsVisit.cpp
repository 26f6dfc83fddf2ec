/*
 * Decides, one frame at a time, how the autoplay walks through the settings pages. Next() is a
 * state machine: a call looks at the live scene, answers with at most one tap or drag, and moves
 * `step_` on, relying on the caller to carry the action out. The two opening steps answer nothing
 * until their button can be pressed. The page objects found on the way are held as Refs and
 * checked again on later frames; if they are gone or hidden before the answer, the visit ends
 * early in Done.
 */
#include "app/SettingsVisit.h"

#include "ads_sdk/Game/Monetization/InternetConnection.h"
#include "engine/math/Rect.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/quality/QualitySettings.h"
#include "ui/helpers/ScrollSnapRect.h"

namespace Flarnow {

namespace {
/// The first T of the loaded scenes (templates left out) that `accept` takes, inactive ones included.
template <typename T, typename Accept>
T* Find(Accept accept) {
    auto& scenes = Engine::Runtime::Instance().Scenes();
    for (auto& scene : scenes.All()) {
        if (scene->handle == scenes.Templates()) continue;
        for (Engine::GameObject* root : scene->roots)
            for (T* c : root->GetComponentsInChildren<T>(true))
                if (accept(c)) return c;
    }
    return nullptr;
}

// Spans the rectangle between two opposite world corners, 0 and 2, taking world units as screen
// units. An object without a RectTransform gives an empty rectangle.
Engine::Rect ScreenRect(Engine::GameObject* object) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(object->transform());
    if (!rect) return {};
    Engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    return Engine::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
}

bool Shown(const Engine::CanvasGroup* group) { return group && group->alpha >= 0.99f; }
}  // namespace

Engine::GameObject* SettingsVisit::Pages() const {
    auto* snap = snap_.Get();
    return snap && snap->gameObject()->activeInHierarchy() ? snap->gameObject() : nullptr;
}

SettingsVisit::Action SettingsVisit::Next(const std::function<bool(Engine::GameObject*)>& pressable) {
    Action act;
    switch (step_) {
        case Step::Idle: {
            auto* button = Find<Engine::Button>([&](Engine::Button* b) {
                return b->gameObject()->name() == "SettingsButton" && pressable(b->gameObject());
            });
            // The step stays Idle, so Busy() is false and the visit claims no screen until the
            // button can be pressed.
            if (!button) return act;
            act.kind = Action::Kind::Tap;
            act.target = button->gameObject();
            step_ = Step::Opened;
            return act;
        }
        case Step::Opened: {
            auto* quality = Find<GameCore::Quality::QualityButton>(
                [&](GameCore::Quality::QualityButton* b) { return pressable(b->gameObject()); });
            if (!quality) return act;
            // The pages the button sits on, and their connection page.
            auto* snap = quality->GetComponentInParent<GameCore::UI::ScrollSnapRect>();
            // Climbs to the nearest object with a Canvas, or to the root without one, so that the
            // search below also covers pages that are not under the button itself.
            Engine::Transform* top = quality->transform();
            while (top->parent() && !top->GetComponent<Engine::Canvas>()) top = top->parent();
            auto* page = top->gameObject()->GetComponentInChildren<GamePlay::Monetization::InternetConnectionUI>(true);
            if (!snap || !page) {  // not the pages this visit knows: leave them open, as they came
                step_ = Step::Done;
                return act;
            }
            snap_ = snap;
            page_ = page;
            // The canvas object, not the scroller: the Close button is later looked for anywhere
            // below it.
            pages_ = top->gameObject();
            act.kind = Action::Kind::Tap;
            act.target = quality->gameObject();
            step_ = Step::QualityTapped;
            return act;
        }
        case Step::QualityTapped: {
            auto* snap = snap_.Get();
            auto* page = page_.Get();
            if (!snap || !page || !Pages()) {
                step_ = Step::Done;
                return act;
            }
            if (snap->IsGliding()) return act;
            // A quick drag of half the view toward the connection page: one page over.
            const Engine::Rect view = ScreenRect(snap->gameObject());
            // The content follows the finger, so a later page needs a drag to the left. With the
            // connection page at 2, the current page at 1 and a view 800 wide, the movement is
            // -400.
            const float toward = page->refreshOnPage > snap->CurrentPage() ? -1.0f : 1.0f;
            // Read before the drag, so that only a probe completed afterwards can count as the
            // answer.
            probesBefore_ = page->ProbesCompleted();
            waited_ = 0;
            act.kind = Action::Kind::Drag;
            act.from = view.Center();
            act.by = Engine::Vector2(toward * view.width * 0.5f, 0);
            step_ = Step::Dragged;
            return act;
        }
        case Step::Dragged: {
            auto* snap = snap_.Get();
            auto* page = page_.Get();
            if (!snap || !page || !Pages()) {
                step_ = Step::Done;
                return act;
            }
            // Three things have to hold together: a new probe has completed, the scroller is on
            // the connection page, and one of its two panels has an alpha of at least 0.99. A
            // completed probe alone would not say which panel to report.
            const bool answered = page->ProbesCompleted() > probesBefore_ && snap->CurrentPage() == page->refreshOnPage &&
                                  (Shown(page->content.Get()) || Shown(page->error.Get()));
            // The count grows only on frames without an answer; the 900th of them ends the wait,
            // and the line then says "still loading".
            if (!answered && ++waited_ < kProbeFrames) return act;
            if (report_) {
                const std::string shows = !answered                     ? "still loading"
                                          : Shown(page->content.Get()) ? "its content"
                                                                        : "no connection";
                report_("autoplay: dragged the settings to page " + std::to_string(snap->CurrentPage() + 1) + " of " +
                        std::to_string(snap->PageCount()) + ", the connection check: " + shows);
            }
            step_ = Step::Answered;
            return act;
        }
        case Step::Answered: {
            Engine::GameObject* pages = pages_.Get();
            auto* close = pages ? Find<Engine::Button>([&](Engine::Button* b) {
                return b->gameObject()->name() == "Close" && b->transform()->IsChildOf(pages->transform()) &&
                       pressable(b->gameObject());
            })
                                : nullptr;
            // Set before the button is checked, so there is a single try: without a pressable
            // Close the visit ends with the pages left open.
            step_ = Step::Done;
            if (!close) return act;
            act.kind = Action::Kind::Tap;
            act.target = close->gameObject();
            return act;
        }
        case Step::Done: return act;
    }
    return act;
}

}  // namespace Flarnow
