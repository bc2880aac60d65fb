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
//
// The scene's other driven cars (the traffic, the police) mark the road by the same rules into
// OTHERMARKS, a ring of their own, so that however many of them slide the player's marks are never
// taken: only the OTHERSATONCE nearest within OTHERSWITHIN_M of the player's car mark at once, and
// those within OTHERSSPRAYWITHIN_M spray on a wet road, while the spray has room to spare.
#include <cstdint>
#include <vector>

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
    Ref<GroundMarks> otherMarks;  // optional: the traffic's and the police cars' marks
    float othersWithin_m = 90;   // other cars mark the road only this near the player's car
    int othersAtOnce = 8;        // and at most this many of them, the nearest (spray included)
    float othersSprayWithin_m = 40;  // other cars spray only this near (the spray's particles are shared)
    static void describe(TypeBuilder<CarEffects>& t);
    void on_start() override;
    void on_frame() override;

    // The other cars near enough to mark the road or spray now (at most othersAtOnce, the nearest).
    int others_marking() const;

private:
    // A car whose wheels mark the road: what its marks and its spray carry from frame to frame.
    struct Marker {
        ObjectRef car;
        bool braking_hard = false;  // a hard stop begun at speed, until the brake lets go or the car stands
        float spray_owed = 0;       // particles the spray rate owes from earlier frames
    };
    static constexpr int kTrailsPerCar = 8;
    // Lays one car's marks into M, its wheels the trails from FIRST_TRAIL on.
    void lay_marks(GroundMarks& m, int first_trail, const platform::DrivenCar& driven, Marker& state);
    void throw_spray(const SceneObject& car, const platform::DrivenCar& driven, float dt_s, float& owed, float share);
    void other_cars(const SceneObject& player, float dt_s);
    void lift_car(int slot);
    void puff_exhaust(const SceneObject& car, const platform::DrivenCar& driven);
    void stop_all();
    std::uint32_t hit_seen_ = 0;
    Ref<Environment> environment_;
    Marker player_;
    std::vector<Marker> others_;  // a slot for each other car marking: trails slot * kTrailsPerCar on
    std::vector<SceneObject*> found_;
    struct Near {
        float d2;
        SceneObject* car;
        const platform::DrivenCar* driven;
    };
    std::vector<Near> near_;
    ObjectRef exhaust_car_, plate_;  // the car whose rear plate places the exhaust
};

}  // namespace rm::game
