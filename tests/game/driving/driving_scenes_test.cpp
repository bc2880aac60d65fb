// The game's driving scenes as shipped: each loads, runs and carries what a drive needs, and each
// is a place of its own.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/pictures.h"
#include "engine/ui/widgets.h"
#include "engine/physics/rigid_body.h"
#include "game/driving/car_effects.h"
#include "platform/vehicle/player_car.h"
#include "game/driving/checkpoint_run.h"
#include "game/driving/coins.h"
#include "game/driving/damage.h"
#include "game/driving/drift.h"
#include "game/driving/scene_links.h"
#include "game/extras/car_rescue.h"
#include "game/garage/car_loader.h"
#include "game/menus/credits.h"
#include "game/menus/pause.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Loads the twelve driving scenes one at a time into the fixture's world and checks what they
// hold: car, rig and panels, each mode's own pieces, the minimap, smoke and sparks, shared meshes,
// road markings, road layouts and checkpoint timing. Control goes through drive(), which looks the
// scene up in the catalogue, loads it and steps a few frames; the test then queries the world by
// component, tag or path. Each load replaces the scene, so object pointers are fetched again after
// every drive(). Tests that compare scenes keep their counters or sets outside the loop.
struct Drive {
    const char* name;
    int index;
};
// The index is the scene's build index, which drive() checks against the catalogue. Some
// expectations below branch on it (5, 6, above 6), so moving a scene in the build order means
// changing this table and those conditions together.
const Drive kDrives[] = {{"PointGunduz", 4}, {"PointGece", 5}, {"Polis", 6}, {"SerbesGunduz", 7},
                         {"SerbesGece", 8}, {"SerbesGunduzKar", 9}, {"SerbesGunduzYagmur", 10},
                         {"TrafikGunduz", 11}, {"TrafikGece", 12}, {"TrafikGunduzKar", 13},
                         {"TrafikGunduzYagmur", 14}, {"Drif", 15}};

class DrivingScenesTest : public WorldFixture {
protected:
    void SetUp() override {
        make_game_world();
        // Turns any failure recorded by make_game_world() into a fatal one here, and GoogleTest
        // does not run a test body after a fatal failure in SetUp.
        ASSERT_FALSE(HasFailure());
    }
    // Returns void because the ASSERT macros it uses need that. The name and index must agree with
    // the catalogue, or the scene is not loaded.
    void drive(const Drive& d) {
        const SceneInfo* info = catalogue.find(d.name);
        ASSERT_NE(info, nullptr) << d.name;
        ASSERT_EQ(info->build_index, d.index) << d.name;
        world->set_time_scale(0);  // as a drive that ended frozen would leave it
        ASSERT_TRUE(world->load_scene_now(*info)) << world->last_load_error();
        // The checks that follow read the state after three updates, not the bare result of
        // loading.
        frames(3);
    }
};

TEST_F(DrivingScenesTest, EverySceneLoadsWithTheCarTheRigAndThePanels) {
    for (const Drive& d : kDrives) {
        SCOPED_TRACE(d.name);
        drive(d);
        // drive() set the scale to 0 before the load, so reading 1 here shows that the loaded
        // scene put it back, not that it was left at a default.
        EXPECT_EQ(world->time_scale(), 1.0f) << "Damage unfreezes every drive";

        auto* loader = world->find_first<game::LoadItem>();
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->managerIndex, 0);
        // Compared position by position, because the selection is an index into this list: index 0
        // must be car_sprinter, the car the rig is expected to hold below.
        const std::vector<std::string> cars = {"car_sprinter", "car_bulldog", "car_comet", "car_tundra",
                                               "car_vortex", "car_mamba", "car_atlas", "car_phantom"};
        // Fatal, because the loop below indexes the loader's items by the length of the expected
        // list.
        ASSERT_EQ(loader->items.size(), cars.size());
        for (std::size_t i = 0; i < cars.size(); ++i) EXPECT_EQ(loader->items[i].name, cars[i]);

        auto* link = world->find_first<game::PlayerCarLink>();
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->linked()) << "the rig found the loaded car";
        SceneObject* car = link->car();
        EXPECT_EQ(car->name(), "car_sprinter") << "selected index 0";
        auto* damage = world->find_first<game::Damage>();
        ASSERT_NE(damage, nullptr);
        EXPECT_EQ(damage->object().parent(), car) << "the damage sensor rides on the car";
        // The cars' wheels are parts of their own: a wreck hides all four.
        EXPECT_EQ(damage->tekerler.get(), car->find_child("wheel_fl"));
        // Fatal, as the next check reads element 2. With tekerler as the front left wheel, these
        // three make up the four wheels.
        ASSERT_EQ(damage->otherWheels.size(), 3u);
        EXPECT_EQ(damage->otherWheels[2].get(), car->find_child("wheel_rr"));
        ASSERT_NE(damage->credit.get(), nullptr);
        EXPECT_FALSE(damage->credit->object().shown()) << "the wreck panel waits hidden";

        const auto* spawner = world->find_first<game::CoinSpawnSystem>();
        ASSERT_NE(spawner, nullptr);
        EXPECT_GE(spawner->spawnPoints.size(), 20u);
        // A lower bound: the scene may show more coins than the spawner's coinCount, but not
        // fewer. The cast keeps the comparison between unsigned values.
        EXPECT_GE(world->count_shown_with_tag("Coin"), static_cast<std::size_t>(spawner->coinCount));
        const auto* coin = world->find_by_tag("Coin")->get_component<game::AddCoins>();
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->AddTo, "Coins");
        EXPECT_GT(coin->amount, 0.0f);

        ASSERT_NE(world->find_by_tag("Audio"), nullptr) << "the background sound";
        EXPECT_NE(world->find_first<game::Pause>(true), nullptr);
        EXPECT_TRUE(world->find_path("Canvas/Hud/MiniMap")->shown());
        // Indices 5 and 7 to 15 show the refresh button; 4 (PointGunduz) and 6 (Polis) keep it
        // hidden.
        EXPECT_EQ(world->find_path("Canvas/Hud/RefreshButton")->shown(), d.index == 5 || d.index > 6);
        EXPECT_EQ(world->find_path("Canvas/Hud/HealthBar")->shown(), d.index == 6) << "the timed scene only";
    }
}

TEST_F(DrivingScenesTest, EachModeHasItsOwnPieces) {
    // Summed over the whole loop, since the rule concerns the scenes together: one scene with two
    // volumes fails just as two scenes with one each do.
    int unlocks = 0;
    for (const Drive& d : kDrives) {
        SCOPED_TRACE(d.name);
        drive(d);
        const std::string name = d.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: true for PointGunduz and PointGece, false for the other ten.
        const bool checkpoint = name.rfind("Point", 0) == 0;
        // Checked both ways: a checkpoint scene must have the tagged object and any other scene
        // must not.
        EXPECT_EQ(world->find_by_tag("sayac") != nullptr, checkpoint);
        if (checkpoint) {
            EXPECT_GE(world->find_all<game::CheckPoint>().size(), 5u);
            EXPECT_EQ(world->find_all<game::fin>().size(), 1u);
            EXPECT_NE(world->find_first<game::checkPointDil>(), nullptr);
            // The text is compared with its two leading spaces, and it must still read 40 after
            // the three frames that drive() ran.
            EXPECT_EQ(world->find_path("Canvas/Hud/Countdown")->get_component<Label>()->text, "  40");
        }
        if (name == "Drif") {
            EXPECT_GE(world->find_all<game::driftTrigget>().size(), 4u);
            EXPECT_GE(world->find_all<game::pointText>().size(), 4u);
        }
        // Most scenes have no such volume and skip the body, so the total after the loop is what
        // proves that one exists.
        for (auto* u : world->find_all<game::UnlockItem>()) {
            EXPECT_EQ(u->itemName, "Phantom");
            ++unlocks;
        }
    }
    EXPECT_EQ(unlocks, 1) << "one volume in one scene gives the car that is not for coins";
}

TEST_F(DrivingScenesTest, TheMinimapDrawsTheScenesOwnRoadsAndDotsForItsCoins) {
    // The test reads the road picture's colours directly from the picture tables, so one library
    // serves all the scenes and nothing has to be rendered.
    PictureLibrary pictures;
    pictures.load(*content, world->log());
    for (const Drive& d : kDrives) {
        SCOPED_TRACE(d.name);
        drive(d);
        SceneObject* roads_image = world->find_path("Canvas/Hud/MiniMap/Roads");
        auto* marker = world->find_first<game::MapMarker>();
        ASSERT_NE(roads_image, nullptr);
        ASSERT_NE(marker, nullptr);
        const Picture* pic = pictures.find(roads_image->get_component<Image>()->picture);
        ASSERT_NE(pic, nullptr) << "the map's road picture is in the picture tables";
        const Vec2 lo = marker->worldMin, hi = marker->worldMax;
        // Turns a world x and z into picture coordinates from 0 to 1, with the second measured
        // down from the largest z. The y of worldMin and worldMax holds z. For a map from -100 to
        // 100 both ways, the point (0, 50) gives (0.5, 0.25).
        auto on_map = [&](float x, float z) { return Vec2((x - lo.x) / (hi.x - lo.x), (hi.y - z) / (hi.y - lo.y)); };
        // Every road piece of the scene, its middle and both its ends, is road on the map.
        std::vector<game::RoadFootprint> pieces;
        for (SceneObject* piece : world->find_path("Roads")->children()) pieces.push_back(game::road_footprint(*piece));
        ASSERT_FALSE(pieces.empty());
        std::optional<Color> first;
        for (const game::RoadFootprint& f : pieces)
            for (float t : {-0.9f, 0.0f, 0.9f}) {
                // The samples stop at 0.9 of the half length to stay off the very edge of the
                // piece: with a half length of 50 m they lie at -45, 0 and 45 m from the centre.
                const Vec3 p = f.centre + f.along * (f.half_length * t);
                const std::optional<Color> c = color_at(*pic, on_map(p.x, p.z));
                ASSERT_TRUE(c.has_value()) << "no road drawn at (" << p.x << ", " << p.z << ")";
                // The first sample sets the road colour for this scene, and later samples must
                // match its red and green. The scenes may therefore differ from one another in
                // colour.
                if (!first) first = c;
                EXPECT_EQ(c->r, first->r);
                EXPECT_EQ(c->g, first->g);
            }
        // A place 25 m or more from every road is not.
        int far_checked = 0;
        // A grid over the map, starting 5 m inside its lower edges with 23 m between points: from
        // -100 it tests -95, -72, -49 and so on.
        for (float x = lo.x + 5; x < hi.x; x += 23)
            for (float z = lo.y + 5; z < hi.y; z += 23) {
                bool near = false;
                for (const game::RoadFootprint& f : pieces) {
                    // The height is given as 0 and left out of the distance below, which is
                    // measured on the ground plane.
                    const Vec3 q = game::closest_on_road(f, Vec3(x, 0, z), 0, 0);
                    if (std::hypot(q.x - x, q.z - z) < 25) near = true;
                }
                // Points closer than 25 m are skipped, not expected to be road, which leaves room
                // for the drawn width of the road.
                if (near) continue;
                ++far_checked;
                EXPECT_FALSE(color_at(*pic, on_map(x, z)).has_value()) << "road drawn at (" << x << ", " << z << ")";
            }
        // Keeps the check above from passing emptily when nearly every grid point lies near a
        // road.
        EXPECT_GT(far_checked, 20);
        // One dot a coin on the map, the rest hidden.
        frames(2);
        SceneObject* coin_dots = world->find_path("Canvas/Hud/MiniMap/Coins");
        ASSERT_NE(coin_dots, nullptr);
        std::size_t shown = 0;
        for (SceneObject* dot : coin_dots->children()) shown += dot->shown_self() ? 1 : 0;
        EXPECT_EQ(shown, world->find_all_by_tag("Coin").size());
        // Without this, a scene with no coins and no dots would satisfy the equality above.
        EXPECT_GT(shown, 0u);
        // A shown dot where each coin is, on the map of the frame the dots lie over.
        const auto* marks = coin_dots->get_component<game::MapMarks>();
        const auto* frame = coin_dots->parent()->get_component<RectLayout>();
        ASSERT_TRUE(marks && frame);
        for (SceneObject* coin : world->find_all_by_tag("Coin")) {
            // The frame's size scales the world position into the units the dots are laid out in,
            // so both sides of the distance below are layout offsets.
            const Vec2 want = game::map_offset(coin->position(), marks->worldMin, marks->worldMax, frame->size);
            // Coins are matched to dots by distance, so the order of the dots does not matter. If
            // no dot is shown the value stays at 1e9 and the check fails.
            float nearest = 1e9f;
            for (SceneObject* dot : coin_dots->children())
                if (dot->shown_self()) nearest = std::min(nearest, glm::length(dot->get_component<RectLayout>()->position - want));
            EXPECT_LT(nearest, 1.0f) << "no dot for the coin at (" << coin->position().x << ", " << coin->position().z << ")";
        }
    }
}

TEST_F(DrivingScenesTest, ACarSlidingSidewaysSmokesAndOneStrikingTheWallThrowsSparks) {
    drive({"SerbesGunduz", 7});
    auto* effects = world->find_first<game::CarEffects>();
    ASSERT_NE(effects, nullptr);
    ParticleSystem* smoke = effects->smoke.get();
    ParticleSystem* sparks = effects->sparks.get();
    ASSERT_TRUE(smoke && sparks);
    SceneObject* car = platform::find_player_car(*world);
    ASSERT_NE(car, nullptr);
    auto* body = car->get_component<RigidBody>();
    ASSERT_NE(body, nullptr);
    // Lets the car settle after the load, so that the checks for rest do not catch it still
    // dropping onto its wheels.
    frames(30);
    EXPECT_FALSE(smoke->emitting()) << "a car at rest does not smoke";
    EXPECT_EQ(sparks->field().size(), 0u);
    // Thrown sideways along the open road: its tyres slide and smoke.
    car->set_position(Vec3(0, 0.6f, -150));
    // Turned a quarter about the vertical, the car faces along x while the velocity set next is
    // along z, so the motion is wholly sideways to it.
    car->set_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    body->set_velocity(Vec3(0, 0, 16));
    // Position, rotation and both velocities are all set, so nothing from the settling carries
    // over into the slide.
    body->set_angular_velocity(Vec3(0));
    bool smoked = false;
    // Stops at the first frame that smokes, with a limit of 30, so the test does not depend on the
    // exact frame. The spark count below is then read at that same moment.
    for (int i = 0; i < 30 && !smoked; ++i) {
        frames(1);
        smoked = smoke->emitting();
    }
    EXPECT_TRUE(smoked);
    EXPECT_EQ(sparks->field().size(), 0u) << "sliding on the road strikes nothing";
    // Nose first into the boundary wall at 90 km/h.
    car->set_position(Vec3(-200, 0.6f, -436));
    car->set_rotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
    // 25 m/s is 90 km/h. The wall is expected near z -449.5, about 13.5 m ahead, which takes some
    // 0.54 s or 32 frames at 60 a second, well inside the limit of 90.
    body->set_velocity(Vec3(0, 0, -25));
    body->set_angular_velocity(Vec3(0));
    bool sparked = false;
    for (int i = 0; i < 90 && !sparked; ++i) {
        frames(1);
        sparked = sparks->field().size() > 0;
    }
    EXPECT_TRUE(sparked);
    // The 3 m allowance covers where along the nose the contact falls; sparks left at the earlier
    // slide's place would be hundreds of metres away.
    EXPECT_LT(glm::distance(sparks->object().position(), Vec3(-200, 1, -449.5f)), 3.0f) << "sparks fly where it struck";
}

// The many copies of a place's dressing share their meshes and materials, which is what lets the
// renderer draw each kind as one instanced call: a wood of hundreds of trees, every street's lamps,
// road tiles and crossings come to a handful of mesh-and-material pairs.
TEST_F(DrivingScenesTest, TheDressingSharesItsMeshesSoEachKindDrawsInstanced) {
    struct Case {
        const char* scene;
        const char* group;
        int at_least;  // renderers in the group
        int at_most;   // distinct mesh-and-material pairs among them
    };
    // The first number guards against a group that has been thinned out, the second against copies
    // that stop sharing: 1500 renderers in the woods may use 9 pairs at most.
    for (const Case& c : {Case{"SerbesGunduz", "Woods", 1500, 9}, Case{"SerbesGunduzKar", "Woods", 600, 6},
                          Case{"TrafikGece", "Lamps", 60, 2}, Case{"TrafikGece", "Roads", 200, 4},
                          Case{"TrafikGece", "Crossings", 20, 2}, Case{"SerbesGunduz", "RoadMarkings", 20, 2},
                          Case{"SerbesGunduzKar", "RoadMarkings", 20, 2}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.group);
        // The lookup by name supplies the build index that drive() checks. A case must use a name
        // from kDrives, or no scene is loaded for it.
        for (const Drive& d : kDrives)
            if (std::string(d.name) == c.scene) drive(d);
        const SceneObject* group = world->find_path(c.group);
        ASSERT_NE(group, nullptr);
        // Materials are told apart by address, so two materials with equal settings but separate
        // objects count as two pairs, as they would not be shared.
        std::set<std::pair<MeshId, const Material*>> pairs;
        int renderers = 0;
        // A walk over the group and everything below it with an explicit stack. The visiting order
        // is of no account, because the results are a set and a count.
        std::vector<const SceneObject*> todo{group};
        while (!todo.empty()) {
            const SceneObject* o = todo.back();
            todo.pop_back();
            for (const auto& comp : o->components())
                if (auto* r = dynamic_cast<MeshRenderer*>(comp.get())) {
                    // A repeated pair leaves the set as it is while the count still rises; the gap
                    // between the two is the sharing being tested.
                    pairs.insert({r->mesh_id(), r->material_in_use()});
                    ++renderers;
                }
            for (const SceneObject* ch : o->children()) todo.push_back(ch);
        }
        EXPECT_GE(renderers, c.at_least);
        EXPECT_LE(static_cast<int>(pairs.size()), c.at_most);
    }
}

// Out of town a junction is painted as a country crossing: a give-way line (a stop line where two
// roads cross) on every side road, all of it on the tarmac, and nothing across the junction's middle,
// where the centre line stops short.
TEST_F(DrivingScenesTest, CountryJunctionsAreMarkedOnTheTarmacAndNotAcrossTheirMiddle) {
    struct Case {
        const char* scene;
        int give_way;  // side roads of a T
        int stop;      // side roads of a crossroads
    };
    for (const Case& c : {Case{"SerbesGunduz", 4, 2}, Case{"SerbesGunduzKar", 2, 0}, Case{"PointGunduz", 0, 0},
                          Case{"Polis", 4, 0}}) {
        SCOPED_TRACE(c.scene);
        for (const Drive& d : kDrives)
            if (std::string(d.name) == c.scene) drive(d);
        const SceneObject* markings = world->find_path("RoadMarkings");
        ASSERT_NE(markings, nullptr);
        std::vector<const SceneObject*> pieces, junctions;
        for (const SceneObject* piece : world->find_path("Roads")->children()) {
            pieces.push_back(piece);
            if (piece->name() == "Junction") junctions.push_back(piece);
        }
        ASSERT_FALSE(junctions.empty());
        // Whether P lies on a road piece's asphalt: a box as scaled, or a round one as wide.
        const auto on_tarmac = [&](const Vec3& p) {
            for (const SceneObject* piece : pieces) {
                const game::RoadFootprint f = game::road_footprint(*piece);
                const SceneObject* asphalt = piece->find_child("Asphalt");
                const auto* r = asphalt ? asphalt->get_component<MeshRenderer>() : nullptr;
                const Vec3 q = game::closest_on_road(f, p, 0, 0);
                // Round asphalt is measured from its centre, and a point inside gives a negative
                // value: with a half width of 6, a point 5 m out gives -1. Other pieces, including
                // one without an Asphalt child, use the distance to the closest point of the
                // footprint.
                const float flat = r && r->mesh == "cylinder" ? std::hypot(p.x - f.centre.x, p.z - f.centre.z) - f.half_width
                                                              : std::hypot(p.x - q.x, p.z - q.z);
                // Allows 5 cm for rounding at the edge of the asphalt; lying on any one piece is
                // enough.
                if (flat <= 0.05f) return true;
            }
            return false;
        };
        int give_way = 0, stop = 0, edges = 0;
        for (const SceneObject* m : markings->children()) {
            give_way += m->name() == "GiveWay";
            stop += m->name() == "StopLine";
            edges += m->name() == "EdgeLine";
            std::vector<Vec3> points{m->position()};
            if (m->name() != "GiveWay") {
                // A strip's two ends.
                const Vec3 along = m->rotation() * Vec3(0, 0, m->local_scale().z / 2);
                points.push_back(m->position() + along);
                points.push_back(m->position() - along);
            }
            for (const Vec3& p : points) EXPECT_TRUE(on_tarmac(p)) << m->name() << " at " << p.x << " " << p.z;
            for (const SceneObject* j : junctions)
                EXPECT_GT(glm::distance(Vec2(m->position().x, m->position().z), Vec2(j->position().x, j->position().z)), 4.4f)
                    << m->name() << " crosses the junction at " << j->position().x << " " << j->position().z;
        }
        EXPECT_EQ(give_way, c.give_way);
        EXPECT_EQ(stop, c.stop);
        EXPECT_GT(edges, 0) << "the edge lines go round the bends";
    }
}

TEST_F(DrivingScenesTest, NoTwoScenesShareALayout) {
    // Holds the layouts of the scenes already visited, so each new scene is compared with all
    // those before it.
    std::set<std::vector<long>> layouts;
    for (const Drive& d : kDrives) {
        drive(d);
        // The road network: where every road piece lies, to the metre.
        std::vector<long> roads;
        for (SceneObject* piece : world->find_path("Roads")->children()) {
            // Rounding to the metre makes shifts of a few centimetres count as the same place:
            // 11.6 and 12.4 both become 12.
            roads.push_back(std::lround(piece->position().x));
            roads.push_back(std::lround(piece->position().z));
        }
        if (roads.empty())  // the drift lot has no roads: its volumes make its layout
            for (auto* z : world->find_all<game::driftTrigget>()) roads.push_back(std::lround(z->object().position().x));
        // insert() reports false when an equal list is already there. Lists are equal when the
        // same rounded numbers come in the same order.
        EXPECT_TRUE(layouts.insert(roads).second) << d.name << " repeats another scene's roads";
    }
}

TEST_F(DrivingScenesTest, TheCheckpointRunsAreDrivableWithinTheirCountdown) {
    // From the start to the first gate, and between gates along the road, a car at 60 km/h
    // keeps ahead of the clock.
    for (const char* name : {"PointGunduz", "PointGece"}) {
        SCOPED_TRACE(name);
        drive({name, name == std::string("PointGunduz") ? 4 : 5});
        // The list runs spawn, gates, finish, and each leg joins neighbours in it, so find_all()
        // has to return the gates in driving order for the legs to be real ones.
        std::vector<Vec3> stops{world->find_path("PlayerSpawn")->position()};
        for (auto* g : world->find_all<game::CheckPoint>()) stops.push_back(g->object().position());
        stops.push_back(world->find_first<game::fin>()->object().position());
        // 60 km/h divided by 3.6 is about 16.7 m/s, so a leg of 300 m by 200 m counts as 500 m and
        // takes 30 s.
        const float speed_mps = 60 / 3.6f;
        for (std::size_t i = 1; i < stops.size(); ++i) {
            // The leg to the first gate has the starting time; every later leg, the one to the
            // finish included, has the time given at a checkpoint.
            const float limit_s = i == 1 ? game::sayac::kStartSeconds : game::sayac::kCheckpointSeconds;
            const Vec3 leg = stops[i] - stops[i - 1];
            // Legs follow the streets at right angles, so their length is at most |dx| + |dz|.
            EXPECT_LT((std::abs(leg.x) + std::abs(leg.z)) / speed_mps, limit_s) << "leg " << i;
        }
    }
}

}  // namespace
}  // namespace rm::test
