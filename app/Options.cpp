/*
 * Turns the command line into an Options value and holds the help text. ParseOptions starts from
 * the defaults and walks the arguments once, left to right, each branch storing one option;
 * ParseNumber checks the numeric ones. The first bad argument ends the parse with a one-line
 * message in `error` and no options. An option given twice keeps its last value. Paths are stored
 * as given, without a look at the disk.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

namespace Flarnow {
namespace {

// The whole text has to be the number: from_chars skips no leading blanks and takes no plus sign,
// and the end check refuses a tail, so "12x", " 12" and an empty text fail, as does a value too
// large for T. With a minimum of 1, "0" is refused although `out` then already holds 0, so `out`
// counts only on true.
template <typename T>
bool ParseNumber(const std::string& text, T& out, T minimum) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= minimum;
}

// An unset or empty HOME falls back to the working directory, giving ./.flarnow.
std::filesystem::path DefaultDataDir() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".flarnow";
}

}  // namespace

// The defaults in this text are written by hand: seed 1 and log level warning come from the
// Options struct, ~/.flarnow from DefaultDataDir, so a change there has to be made here too.
std::string Usage() {
    return "Usage: flarnow [options]\n"
           "Runs Flarnow. With no display it runs headless: the start-up, then an autoplay\n"
           "driver that plays level after level, printing one line per game event.\n"
           "\n"
           "Options:\n"
           "  --data-dir DIR    the player's data folder (default ~/.flarnow): prefs.sqlite,\n"
           "                    persistent/ and cache/ live there\n"
           "  --assets DIR      designer data folder (default: the project's assets/)\n"
           "  --profile FILE    device profile (JSON) scripting the outside services\n"
           "                    (default: assets/Profiles/device.json's sample device)\n"
           "  --journal FILE    write every call to the outside services as JSON lines\n"
           "  --levels N        levels to play, counted as a player does: a level whose last\n"
           "                    chunk is completed (default: until the first world is completed)\n"
           "  --frames N        stop after N frames\n"
           "  --seed N          seed of the random numbers (default 1)\n"
           "  --log-level L     engine log lines echoed: none, error, warning (default), info\n"
           "  --capture DIR     a screen capture (PNG) at every state change, into DIR\n"
           "  --debug-panels    first load the level and restart at a chunk through the developer\n"
           "                    panels, then play on\n"
           "  -h, --help        this text\n"
           "\n"
           "Exit codes: 0 done; 1 the run failed (broken designer data or configuration, no\n"
           "progress), one line says what; 2 a bad option or no designer data folder.\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    o.dataDir = DefaultDataDir();
#ifdef FLARNOW_DEFAULT_ASSETS
    o.assetsDir = FLARNOW_DEFAULT_ASSETS;
#else
    o.assetsDir = "assets";
#endif
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves `i` onto it, so the loop goes on behind
        // the value. Whatever comes next counts as the value, even another option's name:
        // "--journal --help" sets the journal to "--help" and shows no help. An option that is the
        // last argument gets null, with `error` set.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string("option ") + name + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option after --help is still reported instead of the help.
            o.help = true;
        } else if (a == "--capture") {
            auto* v = value("--capture");
            if (!v) return std::nullopt;
            o.captureDir = *v;
        } else if (a == "--debug-panels") {
            o.debugPanels = true;
        } else if (a == "--data-dir") {
            auto* v = value("--data-dir");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto* v = value("--assets");
            if (!v) return std::nullopt;
            o.assetsDir = *v;
        } else if (a == "--profile") {
            auto* v = value("--profile");
            if (!v) return std::nullopt;
            o.profile = *v;
        } else if (a == "--journal") {
            auto* v = value("--journal");
            if (!v) return std::nullopt;
            o.journal = *v;
        } else if (a == "--levels") {
            auto* v = value("--levels");
            int n = 0;
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n, 1)) {
                error = "--levels needs a whole number of at least 1, not '" + *v + "'";
                return std::nullopt;
            }
            o.levels = n;
        } else if (a == "--frames") {
            auto* v = value("--frames");
            long n = 0;
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n, 1L)) {
                error = "--frames needs a whole number of at least 1, not '" + *v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seed") {
            auto* v = value("--seed");
            if (!v) return std::nullopt;
            // The literal's type has to match the field's, since T is deduced from both. An
            // unsigned T takes no minus sign, so "-1" is refused rather than wrapped round to a
            // huge seed.
            if (!ParseNumber(*v, o.seed, 0UL)) {
                error = "--seed needs a whole number, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--log-level") {
            auto* v = value("--log-level");
            if (!v) return std::nullopt;
            if (*v != "none" && *v != "error" && *v != "warning" && *v != "info") {
                error = "--log-level is one of none, error, warning, info, not '" + *v + "'";
                return std::nullopt;
            }
            o.logLevel = *v;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace Flarnow
