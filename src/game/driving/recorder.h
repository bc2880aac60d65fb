#pragma once
// A drive on tape: the player's car (where it is, how it is turned, how its wheels are turned and
// spun, whether its lights are on) taken kRateHz times a second of the run's clock, and the pose
// between two samples worked out again on playback. A ghost is such a tape of a run that is kept
// in the data folder with the car, the paint and the rims it was driven with.
//
// The ghost file, little-endian: "RMGHOST" and a zero byte, a u16 format number, the scene's and
// the car's names (u16 length and bytes each), the paint (3 × f32), the rim (f32), the run's
// result (f32: its time in seconds, or a drift session's points), the split times at each gate
// (u16 count, f32 each), the samples (u32 count, kSampleBytes each) and a u32 FNV-1a sum of
// everything before it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace rm {
class Log;
class SceneObject;
}

namespace rm::game {

struct CarPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Quat front_wheel{1, 0, 0, 0};  // a front wheel's turn and spin, relative to the car
    Quat rear_wheel{1, 0, 0, 0};   // a rear wheel's spin, relative to the car
    bool lights = false;
};

struct CarSample {
    float t_s = 0;  // on the run's clock
    CarPose pose;
};

class DriveRecording {
public:
    static constexpr float kRateHz = 20;
    // Ten minutes: the most a ghost file holds.
    static constexpr std::size_t kMaxSamples = 12000;
    static constexpr std::size_t kSampleBytes = 4 + 12 + 16 + 16 + 16 + 1;

    std::string scene;
    std::string car;               // the template's name
    Vec3 paint{1, 1, 1};           // the body paint's red, green and blue
    float rim = 0;                 // the rim variant
    float result = 0;              // seconds of the run (points of a drift session)
    std::vector<float> splits_s;   // run time at each gate passed, in route order
    // A longer drive keeps its end: when the tape is full its oldest tenth goes.
    std::size_t max_samples = kMaxSamples;

    void clear();
    // Takes POSE if T_S has reached the next sample's time (the first call always takes one).
    void add(float t_s, const CarPose& pose);
    const std::vector<CarSample>& samples() const { return samples_; }
    bool empty() const { return samples_.empty(); }
    float start_s() const { return samples_.empty() ? 0.0f : samples_.front().t_s; }
    float duration_s() const { return samples_.empty() ? 0.0f : samples_.back().t_s; }
    // The pose at T_S, between the two samples around it; held at either end. A sample's own
    // time gives that sample exactly.
    CarPose at(float t_s) const;

    // The file's bytes, and the tape read back from them (nothing and WHY for bytes that are not
    // an intact ghost).
    std::vector<std::uint8_t> encode() const;
    static std::optional<DriveRecording> decode(const std::vector<std::uint8_t>& bytes, std::string& why);

    void set_samples(std::vector<CarSample> s) { samples_ = std::move(s); }

private:
    std::vector<CarSample> samples_;
    float next_s_ = 0;
};

// The pose of CAR now: its wheels are its "Wheels/FL" and "Wheels/RL", its lights "Lights/Left".
CarPose pose_of(const SceneObject& car);

// The ghost of SCENE in the data folder DIR: DIR/ghosts/SCENE.ghost (a scene name's characters
// other than letters, digits, '-' and '_' become '_').
std::filesystem::path ghost_file(const std::filesystem::path& dir, std::string_view scene);
// Writes beside the file, syncs it and renames it over the old one, so a crash leaves the old
// ghost or the new one. False and a log line when it cannot.
bool save_ghost(const std::filesystem::path& file, const DriveRecording& ghost, Log& log);
// The ghost in FILE, or nothing: no file, or one that is broken or of another scene, which is
// set aside as FILE.broken-<when> with a log line.
std::optional<DriveRecording> load_ghost(const std::filesystem::path& file, std::string_view scene, Log& log);

}  // namespace rm::game
