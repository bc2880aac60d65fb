#pragma once
// Graphics quality levels 0 ("Very Low") to 5 ("Ultra") as named definitions. Setting a level
// applies all of its settings at once; the renderer reads the current definition every frame.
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
    float lod_bias = 1.0f;    // scales how tall a model looks when its level of detail is chosen
};

class Quality {
public:
    static constexpr int kLevels = 6;
    Quality();
    // Clamped to 0..5.
    void set_level(int level);
    int level() const { return level_; }
    const QualityLevel& current() const { return levels_[level_]; }
    const QualityLevel& definition(int level) const;
    // Counts level changes, so a renderer can notice one without a callback.
    unsigned changes() const { return changes_; }

private:
    std::array<QualityLevel, kLevels> levels_;
    int level_ = 0;
    unsigned changes_ = 0;
};

}  // namespace rm
