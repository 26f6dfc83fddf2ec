#pragma once
// The device as game code sees it (memory, graphics, battery, operating
// system) and the engine's graphics quality levels. Headless, the values are
// whatever the device profile or a test set; they return to the defaults
// below when the runtime resets. Main thread only.

#include <string>
#include <vector>

namespace Engine {

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };

class SystemInfo {
public:
    /// Megabytes of system memory (default 4096).
    static int systemMemorySize();
    /// Megabytes of graphics memory (default 2048).
    static int graphicsMemorySize();
    /// Shader model times ten (default 50).
    static int graphicsShaderLevel();
    /// 0..1, or -1 when unknown (default 1).
    static float batteryLevel();
    static BatteryStatus batteryStatus();
    /// The operating system text, Android style ("Android OS 11 / API-30 (...)").
    static std::string operatingSystem();
    static std::string deviceName();

    static void SetSystemMemorySize(int megabytes);
    static void SetGraphicsMemorySize(int megabytes);
    static void SetGraphicsShaderLevel(int level);
    static void SetBattery(float level, BatteryStatus status);
    static void SetOperatingSystem(std::string text);
    static void SetDeviceName(std::string name);
    static void ResetState();
};

/// The engine's graphics quality levels, by name, lowest first. Headless they
/// change nothing but the values read back; the render cost of a frame may
/// follow them (Runtime::SetHeadlessRenderCost).
class QualitySettings {
public:
    /// The level names (default "LOW", "ULTRA").
    static const std::vector<std::string>& names();
    static void SetNames(std::vector<std::string> names);
    /// The current level index (default: the highest).
    static int GetQualityLevel();
    /// Clamps `index` to the known levels; counts the changes made with `applyExpensiveChanges`.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static int expensiveChanges();
    static bool shadowsEnabled();
    static void SetShadowsEnabled(bool on);
    static void ResetState();
};

}  // namespace Engine
