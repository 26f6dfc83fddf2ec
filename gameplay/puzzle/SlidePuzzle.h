#pragma once
// The slide puzzle prototype: coloured slots on a grid of whole units. A line
// of slots (a row or a column, along its transform's forward axis) can be
// dragged along that axis; a slot pushed past one end of the line comes back
// in at the other, and on release every slot glides to the nearest whole unit
// in 0.25 s, after which the grid regroups the slots into lines. Slots inside
// the goal area (a trigger) show their content at full size, the others at a
// third. Only one line takes input at a time.
//
// A press starts on a slot's collider under the pointer (ray from the main
// camera); the drag follows the pointer's ray onto the ground layer. A move of
// more than 0.21 units decides: within 25 degrees of the line's axis it drags,
// otherwise the press is dropped. Main thread only.

#include <algorithm>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/LayerMask.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "engine/ui/Camera.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "game_framework/toolbox/Singletons.h"

enum class SlotColor { WHITE, BLACK, RED, GREEN, BLUE };

/// The content template of each slot colour, at "Configs/SlotsConfig".
class SlotsConfig : public Engine::ScriptableObject {
public:
    struct SlotSetting {
        SlotColor color = SlotColor::WHITE;
        Engine::Ref<Engine::GameObject> content;
    };
    std::vector<SlotSetting> slotSettings;

    static constexpr const char* ResourcePath = "Configs/SlotsConfig";
    /// The asset, loaded once; null (logged) when missing.
    static SlotsConfig* Instance();
    /// The content of the first setting of `color`; null when none has it.
    Engine::GameObject* GetSlotContent(SlotColor color) const;
};

/// The camera the puzzle casts its rays from.
class MainCamera : public GameCore::Utils::Singletons::SceneSingleton<MainCamera> {
public:
    Engine::Ref<Engine::Camera> camera;
};

class Slot : public Engine::MonoBehaviour {
public:
    static constexpr float OutsideScale = 1.0f / 3.0f;
    static constexpr float ScaleDuration = 0.25f;  ///< seconds

    SlotColor color = SlotColor::WHITE;
    /// A press on the slot's collider.
    Engine::Event<> onMouseDown;
    std::vector<Engine::Ref<Engine::GameObject>> randomObject;
    bool isInWinArea = false;
    Engine::Ref<Engine::GameObject> content;
    Engine::Tween winAreaTween;

    void InWinArea(bool inside);
    void RefreshState();

    void Start() override;
    void Update() override;
};

/// The goal area: the slots whose colliders are inside it.
class WinArea : public Engine::MonoBehaviour {
public:
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerStay(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
};

class SlotsLine : public Engine::MonoBehaviour {
public:
    static constexpr float DragThreshold = 0.21f;  ///< units of pointer travel before a press decides
    static constexpr float MaxAxisAngle = 25;      ///< degrees off the line's axis that still drag
    static constexpr float RayLength = 1000;
    static constexpr float ClampDuration = 0.25f;  ///< seconds

    /// Shared by every line: cleared while one line holds a press.
    static bool inputEnabled;

    Engine::LayerMask groundLayer;
    /// Raised when a press ends and the slots have settled.
    Engine::Event<> onIdle;
    std::vector<Engine::Ref<Slot>> slots;  ///< sorted along the line
    Engine::Vector3 startInputPos;
    bool inputDown = false;
    bool isDragging = false;
    Engine::Tween clampTween;
    Engine::Vector3 minPos, maxPos;  ///< in the line's local space
    std::vector<Engine::Vector3> startPositions;

    /// Takes the slots lying on the line (|local x| <= 0.1) out of `all`.
    void RefreshLine(const std::vector<Slot*>& all);
    void SlotOnMouseDown();
    void CheckBounds();
    void ClampPosition();
    void ClampCompleted();
    static bool SortSlots(const Engine::Transform* line, const Slot* a, const Slot* b);
    template <typename T>
    static void ShiftLeft(std::vector<T>& items) {
        if (items.size() > 1) std::rotate(items.begin(), items.begin() + 1, items.end());
    }
    template <typename T>
    static void ShiftRight(std::vector<T>& items) {
        if (items.size() > 1) std::rotate(items.rbegin(), items.rbegin() + 1, items.rend());
    }

    void Update() override;
    void OnDestroy() override;

private:
    /// The pointer's ray onto the ground, at the line's height.
    bool PointerOnGround(Engine::Vector3& point) const;
    void Unsubscribe();
};

class SlotsGrid : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<SlotsLine>> lines;
    std::vector<Engine::Ref<Slot>> slots;

    void RefreshGrid();
    void Start() override;
    void OnDestroy() override;
};

namespace Gameplay {
void RegisterPuzzleTypes();
}  // namespace Gameplay
