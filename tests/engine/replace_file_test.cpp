// Files the game keeps are replaced whole or not at all: a failed write, a file that cannot be
// made and a rename that cannot happen all leave the old file as it was and nothing beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "engine/core/replace_file.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path tmp_of(fs::path p) { return p += ".tmp"; }

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneWhole) {
    TempDir dir;
    const fs::path file = dir.path() / "ghost.bin";
    std::string error;
    ASSERT_TRUE(replace_file(file, std::string("first\0with a zero", 17), error)) << error;
    EXPECT_EQ(read(file), std::string("first\0with a zero", 17));
    ASSERT_TRUE(replace_file(file, "2", error)) << error;
    EXPECT_EQ(read(file), "2") << "shorter: nothing of the old one left at its end";
    ASSERT_TRUE(replace_file(file, "", error)) << error;
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_FALSE(fs::exists(tmp_of(file)));
}

// The disk fills (here: the largest file this process may write) after the first kilobyte.
TEST(ReplaceFile, AWriteThatFailsHalfWayLeavesTheOldFile) {
    TempDir dir;
    const fs::path file = dir.path() / "pending.json";
    std::string error;
    ASSERT_TRUE(replace_file(file, "the old list", error)) << error;
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 1024;
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = replace_file(file, std::string(100'000, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_NE(error.find("pending.json.tmp"), std::string::npos) << error;
    EXPECT_EQ(read(file), "the old list");
    EXPECT_FALSE(fs::exists(tmp_of(file))) << "the half-written copy is gone";
}

TEST(ReplaceFile, AFileThatCannotBeMadeOrPutInPlaceIsReported) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(replace_file(dir.path() / "no such folder" / "f", "x", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // A folder with something in it where the file should go: the rename fails.
    const fs::path taken = dir.path() / "taken";
    fs::create_directories(taken / "inside");
    error.clear();
    EXPECT_FALSE(replace_file(taken, "x", error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(taken / "inside"));
    EXPECT_FALSE(fs::exists(tmp_of(taken)));
}

TEST(ReplaceFile, AFileSetAsideNeverTakesTheNameOfOneSetAsideBefore) {
    TempDir dir;
    const fs::path file = dir.path() / "PointGece.ghost";
    const fs::path first = aside_name(file, "broken");
    EXPECT_EQ(first.filename().string().rfind("PointGece.ghost.broken-", 0), 0u) << first;
    std::ofstream(first) << "set aside";
    const fs::path second = aside_name(file, "broken");
    EXPECT_NE(second, first) << "within the same second";
    EXPECT_EQ(second.string().rfind(first.string() + "-", 0), 0u) << second;
}

}  // namespace
}  // namespace rm::test
