/*
 * Keeps named player values in PlayerPrefs, turning richer types into the strings, ints and floats
 * it can hold. Dates become comma-separated text, enums their member names, and vectors and
 * quaternions one float key per component. The store is created on demand and, once a game
 * controller exists, listens to it so that SaveData is called on state changes and at the end of
 * the game.
 */
#include "game_framework/UserData/DataManager.h"

#include <charconv>
#include <memory>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/math/Format.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game_framework/GameController.h"

namespace GameCore::Utils::UserData {

using Engine::PlayerPrefs;

namespace {
std::unique_ptr<UserDataManager>& Slot() {
    static std::unique_ptr<UserDataManager> instance;
    return instance;
}

/// A decimal integer, optionally signed, with surrounding blanks allowed.
std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus, so "+5" parses only once the plus is
    // gone.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12a" stops early and is refused, as is a number too large
    // for int.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// These endings form the stored key names, and the loaders below spell them out again; changing
// one side alone would lose saved values.
const char* const kVectorSuffixes[] = {"_v_x", "_v_y", "_v_z"};
const char* const kQuaternionSuffixes[] = {"_q_x", "_q_y", "_q_z", "_q_w"};
}  // namespace

UserDataManager& UserDataManager::Instance() {
    auto& slot = Slot();
    if (!slot) {
        // The flag outlives the store, so a store created after a reset does not add a second
        // handler.
        static bool resetHooked = false;
        if (!resetHooked) Engine::Runtime::OnReset().Add([] { Slot().reset(); });
        resetHooked = true;
        slot.reset(new UserDataManager());
    }
    return *slot;
}

UserDataManager::UserDataManager() { SubscribeToGame(); }

void UserDataManager::SubscribeToGame() {
    // The controller makes the store while it is itself being made, so the
    // store cannot subscribe then: the controller calls again once it exists.
    if (subscribed_ || !GameController::InstanceExists()) return;
    // Guards against a double subscription, since both the constructor and the controller call
    // this method.
    subscribed_ = true;
    GameController::Instance().OnGameDestroyed.Add(this, &UserDataManager::OnGameDestroyed);
    GameController::OnGameStateChangedEvent.Add(Engine::Delegate<void(GameState, const StateArgs&)>::Keyed(
        this, nullptr, [this](GameState state, const StateArgs&) {
            // Entering GAMEPLAY is the one change that does not call SaveData.
            if (state != GameState::GAMEPLAY) SaveData();
        }));
}

// The state event is static and its lambda holds this pointer, so it must be removed before the
// store goes. The other event belongs to a controller, and the existence test keeps Instance()
// from creating one during teardown.
UserDataManager::~UserDataManager() {
    if (!subscribed_) return;
    GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    if (GameController::InstanceExists())
        GameController::Instance().OnGameDestroyed.Remove(this, &UserDataManager::OnGameDestroyed);
}

void UserDataManager::OnGameDestroyed() { SaveData(); }

// Clears all of PlayerPrefs, including keys written without this class, such as the controller's
// local launch count.
void UserDataManager::ClearData() { PlayerPrefs::DeleteAll(); }

void UserDataManager::DeleteKey(const std::string& name) {
    if (PlayerPrefs::HasKey(name)) PlayerPrefs::DeleteKey(name);
}

// A vector has no entry under its bare name, so DeleteKey(name) would not remove it; each
// component key has to go. The same holds for HasKey and for quaternions.
void UserDataManager::DeleteVector3(const std::string& name) {
    for (const char* suffix : kVectorSuffixes) DeleteKey(name + suffix);
}

void UserDataManager::DeleteQuaternion(const std::string& name) {
    for (const char* suffix : kQuaternionSuffixes) DeleteKey(name + suffix);
}

bool UserDataManager::HasKey(const std::string& name) { return PlayerPrefs::HasKey(name); }

void UserDataManager::SaveEnum(const std::string& name, const Engine::TypeInfo& enumType, int64_t value) {
    const std::string* member = enumType.EnumName(value);
    // A value without a member name is stored as its decimal number, so 7 as a GameState gives
    // "GAME_OVER" while 99 gives "99".
    PlayerPrefs::SetString(name, member ? *member : std::to_string(value));
}

// Writes six numbers from year down to second, in the order LoadDateTime expects. Anything finer
// than a second is not kept.
void UserDataManager::Save(const std::string& name, const Engine::DateTime& time) {
    PlayerPrefs::SetString(name, Engine::Format("{0},{1},{2},{3},{4},{5}", time.Year(), time.Month(), time.Day(),
                                                time.Hour(), time.Minute(), time.Second()));
}

void UserDataManager::Save(const std::string& name, const Engine::Vector3& value) {
    const float parts[] = {value.x, value.y, value.z};
    for (int i = 0; i < 3; ++i) PlayerPrefs::SetFloat(name + kVectorSuffixes[i], parts[i]);
}

void UserDataManager::Save(const std::string& name, const Engine::Quaternion& value) {
    const float parts[] = {value.x, value.y, value.z, value.w};
    for (int i = 0; i < 4; ++i) PlayerPrefs::SetFloat(name + kQuaternionSuffixes[i], parts[i]);
}

void UserDataManager::Save(const std::string& name, float value) { PlayerPrefs::SetFloat(name, value); }
void UserDataManager::Save(const std::string& name, int value) { PlayerPrefs::SetInt(name, value); }
void UserDataManager::Save(const std::string& name, const std::string& value) { PlayerPrefs::SetString(name, value); }
// Stored as an int, 1 or 0; LoadBool takes any value above zero as true.
void UserDataManager::Save(const std::string& name, bool value) { PlayerPrefs::SetInt(name, value ? 1 : 0); }

int64_t UserDataManager::LoadEnum(const std::string& name, const Engine::TypeInfo& enumType) {
    if (auto value = enumType.EnumValue(PlayerPrefs::GetString(name, ""))) return *value;
    // Not a member (or absent): the lowest-valued member.
    int64_t lowest = 0;
    bool any = false;
    for (const auto& [member, value] : enumType.enumerators) {
        // The first member always replaces the initial 0, so an enum with the values 3 and 5
        // yields 3. Only an enum without members yields 0.
        if (!any || value < lowest) lowest = value;
        any = true;
    }
    return lowest;
}

// Splits at commas and requires exactly six integers: "2024,3,5,7,8,9" gives 5 March 2024,
// 07:08:09, while a missing, empty or non-numeric part gives no value. CountLoginDay relies on
// that result to recognise a first login.
std::optional<Engine::DateTime> UserDataManager::LoadDateTime(const std::string& name) {
    std::string text = PlayerPrefs::GetString(name, "");
    std::vector<int> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // The last part has no comma after it, so it takes the rest of the text.
        auto part = ParseInt(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!part) return std::nullopt;
        parts.push_back(*part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() != 6) return std::nullopt;
    return Engine::DateTime::FromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

Engine::Vector3 UserDataManager::LoadVector3(const std::string& name) {
    return Engine::Vector3(LoadFloat(name + "_v_x", 0), LoadFloat(name + "_v_y", 0), LoadFloat(name + "_v_z", 0));
}

// Components load independently, and each one missing reads as 0, w included.
Engine::Quaternion UserDataManager::LoadQuaternion(const std::string& name) {
    return Engine::Quaternion(LoadFloat(name + "_q_x", 0), LoadFloat(name + "_q_y", 0), LoadFloat(name + "_q_z", 0),
                              LoadFloat(name + "_q_w", 0));
}

float UserDataManager::LoadFloat(const std::string& name, float defaultValue) {
    return PlayerPrefs::HasKey(name) ? PlayerPrefs::GetFloat(name, defaultValue) : defaultValue;
}

int UserDataManager::LoadInt(const std::string& name, int defaultValue) {
    return PlayerPrefs::HasKey(name) ? PlayerPrefs::GetInt(name, defaultValue) : defaultValue;
}

std::string UserDataManager::LoadString(const std::string& name, const std::string& defaultValue) {
    return PlayerPrefs::HasKey(name) ? PlayerPrefs::GetString(name, defaultValue) : defaultValue;
}

// The default applies only when the key is absent; a stored 0 reads as false even if the default
// is true.
bool UserDataManager::LoadBool(const std::string& name, bool defaultValue) {
    return PlayerPrefs::HasKey(name) ? PlayerPrefs::GetInt(name, 0) > 0 : defaultValue;
}

void UserDataManager::SaveData() {
    if (!prefsAreDirty) return;
    PlayerPrefs::Save();
    prefsAreDirty = false;
}

void UserDataManager::LoadCompleteHandler() { PrefsLoad.Invoke(); }

}  // namespace GameCore::Utils::UserData
