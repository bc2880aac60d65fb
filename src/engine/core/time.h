#pragma once
// Frame time, game time and the time scale. At time scale 0 the frame time is 0 and physics stops,
// while frame steps and buttons go on. Scene loads do not reset the time scale.

namespace rm {

struct Time {
    float time_scale = 1.0f;
    float frame_s = 0;           // this frame's game time step: real step × time scale
    float real_frame_s = 0;      // this frame's real time step
    double game_s = 0;           // game time since the app started
    double real_s = 0;           // real time since the app started
    unsigned long long frame = 0;  // frames run so far; the current frame's number while it runs
    float fixed_step_s = 0.02f;  // physics step of game time
    int max_fixed_steps = 8;     // per frame, so that a long hitch cannot snowball
};

}  // namespace rm
