/*
 * Keeps a single TestWorld behind a function-local static and brackets an input's run: Begin
 * restarts the runtime, End resets it.
 */
#include "FuzzWorld.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzTargets {

Engine::TestWorld& World() {
    static Engine::TestWorld* world = [] {
        Engine::Debug::SetEcho(false);
        auto* made = new Engine::TestWorld();  // lives until the process ends
        // A new world starts with a runtime, so it is dropped here until Begin.
        End();
        return made;
    }();
    return *world;
}

void Begin() { World().Restart(); }

void End() { Engine::Runtime::Reset(); }

void Broken(std::string_view what, std::string_view input) {
    // Prints at most 2000 bytes of input, but its full length.
    std::fprintf(stderr, "broken invariant: %.*s\ninput (%zu bytes): %.*s\n", static_cast<int>(what.size()), what.data(),
                 input.size(), static_cast<int>(input.size() > 2000 ? 2000 : input.size()), input.data());
    std::abort();
}

}  // namespace FuzzTargets
