// Where photos go: the XDG pictures folder, else the home's Pictures, each with a Roadmere folder;
// a new photo never takes the name of one already there.
#include <gtest/gtest.h>

#include <fstream>

#include "game/menus/photo_mode.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

TEST(PhotoFolder, TheXdgPicturesFolderElseTheHomesPictures) {
    EXPECT_EQ(game::photo_folder("/media/pics", "/home/ada"), std::filesystem::path("/media/pics/Roadmere"));
    EXPECT_EQ(game::photo_folder("", "/home/ada"), std::filesystem::path("/home/ada/Pictures/Roadmere"));
    EXPECT_EQ(game::photo_folder(nullptr, "/home/ada"), std::filesystem::path("/home/ada/Pictures/Roadmere"));
    EXPECT_EQ(game::photo_folder(nullptr, nullptr), std::filesystem::path("Pictures/Roadmere"));
}

TEST(PhotoFolder, ANewPhotoDoesNotReplaceAnOldOne) {
    TempDir dir;
    const auto first = game::photo_file(dir.path());
    EXPECT_EQ(first.extension(), ".png");
    EXPECT_EQ(first.filename().string().rfind("roadmere-", 0), 0u);
    std::ofstream(first) << "x";
    const auto second = game::photo_file(dir.path());
    EXPECT_NE(first, second);
    EXPECT_EQ(second.parent_path(), dir.path());
}

}  // namespace
}  // namespace rm::test
