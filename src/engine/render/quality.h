#pragma once
// Graphics quality levels 0 ("Very Low") to 5 ("Ultra") as named definitions. Setting a level
// applies all of its settings at once; the renderer reads the current definition every frame.
// On a phone's screen each level has a second definition (phone_definition): what the level draws
// there, within what a phone carries at 30 frames a second. The stored level means the same on
// both; a higher one still looks better than a lower one.
#include <array>
#include <string>

namespace rm {

struct QualityLevel {
    std::string name;
    float resolution_scale;   // fraction of the window's pixels drawn
    int shadow_map_px;        // 0: no shadows
    int msaa_samples;         // 0: no antialiasing
    int particle_budget;      // most particles one particle system (or the weather) keeps alive
    float draw_distance_m;    // objects further than this are not drawn
    float scale_floor;        // the least share of the window a frame-rate governor may lower the scale to
    bool hdr;                 // linear light into a float target, tone-mapped in a pass of its own
                              // (else each shader tone-maps into an 8-bit target: no bloom, no cube)
    int bloom_levels;         // 0: no bloom; else its chain's levels, from a quarter of the scene, each half the last
    int ibl_cube_px;          // the sky's prefiltered environment cube; 0: reflections from its gradient
    int ibl_samples;          // GGX samples per texel of the cube's prefilter
    int lights_per_object;    // point and spot lights that light one mesh (at most kLightsPerItem)
    int lights_per_frame;     // of those in view, the nearest kept (at most kMaxSceneLights)
    float lod_bias = 1.0f;    // scales how tall a model looks when its level of detail is chosen
    int shadow_cascades = 1;  // the sun's shadow maps: 1, read with one filtered tap (a soft 2x2 texel
                              // step); 2 adds a near one round the car, the two sharing SHADOW_MAP_PX
                              // side by side (each at least 1024), each read with four
};

class Quality {
public:
    static constexpr int kLevels = 6;
    Quality();
    // Clamped to 0..5.
    void set_level(int level);
    int level() const { return level_; }
    // The definition in use: the level's own, or its phone version on a phone's screen.
    const QualityLevel& current() const { return (phone_ ? phone_levels_ : levels_)[level_]; }
    const QualityLevel& definition(int level) const;
    const QualityLevel& phone_definition(int level) const;
    // The game draws on a phone's screen (small, held in the hand, touched): the platform says so.
    void set_phone(bool phone);
    bool phone() const { return phone_; }
    // Counts level changes, so a renderer can notice one without a callback.
    unsigned changes() const { return changes_; }

private:
    std::array<QualityLevel, kLevels> levels_;
    std::array<QualityLevel, kLevels> phone_levels_;
    int level_ = 0;
    bool phone_ = false;
    unsigned changes_ = 0;
};

}  // namespace rm
