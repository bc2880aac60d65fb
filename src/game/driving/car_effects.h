#pragma once
// What the player's car leaves behind it: tyre smoke from the rear wheels while the tyres slide
// (a drift, a hard brake, wheelspin) at speed, and a shower of sparks where the body strikes
// something hard enough. SMOKE and SPARKS are particle systems of the scene, moved to where the
// effect is born; particles live in the world, so the smoke stays where the car slid.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/particles.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class CarEffects : public Component {
public:
    Ref<ParticleSystem> smoke;
    Ref<ParticleSystem> sparks;
    float slipStarts = 0.45f;    // the tyres' sliding (0..1) from which they smoke
    float smokeFromKmh = 12;     // and only when the car moves at least this fast
    float sparksFromMps = 2.5f;  // a hit at least this hard throws sparks
    static void describe(TypeBuilder<CarEffects>& t);
    void on_frame() override;

private:
    std::uint32_t hit_seen_ = 0;
};

}  // namespace rm::game
