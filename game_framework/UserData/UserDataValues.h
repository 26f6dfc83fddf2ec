#pragma once
// Typed persistent values: each is bound to one preference key (and a default
// for the scalar kinds), reads the store on first use, caches the value and
// writes it back at the moment it is set. UserDataInt writes and raises
// OnValueChanged only on a real change; every other kind writes on every set.
// Main thread only. The store must outlive the value (every caller binds to
// UserDataManager::Instance()).

#include <functional>
#include <optional>
#include <string>

#include "engine/runtime/Time.h"
#include "game_framework/UserData/DataManager.h"

namespace GameCore::Utils::UserData {

class UserDataBool {
public:
    UserDataBool(std::string name, IDataManager& dataManager, bool defaultValue = false)
        : _name(std::move(name)), _defaultValue(defaultValue), _dataManager(&dataManager) {}
    bool Value() {
        if (!_value) _value = _dataManager->LoadBool(_name, _defaultValue);
        return *_value;
    }
    void SetValue(bool value) {
        _value = value;
        _dataManager->Save(_name, value);
    }
    void Clear() { _dataManager->DeleteKey(_name); }

private:
    std::string _name;
    std::optional<bool> _value;
    bool _defaultValue;
    IDataManager* _dataManager;
};

class UserDataInt {
public:
    UserDataInt(std::string name, IDataManager& dataManager, int defaultValue = 0)
        : _name(std::move(name)), _defaultValue(defaultValue), _dataManager(&dataManager) {}
    int Value() {
        if (!_value) _value = _dataManager->LoadInt(_name, _defaultValue);
        return *_value;
    }
    /// Writes and notifies only when the value changes.
    void SetValue(int value) {
        if (value == Value()) return;
        _value = value;
        _dataManager->Save(_name, value);
        if (OnValueChanged) OnValueChanged(value);
    }
    void Clear() { _dataManager->DeleteKey(_name); }
    std::function<void(int)> OnValueChanged;

private:
    std::string _name;
    std::optional<int> _value;
    int _defaultValue;
    IDataManager* _dataManager;
};

class UserDataFloat {
public:
    UserDataFloat(std::string name, IDataManager& dataManager, float defaultValue = 0)
        : _name(std::move(name)), _defaultValue(defaultValue), _dataManager(&dataManager) {}
    float Value() {
        if (!_value) _value = _dataManager->LoadFloat(_name, _defaultValue);
        return *_value;
    }
    void SetValue(float value) {
        _value = value;
        _dataManager->Save(_name, value);
    }
    void Clear() { _dataManager->DeleteKey(_name); }

private:
    std::string _name;
    std::optional<float> _value;
    float _defaultValue;
    IDataManager* _dataManager;
};

class UserDataString {
public:
    UserDataString(std::string name, IDataManager& dataManager, std::string defaultValue = "")
        : _name(std::move(name)), _defaultValue(std::move(defaultValue)), _dataManager(&dataManager) {}
    /// An empty cached text is read again on every access.
    const std::string& Value() {
        if (_value.empty()) _value = _dataManager->LoadString(_name, _defaultValue);
        return _value;
    }
    void SetValue(const std::string& value) {
        _value = value;
        _dataManager->Save(_name, value);
    }
    void Clear() { _dataManager->DeleteKey(_name); }

private:
    std::string _name;
    std::string _value;
    std::string _defaultValue;
    IDataManager* _dataManager;
};

class UserDataDateTime {
public:
    UserDataDateTime(std::string name, IDataManager& dataManager) : _name(std::move(name)), _dataManager(&dataManager) {}
    /// A missing or unreadable stored time becomes (and is stored as) the local now.
    Engine::DateTime Value() {
        if (!_value) _value = _dataManager->LoadDateTime(_name);
        if (!_value) SetValue(Engine::Time::Now());
        return *_value;
    }
    void SetValue(const Engine::DateTime& value) {
        _value = value;
        _dataManager->Save(_name, value);
    }

private:
    std::string _name;
    std::optional<Engine::DateTime> _value;
    IDataManager* _dataManager;
};

class UserDataVector3 {
public:
    UserDataVector3(std::string name, IDataManager& dataManager, float x = 0, float y = 0, float z = 0)
        : _name(std::move(name)), _defaultValue(x, y, z), _dataManager(&dataManager) {}
    /// A missing component reads 0 (the default is kept but not consulted).
    Engine::Vector3 Value() {
        if (!_value) _value = _dataManager->LoadVector3(_name);
        return *_value;
    }
    void SetValue(const Engine::Vector3& value) {
        _value = value;
        _dataManager->Save(_name, value);
    }
    void Clear() { _dataManager->DeleteVector3(_name); }

private:
    std::string _name;
    std::optional<Engine::Vector3> _value;
    Engine::Vector3 _defaultValue;
    IDataManager* _dataManager;
};

class UserDataQuaternion {
public:
    UserDataQuaternion(std::string name, IDataManager& dataManager, float x = 0, float y = 0, float z = 0, float w = 1)
        : _name(std::move(name)), _defaultValue(x, y, z, w), _dataManager(&dataManager) {}
    Engine::Quaternion Value() {
        if (!_value) _value = _dataManager->LoadQuaternion(_name);
        return *_value;
    }
    void SetValue(const Engine::Quaternion& value) {
        _value = value;
        _dataManager->Save(_name, value);
    }
    void Clear() { _dataManager->DeleteQuaternion(_name); }

private:
    std::string _name;
    std::optional<Engine::Quaternion> _value;
    Engine::Quaternion _defaultValue;
    IDataManager* _dataManager;
};

/// E must be registered with the engine's type registry (member names).
template <typename E>
class UserDataEnum {
public:
    UserDataEnum(std::string name, IDataManager& dataManager) : _name(std::move(name)), _dataManager(&dataManager) {}
    E Value() {
        if (!hasValue) {
            _value = _dataManager->LoadEnum<E>(_name);
            hasValue = true;
        }
        return _value;
    }
    void SetValue(E value) {
        _value = value;
        hasValue = true;
        _dataManager->SaveEnum<E>(_name, value);
    }

private:
    std::string _name;
    bool hasValue = false;
    E _value{};
    IDataManager* _dataManager;
};

}  // namespace GameCore::Utils::UserData
