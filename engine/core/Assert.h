#pragma once
// Contract checks of the engine, on in debug and sanitizer builds (ENGINE_CHECKS,
// set by the build), compiled out otherwise:
//   ENGINE_ASSERT(condition, message)  a condition the caller must have made true
//   ENGINE_MAIN_THREAD()               the entry point runs on the runtime's main thread
// A failed check writes an Assert line naming the check, the message and the place,
// then aborts (tests may install their own failure handler). Use them at the entry
// points whose contracts the headers state: creating and destroying objects, adding
// components, activation, physics mutations, type registration.

#include <thread>

namespace Engine {

class Contract {
public:
    using FailureHandler = void (*)(const char* check, const char* message, const char* file, int line);

    /// Called by a failed check: the installed handler, or the default (log, abort).
    static void Fail(const char* check, const char* message, const char* file, int line);
    /// Replaces what a failed check does; returns the previous handler (null: the default).
    /// A handler that returns lets the checked call go on (tests only).
    static FailureHandler SetFailureHandler(FailureHandler handler);

    /// The runtime's main thread (set when a runtime starts); true while none is set.
    static bool IsMainThread();
    static void SetMainThread(std::thread::id id);
};

}  // namespace Engine

#if defined(ENGINE_CHECKS) && ENGINE_CHECKS
#define ENGINE_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::Engine::Contract::Fail(#condition, message, __FILE__, __LINE__))
#define ENGINE_MAIN_THREAD() \
    ENGINE_ASSERT(::Engine::Contract::IsMainThread(), "main thread only")
#else
// Not evaluated; still names its operands, so release builds warn about nothing.
#define ENGINE_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#define ENGINE_MAIN_THREAD() static_cast<void>(0)
#endif
