/*
 * Takes one snapshot of the engine's headless flag and four folder paths and serves it to all
 * getters. Read builds a snapshot, Slot holds the current one, and CacheMutex guards each access
 * to the slot. Get fills an empty slot and returns shared ownership, so a snapshot in use survives
 * a later CacheRuntimeValues or ClearCache.
 */
#include "core_services/utility/Application.h"

#include <memory>
#include <mutex>

#include "engine/runtime/Application.h"
#include "engine/runtime/Runtime.h"

namespace Pelmark::Platform {
namespace {

struct Folders {
    bool batchMode = true;
    std::string data, persistent, cache, streaming;
};

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<const Folders>& Slot() {
    static std::shared_ptr<const Folders> folders;
    return folders;
}

std::shared_ptr<const Folders> Read() {
    auto folders = std::make_shared<Folders>();
    folders->batchMode = Engine::Runtime::Instance().Options().headless;
    folders->data = Engine::Application::dataPath();
    folders->persistent = Engine::Application::persistentDataPath();
    folders->cache = Engine::Application::temporaryCachePath();
    folders->streaming = Engine::Application::streamingAssetsPath();
    return folders;
}

std::shared_ptr<const Folders> Get() {
    std::lock_guard lock(CacheMutex());
    // Reading under the lock lets only one of several first callers ask the engine.
    if (!Slot()) Slot() = Read();
    return Slot();
}

}  // namespace

void Application::CacheRuntimeValues() {
    // The engine is asked before the lock is taken, so getters are not held up and see either the
    // old snapshot or the complete new one.
    auto folders = Read();
    std::lock_guard lock(CacheMutex());
    Slot() = std::move(folders);
}

void Application::ClearCache() {
    std::lock_guard lock(CacheMutex());
    Slot().reset();
}

bool Application::IsBatchMode() { return Get()->batchMode; }
std::string Application::DataPath() { return Get()->data; }
std::string Application::PersistentDataPath() { return Get()->persistent; }
std::string Application::TemporaryCachePath() { return Get()->cache; }
std::string Application::StreamingAssetsPath() { return Get()->streaming; }

}  // namespace Pelmark::Platform
