#pragma once
// Drives screens headless the way a player would, and reads them back.
//
//   UiDriver ui;                       // with a TestWorld alive
//   ui.Tap("LevelUI/BuildView/Go");    // down, a frame, up, a frame
//   EXPECT_EQ(ui.Text("LevelUI/Results/Coins"), "120");
//
// Pointer actions inject touches (finger 0 unless told) that the event system
// routes in the next frame's input phase; each action steps the frames it
// needs. Paths are slash paths of names from a root object of any loaded scene
// (the persistent one included), inactive objects too. While alive, the
// driver records the clips played, the scenes loaded and (through
// Application) the addresses opened. Main thread only; one driver at a time is
// enough, but several do not disturb each other.

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/core/Event.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace Engine {

class AudioSource;
class AudioClip;
class EventSystem;

class UiDriver {
public:
    UiDriver();
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    /// Makes sure a current event system exists (creates "EventSystem" when none).
    static EventSystem* EnsureEventSystem();

    void Step(int frames = 1, double seconds = 1.0 / 60.0);

    void PointerDown(Vector2 screen, int finger = 0);
    void PointerMove(Vector2 screen, int finger = 0);
    void PointerUp(Vector2 screen, int finger = 0);
    /// Down, one frame, up, one frame.
    void Tap(Vector2 screen, int finger = 0);
    /// Taps the centre of the object's rect; false (no tap) when it is missing or has no RectTransform.
    bool Tap(const std::string& path);
    /// Down at `from`, `steps` moves over `seconds` to `to`, up; a frame between each.
    void Drag(Vector2 from, Vector2 to, float seconds = 0.25f, int steps = 10, int finger = 0);
    /// Key down, one frame, key up, one frame.
    void PressKey(KeyCode key);

    /// The object at `path`, active or not; null when none.
    static GameObject* Find(const std::string& path);
    /// The screen point at the centre of the object's rect.
    static Vector2 ScreenCenter(const std::string& path);
    /// The label text of the object (its own label, else the first in its children); "" when none.
    static std::string Text(const std::string& path);
    /// Active in the hierarchy, its graphic (if any) enabled, canvas (if any) enabled, effective alpha > 0.
    static bool IsVisible(const std::string& path);
    static float EffectiveAlpha(const std::string& path);
    /// Its selectable is interactable (own flag, active and enabled, canvas-group chain).
    static bool IsInteractable(const std::string& path);
    static Vector2 AnchoredPosition(const std::string& path);

    /// Clip names (the playing object's name for a source without a clip), in order.
    const std::vector<std::string>& SoundsPlayed() const { return sounds_; }
    const std::vector<std::string>& ScenesLoaded() const { return scenes_; }
    /// Addresses opened since start-up (Application's record).
    static const std::vector<std::string>& UrlsOpened();
    void ClearRecords();

private:
    void OnPlayed(AudioSource* source, AudioClip* clip);
    std::vector<std::string> sounds_, scenes_;
};

}  // namespace Engine
