/*
 * Starts the program under test through the shell and returns its exit code and both output
 * streams as one value. Arguments arrive as a ready-made shell string, so callers quote paths
 * themselves. The scratch folder must already exist, because standard error goes to a file in it.
 */
#pragma once
// Runs the flarnow executable and captures what it printed.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Acceptance {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline RunResult RunFlarnow(const std::string& arguments, const std::filesystem::path& scratch) {
    auto errFile = scratch / "stderr.txt";
    std::string command = Quote(FLARNOW_BIN) + " " + arguments + " 2>" + Quote(errFile.string());
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, which waits for the program to end, so the text is complete.
    std::ifstream in(errFile);
    result.err.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}

/// A temporary folder removed at the end of the test.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flarnow-accept-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace Acceptance
