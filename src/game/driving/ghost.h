#pragma once
// The ghost of a checkpoint run or of a drift session. GhostRun tapes the player's car on the run's
// clock from the start of the scene to the finish (of a drift session: from the car's first move
// to the session's end); a finished run faster than the kept ghost (a session with more points),
// or the first one, becomes the scene's ghost in the data folder, with the car, paint and rims it
// was driven with, and its time (its points) as the ghost's result. In the next run the ghost
// drives beside the player: a see-through copy of that car's looks (no collider, no controller:
// it touches nothing), its own dot on the minimap, and at each gate of a checkpoint run the gap
// to it ("−1.4 s" ahead of it, "+1.4 s" behind).
//
// The option: the int under "Ghosts", 1 shows the ghost, 0 hides it (runs are still taped and
// kept). Created as 1 by presence test by the options screen and by GhostRun when it starts.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "game/driving/recorder.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
}

namespace rm::game {

class RunRecord;
class DriftScore;
class LoadItem;

inline constexpr const char* kGhostsKey = "Ghosts";

// The gap at a gate, to one decimal: "−1.4 s" with a real minus sign when ahead of the ghost,
// "+1.4 s" behind it, "0.0 s" level.
std::string gap_text(float seconds);

class GhostRun : public Component {
public:
    Ref<RunRecord> run;       // the checkpoint run's clock, its gates and its finish, or
    Ref<DriftScore> drift;    // the drift session's clock, its end and its points (one of the two)
    Ref<LoadItem> cars;       // the car templates, found by the ghost's car name
    Ref<Label> gapText;       // optional: the gap at the last gate
    ObjectRef mapDot;         // optional: the ghost's dot on the minimap, shown while there is a ghost
    float gapShowS = 3;       // how long the gap stays up
    float ghostAlpha = 0.35f; // how much of the ghost shows
    static void describe(TypeBuilder<GhostRun>& t);

    void on_start() override;
    void on_frame() override;

    // This run's tape so far.
    const DriveRecording& tape() const { return tape_; }
    // The kept ghost the run races against, if any.
    const std::optional<DriveRecording>& best() const { return best_; }
    // The ghost's car as it drives, or nullptr (no ghost, or ghosts switched off).
    SceneObject* ghost_car() const { return ghost_.get(); }
    // The time on the run's clock the ghost was last put at.
    float ghost_t_s() const { return ghost_t_s_; }
    // While a replay runs the ghost drives on the replay's clock (the drive's game time; a
    // checkpoint run's clock is the same until the finish, a drift session's starts with the car's
    // first move); nothing (std::nullopt) gives it back to the run's clock.
    void follow_replay(std::optional<float> t_s);
    // The run's clock at DRIVE_S of the drive's game time.
    float run_time_at(float drive_s) const { return drive_s - origin_s_.value_or(0.0f); }

private:
    // Where the raced run stands now.
    struct Progress {
        float t_s = 0;       // on the run's clock
        int passed = -1;     // gates passed
        bool over = false;
        float result = 0;    // seconds of a finished run, points of a finished session
    };
    bool progress(Progress& p) const;
    bool better(float result) const;
    void build_ghost();
    void place_ghost(float t_s);
    void note_gate(int passed, float t_s);
    void finish(float result);

    DriveRecording tape_;
    std::optional<DriveRecording> best_;
    ObjectRef ghost_;
    int passed_ = -1;
    bool finished_ = false;
    float gap_until_s_ = -1;
    float ghost_t_s_ = 0;
    std::optional<float> replay_t_s_;
    double drive_s_ = 0;            // game time since the scene started
    std::optional<float> origin_s_;  // the drive's time when the run's clock started
};

}  // namespace rm::game
