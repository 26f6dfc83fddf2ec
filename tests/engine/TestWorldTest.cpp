#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/testing/TestWorld.h"

namespace {

/// Points the system temp folder somewhere else for one test.
class TempRoot {
public:
    explicit TempRoot(const char* path) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", path, 1);
    }
    ~TempRoot() {
        if (old_) setenv("TMPDIR", old_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

TEST(TestWorldFolder, EachWorldHasItsOwnFolderAndRemovesOnlyThat) {
    std::filesystem::path first, second;
    {
        Engine::TestWorld a;
        first = a.tempDir();
        a.WriteAsset("Scenes/A.json", "{}");
    }
    Engine::TestWorld b;
    second = b.tempDir();
    EXPECT_NE(first, second);
    EXPECT_NE(second, std::filesystem::temp_directory_path());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::temp_directory_path()));
}

TEST(TestWorldFolder, AWorldThatCannotMakeItsFolderSaysSoInsteadOfUsingTheSharedOne) {
    // No folder can be made there, not even by root: the world must not fall back to
    // the temp root itself, which it would remove with everything in it at its end.
    TempRoot root("/proc");
    try {
        Engine::TestWorld world;
        FAIL() << "made " << world.tempDir();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot make a temporary folder"), std::string::npos) << e.what();
    }
}

}  // namespace
