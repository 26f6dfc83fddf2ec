/*
 * Draws random identifiers from kAlphabet and counts through them in its order, with the last
 * character moving fastest.
 */
#include "core_services/utility/SimpleGuid.h"

#include <mutex>
#include <random>

namespace Pelmark::Utility {

std::string SimpleGuid::NewGuid(std::size_t length) {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string out(length, '0');
    // The engine is shared by all callers and changes with each draw.
    std::lock_guard lock(mutex);
    for (auto& c : out) c = kAlphabet[pick(engine)];
    return out;
}

std::string SimpleGuid::First(std::size_t length) { return std::string(length, kAlphabet.front()); }

std::string SimpleGuid::Next(std::string_view guid) {
    std::string out(guid);
    for (std::size_t i = out.size(); i-- > 0;) {
        const auto at = kAlphabet.find(out[i]);
        if (at != std::string_view::npos && at + 1 < kAlphabet.size()) {
            out[i] = kAlphabet[at + 1];
            return out;
        }
        // The largest character, or one outside the alphabet, becomes "0" and carries left: "Az"
        // gives "B0".
        out[i] = kAlphabet.front();
    }
    return out;
}

}  // namespace Pelmark::Utility
