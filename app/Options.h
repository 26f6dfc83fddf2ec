#pragma once
// Command-line options of the game executable.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Flarnow {

struct Options {
    std::filesystem::path dataDir;   // the player's data folder
    std::filesystem::path assetsDir;  // designer data
    std::filesystem::path profile;    // device profile (JSON), optional
    std::filesystem::path journal;    // native-call journal written as JSON lines, optional
    std::optional<int> levels;        // levels to play; none: until the first world is completed
    std::optional<long> frames;       // stop after this many frames
    unsigned long seed = 1;
    std::string logLevel = "warning";
    bool debugPanels = false;         // play the developer panels first
    std::filesystem::path captureDir; // a screen capture per state change goes here, optional
    bool help = false;
};

/// Parses argv; on a bad option returns none and sets `error` to a one-line message.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace Flarnow
