#pragma once
// Layout: per-item layout data (LayoutElement), groups that place their active
// children in a row or a column (HorizontalLayoutGroup, VerticalLayoutGroup)
// and a fitter that sizes an object to the preferred size of its group
// (ContentSizeFitter). Values of a LayoutElement below 0 mean "not set".
//
// A group lays its children out when it is enabled, every frame before the
// scroll views move (its Update), at Canvas::ForceUpdateCanvases and at
// SetLayout(). Children that are inactive, that are no RectTransform or whose
// LayoutElement says ignoreLayout are left where they are. A laid-out child is
// anchored at its parent's top left corner and placed by its pivot, first child
// first (left to right, or top to bottom; reverseArrangement turns the order).
//
// The size of a child along an axis the group controls is its preferred size
// (the LayoutElement's preferred size, else its minimum, else its current size),
// never below its minimum; space left over in the group goes to the children
// with a flexible size (or to all of them with childForceExpand), in proportion
// to their flexible sizes (1 each when forced without one). Along an axis the
// group does not control, a child keeps its size. The block of children is then
// placed by childAlignment inside the padding. Main thread only.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class RectTransform;

class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    /// Places the children now.
    void SetLayout();
    /// The group's minimum and preferred size along an axis (0 horizontal, 1 vertical):
    /// the padding plus the children's sizes (and the spacing, along the group's own axis).
    float GetMinSize(int axis) const;
    float GetPreferredSize(int axis) const;
    /// The children this group lays out, in arrangement order.
    std::vector<RectTransform*> RectChildren() const;

    /// Lays out every enabled group (deepest first so parents see their children's sizes).
    static void LayoutAll();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override { SetLayout(); }

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct ChildSize { float min, preferred, flexible; };
    ChildSize SizeOf(RectTransform* child, int axis) const;
    bool Controls(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
    bool ForceExpand(int axis) const { return axis == 0 ? childForceExpandWidth : childForceExpandHeight; }
    float Total(int axis, bool preferred) const;
    bool vertical_;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

/// Sizes its object (keeping its anchors) to the minimum or preferred size of the
/// layout group on the same object, right after that group lays out; without a group
/// it does nothing.
class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Applies the fit now (called by the group).
    void SetLayout();
};

}  // namespace Engine
