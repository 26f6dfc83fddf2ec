/*
 * Routes each static preference call through Current(), which picks the target store anew every
 * time, so a rebind takes effect on the very next call.
 */
#include "engine/prefs/PlayerPrefs.h"

namespace Engine {
namespace {

PreferenceStore* bound = nullptr;

// The empty path makes the constructor return before opening a database, so writes here never
// queue as pending.
PreferenceStore& MemoryStore() {
    // Never destroyed: PlayerPrefs may still be called from other statics' destructors.
    static PreferenceStore* store = new PreferenceStore(std::filesystem::path{});
    return *store;
}

}  // namespace

// Only the pointer changes: the previous store is not saved, and no entries are carried over to
// the new one.
void PlayerPrefs::Use(PreferenceStore* store) { bound = store; }

PreferenceStore& PlayerPrefs::Current() { return bound ? *bound : MemoryStore(); }

// Runs from the store's destructor. The comparison matters when several stores exist: with A
// bound, destroying B leaves A bound.
void PlayerPrefs::Forget(const PreferenceStore* store) {
    if (bound == store) bound = nullptr;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { Current().SetInt(key, value); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Current().GetInt(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Current().SetFloat(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Current().GetFloat(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Current().SetString(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Current().GetString(key, defaultValue);
}
bool PlayerPrefs::HasKey(const std::string& key) { return Current().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Current().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Current().DeleteAll(); }
// A failed commit is not reported to the caller; the store keeps its changes pending.
void PlayerPrefs::Save() { Current().Save(); }

}  // namespace Engine
