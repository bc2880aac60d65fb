#pragma once
// Dynamic resolution: keeps the frames smooth by drawing the 3D scene at fewer pixels when frames
// run slow and at more when there is headroom, never outside the quality level's range (its
// resolution scale at the top, its floor below). The level decides how good the picture is; the
// governor only keeps it playable on the machine it runs on.
//
// Fed one frame time a frame (the CPU's share, without waiting for the display), it looks at the
// mean of the last 8: 3 frames in a row over 110% of the target lower the scale by 1/16, 60 in a
// row under 80% raise it by 1/16. After a step the mean starts afresh, so the next decision is
// made on frames drawn at the new scale.
#include <array>

namespace rm {

struct QualityLevel;

// The shadow map's size for a 3D target of TARGET_W x TARGET_H pixels: the level's LEVEL_PX, but
// no more than a power of two past 4.5 times the target's shorter side (at least 512). A phone's
// small screen cannot show the texels of a 4096 map, and drawing them would cost it its frame
// rate; a desktop's window of 960 x 540 or more keeps every level's own size.
int shadow_map_for_screen(int level_px, int target_w, int target_h);

class FrameGovernor {
public:
    static constexpr int kWindow = 8;
    static constexpr int kSlowFrames = 3;
    static constexpr int kFastFrames = 60;
    static constexpr float kStep = 1.0f / 16.0f;
    static constexpr float kStallMs = 1000.0f;

    explicit FrameGovernor(float target_ms = 1000.0f / 60.0f) : target_ms_(target_ms) {}

    // The frame time aimed at: 16.7 ms for 60 frames a second, 33.3 ms for 30.
    void set_target_ms(float ms) { target_ms_ = ms; }
    float target_ms() const { return target_ms_; }
    // The range of LEVEL (its resolution scale down to its floor): a new range starts at its top.
    void follow(const QualityLevel& level);
    void set_range(float floor, float top);
    float floor() const { return floor_; }
    float top() const { return top_; }

    // One frame's time in milliseconds; one of kStallMs or more restarts the mean.
    void add_frame(float ms);
    // Forgets the frames so far (a scene load or a page that was away is no steady cost); the
    // scale stays.
    void restart();

    // The fraction of the window's pixels the 3D scene is drawn at now.
    float scale() const { return scale_; }
    float mean_ms() const;

    // Where fewer pixels are not enough (a phone's browser, whose GPU is short of geometry more
    // than of pixels), the governor may also draw less far once the scale is at its floor: down
    // to FLOOR of the level's draw distance, in steps of kReachStep, and back out first when there
    // is headroom. At 1 (the default, a desktop) the distance is the level's own.
    static constexpr float kReachStep = 0.1f;
    void set_reach_floor(float floor);
    float reach_floor() const { return reach_floor_; }
    // The share of the level's draw distance drawn now.
    float reach() const { return reach_; }

private:
    std::array<float, kWindow> frames_{};
    int count_ = 0;  // frames in the window, up to kWindow
    int next_ = 0;
    int slow_ = 0, fast_ = 0;
    float target_ms_;
    float floor_ = 1.0f, top_ = 1.0f, scale_ = 1.0f;
    float reach_floor_ = 1.0f, reach_ = 1.0f;
};

}  // namespace rm
