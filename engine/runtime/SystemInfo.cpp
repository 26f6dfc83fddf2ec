/*
 * Keeps two records with static lifetime, one of device values and one of quality settings, and
 * answers every getter from them. Setters write the same records and notify nobody, so a change
 * shows at the next read. The records are independent: each class has its own ResetState, and
 * resetting one leaves the other as it was.
 */
#include "engine/runtime/SystemInfo.h"

#include <algorithm>

namespace Engine {
namespace {
struct SystemState {
    int memory = 4096;
    int graphicsMemory = 2048;
    int shaderLevel = 50;
    float battery = 1;
    BatteryStatus batteryStatus = BatteryStatus::Discharging;
    std::string os = "Android OS 11 / API-30 (RP1A.200720.012)";
    std::string deviceName = "Flarnow Phone";
};
// Built on the first call, so code that runs during static initialisation elsewhere already finds
// the defaults.
SystemState& System() {
    static SystemState state;
    return state;
}

struct QualityState {
    std::vector<std::string> names{"LOW", "ULTRA"};
    int level = 1;
    int expensive = 0;
    bool shadows = true;
};
QualityState& Quality() {
    static QualityState state;
    return state;
}
}  // namespace

int SystemInfo::systemMemorySize() { return System().memory; }
int SystemInfo::graphicsMemorySize() { return System().graphicsMemory; }
int SystemInfo::graphicsShaderLevel() { return System().shaderLevel; }
float SystemInfo::batteryLevel() { return System().battery; }
BatteryStatus SystemInfo::batteryStatus() { return System().batteryStatus; }
std::string SystemInfo::operatingSystem() { return System().os; }
std::string SystemInfo::deviceName() { return System().deviceName; }
void SystemInfo::SetSystemMemorySize(int megabytes) { System().memory = megabytes; }
void SystemInfo::SetGraphicsMemorySize(int megabytes) { System().graphicsMemory = megabytes; }
void SystemInfo::SetGraphicsShaderLevel(int level) { System().shaderLevel = level; }
// Stores the level unclamped, which lets -1 through for an unknown charge.
void SystemInfo::SetBattery(float level, BatteryStatus status) {
    System().battery = level;
    System().batteryStatus = status;
}
void SystemInfo::SetOperatingSystem(std::string text) { System().os = std::move(text); }
void SystemInfo::SetDeviceName(std::string name) { System().deviceName = std::move(name); }
// Assigning a fresh value brings back the member initialisers, so a field added with an
// initialiser is reset too.
void SystemInfo::ResetState() { System() = SystemState{}; }

const std::vector<std::string>& QualitySettings::names() { return Quality().names; }
void QualitySettings::SetNames(std::vector<std::string> names) {
    auto& q = Quality();
    q.names = std::move(names);
    // Keeps the level inside the new list: level 1 with one name left becomes 0. For an empty list
    // the inner max turns -1 into 0, because clamp needs its upper bound not below the lower.
    q.level = std::clamp(q.level, 0, std::max(0, int(q.names.size()) - 1));
}
int QualitySettings::GetQualityLevel() { return Quality().level; }
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    auto& q = Quality();
    q.level = std::clamp(index, 0, std::max(0, int(q.names.size()) - 1));
    // Counts requests, even when the clamped level equals the old one.
    if (applyExpensiveChanges) ++q.expensive;
}
int QualitySettings::expensiveChanges() { return Quality().expensive; }
bool QualitySettings::shadowsEnabled() { return Quality().shadows; }
void QualitySettings::SetShadowsEnabled(bool on) { Quality().shadows = on; }
void QualitySettings::ResetState() { Quality() = QualityState{}; }

}  // namespace Engine
