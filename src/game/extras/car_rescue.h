#pragma once
// Getting a car back on its wheels. When the player's car has lain on its side or its roof, or has
// stood stuck with the throttle down, for three seconds of game time, the prompt shows; the rescue
// action's key or pad button (R and B unless the player bound others; the prompt names the key,
// or on a touch screen says to tap it) or a tap on the prompt then stands the car upright, at
// rest, facing along the nearest road (the heading of that road closest to the car's own): where
// it lies when that is on the road, else on the near lane of the nearest road, however far, so
// that a car stuck against the boundary wall or in a field is back where it can drive.
//
// Roads are the children of ROADS: a "Junction" can be left along either of its two axes, any
// other piece only along its length. A piece's footprint is its "Asphalt" child (a unit box
// scaled to the road, or a round of tarmac where roads meet at a slant) or, without one, the piece
// itself. A round tile has no direction of its own: a car rescued onto one faces along the
// nearest road that runs into it. Without roads the car keeps its heading and its place.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

inline constexpr float kRescueAfterS = 3.0f;

// The heading (a flat unit vector) a rescued car faces: of the directions the road piece ROAD
// allows, the one closest to the car's HEADING.
Vec3 rescue_heading(const SceneObject& road, const Vec3& heading);

// Where a road piece lies on the ground: its middle, the flat unit vector along it, and half its
// width and length; a round tile (its asphalt drawn as a cylinder) is a disc of that half width.
struct RoadFootprint {
    Vec3 centre{0};
    Vec3 along{0, 0, 1};
    float half_width = 0;
    float half_length = 0;
    bool round = false;
};
RoadFootprint road_footprint(const SceneObject& piece);
// The point of the footprint F closest to AT (at the footprint's height), kept INSET_SIDE metres
// in from its sides and INSET_END from its ends (never past its middle).
Vec3 closest_on_road(const RoadFootprint& f, const Vec3& at, float inset_side, float inset_end);
// The piece among the children of ROADS whose footprint is closest to AT, round tiles left out
// unless WITH_ROUND (a straight piece wins a tie with one); nullptr without any.
SceneObject* nearest_road(SceneObject* roads, const Vec3& at, bool with_round = true);

// The piece whose directions a car at AT by the road piece NEAREST takes: NEAREST itself, or for
// a round tile the nearest other piece (a road running into it).
const SceneObject& piece_to_face(SceneObject* roads, const SceneObject& nearest, const Vec3& at);

// Where a car at POS heading HEADING is rescued to, and which way it then faces (see above).
struct RescuePlace {
    Vec3 spot{0};  // on the ground: the car is set down a little above it
    Vec3 heading{0, 0, 1};
};
RescuePlace rescue_place(SceneObject* roads, const Vec3& pos, const Vec3& heading);

class CarRescue : public Component {
public:
    ObjectRef prompt;        // shown while a rescue is offered; its button does the rescue
    ObjectRef roads;         // optional: the scene's road pieces
    Ref<Label> promptText;   // optional: the prompt's text, in the screen's language
    static void describe(TypeBuilder<CarRescue>& t);

    bool offered() const { return offered_; }
    // Stands the car up (only while a rescue is offered).
    void Rescue();

    void on_start() override;
    void on_frame() override;

private:
    bool in_trouble(const SceneObject& car) const;
    void show_prompt(bool on);
    void write_prompt();

    float trouble_s_ = 0;
    bool offered_ = false;
    int prompt_for_touch_ = -1;  // plays_by_touch() when the prompt's text was written
};

}  // namespace rm::game
