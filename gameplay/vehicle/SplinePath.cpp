/*
 * Converts between path time and position on a closed loop of straight segments. Both directions
 * read the child positions anew on each call, so moved children count at once. Each of n segments
 * takes 1 / n of the time whatever its length, so speed differs between long and short ones.
 */
#include "gameplay/vehicle/SplinePath.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Scenes::Flarnow::Scripts {

namespace {
std::vector<Engine::Vector3> Points(const Engine::Transform& path) {
    std::vector<Engine::Vector3> points;
    for (Engine::Transform* child : path.children()) points.push_back(child->position());
    return points;
}
}  // namespace

Engine::Vector3 SplinePath::GetPoint(float t) const {
    std::vector<Engine::Vector3> points = Points(*transform());
    if (points.empty() || !std::isfinite(t)) return transform()->position();
    t -= std::floor(t);
    float scaled = t * static_cast<float>(points.size());
    // Four points and t = 0.9 give 3.6: index 3, then 0.6 of the way from the last point to the
    // first. A tiny negative t can round to exactly 1 in the wrap, and the min keeps the index in
    // range.
    size_t index = std::min(static_cast<size_t>(scaled), points.size() - 1);
    const Engine::Vector3& from = points[index];
    const Engine::Vector3& to = points[(index + 1) % points.size()];
    return Engine::Vector3::Lerp(from, to, scaled - static_cast<float>(index));
}

float SplinePath::GetClosestTime(const Engine::Vector3& position) const {
    std::vector<Engine::Vector3> points = Points(*transform());
    if (points.size() < 2) return 0;
    float best = 0, bestDistance = std::numeric_limits<float>::infinity();
    const float count = static_cast<float>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        Engine::Vector3 from = points[i], segment = points[(i + 1) % points.size()] - from;
        float length = segment.SqrMagnitude();
        // Two points in the same place give length 0; the test avoids dividing by it.
        float along = length > 0 ? std::clamp(Engine::Vector3::Dot(position - from, segment) / length, 0.0f, 1.0f) : 0;
        float distance = (from + segment * along - position).SqrMagnitude();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = (static_cast<float>(i) + along) / count;
        }
    }
    // The end of the last segment gives 1, as in (3 + 1) / 4, which is time 0 again.
    return best - std::floor(best);
}

}  // namespace Scenes::Flarnow::Scripts
