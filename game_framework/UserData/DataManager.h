#pragma once
// The player-data store: every value of the game and the game framework lives
// in the engine's preference store, under keys chosen by the values' owners
// (used unchanged: no prefix, no version). UserDataManager is the only
// implementation of IDataManager. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/DateTime.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace GameCore::Utils::UserData {

class IDataManager {
public:
    virtual ~IDataManager() = default;
    /// Deletes every entry of the preference store (not only this game's keys).
    virtual void ClearData() = 0;
    virtual void DeleteKey(const std::string& name) = 0;
    virtual void DeleteVector3(const std::string& name) = 0;
    virtual void DeleteQuaternion(const std::string& name) = 0;
    virtual bool HasKey(const std::string& name) = 0;
    /// Stores the member name of `value` in the registered enumeration `enumType`.
    virtual void SaveEnum(const std::string& name, const Engine::TypeInfo& enumType, int64_t value) = 0;
    /// "Y,M,D,h,m,s" without padding, milliseconds or zone.
    virtual void Save(const std::string& name, const Engine::DateTime& time) = 0;
    virtual void Save(const std::string& name, const Engine::Vector3& value) = 0;
    virtual void Save(const std::string& name, const Engine::Quaternion& value) = 0;
    virtual void Save(const std::string& name, float value) = 0;
    virtual void Save(const std::string& name, int value) = 0;
    virtual void Save(const std::string& name, const std::string& value) = 0;
    virtual void Save(const std::string& name, bool value) = 0;
    void Save(const std::string& name, const char* value) { Save(name, std::string(value)); }
    /// The stored member's value; the enumeration's lowest member when absent or unknown.
    virtual int64_t LoadEnum(const std::string& name, const Engine::TypeInfo& enumType) = 0;
    /// None when absent, not six comma-separated integers, or no real date.
    virtual std::optional<Engine::DateTime> LoadDateTime(const std::string& name) = 0;
    virtual Engine::Vector3 LoadVector3(const std::string& name) = 0;
    virtual Engine::Quaternion LoadQuaternion(const std::string& name) = 0;
    virtual float LoadFloat(const std::string& name, float defaultValue) = 0;
    virtual int LoadInt(const std::string& name, int defaultValue) = 0;
    virtual std::string LoadString(const std::string& name, const std::string& defaultValue) = 0;
    /// Present: its int value > 0; absent: the default.
    virtual bool LoadBool(const std::string& name, bool defaultValue) = 0;

    template <typename E>
    void SaveEnum(const std::string& name, E value) {
        SaveEnum(name, RegisteredEnum<E>(), static_cast<int64_t>(value));
    }
    template <typename E>
    E LoadEnum(const std::string& name) {
        return static_cast<E>(LoadEnum(name, RegisteredEnum<E>()));
    }

private:
    template <typename E>
    static const Engine::TypeInfo& RegisteredEnum() {
        const Engine::TypeInfo* info = Engine::TypeRegistry::Get<E>();
        if (!info) throw std::logic_error("enumeration not registered with the type registry");
        return *info;
    }
};

class UserDataManager final : public IDataManager {
public:
    /// The one store, made on first use and kept for the process (a runtime
    /// reset makes a new one).
    static UserDataManager& Instance();

    void ClearData() override;
    void DeleteKey(const std::string& name) override;
    void DeleteVector3(const std::string& name) override;
    void DeleteQuaternion(const std::string& name) override;
    bool HasKey(const std::string& name) override;
    void SaveEnum(const std::string& name, const Engine::TypeInfo& enumType, int64_t value) override;
    void Save(const std::string& name, const Engine::DateTime& time) override;
    void Save(const std::string& name, const Engine::Vector3& value) override;
    void Save(const std::string& name, const Engine::Quaternion& value) override;
    void Save(const std::string& name, float value) override;
    void Save(const std::string& name, int value) override;
    void Save(const std::string& name, const std::string& value) override;
    void Save(const std::string& name, bool value) override;
    using IDataManager::LoadEnum;
    using IDataManager::Save;
    using IDataManager::SaveEnum;
    int64_t LoadEnum(const std::string& name, const Engine::TypeInfo& enumType) override;
    std::optional<Engine::DateTime> LoadDateTime(const std::string& name) override;
    Engine::Vector3 LoadVector3(const std::string& name) override;
    Engine::Quaternion LoadQuaternion(const std::string& name) override;
    float LoadFloat(const std::string& name, float defaultValue) override;
    int LoadInt(const std::string& name, int defaultValue) override;
    std::string LoadString(const std::string& name, const std::string& defaultValue) override;
    bool LoadBool(const std::string& name, bool defaultValue) override;

    /// Asks the preference store to save when a write marked it dirty.
    void SaveData();
    /// Subscribes to the game controller (its destroyed event flushes, and so
    /// does every state change but to GAMEPLAY) once the controller exists;
    /// the controller calls it when it comes into being. Further calls do nothing.
    void SubscribeToGame();
    bool IsSubscribedToGame() const { return subscribed_; }
    /// Raises PrefsLoad when it has listeners.
    void LoadCompleteHandler();
    Engine::Event<> PrefsLoad;

    ~UserDataManager() override;

private:
    UserDataManager();
    void OnGameDestroyed();
    bool prefsAreDirty = false;
    bool subscribed_ = false;
};

}  // namespace GameCore::Utils::UserData
