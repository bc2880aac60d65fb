#include "engine/render/quality.h"

#include <algorithm>

namespace rm {

Quality::Quality()
    : levels_{{
          {"Very Low", 0.5f, 0, 0, 50, 120.0f, 0.5f},
          {"Low", 0.7f, 0, 0, 150, 200.0f, 0.5f},
          {"Medium", 0.75f, 1024, 0, 400, 200.0f},  // 60 frames a second on a software renderer
          {"High", 1.0f, 2048, 2, 800, 450.0f},
          {"Very High", 1.0f, 2048, 4, 1500, 600.0f},
          {"Ultra", 1.0f, 4096, 4, 3000, 900.0f},
      }} {}

void Quality::set_level(int level) {
    level_ = std::clamp(level, 0, kLevels - 1);
    ++changes_;
}

const QualityLevel& Quality::definition(int level) const {
    return levels_[std::clamp(level, 0, kLevels - 1)];
}

}  // namespace rm
