// The drive's tape: samples on a fixed grid of the run's clock, the pose between them, the ghost
// file read back as written, and files that are broken, foreign or of another scene set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/log.h"
#include "game/driving/recorder.h"

namespace rm::test {
namespace {

namespace fs = std::filesystem;
using game::CarPose;
using game::DriveRecording;

// Builds drives whose pose is a plain function of time, so that samples, poses between samples,
// bytes and files can be checked against known numbers. drive feeds pose_at_x into
// DriveRecording::add frame by frame, and the tests then read the tape through samples and at, or
// send it round through encode and decode. The GhostFile tests take the same drives to disk with
// save_ghost and load_ghost, in a directory of their own, and read the log for what became of a
// refused file.
CarPose pose_at_x(float x, bool lights = false) {
    CarPose p;
    p.position = Vec3(x, 0.5f, -x);
    p.rotation = glm::angleAxis(x * 0.01f, Vec3(0, 1, 0));
    p.front_wheel = glm::angleAxis(x * 0.2f, Vec3(1, 0, 0));
    p.rear_wheel = glm::angleAxis(x * 0.3f, Vec3(1, 0, 0));
    p.lights = lights;
    return p;
}

// A drive at 60 frames a second, the car going 10 m a second along x.
DriveRecording drive(float seconds) {
    DriveRecording r;
    r.scene = "PointGunduz";
    r.car = "car_comet";
    r.paint = Vec3(0.8f, 0.1f, 0.2f);
    r.rim = 3;
    // The result equals the length asked for, which lets a test tell two saved drives apart:
    // drive(2) holds 2 and drive(1) holds 1.
    r.result = seconds;
    r.splits_s = {4.5f, 9.25f};
    // The last frame is included: 2 seconds gives frames 0 to 120, so the end time itself is
    // offered to the tape.
    for (int f = 0; f <= static_cast<int>(seconds * 60); ++f) {
        const float t = static_cast<float>(f) / 60.0f;
        // The lights come on at frame 31, just after half a second.
        r.add(t, pose_at_x(10 * t, f > 30));
    }
    return r;
}

TEST(DriveRecording, TakesTwentySamplesASecondAndInterpolatesBetweenThem) {
    const DriveRecording r = drive(2);
    // Of the 121 frames offered every third is kept, 120 / 3 + 1 = 41.
    ASSERT_EQ(r.samples().size(), 41u);  // 0, 0.05, ... 2.0
    EXPECT_NEAR(r.samples()[1].t_s, 0.05f, 0.01f);
    // 0.33 falls between the samples at 0.30 and 0.35. The car moves evenly, so x there must be
    // 3.3 and the turn 3.3 * 0.01 = 0.033 radians.
    for (const float t : {0.0f, 0.33f, 1.01f, 1.999f}) {
        const CarPose p = r.at(t);
        EXPECT_NEAR(p.position.x, 10 * t, 1e-3f) << t;
        EXPECT_NEAR(glm::angle(p.rotation), t * 0.1f, 1e-3f) << t;
    }
    // Each sample's own time gives it back exactly; outside the tape the ends hold.
    for (const auto& s : r.samples()) EXPECT_EQ(r.at(s.t_s).position, s.pose.position);
    EXPECT_EQ(r.at(-1).position, r.samples().front().pose.position);
    EXPECT_EQ(r.at(99).position, r.samples().back().pose.position);
    // Both times are well away from the switch at half a second, so the test does not settle which
    // of two neighbouring samples decides the lights.
    EXPECT_FALSE(r.at(0.2f).lights);
    EXPECT_TRUE(r.at(1.5f).lights);
}

TEST(DriveRecording, AFrameOfTheGridIsNotShiftedByALateFrameAndALongDriveKeepsItsEnd) {
    DriveRecording r;
    r.add(0, pose_at_x(0));
    r.add(0.08f, pose_at_x(1));  // late: the next sample stays due at 0.10
    // Refused, being before 0.10. If the grid were counted from the late sample, the next would be
    // due at 0.13 and the frame at 0.10 would be lost too.
    r.add(0.09f, pose_at_x(2));
    r.add(0.10f, pose_at_x(3));
    ASSERT_EQ(r.samples().size(), 3u);
    EXPECT_EQ(r.samples()[2].t_s, 0.10f);
    DriveRecording longest;
    for (std::size_t i = 0; i < DriveRecording::kMaxSamples + 10; ++i) longest.add(static_cast<float>(i) * 0.05f, pose_at_x(1));
    // Full, the oldest tenth went at once: the last ten minutes less a minute, and the ten after.
    EXPECT_EQ(longest.samples().size(), DriveRecording::kMaxSamples * 9 / 10 + 10);
    // A tenth of the tape is 60 s / 0.05 s = 1200 samples, so sample 1200 is now the oldest.
    EXPECT_FLOAT_EQ(longest.samples().front().t_s, 60.0f);
    EXPECT_FLOAT_EQ(longest.samples().back().t_s, static_cast<float>(DriveRecording::kMaxSamples + 9) * 0.05f);
}

TEST(DriveRecording, TheFileReadsBackAsWritten) {
    const DriveRecording r = drive(3);
    std::string why;
    const auto back = DriveRecording::decode(r.encode(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->scene, r.scene);
    EXPECT_EQ(back->car, r.car);
    EXPECT_EQ(back->paint, r.paint);
    EXPECT_EQ(back->rim, r.rim);
    EXPECT_EQ(back->result, r.result);
    EXPECT_EQ(back->splits_s, r.splits_s);
    // The sizes must agree before the loop, which indexes both tapes with one counter.
    ASSERT_EQ(back->samples().size(), r.samples().size());
    for (std::size_t i = 0; i < r.samples().size(); ++i) {
        EXPECT_EQ(back->samples()[i].t_s, r.samples()[i].t_s);
        EXPECT_EQ(back->samples()[i].pose.position, r.samples()[i].pose.position);
        EXPECT_EQ(back->samples()[i].pose.rear_wheel, r.samples()[i].pose.rear_wheel);
        EXPECT_EQ(back->samples()[i].pose.lights, r.samples()[i].pose.lights);
    }
}

TEST(DriveRecording, BrokenBytesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = drive(1).encode();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases{{"empty", {}}, {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}}};
    auto flipped = good;
    // One bit changes and the length stays the same, so only the content can give it away.
    flipped[40] ^= 0x10;
    cases.push_back({"a flipped bit", flipped});
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 20)});
    for (const Case& c : cases) {
        // Declared afresh for each case, so a reason left by an earlier one cannot pass for this
        // one's.
        std::string why;
        EXPECT_FALSE(DriveRecording::decode(c.bytes, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

class GhostFile : public ::testing::Test {
protected:
    // Process id and test name together keep runs side by side out of each other's files. The
    // directory is only named here, not created.
    fs::path dir = fs::temp_directory_path() / ("rm_ghost_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Log log;
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
    bool logged(std::string_view text) const {
        for (const std::string& l : log.lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::size_t files_in(const fs::path& d) {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(d)) ++n;
        return n;
    }
};

TEST_F(GhostFile, IsWrittenInPlaceOfTheOldOneAndReadBack) {
    const fs::path file = game::ghost_file(dir, "PointGunduz");
    EXPECT_EQ(file, dir / "ghosts" / "PointGunduz.ghost");
    // Each of '.', '/' and the space becomes an underscore, so a scene name cannot lead out of the
    // ghosts folder.
    EXPECT_EQ(game::ghost_file(dir, "../x y").filename(), "___x_y.ghost");
    EXPECT_FALSE(game::load_ghost(file, "PointGunduz", log));  // none yet: nothing to set aside
    ASSERT_TRUE(game::save_ghost(file, drive(2), log));
    ASSERT_TRUE(game::save_ghost(file, drive(1), log));
    const auto back = game::load_ghost(file, "PointGunduz", log);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->result, 1.0f);
    EXPECT_EQ(files_in(file.parent_path()), 1u);  // no temp file left beside it
}

TEST_F(GhostFile, ABrokenOrForeignFileIsSetAsideWithALogLine) {
    const fs::path file = game::ghost_file(dir, "PointGece");
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // load_ghost opens the file.
    std::ofstream(file) << "{\"not\": \"a ghost\"}";
    EXPECT_FALSE(game::load_ghost(file, "PointGece", log));
    EXPECT_FALSE(fs::exists(file));
    // The one file left is the broken one under another name: it was moved, not deleted.
    EXPECT_EQ(files_in(file.parent_path()), 1u);
    EXPECT_TRUE(logged("is not a ghost; set aside as"));
    // Another scene's ghost under this scene's name is set aside too.
    ASSERT_TRUE(game::save_ghost(file, drive(1), log));
    // drive names its scene PointGunduz whatever file it is saved to, which makes this a sound
    // ghost in the wrong place.
    EXPECT_FALSE(game::load_ghost(file, "PointGece", log));
    EXPECT_TRUE(logged("ghost of another scene ('PointGunduz')"));
    // The second file set aside needs a name of its own, or it would replace the first and leave
    // one.
    EXPECT_EQ(files_in(file.parent_path()), 2u);
}

}  // namespace
}  // namespace rm::test
