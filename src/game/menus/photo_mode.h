#pragma once
// Photo mode, from the pause panel: the game stays frozen (the pause panel froze it), the pause
// panel and the HUD step aside, and a free camera circles the car (drag with the mouse or a
// finger, the pad's stick, the arrow keys). "Photo" saves the view, without the interface, as a PNG
// in the player's pictures folder: $XDG_PICTURES_DIR/Roadmere, else ~/Pictures/Roadmere (on the
// web the page offers it as a download). Back returns to the pause panel with the drive's camera.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "game/driving/orbit_camera.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

// Where photos go: PICTURES/Roadmere when PICTURES (the XDG pictures folder) is set, else
// HOME/Pictures/Roadmere, else the current folder's Pictures/Roadmere.
std::filesystem::path photo_folder(const char* pictures, const char* home);
// A new photo's file in FOLDER: roadmere-YYYYmmdd-HHMMSS.png, "-N" added while the name is taken.
std::filesystem::path photo_file(const std::filesystem::path& folder);

class PhotoMode : public Component {
public:
    ObjectRef pausePanel;   // steps aside while the photo mode is open
    ObjectRef hud;          // hidden too
    ObjectRef bar;          // the photo mode's own buttons
    ObjectRef camera;       // the drive's camera object
    Ref<Label> openText;    // optional: the pause panel's photo button
    Ref<Label> shootText, backText, hintText, savedText;  // optional captions
    float savedShowS = 3;   // real seconds the "Saved" line stays
    static void describe(TypeBuilder<PhotoMode>& t);

    void on_start() override;
    void on_frame() override;
    void Open();
    void Shoot();
    void Back();

    bool open() const { return open_; }
    // The file the last photo went to (headless: the one it would have gone to).
    const std::filesystem::path& last_photo() const { return last_photo_; }

private:
    bool open_ = false;
    bool shot_pending_ = false;  // the bar comes back once the photo's frame is drawn
    unsigned long long shot_frame_ = 0;
    double saved_until_s_ = -1;
    OrbitCamera orbit_;
    std::vector<Ref<Component>> drive_camera_;
    Vec3 camera_position_{0};
    Quat camera_rotation_{1, 0, 0, 0};
    std::filesystem::path last_photo_;
};

}  // namespace rm::game
