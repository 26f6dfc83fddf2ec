// Broken designer data, as a designer or a bad copy could leave it: each case
// changes one file of a copy of the project's assets and runs the game. The game
// never crashes: it stops with exit 1 and one short line naming the file and the
// place in it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "AppRunner.h"

namespace {

using namespace Acceptance;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so apart from the changed spot the copy matches the
// asset, line endings included.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts `inner` inside `depth` pairs of `open` and `close`: Nested(2, "[", "1", "]") gives [[1]].
// The size is reserved up front, 200,001 bytes for the 100,000-deep array, so the loops need not
// regrow the text.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    text.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// `title` and `file` are plain pointers that own nothing, so they must point at literals or at the
// constants below, which live as long as the program.
struct BrokenCase {
    const char* title;
    const char* file;  // under assets/
    std::string find;  // replaced once by `replace`; empty: the whole file becomes `replace`
    std::string replace;
    std::vector<std::string> expected;  // fragments of the one error line
};

/// The marker of a case that sets the second number of the file's first position.
const std::string kSecondCoordinate = "<second coordinate>";

const std::string kLevel1 = "Scenes/World1_Level1.json";
const std::string kChunk1 = "Resources/Configs/Worlds/World1/World1_Level1_Chunk1.json";
const std::string kLevel1Config = "Resources/Configs/Worlds/World1/World1_Level1.json";

std::vector<BrokenCase> Cases() {
    // 300 characters, past the 255 that the case using it is about; its expected "aaaa" asks for a
    // piece of the name in the error line, not the whole.
    const std::string longName(300, 'a');
    return {
        {"a scene object's name is a number", kLevel1.c_str(), R"("name": "World1_Level1")", R"("name": 5)",
         {"World1_Level1.json: objects[0].name", "expected a text"}},
        {"a reference's component is a number", kLevel1.c_str(), R"("component": "Scenes.Flarnow.Scripts.SplinePath")",
         R"("component": 7)", {"World1_Level1.json: objects[0].", ".component", "expected a type name"}},
        {"a template's name is a number", "Resources/Levels/Coin.json", R"("name": "Coin")", R"("name": [1, 2])",
         {"Coin.json: objects[0].name", "expected a text"}},
        {"a designer asset's name is a number", kChunk1.c_str(), R"("name": "World1_Level1_Chunk1")", R"("name": 5)",
         {"World1_Level1_Chunk1.json: name", "expected a text"}},
        {"a number beyond any range", kLevel1.c_str(), kSecondCoordinate, "1e99999",
         {"World1_Level1.json: objects[0].", ".transform.position[1]: number out of range"}},
        {"a number beyond the float range", kLevel1.c_str(), kSecondCoordinate, "1e39",
         {"World1_Level1.json: objects[0].", ".transform.position[1]: number 1e+39 out of range for a float"}},
        {"a 100,000-deep array as a field value", kChunk1.c_str(), R"("title": "Level 1")",
         "\"title\": " + Nested(100000, "[", "1", "]"), {"World1_Level1_Chunk1.json: fields.title", "nested deeper than"}},
        {"100,000 nested children", kLevel1.c_str(), "",
         R"({"objects": [)" + Nested(100000, R"({"name": "a", "children": [)", "", "]}") + "]}",
         {"World1_Level1.json: objects[0]", "nested deeper than"}},
        {"a resource name over 255 characters", kLevel1Config.c_str(),
         R"("asset": "Configs/Worlds/World1/World1_Level1_Chunk1")", "\"asset\": \"" + longName + "\"",
         {"World1_Level1.json: fields.chunksSettings[0].asset", "not a resource name", "aaaa"}},
        {"a missing level scene", kLevel1Config.c_str(), R"("sceneName": "World1_Level1")",
         R"("sceneName": "NoSuchLevel")", {"Level scene 'NoSuchLevel' does not exist (no file ", "Scenes/NoSuchLevel.json)"}},
    };
}

TEST(App, BrokenDesignerFilesStopTheGameWithOneShortLineNamingTheFileAndThePlace) {
    for (const auto& c : Cases()) {
        // A new directory and a new copy of the assets for each case, so one case's damage can't
        // cause the error seen in the next.
        Scratch scratch;
        fs::path assets = scratch.path / "assets";
        fs::copy(FLARNOW_ASSETS, assets, fs::copy_options::recursive);
        fs::path file = assets / c.file;
        std::string text = ReadAll(file);
        // Tested first because searching for an empty text matches at 0, which would put the
        // replacement in front of the old content instead of in its place.
        if (c.find.empty()) {
            text = c.replace;
        } else if (c.find == kSecondCoordinate) {
            // Takes what lies between the first two commas after the first "position": from [1, 2,
            // 3] the value 1e39 makes [1, 1e39, 3]. The position needs a third number, since the
            // second one ends at a comma.
            const auto first = text.find(',', text.find("\"position\"")) + 1;
            const auto end = text.find(',', first);
            ASSERT_NE(end, std::string::npos) << c.title;
            text.replace(first, end - first, " " + c.replace);
        } else {
            auto at = text.find(c.find);
            // An asset that no longer holds the searched text fails here by the case's title,
            // rather than running the game on undamaged data. The assertion leaves the whole test,
            // so later cases don't run.
            ASSERT_NE(at, std::string::npos) << c.title;
            text.replace(at, c.find.size(), c.replace);
        }
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the game reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

        auto r = RunFlarnow("--assets " + Quote(assets.string()) + " --data-dir " + Quote((scratch.path / "d").string()) +
                                " --levels 1",
                            scratch.path);
        // The error stream is cut to 2000 characters in failure messages, as a run on a
        // 100,000-deep file could print a great deal.
        EXPECT_EQ(r.exitCode, 1) << c.title << ": " << r.err.substr(0, 2000);
        std::vector<std::string> errors;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            // Warnings of other parts may come first, and the cross-promotion service says once
            // that its waterfall source is not built yet.
            if (line.rfind("[Warning]", 0) != 0 && line.find("The waterfall source is not set") == std::string::npos)
                errors.push_back(line);
        // Has to be an assertion that stops the test: front() below is undefined on an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.title << ": " << r.err.substr(0, 2000);
        const std::string& error = errors.front();
        // The limit catches a message that echoes the damaged value, such as the 100,000 brackets,
        // instead of naming its place.
        EXPECT_LT(error.size(), 400u) << c.title << ": " << error.substr(0, 2000);
        for (const auto& fragment : c.expected)
            EXPECT_NE(error.find(fragment), std::string::npos) << c.title << ": " << error.substr(0, 2000);
        // Searches the whole stream, not just the filtered line. A sanitizer report also ends the
        // process with exit code 1 by default, so the exit code alone would not tell a crash from
        // a clean stop.
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << c.title;
    }
}

}  // namespace
