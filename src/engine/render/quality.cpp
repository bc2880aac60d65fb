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
}

void Quality::set_level(int level) {
    level_ = std::clamp(level, 0, kLevels - 1);
    ++changes_;
}

const QualityLevel& Quality::definition(int level) const {
    return levels_[std::clamp(level, 0, kLevels - 1)];
}

}  // namespace rm
