#pragma once
// The application folders, cached so that worker threads never ask the engine
// (which may only be asked on the main thread).
//
// Threading: CacheRuntimeValues runs on the main thread (at start-up, before the
// first scene, and again after a runtime reset); the getters are safe from any
// thread. A getter used before any caching caches on the spot, which is only
// safe on the main thread.

#include <string>

namespace Pelmark::Platform {

class Application {
public:
    /// Reads the folders and the batch-mode flag from the engine.
    static void CacheRuntimeValues();
    /// Forgets the cached values (runtime reset).
    static void ClearCache();

    static bool IsBatchMode();
    static std::string DataPath();
    static std::string PersistentDataPath();
    static std::string TemporaryCachePath();
    static std::string StreamingAssetsPath();
};

}  // namespace Pelmark::Platform
