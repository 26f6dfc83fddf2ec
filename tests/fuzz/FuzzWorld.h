#pragma once
// The engine runtime that every fuzz target runs its inputs in: one temporary
// world for the whole session, its console quiet (findings are crashes,
// sanitizer reports and broken invariants, not log lines).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/testing/TestWorld.h"

namespace FuzzTargets {

/// The session's world; made on first use. Its runtime is started afresh for
/// each input by Begin and reset by End, so none is alive when the process exits
/// (the engine's statics are gone by then).
Engine::TestWorld& World();
void Begin();
void End();

/// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Stops the session with a message when an invariant does not hold (libFuzzer keeps the input).
[[noreturn]] void Broken(std::string_view what, std::string_view input);

}  // namespace FuzzTargets
