#pragma once
// PlayerPrefs: the static face of the preference store that game code calls.
// Every call forwards to the current store: the one the engine runtime bound with
// Use, or else a process-wide memory-only store (so code and tests run without a
// runtime; nothing written to it reaches a file).

#include <string>

#include "engine/prefs/PreferenceStore.h"

namespace Engine {

/// Threading: main thread only, like PreferenceStore.
class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    /// Binds `store` (owned by the caller, typically the engine runtime) as the
    /// current store; nullptr goes back to the process-wide memory-only store. A
    /// bound store that is destroyed unbinds itself, so Current() never dangles.
    static void Use(PreferenceStore* store);
    /// The store calls forward to right now.
    static PreferenceStore& Current();

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// Commits the current store's pending changes now.
    static void Save();

private:
    friend class PreferenceStore;
    /// Called by a store being destroyed: unbinds it if it is the current one.
    static void Forget(const PreferenceStore* store);
};

}  // namespace Engine
