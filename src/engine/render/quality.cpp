#include "engine/render/quality.h"

#include <algorithm>

namespace rm {

Quality::Quality()
    : levels_{{
          // name, scale, shadow, msaa, particles, distance, floor, hdr, bloom, cube, samples, lights,
          // (lod bias where it is not 1)
          {"Very Low", 0.5f, 0, 0, 50, 120.0f, 0.4f, false, 0, 0, 0, 2, 8, 0.5f},
          {"Low", 0.7f, 0, 0, 150, 200.0f, 0.5f, false, 0, 0, 0, 2, 16, 0.5f},
          // 60 frames a second on a software renderer: the physically based shading, tone-mapped in
          // the shaders (the float target, its bloom and the sky's cube cost a quarter of the frame
          // there), with a frame-rate governor lowering the scale down to its floor. High is the
          // first with bloom and the sky's cube.
          {"Medium", 0.75f, 1024, 0, 400, 200.0f, 0.5f, false, 0, 0, 0, 4, 32},
          {"High", 1.0f, 2048, 2, 800, 450.0f, 0.6f, true, 4, 32, 16, 4, 32},
          {"Very High", 1.0f, 2048, 4, 1500, 600.0f, 0.7f, true, 5, 64, 32, 4, 32},
          {"Ultra", 1.0f, 4096, 4, 3000, 900.0f, 0.7f, true, 5, 64, 32, 4, 32},
      }} {
    // From High up the sun's shadows come in two cascades (fine texels round the car, coarser ones
    // for the street ahead), each read with four filtered taps. Medium keeps one map read with one
    // tap (the sampler's own 2x2 filter): the second cascade and the taps cost it a fifth of its
    // frame on a software renderer.
    for (int level = 3; level < kLevels; ++level) levels_[level].shadow_cascades = 2;
    // A phone's screen has a third of a desktop window's lines, drawn (web/page/page.js) at one or
    // three quarters of a pixel per CSS pixel and stretched over two and a half to three and a
    // half of the screen's own. What each level spends on it is cut to what such a screen shows
    // and a phone carries, keeping the order of the levels:
    //  - no antialiasing: the stretch over the screen's pixels softens every edge anyway, and
    //    each sample costs nearly as much as a pixel;
    //  - the draw distance: a far building is a third as tall on a phone's screen as on a
    //    desktop's, and by night the fog hides it from 380 m on;
    //  - the particles: a snowstorm's flakes are each drawn over many pixels of a small screen;
    //  - the lights: the lamps nearest the car light it and the street, fewer of the far ones
    //    (each mesh lit by another set of lamps is a draw of its own, and draws are dear there);
    //  - the sun's shadow map: its texels are rasterised as the scene's pixels are, and one of 1024
    //    has up to twenty times as many as Medium's picture on a phone; 512 at Medium, 1024 from High
    //    up (with the shorter reach of that size), still finer than a small screen shows;
    //  - one shadow cascade: a second draws every shadow caster again, the geometry a phone's
    //    GPU is shortest of;
    //  - bloom and the sky's cube at the sizes of High (the glow and the reflections stay);
    //  - the resolution: the frame-rate governor may go lower to keep 30 frames a second, from High
    //    up down to three eighths of a CSS pixel (what Low and Medium draw at their floor, half of
    //    their three quarters): no level's floor is softer than the one below it. The pixels'
    //    shading is most of a software renderer's frame there. A phone whose GPU can keeps the
    //    level's top.
    struct PhoneLimit {
        float scale_floor;
        float draw_distance_m;
        int particle_budget;
        int lights_per_frame;
        int shadow_map_px;
    };
    static constexpr PhoneLimit kPhone[kLevels] = {
        {0.4f, 120.0f, 50, 8, 0}, {0.5f, 150.0f, 150, 12, 0}, {0.5f, 200.0f, 250, 12, 512},
        {0.375f, 240.0f, 300, 16, 1024}, {0.375f, 270.0f, 350, 16, 1024}, {0.375f, 300.0f, 400, 16, 1024},
    };
    for (int i = 0; i < kLevels; ++i) {
        QualityLevel q = levels_[i];
        const PhoneLimit& cap = kPhone[i];
        q.msaa_samples = 0;
        q.shadow_cascades = 1;
        q.scale_floor = std::min(q.scale_floor, cap.scale_floor);
        q.draw_distance_m = std::min(q.draw_distance_m, cap.draw_distance_m);
        q.particle_budget = std::min(q.particle_budget, cap.particle_budget);
        q.lights_per_frame = std::min(q.lights_per_frame, cap.lights_per_frame);
        q.shadow_map_px = std::min(q.shadow_map_px, cap.shadow_map_px);
        q.bloom_levels = std::min(q.bloom_levels, levels_[3].bloom_levels);
        q.ibl_cube_px = std::min(q.ibl_cube_px, levels_[3].ibl_cube_px);
        q.ibl_samples = std::min(q.ibl_samples, levels_[3].ibl_samples);
        phone_levels_[i] = q;
    }
}

void Quality::set_level(int level) {
    level_ = std::clamp(level, 0, kLevels - 1);
    ++changes_;
}

const QualityLevel& Quality::definition(int level) const {
    return levels_[std::clamp(level, 0, kLevels - 1)];
}

const QualityLevel& Quality::phone_definition(int level) const {
    return phone_levels_[std::clamp(level, 0, kLevels - 1)];
}

void Quality::set_phone(bool phone) {
    if (phone == phone_) return;
    phone_ = phone;
    ++changes_;
}

}  // namespace rm
