#pragma once
// What the player's car leaves behind it: tyre smoke from the rear wheels while the tyres slide
// (a drift, a hard brake, wheelspin) at speed, and a shower of sparks where the body strikes
// something hard enough. SMOKE and SPARKS are particle systems of the scene, moved to where the
// effect is born; particles live in the world, so the smoke stays where the car slid.
//
// Also, each optional: MARKS, the tyre marks every sliding wheel lays on the road (and, in a
// snowy scene, the tracks every wheel leaves in the snow wherever the car goes); SPRAY, the water
// the rear wheels throw up on a wet road at speed (and the powder in snow); EXHAUST, a faint puff from the exhaust while
// the engine idles. Whether the road is snowy or wet is the scene's Environment's to say.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/environment.h"
#include "engine/render/ground_marks.h"
#include "engine/render/particles.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {
class DrivenCar;
}

namespace rm::game {

class CarEffects : public Component {
public:
    Ref<ParticleSystem> smoke;
    Ref<ParticleSystem> sparks;
    Ref<GroundMarks> marks;
    Ref<ParticleSystem> spray;
    Ref<ParticleSystem> exhaust;
    float slipStarts = 0.45f;    // the tyres' sliding (0..1) from which they smoke
    float smokeFromKmh = 12;     // and only when the car moves at least this fast
    float sparksFromMps = 2.5f;  // a hit at least this hard throws sparks
    float marksFrom = 0.3f;      // a wheel sliding at least this much (0..1) marks the road
    float brakeMarksFromKmh = 40;  // a hard stop begun at least this fast marks it, even without locking
    float snowTracks = 0.55f;    // how dark the tracks in snow are (0..1) when the wheels only roll
    Color snowMarkColor{0.52f, 0.55f, 0.62f, 0.9f};  // tracks in snow: slush, not rubber
    float sprayFromKmh = 25;     // a wet road sprays from this speed
    float sprayPerS = 220;       // particles a second from each rear wheel at 100 km/h
    float exhaustBelowKmh = 8;   // the exhaust shows while the car stands or creeps
    static void describe(TypeBuilder<CarEffects>& t);
    void on_start() override;
    void on_frame() override;

private:
    void lay_marks(const platform::DrivenCar& driven);
    void throw_spray(const SceneObject& car, const platform::DrivenCar& driven, float dt_s);
    void puff_exhaust(const SceneObject& car, const platform::DrivenCar& driven);
    void stop_all();
    std::uint32_t hit_seen_ = 0;
    Ref<Environment> environment_;
    bool braking_hard_ = false;  // a hard stop begun at speed, until the brake lets go or the car stands
    float spray_owed_ = 0;
    ObjectRef exhaust_car_, plate_;  // the car whose rear plate places the exhaust  // particles the spray rate owes from earlier frames
};

}  // namespace rm::game
