#pragma once
// Scenario files: a line-based script that plays the headless game like a player and checks what a
// player would see. One command per line; '#' starts a comment; texts are in double quotes with
// \" and \\ escapes. A failed check stops the run with the file, line, the check and what was found.
//
//   scene "NAME" | index N          load as the game does, then run until the load has happened
//   frames N | seconds S | dt S     run frames (frame time dt, default 1/60 s)
//   click PATH | slide PATH VALUE | type PATH "TEXT" | key NAME down|up|tap
//   pointer down|move|up X Y        the mouse pointer, in window pixels
//   finger ID down|move|up X Y | finger ID down|move|up PATH
//                                   finger ID (0, 1, ...) touches, slides or lifts at X Y, or at the
//                                   middle of PATH's widget; each finger is a pointer of its own, so
//                                   two fingers hold two controls at once (they act at the next frame)
//   move PATH X Y Z                 put an object at a world position
//   show PATH | hide PATH           show or hide an object (a picture without the interface)
//   enter PATH TRIGGER_PATH         put an object inside a trigger volume, run until the entry is delivered
//   pause | resume                  the app's pause notification
//   app restart | app kill          start again, with or without the flush (a crash)
//   store set int|float|text KEY VALUE | store clear
//   expect scene "NAME" | expect index N | expect shown PATH | expect hidden PATH
//   expect text PATH "TEXT" | expect store int|float|text KEY VALUE | expect store absent KEY
//   expect timescale V | expect quality N | expect log "SUBSTRING" | expect count TAG N
//   expect volume PATH V | expect playing PATH | expect silent PATH | expect plays PATH N
//
// Floats compare exactly unless written ~V±T (or ~V+-T); nan matches a value that is not a number. Other parts of the game add commands of
// their own with add_command().
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/app.h"

namespace rm {

struct ScenarioLine {
    int number = 0;
    std::string text;                 // the line as written, for messages
    std::vector<std::string> words;   // split, quotes removed, escapes applied
};

class ScenarioRunner;
// A command's handler: returns false with ERROR set when the command fails.
using ScenarioCommand = std::function<bool(ScenarioRunner&, const ScenarioLine&, std::string& error)>;

class ScenarioRunner {
public:
    explicit ScenarioRunner(App& app);

    // Splits a scenario text into lines of words; false with ERROR (naming the line) on bad quoting.
    static bool parse(const std::string& text, std::vector<ScenarioLine>& lines, std::string& error);
    // Runs a whole file; prints progress to OUT. False with ERROR ("FILE:LINE: ...") on failure.
    bool run_file(const std::string& path, std::string& error);
    bool run(const std::vector<ScenarioLine>& lines, const std::string& file, std::string& error);

    void add_command(const std::string& name, ScenarioCommand cmd) { commands_[name] = std::move(cmd); }

    // Helpers for commands.
    App& app() { return app_; }
    World& world() { return app_.world(); }
    void run_frames(int n);
    float dt() const { return dt_s_; }
    // The object at PATH, or nullptr with ERROR set.
    SceneObject* object_at(const std::string& path, std::string& error);
    // Parses V or ~V±T and compares.
    static bool parse_float(const std::string& s, float& out);
    static bool float_matches(const std::string& expected, float found, std::string& error);
    // Called when the active scene changes, for the run's printed trace.
    std::function<void(const std::string&)> print = [](const std::string&) {};

    int checks_passed() const { return checks_; }

    // The most frames one command plays (frames, seconds, and the wait of enter).
    static constexpr long long kMaxFrames = 10'000'000;
    // The longest scenario file read.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

private:
    bool execute(const ScenarioLine& line, std::string& error);
    bool expect(const ScenarioLine& line, std::string& error);
    bool finger(const ScenarioLine& line, std::string& error);
    bool wait_for_load(std::string& error);
    bool enter_trigger(SceneObject& body, SceneObject& trigger, std::string& error);
    void trace_scene();

    App& app_;
    float dt_s_ = 1.0f / 60.0f;
    std::size_t log_mark_ = 0;
    int checks_ = 0;
    std::string last_scene_;
    std::map<std::string, ScenarioCommand> commands_;
};

}  // namespace rm
