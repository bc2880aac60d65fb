// What a frame shows, decided without a window: which camera draws and how it sees the
// left-handed scene, what the draw distance and the view leave out, which lights reach which
// meshes, and how cameras follow their targets.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/frame_view.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Builds small scenes from JSON text, loads them into a World, and checks which camera, meshes and
// lights come out for a frame, without drawing anything. Most tests go the same way: write the
// scene, make the World, load, run a frame, then let gather() fill the shared view through
// build_frame_view() and look meshes up in it with item_at(). Many then change the live objects
// and gather again, so the view must follow the objects as they are now. The camera tests read
// positions and directions straight from the objects, and the last test compares the quality
// levels without a World.
class FrameViewTest : public WorldFixture {
protected:
    // One view is reused for each build in a test, so whatever an earlier build left in it must be
    // replaced by the next one.
    FrameView view;
    // The materials are written in the constructor, so they are in the content folder before a
    // test makes its World. Paint has an alpha of 1 and Glass 0.5, which is what the transparency
    // checks tell apart.
    FrameViewTest() {
        file("materials.json", R"({ "Paint": { "colors": { "_Color": [1, 0, 0, 1] } },
                                    "Glass": { "colors": { "_Color": [0.1, 0.1, 0.1, 0.5] } } })");
    }
    // The level has to be set before the build, because current() is what hands its limits to
    // build_frame_view(). The aspect is fixed at 16:9; a test of an upright window calls
    // build_frame_view() itself.
    void gather(int quality = 5) {
        world->quality().set_level(quality);
        build_frame_view(*world, 16.0f / 9.0f, world->quality().current(), view);
    }
    // Finds a mesh by the z of its centre, to within a centimetre, and gives the first match.
    // Scenes therefore place the meshes they look up at different depths. Null means the build
    // left the mesh out altogether, which is not the same as an item whose visible flag is false.
    // The pointer goes into view.items, so look the mesh up again after each build.
    const DrawItem* item_at(float z) const {
        for (const DrawItem& d : view.items)
            if (std::abs(d.center.z - z) < 0.01f) return &d;
        return nullptr;
    }
};

// A camera at the origin looking along +Z, and a row of boxes ahead of it.
const char* kRow = R"({ "objects": [
  { "name": "Cam", "components": [ { "type": "Camera", "fov_deg": 60, "far_m": 2000 } ] },
  { "name": "Near", "position": [0, 0, 10], "components": [ { "type": "MeshRenderer", "material": "Paint" } ] },
  { "name": "Mid", "position": [0, 0, 250], "components": [ { "type": "MeshRenderer", "mesh": "sphere" } ] },
  { "name": "Far", "position": [0, 0, 700], "components": [ { "type": "MeshRenderer" } ] },
  { "name": "Behind", "position": [0, 0, -20], "components": [ { "type": "MeshRenderer" } ] },
  { "name": "BehindQuiet", "position": [0, 0, -30], "components": [ { "type": "MeshRenderer", "cast_shadows": false } ] },
  { "name": "Hidden", "shown": false, "position": [0, 0, 20], "components": [ { "type": "MeshRenderer" } ] },
  { "name": "Glass", "position": [0, 0, 30], "components": [ { "type": "MeshRenderer", "material": "Glass" } ] }
] })";

// The same row of boxes is gathered at two quality levels with no frame run in between, so the
// second result can come only from the new level and not from a change in the scene.
TEST_F(FrameViewTest, DrawDistanceOfTheQualityLevelAndTheViewDecideWhatIsDrawn) {
    scene("row", kRow);
    make_world();
    load("row");
    frames(1);

    gather(5);  // Ultra: 900 m
    ASSERT_TRUE(view.has_camera);
    ASSERT_NE(item_at(700), nullptr);
    EXPECT_TRUE(item_at(700)->visible);
    EXPECT_EQ(item_at(20), nullptr) << "hidden objects are not drawn";
    // Out of view but still casting into it; one that casts nothing is left out altogether.
    ASSERT_NE(item_at(-20), nullptr);
    EXPECT_FALSE(item_at(-20)->visible);
    EXPECT_EQ(item_at(-30), nullptr);
    EXPECT_TRUE(item_at(30)->transparent);
    EXPECT_FALSE(item_at(10)->transparent);
    EXPECT_EQ(item_at(10)->material->name, "Paint");
    EXPECT_EQ(item_at(250)->shape, mesh_id(MeshShape::sphere));

    gather(0);  // Very Low: 120 m, applied at once
    EXPECT_NE(item_at(10), nullptr);
    EXPECT_EQ(item_at(250), nullptr);
    EXPECT_EQ(item_at(700), nullptr);
    // The camera asks for a far plane at 2000 m, so this holds only if the level's draw distance
    // cuts the camera's own value down.
    EXPECT_LE(view.far_m, world->quality().definition(0).draw_distance_m);
}

// The camera is turned 30 degrees about the vertical, so its right and forward are not the world's
// axes. A view that mixed up the two, or mirrored x, would fail here.
TEST_F(FrameViewTest, TheViewIsLeftHandedWithPlusXOnTheRight) {
    scene("s", R"({ "objects": [
      { "name": "Cam", "position": [0, 2, -10], "rotation": [0, 30, 0], "components": [ { "type": "Camera" } ] } ] })");
    make_world();
    load("s");
    frames(1);
    gather();
    Camera* cam = active_camera(*world);
    ASSERT_NE(cam, nullptr);
    // Whatever the camera's heading, its own right (+X) lands on the right of the screen, its up
    // at the top, and what lies ahead in front of the near plane.
    const SceneObject& o = cam->object();
    // Projects a world point and divides by w, which gives screen coordinates with 0 at the
    // centre, x growing to the right and y upward.
    auto clip = [&](Vec3 p) {
        const Vec4 c = view.view_projection * Vec4(p, 1);
        return Vec3(c) / c.w;
    };
    const Vec3 ahead = o.position() + o.forward() * 10.0f;
    EXPECT_NEAR(clip(ahead).x, 0, 1e-4);
    // One metre aside at ten metres ahead is a slope of 0.1. Divided by the tangent of half the
    // field of view it stays above 0.05 as long as that tangent is below 2, so the check is about
    // the sign and not about an exact field of view.
    EXPECT_GT(clip(ahead + o.right()).x, 0.05f);
    EXPECT_GT(clip(ahead + o.up()).y, 0.05f);
    EXPECT_LT(std::abs(clip(ahead).z), 1.0f);
}

// The cameras stand at x = 1, 2 and 3, so the x of the view's camera position tells which one
// drew. They are taken out one by one: B by disabling its component, then C and A by hiding their
// objects, and each time the next gather has to pick again.
TEST_F(FrameViewTest, TheHighestPriorityShownEnabledCameraDraws) {
    scene("s", R"({ "objects": [
      { "name": "A", "position": [1, 0, 0], "components": [ { "type": "Camera", "priority": 1 } ] },
      { "name": "B", "position": [2, 0, 0], "components": [ { "type": "Camera", "priority": 5 } ] },
      { "name": "C", "position": [3, 0, 0], "components": [ { "type": "Camera", "priority": 1 } ] } ] })");
    make_world();
    load("s");
    frames(1);
    EXPECT_EQ(&active_camera(*world)->object(), &at("B"));
    at("B").get_component<Camera>()->set_enabled(false);
    gather();
    EXPECT_EQ(view.camera_position.x, 3) << "among equals the last in tree order";
    at("C").set_shown(false);
    gather();
    EXPECT_EQ(view.camera_position.x, 1);
    at("A").set_shown(false);
    gather();
    // The build before this one did have a camera, so the flag must be written on each build and
    // not merely set when a camera is found.
    EXPECT_FALSE(view.has_camera);
    EXPECT_TRUE(view.items.empty());
}

// The weather's kept camera is the one active_camera() finds, whatever became of the cameras.
TEST_F(FrameViewTest, AKeptActiveCameraIsTheOneThatDraws) {
    scene("s", R"({ "objects": [
      { "name": "A", "components": [ { "type": "Camera", "priority": 1 } ] },
      { "name": "B", "components": [ { "type": "Camera", "priority": 5 } ] },
      { "name": "C", "components": [ { "type": "Camera", "priority": 1 } ] } ] })");
    make_world();
    load("s");
    frames(1);
    // This one object lives through the whole test, so it has to notice every change below while
    // already holding an earlier answer.
    ActiveCamera kept;
    // Compares the kept camera with a fresh search and returns its name. The callers check the
    // name too, since the two could agree and both be wrong. No camera at all gives "none" instead
    // of following a null pointer.
    const auto same = [&](const char* when) {
        Camera* now = active_camera(*world);
        EXPECT_EQ(kept.get(*world), now) << when;
        return now ? now->object().name() : std::string("none");
    };
    EXPECT_EQ(same("at first"), "B");
    at("B").get_component<Camera>()->set_enabled(false);
    EXPECT_EQ(same("disabled"), "C");
    // The priority is changed by plain assignment while B is disabled: A at 2 now beats C at 1.
    // The kept camera has to see this although no method of the camera is called.
    at("A").get_component<Camera>()->priority = 2;
    EXPECT_EQ(same("a priority raised"), "A");
    at("A").set_shown(false);
    EXPECT_EQ(same("hidden"), "C");
    world->bring_to_front(at("C"));
    at("A").set_shown(true);
    // A and C are level at 1 again and B is still disabled, so tree order decides. C is last until
    // the next step brings A to the front, which here means making it the last.
    at("A").get_component<Camera>()->priority = 1;
    EXPECT_EQ(same("the last in tree order among equals"), "C");
    world->bring_to_front(at("A"));
    EXPECT_EQ(same("brought to the front"), "A");
    SceneObject& d = world->create_object("D");
    // The camera is added and given its priority before the object is attached, so D enters the
    // tree complete, and its 9 beats the others.
    d.add_component<Camera>().priority = 9;
    world->attach(d);
    EXPECT_EQ(same("a camera made later"), "D");
    // The answer is asked for both right after destroy() and after the next frame. At neither
    // moment may the kept camera still be D's, and the reference d must not be used from here on.
    world->destroy(d);
    EXPECT_EQ(same("destroyed"), "A");
    frames(1);
    EXPECT_EQ(same("torn down"), "A");
}

// A camera with a floor under its horizontal field keeps a box at the side in view on an upright
// window, where a plain vertical field would cut it off; sideways nothing changes.
TEST_F(FrameViewTest, AHorizontalFloorKeepsTheSidesInViewUpright) {
    // The box casts no shadow on purpose: a caster out of view may stay in the items as not
    // visible, while this one is left out, so the number of items alone tells whether it is in
    // view.
    scene("s", R"({ "objects": [
      { "name": "Cam", "components": [ { "type": "Camera", "fov_deg": 46, "min_horizontal_fov_deg": 62 } ] },
      { "name": "Side", "position": [5, 0, 10], "components": [ { "type": "MeshRenderer", "cast_shadows": false } ] } ] })");
    make_world();
    load("s");
    frames(1);
    const Camera& cam = *at("Cam").get_component<Camera>();
    // At 16:9 a vertical field of 46 degrees is about 74 across, already above the floor of 62, so
    // it must come back unchanged.
    EXPECT_FLOAT_EQ(cam.vertical_fov_deg(16.0f / 9.0f), 46.0f);
    const float upright = 412.0f / 915.0f;
    // Turns the vertical field back into the horizontal one: the tangent of half the width is the
    // tangent of half the height times the aspect. Upright the aspect is about 0.45, so 46 degrees
    // would give only some 22 across, and reaching 62 takes about 106 degrees vertically.
    const float across = 2 * std::atan(std::tan(glm::radians(cam.vertical_fov_deg(upright)) / 2) * upright);
    EXPECT_NEAR(glm::degrees(across), 62.0f, 0.01f);
    world->quality().set_level(5);
    build_frame_view(*world, upright, world->quality().current(), view);
    EXPECT_EQ(view.items.size(), 1u) << "the box 27 degrees to the side is in view";
    // Without the floor the view reaches about 11 degrees to each side, and the box at 27 falls
    // outside. With it the view reached 31.
    at("Cam").get_component<Camera>()->min_horizontal_fov_deg = 0;
    build_frame_view(*world, upright, world->quality().current(), view);
    EXPECT_TRUE(view.items.empty()) << "without the floor it lies outside the upright view";
}

// The lamp hangs 4 m above Lit and points straight down with a range of 8 m, while Dark is about
// 40 m away. The directional light has no place in view.lights; it sets the view's sun instead,
// which is why one light is expected and not two.
TEST_F(FrameViewTest, LightsReachTheMeshesInTheirRangeAndTheSunComesFromTheScene) {
    scene("s", R"({ "objects": [
      { "name": "Cam", "components": [ { "type": "Camera" } ] },
      { "name": "Sun", "rotation": [50, 0, 0], "components": [ { "type": "Light", "kind": "directional", "intensity": 0.5 } ] },
      { "name": "Lamp", "position": [0, 4, 20], "rotation": [90, 0, 0],
        "components": [ { "type": "Light", "kind": "spot", "range_m": 8, "spot_angle_deg": 60, "color": [1, 0.5, 0] } ] },
      { "name": "Lit", "position": [0, 0, 20], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Dark", "position": [0, 0, 60], "components": [ { "type": "MeshRenderer" } ] } ] })");
    make_world();
    load("s");
    frames(1);
    gather();
    ASSERT_EQ(view.lights.size(), 1u);
    const LightItem& lamp = view.lights[0];
    EXPECT_EQ(lamp.kind, Light::Kind::spot);
    EXPECT_NEAR(lamp.direction.y, -1, 1e-4) << "a spot shines along its object's forward axis";
    // spot_angle_deg is the full width of the cone, so 60 in the scene gives the cosine of 30
    // here.
    EXPECT_NEAR(lamp.cos_outer, std::cos(glm::radians(30.0f)), 1e-4);
    EXPECT_EQ(lamp.color, Vec3(1, 0.5f, 0));
    // A mesh's slots hold indices into view.lights, and -1 marks an empty slot. The indices mean
    // something only together with the view of the same build.
    EXPECT_EQ(item_at(20)->lights[0], 0);
    EXPECT_EQ(item_at(60)->lights[0], -1);
    // The directional light shines along its forward axis, so the sun is the other way.
    const Vec3 shines = at("Sun").forward();
    EXPECT_NEAR(glm::dot(view.sun_direction, -shines), 1, 1e-4);
    EXPECT_NEAR(view.sun_color.r, 0.5f, 1e-4);

    // Both lights are hidden without running a frame. The lamp must leave the list, and with no
    // directional light shown the sun's direction comes from the environment's look.
    at("Sun").set_shown(false);
    at("Lamp").set_shown(false);
    gather();
    EXPECT_TRUE(view.lights.empty());
    EXPECT_NEAR(glm::dot(view.sun_direction, view.look.sun_direction()), 1, 1e-4) << "the environment's own sun";
}

// The lamps stand at x = 1 to 6 beside a box at x = 0 and differ only in position, so a lamp's x
// is also its rank: the four strongest are those with x up to 4, the two strongest those with x up
// to 2.
TEST_F(FrameViewTest, EachMeshTakesItsStrongestLights) {
    std::string objs = R"({ "name": "Cam", "components": [ { "type": "Camera" } ] },
      { "name": "Box", "position": [0, 0, 20], "components": [ { "type": "MeshRenderer" } ] })";
    // Six lamps round the box, the brighter the nearer; only the four strongest light it.
    for (int i = 0; i < 6; ++i)
        objs += R"(, { "name": "L)" + std::to_string(i) + R"(", "position": [)" + std::to_string(1 + i) +
                R"(, 0, 20], "components": [ { "type": "Light", "range_m": 12 } ] })";
    scene("s", "{ \"objects\": [" + objs + "] }");
    make_world();
    load("s");
    frames(1);
    gather();
    // All six stay in the frame's list; the limit of four applies to each mesh and not to the
    // scene.
    ASSERT_EQ(view.lights.size(), 6u);
    const DrawItem* box = item_at(20);
    ASSERT_NE(box, nullptr);
    for (int k = 0; k < kLightsPerItem; ++k) {
        ASSERT_GE(box->lights[k], 0);
        EXPECT_LE(view.lights[box->lights[k]].position.x, 4.0f) << "slot " << k;
    }
    // The lowest level lights a mesh with its two strongest only.
    gather(0);
    // The build has just refilled the items, so the box is looked up again before its slots are
    // read.
    box = item_at(20);
    ASSERT_NE(box, nullptr);
    EXPECT_LE(view.lights[box->lights[0]].position.x, 2.0f);
    EXPECT_LE(view.lights[box->lights[1]].position.x, 2.0f);
    EXPECT_EQ(box->lights[2], -1);
}

// Lamps that stand still go into the pools' map wherever they are, seen or not; a road too long
// for a few lights takes the pools and keeps only the lights that move (a car's headlights); a
// small mesh beside it keeps its nearest lamps as real lights.
TEST_F(FrameViewTest, StandingLampsLightTheRoadThroughThePoolsAndSmallThingsDirectly) {
    // The car's lights hang below an object with a RigidBody, and that is what sets them apart
    // from the two standing lamps, although the car does not move during the test.
    scene("s", R"({ "objects": [ { "name": "Cam", "components": [ { "type": "Camera" } ] },
      { "name": "Road", "position": [0, 0, 40], "scale": [10, 0.04, 80], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Post", "position": [4, 1, 20], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Lamp", "position": [5, 0, 20], "children": [
        { "name": "Glow", "position": [-1, 6, 0], "components": [ { "type": "Light", "range_m": 18, "intensity": 1.5 } ] } ] },
      { "name": "Behind", "position": [0, 0, -60], "children": [
        { "name": "Glow", "position": [0, 6, 0], "components": [ { "type": "Light", "range_m": 18 } ] } ] },
      { "name": "Car", "position": [0, 0, 10], "components": [ { "type": "RigidBody", "isKinematic": true } ], "children": [
        { "name": "Beam", "position": [0, 0.7, 2], "components": [ { "type": "Light", "kind": "spot", "range_m": 30 } ] },
        { "name": "Bar", "position": [0, 1.6, 0], "components": [ { "type": "Light", "range_m": 10 } ] } ] } ] })");
    make_world();
    load("s");
    frames(1);
    gather();
    ASSERT_EQ(view.pool_lamps.size(), 2u) << "the lamp ahead and the one behind the camera, not the car's";
    const PoolLamp& lamp = view.pool_lamps[0];
    // The glow's place is its parent's plus its own offset: 5 - 1 = 4 across and 0 + 6 = 6 up. The
    // ground height checked below is the parent's y of 0, not the height of the light.
    EXPECT_NEAR(lamp.position.x, 4, 1e-4);
    EXPECT_NEAR(lamp.position.y, 6, 1e-4);
    EXPECT_NEAR(lamp.ground_y, 0, 1e-4) << "its light lands at the lamp's foot";
    EXPECT_NEAR(lamp.linear.r, 1.5f, 1e-4);

    const DrawItem* road = item_at(40);
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(road->pooled);
    int moving = 0;
    // Slots are filled from the front, so the first negative index ends the list.
    for (int k = 0; k < kLightsPerItem && road->lights[k] >= 0; ++k) {
        EXPECT_FALSE(view.lights[road->lights[k]].fixed) << "the lamp reaches the road through the pools";
        ++moving;
    }
    EXPECT_EQ(moving, 2) << "the car's headlight and light bar";
    const DrawItem* post = item_at(20);
    ASSERT_NE(post, nullptr);
    EXPECT_FALSE(post->pooled);
    bool lamp_lights_post = false;
    // One standing lamp among the post's lights is enough. The glow is 5 m straight above the
    // post's centre and reaches 18 m.
    for (int k = 0; k < kLightsPerItem && post->lights[k] >= 0; ++k) lamp_lights_post |= view.lights[post->lights[k]].fixed;
    EXPECT_TRUE(lamp_lights_post);
}

// A spot lights what is in its cone: not the car it is mounted on, not what is beside or behind
// it, each of which would spend one of a mesh's few lights (and its pixels' shading) for nothing.
TEST_F(FrameViewTest, ASpotLightsWhatIsInItsConeAndNotItsOwnCar) {
    // The beam starts at z = 2, looks along +Z and opens 30 degrees to each side. Edge is 8 m
    // ahead of it and 5.2 m aside, which is 33 degrees, so its centre is outside the cone and it
    // is lit only because the mesh has a size. The bonnet's centre is about half a metre from the
    // beam, so a sphere round it may well hold the apex; being part of the same car is what keeps
    // it dark.
    scene("s", R"({ "objects": [ { "name": "Cam", "position": [0, 3, -12], "components": [ { "type": "Camera" } ] },
      { "name": "Car", "position": [0, 0, 0], "components": [ { "type": "RigidBody", "isKinematic": true },
                                                             { "type": "MeshRenderer" } ], "children": [
        { "name": "Bonnet", "position": [0, 0.5, 1.5], "components": [ { "type": "MeshRenderer" } ] },
        { "name": "Beam", "position": [0, 0.6, 2], "components": [ { "type": "Light", "kind": "spot", "range_m": 30,
                                                                      "spot_angle_deg": 60 } ] } ] },
      { "name": "Ahead", "position": [0, 0, 12], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Edge", "position": [5.2, 0.6, 10], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Beside", "position": [9, 0.6, 3], "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Behind", "position": [2, 0, -6], "components": [ { "type": "MeshRenderer" } ] } ] })");
    make_world();
    load("s");
    frames(1);
    gather();
    ASSERT_EQ(view.lights.size(), 1u);
    struct Case {
        const char* name;
        bool lit;
    };
    for (const Case& c : {Case{"Car", false}, Case{"Car/Bonnet", false}, Case{"Ahead", true}, Case{"Edge", true},
                          Case{"Beside", false}, Case{"Behind", false}}) {
        const DrawItem* d = item_at(at(c.name).position().z);
        // Every mesh in this scene has a z of its own, so the position of the named object is
        // enough to find its item.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->lights[0] >= 0, c.lit) << c.name;
    }

    // The cone itself: inside, at its edge, beside, behind, and a sphere round the apex.
    const Vec3 apex(0), axis(0, 0, 1);
    // sphere_in_cone() takes the cosine of the half-angle, not an angle and not the full width.
    const float cos30 = std::cos(glm::radians(30.0f));
    EXPECT_TRUE(sphere_in_cone({0, 0, 10}, 0.5f, apex, axis, cos30));
    EXPECT_TRUE(sphere_in_cone({6, 0, 10}, 0.5f, apex, axis, cos30)) << "tan 30 x 10 = 5.8: in, by its radius";
    // The cone is 5.8 m wide at this depth, so the centre is 1.2 m outside it, or about 1.06 m
    // measured square to the cone's side. That is more than the radius of 0.5; at x = 6 the same
    // distance is only 0.2.
    EXPECT_FALSE(sphere_in_cone({7, 0, 10}, 0.5f, apex, axis, cos30));
    EXPECT_FALSE(sphere_in_cone({0, 0, -3}, 2.0f, apex, axis, cos30));
    EXPECT_TRUE(sphere_in_cone({0, 0, -1}, 2.0f, apex, axis, cos30)) << "the apex is inside the sphere";
    // The cosine of 180 degrees is -1, so the cone takes in every direction, even straight behind
    // the axis.
    EXPECT_TRUE(sphere_in_cone({0, 0, -5}, 0.5f, apex, axis, -1.0f)) << "a light all round";
}

TEST_F(FrameViewTest, MeshNamesAreCheckedAndCodeMayChangeThem) {
    scene("s", R"({ "objects": [ { "name": "Cam", "components": [ { "type": "Camera" } ] },
      { "name": "Odd", "position": [0, 0, 10], "components": [ { "type": "MeshRenderer", "mesh": "teapot" } ] } ] })");
    make_world();
    load("s");
    // No frame has been run yet, so the name must be checked and the warning logged while the
    // scene loads.
    EXPECT_TRUE(logged("RENDER: unknown mesh 'teapot' on 'Odd'; drawn as a box"));
    auto* r = at("Odd").get_component<MeshRenderer>();
    EXPECT_EQ(r->shape(), MeshShape::box);
    // shape() has to go by the mesh name as it is now. A shape settled once at loading would still
    // be the box.
    r->mesh = "torus";
    EXPECT_EQ(r->shape(), MeshShape::torus);
}

// ---- cameras that follow ----------------------------------------------------------------------

class CameraTest : public WorldFixture {};

// Behind is measured along the car's own heading: the car at x = 10 faces +X, so 6 m behind is x =
// 4, and 2 m up gives (4, 2, 5). The camera looks at a point 1 m above the car's origin, not at
// the origin itself.
TEST_F(CameraTest, AFollowCameraSitsBehindAndAboveItsTargetAndLooksAtIt) {
    scene("s", R"({ "objects": [
      { "name": "Car", "position": [10, 0, 5], "rotation": [0, 90, 0] },
      { "name": "Cam", "components": [ { "type": "Camera", "mode": "follow", "target": "Car",
                                         "distance_m": 6, "height_m": 2, "look_height_m": 1, "stiffness": 4 } ] } ] })");
    make_world();
    load("s");
    frames(1);
    const SceneObject& cam = at("Cam");
    // The car faces +X, so behind it is -X.
    EXPECT_NEAR(glm::length(cam.position() - Vec3(4, 2, 5)), 0, 1e-3) << "placed at once when it starts";
    const Vec3 to_focus = glm::normalize(Vec3(10, 1, 5) - cam.position());
    EXPECT_NEAR(glm::dot(cam.forward(), to_focus), 1, 1e-4);

    // The car drives on: the camera catches up smoothly, not in one jump.
    at("Car").set_position({30, 0, 5});
    frames(1);
    // The place behind the car is now x = 24, 20 m from the camera. After one frame it must have
    // moved more than half a metre but still be over 4 m short; three seconds later it must have
    // arrived.
    const float after_one = cam.position().x;
    EXPECT_GT(after_one, 4.5f);
    EXPECT_LT(after_one, 20.0f);
    frames(180);
    EXPECT_NEAR(cam.position().x, 24, 0.05f);
}

// The car is in the scene from the start but hidden and without the tag, so the first search finds
// nothing. The camera has to go on looking instead of giving up after its start.
TEST_F(CameraTest, ATargetTagIsPickedUpWhenAnObjectWithItAppears) {
    scene("s", R"({ "objects": [
      { "name": "Cam", "components": [ { "type": "Camera", "mode": "look", "target_tag": "Player" } ] },
      { "name": "Car", "shown": false, "position": [0, 0, 40] } ] })");
    make_world();
    load("s");
    frames(3);
    auto* cam = at("Cam").get_component<Camera>();
    EXPECT_EQ(cam->current_target(), nullptr);
    at("Car").set_tag("Player");
    at("Car").set_shown(true);
    frames(30);  // looked for a few times a second
    EXPECT_EQ(cam->current_target(), &at("Car"));
    // The camera stays at the origin in this mode and only turns. The y of 1 is the look height,
    // which applies though the scene does not set it.
    EXPECT_NEAR(glm::dot(at("Cam").forward(), glm::normalize(Vec3(0, 1, 40))), 1, 1e-3);
    // A component can point it elsewhere.
    SceneObject& other = world->create_object("Other");
    other.set_position({40, 0, 0});
    world->attach(other);
    // A target given by code replaces the one found by tag, and one frame is enough for it, as no
    // search is involved.
    cam->set_target(&other);
    frames(1);
    EXPECT_NEAR(glm::dot(at("Cam").forward(), glm::normalize(Vec3(40, 1, 0))), 1, 1e-3);
}

// A mode that is not known must leave a usable camera: the scene still loads, the log names the
// mode and the object, and the camera counts as fixed.
TEST_F(CameraTest, UnknownModesAreSaidAndFixed) {
    scene("s", R"({ "objects": [ { "name": "Cam", "components": [ { "type": "Camera", "mode": "dolly" } ] } ] })");
    make_world();
    load("s");
    EXPECT_TRUE(logged("RENDER: unknown camera mode 'dolly' on 'Cam'; fixed"));
    EXPECT_EQ(at("Cam").get_component<Camera>()->mode_value(), Camera::Mode::fixed);
}

// Neighbouring levels may be equal in a setting, so the loop asks only that nothing falls from one
// level to the next. The strict comparisons are kept for the lowest and the highest level.
TEST(QualityLevels, EveryStepUpCostsMoreAndTheEndsDifferInEverySetting) {
    Quality q;
    for (int i = 1; i < Quality::kLevels; ++i) {
        const QualityLevel& a = q.definition(i - 1);
        const QualityLevel& b = q.definition(i);
        EXPECT_GE(b.resolution_scale, a.resolution_scale) << b.name;
        EXPECT_GE(b.shadow_map_px, a.shadow_map_px) << b.name;
        EXPECT_GE(b.msaa_samples, a.msaa_samples) << b.name;
        EXPECT_GE(b.particle_budget, a.particle_budget) << b.name;
        EXPECT_GE(b.draw_distance_m, a.draw_distance_m) << b.name;
        EXPECT_GE(b.bloom_levels, a.bloom_levels) << b.name;
        EXPECT_GE(b.ibl_cube_px, a.ibl_cube_px) << b.name;
        EXPECT_GE(b.lights_per_frame, a.lights_per_frame) << b.name;
        EXPECT_GE(b.scale_floor, a.scale_floor) << b.name;
        // The floor is a lower bound for the resolution scale, so a floor above the level's own
        // scale would leave no room between the two.
        EXPECT_LE(b.scale_floor, b.resolution_scale) << b.name;
        // The float path has its bloom and its sky cube; the 8-bit one neither.
        EXPECT_EQ(b.hdr, b.bloom_levels > 0) << b.name;
        EXPECT_EQ(b.hdr, b.ibl_cube_px > 0) << b.name;
    }
    // The change to the float path is pinned between levels 2 and 3. Because of the equalities in
    // the loop, moving it means changing the bloom levels and the sky cube's size of that level as
    // well.
    EXPECT_FALSE(q.definition(1).hdr) << "Low tone-maps in its shaders";
    EXPECT_FALSE(q.definition(2).hdr) << "Medium tone-maps in its shaders too: 60 frames a second on a software renderer";
    EXPECT_TRUE(q.definition(3).hdr) << "High blooms";
    const QualityLevel& lo = q.definition(0);
    const QualityLevel& hi = q.definition(Quality::kLevels - 1);
    EXPECT_LT(lo.resolution_scale, hi.resolution_scale);
    EXPECT_EQ(lo.shadow_map_px, 0);
    EXPECT_GT(hi.shadow_map_px, 0);
    EXPECT_LT(lo.msaa_samples, hi.msaa_samples);
    EXPECT_LT(lo.particle_budget, hi.particle_budget);
    EXPECT_LT(lo.draw_distance_m, hi.draw_distance_m);
}

}  // namespace
}  // namespace rm::test
