#pragma once
// Cameras: the view the 3D scene is drawn through. Scenes are laid out left-handed: +X right, +Y
// up, +Z forward (a car's front). The shown, enabled camera with the highest
// priority draws (among equals, the last in tree order). A camera looks along its object's forward
// axis (+Z) with +Y up, so a camera placed like any other object looks where that object faces.
//
// Modes:
//   fixed   stays where its object is (a child of a turning pivot orbits with it)
//   follow  chases its target from behind and above, catching up at STIFFNESS per second
//   look    stays where it is and turns to keep its target in view
//   orbit   circles its target at DISTANCE and HEIGHT, ORBIT_SPEED degrees per second
// The target is an object set by a component (set_target) or in the scene (target), or else the
// first shown object with TARGET_TAG, looked up until one appears (a car created after the scene
// loaded is picked up a moment later).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace rm {

template <class T>
class TypeBuilder;

class Camera : public Component {
public:
    enum class Mode { fixed, follow, look, orbit };

    float fov_deg = 60;        // vertical field of view
    // At least this much across (0: no floor): on a window taller than wide the vertical field
    // opens up so that what is framed sideways stays in view upright (a car on its stand).
    float min_horizontal_fov_deg = 0;
    // The vertical field of view at ASPECT (width / height), with the floor above applied.
    float vertical_fov_deg(float aspect) const;
    float near_m = 0.1f;
    float far_m = 1000;        // further still limited by the quality level's draw distance
    int priority = 0;
    std::string mode = "fixed";
    ObjectRef target;          // optional in the scene
    std::string target_tag;    // used while no target is set
    float distance_m = 6.5f;   // follow, orbit: how far from the target
    float height_m = 2.4f;     // follow, orbit: how far above the target
    float look_height_m = 1.0f;  // the point looked at, above the target's origin
    float stiffness = 5;       // follow: 1/s; 0 sticks to the target at once
    float orbit_speed_deg_s = 12;

    static void describe(TypeBuilder<Camera>& t);
    void on_create() override;
    void on_start() override;
    void on_frame() override;

    // Follow OBJ from now on (nullptr: back to the tag, or none).
    void set_target(SceneObject* obj);
    SceneObject* current_target() const { return target.get(); }
    // Operations for buttons and scenes.
    void follow_tag(std::string tag);
    void set_mode(std::string m);
    Mode mode_value() const { return mode_; }

    // The view matrix (world to camera) and the projection for ASPECT (width / height) with the far
    // plane at min(far_m, FAR_LIMIT_M).
    Mat4 view() const;
    Mat4 projection(float aspect, float far_limit_m) const;

    // Moves the camera object to where its mode puts it, DT seconds after the last time; SNAP jumps
    // there at once. Runs every frame; public for tools that place a camera by hand.
    void place(float dt_s, bool snap);

private:
    bool resolve_target();
    Mode mode_ = Mode::fixed;
    float orbit_deg_ = 0;
    double next_lookup_s_ = 0;
    bool had_target_ = false;
};

// The camera the 3D scene is drawn through right now, or nullptr.
Camera* active_camera(const World& world);

// The same camera for a frame step that asks every frame (the weather around the camera): the
// scene's cameras are looked for again only when a component came or went or an object moved in
// the tree, and which of them is active is read as it is now.
class ActiveCamera {
public:
    Camera* get(const World& world);

private:
    std::vector<Ref<Camera>> cameras_;  // every camera of the scene, hidden ones too, in tree order
    std::uint64_t components_ = ~0ull;  // World::component_changes() when they were looked for
    std::uint64_t tree_ = ~0ull;        // World::tree_changes() then
};

// A rotation whose forward (+Z) axis points along DIR, keeping +Y as close to UP as it can.
Quat look_rotation(const Vec3& dir, const Vec3& up = Vec3(0, 1, 0));

}  // namespace rm
