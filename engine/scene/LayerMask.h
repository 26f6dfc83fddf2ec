#pragma once
// Layer names (0-31) and masks. The engine's built-in names are set; a game
// names its own layers at start-up (SetLayerName).

#include <initializer_list>
#include <string>

namespace Engine {

struct LayerMask {
    int value = 0;

    static int NameToLayer(const std::string& name);  // -1 when unknown
    static std::string LayerToName(int layer);        // "" when unnamed
    static int GetMask(std::initializer_list<std::string> names);
    static void SetLayerName(int layer, const std::string& name);
    static void ResetNames();

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
    operator int() const { return value; }  // NOLINT
};

}  // namespace Engine
