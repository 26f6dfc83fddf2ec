/*
 * Places the children of layout groups in a row or column and fits objects to their group's size.
 * LayoutGroup::SetLayout first lets an enabled ContentSizeFitter on the same object resize it,
 * then measures the children, shares out the space along the main axis and positions each child.
 * The fitter asks the group for sizes, which only reads the children, so the two do not call each
 * other endlessly. Enabled groups are kept in one shared list, which LayoutAll works through from
 * the deepest up.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
std::vector<LayoutGroup*>& EnabledGroups() {
    static std::vector<LayoutGroup*> groups;
    return groups;
}

// Counts the transform itself, so a root has depth 1 and null has 0.
int Depth(const Transform* t) {
    int depth = 0;
    for (; t; t = t->parent()) ++depth;
    return depth;
}

/// Where a block goes in the free space along an axis: 0 start, 0.5 middle, 1 end
/// (horizontal from the left, vertical from the top).
float AlignmentFraction(TextAnchor anchor, int axis) {
    // The enum lists three columns per row: MiddleRight is 5, giving 5 % 3 = 2 and fraction 1
    // horizontally, 5 / 3 = 1 and fraction 0.5 vertically.
    const int index = static_cast<int>(anchor);
    const int part = axis == 0 ? index % 3 : index / 3;
    return static_cast<float>(part) * 0.5f;
}

float AxisOf(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
int PaddingStart(const RectOffset& p, int axis) { return axis == 0 ? p.left : p.top; }
int PaddingTotal(const RectOffset& p, int axis) { return axis == 0 ? p.horizontal() : p.vertical(); }
}  // namespace

std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> children;
    Transform* self = transform();
    if (!self) return children;
    for (int i = 0; i < self->childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(self->GetChild(i));
        if (!child || !child->gameObject()->activeInHierarchy()) continue;
        bool ignored = false;
        for (LayoutElement* e : child->gameObject()->GetComponents<LayoutElement>())
            if (e->enabled() && e->ignoreLayout) ignored = true;
        if (!ignored) children.push_back(child);
    }
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    return children;
}

LayoutGroup::ChildSize LayoutGroup::SizeOf(RectTransform* child, int axis) const {
    const float current = AxisOf(child->rect().Size(), axis);
    // On an axis that is not controlled, minimum and preferred are both the current size and the
    // flexible share is 0, so the child neither shrinks nor grows.
    if (!Controls(axis)) return {current, current, 0};
    float min = -1, preferred = -1, flexible = -1;
    for (LayoutElement* e : child->gameObject()->GetComponents<LayoutElement>()) {
        if (!e->enabled()) continue;
        const float m = axis == 0 ? e->minWidth : e->minHeight;
        const float p = axis == 0 ? e->preferredWidth : e->preferredHeight;
        const float f = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        // Negative values are unset and skipped. With several enabled elements, the last one to
        // set a value wins, separately for each value.
        if (m >= 0) min = m;
        if (p >= 0) preferred = p;
        if (f >= 0) flexible = f;
    }
    // Fills in what no element set. With a minimum of 50 and a current size of 30, the preferred
    // size becomes 50.
    if (min < 0) min = preferred >= 0 ? std::min(preferred, current) : 0;
    if (preferred < 0) preferred = std::max(min, current);
    preferred = std::max(preferred, min);
    return {min, preferred, std::max(0.0f, flexible)};
}

float LayoutGroup::Total(int axis, bool preferred) const {
    const auto children = RectChildren();
    // True when the axis is the one the children are lined up on. Sizes add up there, while across
    // it the largest counts. Widths 10, 20 and 30 with spacing 5 and padding 8 in total make 78 in
    // a row and 38 in a column.
    const bool along = (axis == 1) == vertical_;
    float total = 0;
    for (RectTransform* child : children) {
        const ChildSize s = SizeOf(child, axis);
        const float size = preferred ? s.preferred : s.min;
        total = along ? total + size : std::max(total, size);
    }
    if (along && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    return total + static_cast<float>(PaddingTotal(padding, axis));
}

float LayoutGroup::GetMinSize(int axis) const { return Total(axis, false); }
float LayoutGroup::GetPreferredSize(int axis) const { return Total(axis, true); }

void LayoutGroup::SetLayout() {
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self) return;
    // Must come before the group's size is read below, since the fitter may change it. It also
    // precedes the check for no children, so an empty group is still fitted to its padding.
    if (auto* fitter = gameObject()->GetComponent<ContentSizeFitter>(); fitter && fitter->enabled()) fitter->SetLayout();
    const auto children = RectChildren();
    if (children.empty()) return;
    const Vector2 groupSize = self->rect().Size();
    const int main = vertical_ ? 1 : 0;
    const int cross = 1 - main;

    // Along the group's axis: preferred sizes, shrunk toward the minimums or grown
    // by the flexible shares to meet the space there is.
    std::vector<ChildSize> sizes;
    std::vector<float> mainSizes;
    float totalMin = 0, totalPreferred = 0, totalFlexible = 0;
    for (RectTransform* child : children) {
        ChildSize s = SizeOf(child, main);
        // Forced expansion gives each child a share of at least 1; larger shares set by an element
        // are kept.
        if (Controls(main) && ForceExpand(main)) s.flexible = std::max(s.flexible, 1.0f);
        sizes.push_back(s);
        totalMin += s.min;
        totalPreferred += s.preferred;
        totalFlexible += s.flexible;
    }
    const float spacingTotal = spacing * static_cast<float>(children.size() - 1);
    const float available = AxisOf(groupSize, main) - static_cast<float>(PaddingTotal(padding, main));
    // Positive when there is space left over, negative when the preferred sizes do not fit.
    const float free = available - spacingTotal - totalPreferred;
    for (const ChildSize& s : sizes) {
        float size = s.preferred;
        if (Controls(main)) {
            if (free > 0 && totalFlexible > 0) {
                // Shares the surplus by weight: 90 free units with shares 1 and 2 add 30 and 60.
                size += free * s.flexible / totalFlexible;
            } else if (free < 0 && totalPreferred > totalMin) {
                // Moves every child the same fraction of the way to its minimum. Preferred 100 and
                // 60, minimum 50 and 60, and 25 too few give t = 0.5 and sizes 75 and 60. The cap
                // at 1 stops at the minimums, even if the block still overflows.
                const float t = std::min(1.0f, -free / (totalPreferred - totalMin));
                size = s.preferred + (s.min - s.preferred) * t;
            }
        }
        mainSizes.push_back(size);
    }
    float block = spacingTotal;
    for (float size : mainSizes) block += size;
    // A block larger than the space starts at the padding, whatever the alignment.
    float position = static_cast<float>(PaddingStart(padding, main)) +
                     std::max(0.0f, available - block) * AlignmentFraction(childAlignment, main);

    const float crossAvailable = AxisOf(groupSize, cross) - static_cast<float>(PaddingTotal(padding, cross));
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* child = children[i];
        const ChildSize c = SizeOf(child, cross);
        float crossSize = c.preferred;
        if (Controls(cross) && (ForceExpand(cross) || c.flexible > 0)) crossSize = std::max(c.min, crossAvailable);
        const float crossPosition = static_cast<float>(PaddingStart(padding, cross)) +
                                    (crossAvailable - crossSize) * AlignmentFraction(childAlignment, cross);

        const Vector2 size = main == 0 ? Vector2(mainSizes[i], crossSize) : Vector2(crossSize, mainSizes[i]);
        const Vector2 offset = main == 0 ? Vector2(position, crossPosition) : Vector2(crossPosition, position);
        // Both anchors sit at the parent's top left corner, so the size and position set next are
        // measured from that single point.
        child->SetAnchorMin(Vector2(0, 1));
        child->SetAnchorMax(Vector2(0, 1));
        if (Controls(0) || Controls(1))
            child->SetSizeDelta(Vector2(Controls(0) ? size.x : child->sizeDelta().x,
                                        Controls(1) ? size.y : child->sizeDelta().y));
        const Vector2 pivot = child->pivot();
        // Offsets run down from the top while y grows upwards, hence the minus sign. Offset (10,
        // 20), size (100, 40) and a centred pivot give (60, -40).
        child->SetAnchoredPosition(Vector2(offset.x + size.x * pivot.x, -(offset.y + size.y * (1 - pivot.y))));
        position += mainSizes[i] + spacing;
    }
}

void LayoutGroup::LayoutAll() {
    // Works on a copy, so sorting leaves the shared list in its order and groups enabled or
    // disabled during the pass cannot disturb the loop.
    auto groups = EnabledGroups();
    // A parent's size may depend on its children's, so they go first. The stable sort keeps groups
    // of equal depth in the order they were enabled.
    std::stable_sort(groups.begin(), groups.end(),
                     [](LayoutGroup* a, LayoutGroup* b) { return Depth(a->transform()) > Depth(b->transform()); });
    for (LayoutGroup* g : groups)
        if (g->IsAlive() && g->isActiveAndEnabled()) g->SetLayout();
}

// Pairs with OnDisable, which removes the pointer again.
void LayoutGroup::OnEnable() {
    EnabledGroups().push_back(this);
    SetLayout();
}

void LayoutGroup::OnDisable() { std::erase(EnabledGroups(), this); }

void ContentSizeFitter::SetLayout() {
    auto* self = dynamic_cast<RectTransform*>(transform());
    auto* group = gameObject()->GetComponent<LayoutGroup>();
    if (!self || !group) return;
    // The order matches the axis numbers, 0 horizontal and 1 vertical.
    const FitMode modes[2] = {horizontalFit, verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        const float size = modes[axis] == FitMode::MinSize ? group->GetMinSize(axis) : group->GetPreferredSize(axis);
        self->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                        size);
    }
}

}  // namespace Engine
