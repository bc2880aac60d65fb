// The log writes what it is given so that a terminal showing it cannot be steered by it, and its
// file stays bounded: a few runs kept, each of limited size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

namespace fs = std::filesystem;

// The tests drive a Log directly, without a world, and compare the lines it holds in memory with
// the file it writes, which this helper reads back as raw bytes. Echo is switched off each time,
// and open_file comes before the first message wherever the file is checked.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LogText, ControlCharactersAreEscapedAndLettersKept) {
    // The nul case passes its length because a plain literal would end at the zero byte. The
    // literal after \x9b is split so that "31" is not read as more hex digits. Broken or
    // unfinished UTF-8 is escaped byte by byte.
    const struct {
        std::string given, written;
    } cases[] = {
        {"plate \x1b]0;owned\x07 set", "plate \\x1b]0;owned\\x07 set"},  // a terminal title change
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"two\nlines\r", "two lines "},                                  // folded, as before
        {"tab\there \x7f", "tab\\x09here \\x7f"},
        {"Çağrı İstanbul ödül €", "Çağrı İstanbul ödül €"},             // UTF-8 stays as it is
        {"c1 \xc2\x9b" "31m", "c1 \\xc2\\x9b31m"},                        // a control character in UTF-8
        {"bad \xff\xc3(", "bad \\xff\\xc3("},                             // not UTF-8
        {"half \xe2\x82", "half \\xe2\\x82"},
    };
    TempDir dir;
    Log log;
    log.set_echo(false);
    ASSERT_TRUE(log.open_file(dir.path() / "roadmere.log"));
    for (const auto& c : cases) {
        EXPECT_EQ(Log::printable(c.given), c.written);
        log.info(c.given);
        EXPECT_EQ(log.lines().back(), c.written) << "memory holds what the file holds";
    }
    const std::string file = read(dir.path() / "roadmere.log");
    EXPECT_EQ(file.find('\x1b'), std::string::npos);
    EXPECT_EQ(file.find('\0'), std::string::npos);
    EXPECT_NE(file.find("INFO: Çağrı İstanbul ödül €\n"), std::string::npos);
}

TEST(LogText, ALongMessageIsCutWithANoteNeverInsideALetter) {
    Log log;
    log.set_echo(false);
    // The two-byte letter starts on the last byte allowed, so a cut at the limit would split it.
    // The whole letter goes instead: 2 bytes plus the 9 of " and more" are the 11 in the note.
    std::string huge(Log::kMaxLineBytes - 1, 'a');
    huge += "ğ and more";
    log.info(huge);
    const std::string& kept = log.lines().back();
    EXPECT_EQ(kept, std::string(Log::kMaxLineBytes - 1, 'a') + "... (11 bytes more)");
    std::string note;
    EXPECT_EQ(Log::shortened("short", 10, &note), "short");
    EXPECT_EQ(note, "");
}

TEST(LogFile, EachRunStartsAFileAndTheLastFewAreKept) {
    TempDir dir;
    const fs::path file = dir.path() / "roadmere.log";
    // Two runs more than are kept. With three kept, runs 1 to 5 leave run 5 in the file, runs 4, 3
    // and 2 in the numbered ones, and run 1 gone.
    for (int run = 1; run <= Log::kKeptRuns + 2; ++run) {
        // Made anew in each round, so the previous run's log is destroyed before the next one
        // opens the same path.
        Log log;
        log.set_echo(false);
        ASSERT_TRUE(log.open_file(file));
        log.info("run " + std::to_string(run));
    }
    // The newest run in the file itself, the ones before it in .1, .2, .3; older ones are gone.
    const int last = Log::kKeptRuns + 2;
    EXPECT_EQ(read(file), "INFO: run " + std::to_string(last) + "\n");
    for (int n = 1; n <= Log::kKeptRuns; ++n)
        EXPECT_EQ(read(fs::path(file.string() + "." + std::to_string(n))), "INFO: run " + std::to_string(last - n) + "\n");
    EXPECT_FALSE(fs::exists(file.string() + "." + std::to_string(Log::kKeptRuns + 1)));
}

TEST(LogFile, ARunsFileStopsAtItsLimitWithALineSayingSo) {
    TempDir dir;
    const fs::path file = dir.path() / "roadmere.log";
    Log log;
    log.set_echo(false);
    ASSERT_TRUE(log.open_file(file));
    const std::string line(1000, 'x');
    // Ten lines more than would fit even without the prefix and line end that each one gets.
    const std::size_t lines = Log::kMaxFileBytes / 1000 + 10;
    for (std::size_t i = 0; i < lines; ++i) log.info(line);
    log.info("after the limit");
    // The allowance of 200 bytes is for the closing notice, which may go past the limit.
    EXPECT_LE(fs::file_size(file), Log::kMaxFileBytes + 200);
    const std::string text = read(file);
    EXPECT_NE(text.find("reached 4096 KB; later lines are not written to it"), std::string::npos);
    EXPECT_EQ(text.find("after the limit"), std::string::npos);
    EXPECT_EQ(log.lines().back(), "after the limit") << "memory still has every line";
}

TEST(LogFile, ALinkInPlaceOfTheFileIsNotMoved) {
    TempDir dir;
    const fs::path file = dir.path() / "roadmere.log";
    // The link leads to a device: opening must write through it, while setting it aside as an old
    // run would rename the link itself.
    fs::create_symlink("/dev/null", file);
    Log log;
    log.set_echo(false);
    ASSERT_TRUE(log.open_file(file));
    log.info("into the void");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_FALSE(fs::exists(file.string() + ".1"));
}

}  // namespace
}  // namespace rm::test
