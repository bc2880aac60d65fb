/*
 * Picks a shadow map size for the screen and steers the drawing scale by measured frame times.
 * Times go into a ring buffer, and their mean drives two counters of which at most one is above
 * zero. Slow frames take pixels first and distance second; fast ones give them back in reverse.
 */
#include "engine/render/frame_governor.h"

#include <algorithm>

#include "engine/render/quality.h"

namespace rm {

int shadow_map_for_screen(int level_px, int target_w, int target_h) {
    if (level_px <= 0) return level_px;
    const int wanted = static_cast<int>(4.5f * static_cast<float>(std::min(target_w, target_h)));
    // With a level of 4096 and a shorter side of 360, wanted is 1620, so 512 doubles to 2048.
    int px = 512;
    while (px < wanted && px < level_px) px *= 2;
    return std::min(px, level_px);
}

void FrameGovernor::follow(const QualityLevel& level) {
    set_range(std::min(level.scale_floor, level.resolution_scale), level.resolution_scale);
}

void FrameGovernor::set_range(float floor, float top) {
    // An unchanged range keeps the scale reached so far, so follow() may be called repeatedly.
    if (floor == floor_ && top == top_) return;
    floor_ = floor;
    top_ = std::max(floor, top);
    scale_ = top_;
    reach_ = 1.0f;
    restart();
}

void FrameGovernor::set_reach_floor(float floor) {
    reach_floor_ = std::clamp(floor, 0.1f, 1.0f);
    reach_ = std::max(reach_, reach_floor_);
}

void FrameGovernor::restart() {
    count_ = next_ = slow_ = fast_ = 0;
}

float FrameGovernor::mean_ms() const {
    if (count_ == 0) return 0.0f;
    float sum = 0;
    for (int i = 0; i < count_; ++i) sum += frames_[i];
    return sum / static_cast<float>(count_);
}

void FrameGovernor::add_frame(float ms) {
    // A frame of a second or more is a stall (a scene built, a page that was away), not what
    // drawing costs: it says nothing about the scale.
    if (ms >= kStallMs) {
        restart();
        return;
    }
    frames_[next_] = std::max(0.0f, ms);
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
    // After a restart the mean covers just the new frames, so three slow ones suffice for another
    // step: from 1 to 0.5 takes 8 steps, 24 frames.
    const float mean = mean_ms();
    if (mean > 1.1f * target_ms_) {
        fast_ = 0;
        if (++slow_ >= kSlowFrames) {
            if (scale_ > floor_) {
                scale_ = std::max(floor_, scale_ - kStep);
                restart();
            } else if (reach_ > reach_floor_) {
                reach_ = std::max(reach_floor_, reach_ - kReachStep);
                restart();
            }
        }
    } else if (mean < 0.8f * target_ms_) {
        slow_ = 0;
        if (++fast_ >= kFastFrames) {
            // The distance comes back before the pixels: it went last.
            if (reach_ < 1.0f) {
                reach_ = std::min(1.0f, reach_ + kReachStep);
                restart();
            } else if (scale_ < top_) {
                scale_ = std::min(top_, scale_ + kStep);
                restart();
            }
        }
    } else {
        slow_ = fast_ = 0;
    }
}

}  // namespace rm
