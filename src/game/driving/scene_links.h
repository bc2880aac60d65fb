#pragma once
// Scene wiring that the driving scenes need because the player's car only exists once the car
// loader has made it, and because a few buttons need shortcuts:
// - PlayerCarLink hands the loaded car to the scene pieces that act on it: the objects it carries
//   (the damage sensor with Damage, the smoke and the explosion) move onto the car, Damage hides
//   the car's own wheels at the wreck, and the reposition button moves the car.
// - KeyShortcut clicks the first shown button of its list when a key goes down, or a key of an
//   action of the player's bindings (Escape or the pause action open the pause panel, and resume
//   when the panel is up).
// - ObjectSwitch shows or hides one object from a button (the pause button opens the panel).
// - MapMarker puts the minimap's dot where the loaded car is.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Button;
class RectLayout;
}

namespace rm::game {

class Damage;
class GhostRun;
class refresh;

class PlayerCarLink : public Component {
public:
    ObjectRef spawnPoint;             // the car loader's spawn point; the car is its child
    std::vector<ObjectRef> carried;   // moved onto the car, keeping their own local pose
    std::string wheelsPart = "Wheels";// the car's part that Damage hides at the wreck
    Ref<Damage> damage;               // optional
    Ref<refresh> reposition;          // optional
    static void describe(TypeBuilder<PlayerCarLink>& t);

    void on_start() override;
    // Until the car is there (a loader that starts after this link), look again each frame.
    void on_frame() override;
    bool linked() const { return linked_; }
    // The car the link found, or nullptr.
    SceneObject* car() const { return car_.get(); }

private:
    void try_link();
    bool linked_ = false;
    ObjectRef car_;
};

class KeyShortcut : public Component {
public:
    std::string key;                 // a key name: "escape", "p", ...
    std::string action;              // and/or an action of the player's bindings: "pause"
    std::vector<Ref<Button>> buttons;// the first shown, interactable one is clicked
    std::vector<ObjectRef> blockedBy;// while one of these is shown (an end panel) the key does nothing
    static void describe(TypeBuilder<KeyShortcut>& t);
    void on_frame() override;
};

class ObjectSwitch : public Component {
public:
    ObjectRef target;
    static void describe(TypeBuilder<ObjectSwitch>& t);
    void show();
    void hide();
};

// The dot on the minimap: the map shows the rectangle worldMin..worldMax of the ground (x, z), the
// dot's parent is the map's frame, and the dot is anchored at the frame's centre. With a ghost it
// follows the ghost's car instead of the player's.
class MapMarker : public Component {
public:
    Ref<PlayerCarLink> link;  // where the loaded car is found
    Ref<GhostRun> ghost;      // optional
    Vec2 worldMin{-100, -100};
    Vec2 worldMax{100, 100};
    static void describe(TypeBuilder<MapMarker>& t);
    void on_frame() override;
};

// The minimap's dots for what moves or comes and goes (coins, police cars): every shown object
// tagged TAG gets one of this object's children as its dot, in tree order; dots left over hide.
// This object lies over the map's frame (stretched over it) and its dots are anchored at its
// centre; the map shows worldMin..worldMax as MapMarker does.
class MapMarks : public Component {
public:
    std::string tag;
    Vec2 worldMin{-100, -100};
    Vec2 worldMax{100, 100};
    static void describe(TypeBuilder<MapMarks>& t);
    void on_frame() override;

private:
    std::vector<SceneObject*> found_;           // this frame's tagged objects, kept for its room
    std::vector<const SceneObject*> dot_objects_;  // the dots the layouts below were looked up for
    std::vector<Ref<RectLayout>> dot_layouts_;
};

// Where the ground point P lies on a map of SIZE (pixels) showing worldMin..worldMax, from the
// map's centre (screen y grows downwards, the world's z north, up the map); off the map, at its
// edge.
Vec2 map_offset(const Vec3& p, Vec2 world_min, Vec2 world_max, Vec2 size);

}  // namespace rm::game
