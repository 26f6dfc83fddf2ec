/*
 * Keeps one table of 32 layer names, indexed by layer number, and translates between names,
 * numbers and bit masks. The lookups and the setters share this table, which is filled with the
 * built-in names on first use.
 */
#include "engine/scene/LayerMask.h"

#include <array>

namespace Engine {
namespace {
std::array<std::string, 32> DefaultNames() {
    std::array<std::string, 32> names{};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = DefaultNames();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // An empty name would otherwise match the first unnamed slot, which is layer 3 in the default
    // table.
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
    int mask = 0;
    // "Water" and "UI" give 1 << 4 | 1 << 5 = 48; unknown names add no bit.
    for (const auto& n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
    return mask;
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = name;
}

void LayerMask::ResetNames() { Names() = DefaultNames(); }

}  // namespace Engine
