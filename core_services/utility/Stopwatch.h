#pragma once
// The development stopwatch: times a stretch of code by key and logs it.
//
//   ExecutionStopwatch::StartExecution("LoadLevel");
//   ...
//   ExecutionStopwatch::EndExecution("LoadLevel");
//   // "Execution of LoadLevel ended. Measured time: 0.0123. Approx: 0.738 60FPS frames"
//
// Development (debug) builds only: in release builds both calls are empty
// inline functions, so no timing code is left in the game.
//
// Threading: main thread only.

#include <string>

namespace Pelmark::Diagnostics {

class ExecutionStopwatch {
public:
#ifndef NDEBUG
    /// Starts timing `key`; a key already being timed logs and keeps its start.
    static void StartExecution(const std::string& key);
    /// Stops timing `key` and logs the seconds elapsed; an unknown key logs and does nothing.
    static void EndExecution(const std::string& key);
    /// Forgets every running measurement (runtime reset).
    static void Reset();
#else
    static void StartExecution(const std::string&) {}
    static void EndExecution(const std::string&) {}
    static void Reset() {}
#endif
};

}  // namespace Pelmark::Diagnostics
