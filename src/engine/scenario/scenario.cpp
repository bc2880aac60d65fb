/*
 * Drives the game from a plain text script, one command per line, and stops at the first line that
 * fails. The text is read whole and split into words before anything runs, so a badly quoted last
 * line is reported without the game having moved. Each parsed line then goes through a dispatcher
 * that acts on the world, input, settings or app, or hands over to the checks, which compare state
 * without running frames. Game time passes just in commands that run frames, so a script must
 * advance time itself between an input and a check on its result. The frame length, log position
 * and last printed scene are kept between lines, which makes line order matter.
 */
#include "engine/scenario/scenario.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/sound_source.h"
#include "engine/input/input.h"
#include "engine/render/quality.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace rm {

namespace {

// Takes the whole string or nothing: "12" passes, "12x" fails because the end pointer stops at the
// x, and a value too large for long long fails through errno. The out value is written even on
// some failures, so callers use it just after a true result.
bool parse_int(const std::string& s, long long& out) {
    // strtoll leaves its end pointer at the terminator for an empty string, which would pass the
    // last test as a valid 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a leftover error from an
    // earlier call would reject a good number.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// Puts back the two escapes that parse takes out, so a found value in an error message can be
// copied into a script line: say "hi" comes out as "say \"hi\"".
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

ScenarioRunner::ScenarioRunner(App& app) : app_(app) {}

// Appends to lines without clearing it, and on failure leaves the lines read before the bad one in
// place. Words are split at spaces and tabs. Quotes and # are special just at the start of a word:
// a#b is one plain word, while "a b" #note gives the single word a b.
bool ScenarioRunner::parse(const std::string& text, std::vector<ScenarioLine>& lines, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The file is read in binary, so Windows line ends still carry their \r here. Left in, it
        // would become part of the last word and make a number or name fail to match.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScenarioLine line;
        line.number = number;
        line.text = raw;
        std::size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '#') break;
            std::string word;
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    // A backslash counts as an escape inside quotes alone, and just before a quote
                    // or another backslash. A Windows-style path in quotes therefore needs doubled
                    // backslashes; the bounds test comes first so that a backslash ending the line
                    // is an error, not a read past the end.
                    if (raw[i] == '\\') {
                        if (i + 1 >= raw.size() || (raw[i + 1] != '"' && raw[i + 1] != '\\')) {
                            error = "line " + std::to_string(number) + ": unknown escape in a text (use \\\" or \\\\)";
                            return false;
                        }
                        word += raw[i + 1];
                        i += 2;
                    } else if (raw[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        word += raw[i++];
                    }
                }
                // A text cannot run over a line end, because the closing quote is looked for in
                // this one line.
                if (!closed) {
                    error = "line " + std::to_string(number) + ": a text is not closed with \"";
                    return false;
                }
            } else {
                while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') word += raw[i++];
            }
            // An empty pair of quotes adds an empty word, so a text argument of "" still counts
            // towards the number of words a command needs.
            line.words.push_back(std::move(word));
        }
        // Blank and comment lines are dropped here, though they still count in the line number.
        // Execute reads the first word without a test, so a line handed to run must have at least
        // one word.
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return true;
}

// Reads the file, parses it and runs it, putting the path in front of read and parse errors. The
// path also goes to run, which uses it in the error of a failing line.
bool ScenarioRunner::run_file(const std::string& path, std::string& error) {
    std::error_code ec;
    // On some platforms a stream can open a folder and read nothing from it, and an empty text
    // would run as a script without steps and succeed. With the error code overload a missing path
    // does not throw; it falls through to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": a folder, not a scenario file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the scenario file";
        return false;
    }
    // Read in pieces up to the limit: the path may name something endless, such as a device.
    std::string text;
    char piece[65536];
    // The last piece is usually short, which makes read report failure although bytes arrived.
    // Testing gcount as well keeps that tail; the next read then gives 0 bytes and ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) {
            error = path + ": longer than " + std::to_string(kMaxFileBytes >> 20) + " MB, too long for a scenario file";
            return false;
        }
    }
    std::vector<ScenarioLine> lines;
    std::string perr;
    if (!parse(text, lines, perr)) {
        error = path + ": " + perr;
        return false;
    }
    return run(lines, path, error);
}

// Stops at the first failing line and reports file, line number, the line as written and the
// reason below it. The frame length, the passed-check count and the last traced scene are not
// reset here, so they carry over when the same runner runs again.
bool ScenarioRunner::run(const std::vector<ScenarioLine>& lines, const std::string& file, std::string& error) {
    // The first log check looks at everything since the game started.
    log_mark_ = 0;
    // Prints the scene the script starts in, if the app is running and that scene has not been
    // printed yet. The call after each line catches changes made by commands that run no frames of
    // their own.
    trace_scene();
    for (const ScenarioLine& line : lines) {
        std::string why;
        if (!execute(line, why)) {
            error = file + ":" + std::to_string(line.number) + ": " + line.text + "\n  " + why;
            return false;
        }
        trace_scene();
    }
    return true;
}

// Prints a line when the active scene's name differs from the last one printed. Loading the same
// scene again therefore prints nothing.
void ScenarioRunner::trace_scene() {
    if (!app_.running()) return;
    const std::string& name = app_.world().active_scene().name;
    if (name != last_scene_) {
        last_scene_ = name;
        print("scene '" + name + "' (build index " + std::to_string(app_.world().active_scene().build_index) + ")");
    }
}

// The scene is traced after each frame, so one that is active for just a few frames of a long wait
// still shows in the output. A count of 0 does nothing.
void ScenarioRunner::run_frames(int n) {
    for (int i = 0; i < n; ++i) {
        app_.frame(dt_s_);
        trace_scene();
    }
}

// Returns null with the error filled in, so callers can simply return false. The pointer is for
// use before the next frame, since an object may be destroyed while frames run.
SceneObject* ScenarioRunner::object_at(const std::string& path, std::string& error) {
    SceneObject* o = world().find_path(path);
    if (!o) error = "no object at path '" + path + "'";
    return o;
}

// Must consume the whole string, but accepts "nan", "inf" and overflowing input such as 1e999,
// which becomes infinity. Callers that need an ordinary number test isfinite themselves.
bool ScenarioRunner::parse_float(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0';
}

// Two forms: a plain number must equal the found float exactly, while a leading ~ gives a value
// and a tolerance. With ~0.5+-0.01 a found 0.505 passes and 0.52 fails. A found NaN fails the
// tolerance form, since comparisons with NaN are false.
bool ScenarioRunner::float_matches(const std::string& expected, float found, std::string& error) {
    float want = 0, tol = 0;
    if (!expected.empty() && expected[0] == '~') {
        std::string body = expected.substr(1);
        std::size_t at = body.find("±");
        // The ± sign takes two bytes in UTF-8 and +- is two characters, so the tolerance starts
        // two bytes after the match in both spellings.
        std::size_t skip = 2;
        if (at == std::string::npos) {
            at = body.find("+-");
            skip = 2;
        }
        // The tolerance is required after ~, so ~5 alone is a bad number and not a match with a
        // default margin.
        if (at == std::string::npos || !parse_float(body.substr(0, at), want) || !parse_float(body.substr(at + skip), tol)) {
            error = "bad number '" + expected + "' (write V or ~V±T)";
            return false;
        }
        if (std::fabs(found - want) <= tol) return true;
    } else {
        if (!parse_float(expected, want)) {
            error = "bad number '" + expected + "'";
            return false;
        }
        // A value that is not a number is what "nan" asks for.
        if (found == want || (std::isnan(found) && std::isnan(want))) return true;
    }
    std::ostringstream os;
    // Nine significant digits are enough to tell any two floats apart, so an exact comparison that
    // fails does not print two equal-looking numbers when the script gives that many digits.
    os.precision(9);
    os << "expected " << expected << ", found " << found;
    error = os.str();
    return false;
}

// Called right after load_scene. It runs one frame, and a second if the load is still pending, so
// a scene change costs one or two frames of game time at the current dt.
bool ScenarioRunner::wait_for_load(std::string& error) {
    // The load takes effect after the current frame has been drawn.
    run_frames(1);
    if (world().load_pending()) run_frames(1);
    if (!world().last_load_error().empty()) {
        error = "the scene did not load: " + world().last_load_error();
        return false;
    }
    return true;
}

// Runs one parsed line. On false the error holds the reason alone; run adds the file and line.
// World is asked for again through world() at each use, so no reference to it is held from one
// line to the next.
bool ScenarioRunner::execute(const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    // The count includes the command word itself, so a command with one argument needs 2.
    auto need = [&](std::size_t n, const char* usage) {
        if (w.size() == n) return true;
        error = std::string("usage: ") + usage;
        return false;
    };
    // Stricter than parse_float: NaN and infinity are refused. Commands that allow them call
    // parse_float directly.
    auto number = [&](const std::string& s, float& out) {
        if (parse_float(s, out) && std::isfinite(out)) return true;
        error = "bad number '" + s + "'";
        return false;
    };
    auto whole = [&](const std::string& s, long long& out) {
        if (parse_int(s, out)) return true;
        error = "bad whole number '" + s + "'";
        return false;
    };

    // Registered commands are looked up first, so one with the name of a built-in command replaces
    // it. Such a command does not add to the check count; checks reached through expect do.
    if (auto it = commands_.find(cmd); it != commands_.end()) return it->second(*this, line, error);

    if (cmd == "scene") {
        if (!need(2, "scene \"NAME\"")) return false;
        // The name is looked up before the load is asked for, so a misspelt scene fails with its
        // own message and without running a frame.
        if (!world().catalogue().find(w[1])) {
            error = "no scene named '" + w[1] + "' in the build list";
            return false;
        }
        world().load_scene(w[1]);
        return wait_for_load(error);
    }
    if (cmd == "index") {
        long long n;
        if (!need(2, "index N") || !whole(w[1], n)) return false;
        // The range tests come before the cast, and || stops at the first that holds, so the
        // catalogue is not asked with a number that was cut down to fit an int.
        if (n < 0 || n > INT32_MAX || !world().catalogue().at(static_cast<int>(n))) {
            error = "no scene at build index " + w[1];
            return false;
        }
        world().load_scene(static_cast<int>(n));
        return wait_for_load(error);
    }
    if (cmd == "frames") {
        long long n;
        if (!need(2, "frames N") || !whole(w[1], n)) return false;
        if (n < 0 || n > kMaxFrames) {
            error = "frames must be 0 to " + std::to_string(kMaxFrames);
            return false;
        }
        run_frames(static_cast<int>(n));
        return true;
    }
    if (cmd == "seconds") {
        float s;
        if (!need(2, "seconds S") || !number(w[1], s)) return false;
        if (s < 0 || s > 1e6f) {
            error = "seconds must be 0 to 1000000";
            return false;
        }
        // Counted in double: with a tiny dt the count does not fit an int.
        const double frames = std::ceil(static_cast<double>(s / dt_s_ - 1e-4f));
        if (frames > kMaxFrames) {
            error = "seconds " + w[1] + " at this dt is more than " + std::to_string(kMaxFrames) + " frames";
            return false;
        }
        run_frames(static_cast<int>(frames));
        return true;
    }
    if (cmd == "dt") {
        float s;
        if (!need(2, "dt S") || !number(w[1], s)) return false;
        if (s <= 0 || s > 10) {
            error = "dt must be above 0 and at most 10 seconds";
            return false;
        }
        // Holds for the frames run from here on, so a dt line must stand before the waits it is
        // meant to affect. Seconds turns its time into a frame count with the value set at that
        // moment.
        dt_s_ = s;
        return true;
    }
    if (cmd == "click") {
        if (!need(2, "click PATH")) return false;
        SceneObject* o = object_at(w[1], error);
        if (!o) return false;
        if (!o->shown()) {
            error = "'" + w[1] + "' is hidden";
            return false;
        }
        auto* button = o->get_component<Button>();
        if (!button) {
            error = "'" + w[1] + "' is not a button";
            return false;
        }
        // Clicks the middle of the button's rectangle, after asking the UI what would take the
        // pointer there. A button covered by a dialog thus fails the line, where calling the
        // button directly would hide the problem.
        const Vec2 at = world().ui().rect_of(*o).center();
        SceneObject* top = world().ui().hit(at);
        bool reaches = false;
        // The topmost hit may be a child, such as the label on the button, so the walk goes up
        // through the parents until it meets the button. With no hit at all the loop does not run
        // and the click is refused.
        for (SceneObject* p = top; p; p = p->parent())
            if (p == o) reaches = true;
        if (!reaches) {
            error = "'" + w[1] + "' cannot be clicked: " + (top ? "'" + top->path() + "' lies over it" : std::string("nothing takes the pointer there"));
            return false;
        }
        // Press and release are separated by a frame, and a second frame follows so the game has
        // run with the release before the next line. The object pointers are not used after this,
        // as the click may remove the objects.
        world().input().pointer_down(at);
        run_frames(1);
        world().input().pointer_up(at);
        run_frames(1);
        return true;
    }
    if (cmd == "slide") {
        float v;
        if (!need(3, "slide PATH VALUE")) return false;
        // Values outside the range and NaN are what a broken input could send: let the slider clamp.
        if (!parse_float(w[2], v)) {
            error = "bad number '" + w[2] + "'";
            return false;
        }
        SceneObject* o = object_at(w[1], error);
        if (!o) return false;
        auto* s = o->get_component<Slider>();
        if (!s) {
            error = "'" + w[1] + "' is not a slider";
            return false;
        }
        if (!s->active()) {
            error = "'" + w[1] + "' is hidden";
            return false;
        }
        // The value is set straight on the slider, without pointer input, a hit test or a frame.
        s->set_value(v);
        return true;
    }
    if (cmd == "type") {
        if (!need(3, "type PATH \"TEXT\"")) return false;
        SceneObject* o = object_at(w[1], error);
        if (!o) return false;
        auto* f = o->get_component<TextInput>();
        if (!f) {
            error = "'" + w[1] + "' is not a text field";
            return false;
        }
        if (!f->active()) {
            error = "'" + w[1] + "' is hidden";
            return false;
        }
        // One line stands for a whole edit: the field gets focus, takes the text and ends the
        // edit, with no frame in between.
        f->focused = true;
        f->type(w[2]);
        f->end_edit();
        return true;
    }
    if (cmd == "key") {
        if (!need(3, "key NAME down|up|tap")) return false;
        // A key put down stays down over the following lines until an up line names it. Down and
        // up run no frame, so the script needs a frames or seconds line for the game to run with
        // the change.
        if (w[2] == "down") world().input().key_down(w[1]);
        else if (w[2] == "up") world().input().key_up(w[1]);
        else if (w[2] == "tap") {
            world().input().key_down(w[1]);
            run_frames(1);
            // The release comes after the tap's one frame and no other frame follows it, so the
            // game first runs with the key up in the next line that runs frames.
            world().input().key_up(w[1]);
        } else {
            error = "usage: key NAME down|up|tap";
            return false;
        }
        return true;
    }
    if (cmd == "pointer") {
        float x, y;
        if (!need(4, "pointer down|move|up X Y") || !number(w[2], x) || !number(w[3], y)) return false;
        // Sends the raw event at the given point, with no look at what lies there and no frame
        // run. A press and release written on adjacent lines have no frame between them.
        if (w[1] == "down") world().input().pointer_down({x, y});
        else if (w[1] == "move") world().input().pointer_move({x, y});
        else if (w[1] == "up") world().input().pointer_up({x, y});
        else {
            error = "usage: pointer down|move|up X Y";
            return false;
        }
        return true;
    }
    if (cmd == "finger") return finger(line, error);
    if (cmd == "move") {
        float x, y, z;
        if (!need(5, "move PATH X Y Z") || !number(w[2], x) || !number(w[3], y) || !number(w[4], z)) return false;
        SceneObject* o = object_at(w[1], error);
        if (!o) return false;
        o->set_position({x, y, z});
        return true;
    }
    if (cmd == "show" || cmd == "hide") {
        if (!need(2, cmd == "show" ? "show PATH" : "hide PATH")) return false;
        SceneObject* o = object_at(w[1], error);
        if (!o) return false;
        o->set_shown(cmd == "show");
        return true;
    }
    if (cmd == "enter") {
        if (!need(3, "enter PATH TRIGGER_PATH")) return false;
        SceneObject* o = object_at(w[1], error);
        // The second lookup is skipped when the first fails, so the error still names the first
        // missing object.
        SceneObject* t = o ? object_at(w[2], error) : nullptr;
        if (!o || !t) return false;
        return enter_trigger(*o, *t, error);
    }
    if (cmd == "pause" || cmd == "resume") {
        if (!need(1, "pause | resume")) return false;
        app_.pause(cmd == "pause");
        return true;
    }
    if (cmd == "app") {
        if (!need(2, "app restart|kill")) return false;
        std::string why;
        bool ok;
        // Log checks after a restart look at what the new start said, not at the old run.
        const std::size_t mark = app_.log().line_count();
        if (w[1] == "restart") ok = app_.restart(why);
        else if (w[1] == "kill") ok = app_.kill_and_restart(why);
        else {
            error = "usage: app restart|kill";
            return false;
        }
        if (!ok) {
            error = "the game did not start again: " + why;
            return false;
        }
        // Reached after a successful start, with the count taken before it. If 40 lines had been
        // logged by then, the next log check starts at index 40 and can find lines written during
        // the start itself.
        log_mark_ = mark;
        return true;
    }
    if (cmd == "store") {
        SettingsStore& st = app_.store();
        if (w.size() == 2 && w[1] == "clear") {
            st.delete_all();
            return true;
        }
        if (w.size() != 5 || w[1] != "set") {
            error = "usage: store set int|float|text KEY VALUE | store clear";
            return false;
        }
        if (w[2] == "int") {
            long long v;
            if (!whole(w[4], v)) return false;
            // Checked before the cast, so 3000000000 is an error and not a different number in the
            // store.
            if (v < INT32_MIN || v > INT32_MAX) {
                error = "an int must fit in 32 bits";
                return false;
            }
            st.set_int(w[3], static_cast<int>(v));
        } else if (w[2] == "float") {
            float v;
            // Uses parse_float, so "nan" and "inf" can be stored to see how the game copes with
            // such a setting.
            if (!parse_float(w[4], v)) {
                error = "bad number '" + w[4] + "'";
                return false;
            }
            st.set_float(w[3], v);
        } else if (w[2] == "text") {
            st.set_text(w[3], w[4]);
        } else {
            error = "usage: store set int|float|text KEY VALUE";
            return false;
        }
        return true;
    }
    if (cmd == "expect") {
        if (!expect(line, error)) return false;
        // Counts passed checks; a failed one returns above and ends the run.
        ++checks_;
        return true;
    }
    error = "unknown command '" + cmd + "'";
    return false;
}

// Sends one touch event for the given finger and runs no frame, so several fingers can be put down
// before the game advances. The id must be a whole number from 0 up.
bool ScenarioRunner::finger(const ScenarioLine& line, std::string& error) {
    // finger ID down|move|up X Y, or PATH for the middle of that object's widget.
    const auto& w = line.words;
    const char* usage = "usage: finger ID down|move|up X Y | finger ID down|move|up PATH";
    long long id = 0;
    // The size test comes first because the words are indexed right after it. The word count also
    // picks the form: finger 0 down 100 200 has five words and is a point, finger 0 down Menu/Play
    // has four and is a path.
    if ((w.size() != 4 && w.size() != 5) || !parse_int(w[1], id) || id < 0 ||
        (w[2] != "down" && w[2] != "move" && w[2] != "up")) {
        error = usage;
        return false;
    }
    Vec2 at;
    if (w.size() == 5) {
        if (!parse_float(w[3], at.x) || !parse_float(w[4], at.y) || !std::isfinite(at.x) || !std::isfinite(at.y)) {
            error = usage;
            return false;
        }
    } else {
        SceneObject* o = object_at(w[3], error);
        if (!o) return false;
        if (!o->shown()) {
            error = "'" + w[3] + "' is hidden";
            return false;
        }
        // Takes the middle of the widget as it is laid out now. Unlike click, it does not test
        // whether something else lies over that point.
        at = world().ui().rect_of(*o).center();
    }
    Input& in = world().input();
    if (w[2] == "down") in.finger_down(id, at);
    else if (w[2] == "move") in.finger_move(id, at);
    else in.finger_up(id, at);
    return true;
}

// Compares state and changes nothing in the game; the one thing it moves is the log position.
// Built-in checks come first and registered ones last, the reverse of execute, so a registered
// check cannot replace a built-in one.
bool ScenarioRunner::expect(const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() < 2) {
        error = "usage: expect WHAT ...";
        return false;
    }
    const std::string& what = w[1];
    auto need = [&](std::size_t n, const char* usage) {
        if (w.size() == n) return true;
        error = std::string("usage: expect ") + usage;
        return false;
    };
    World& wd = world();

    if (what == "scene") {
        if (!need(3, "scene \"NAME\"")) return false;
        if (wd.active_scene().name == w[2]) return true;
        error = "expected scene " + quoted(w[2]) + ", found " + quoted(wd.active_scene().name);
        return false;
    }
    if (what == "index") {
        long long n;
        if (!need(3, "index N")) return false;
        if (!parse_int(w[2], n)) {
            error = "bad whole number '" + w[2] + "'";
            return false;
        }
        // The wanted number stays a long long, so one too large for an int simply does not match,
        // with no cast that could turn it into a valid index.
        if (wd.active_scene().build_index == n) return true;
        error = "expected build index " + w[2] + ", found " + std::to_string(wd.active_scene().build_index);
        return false;
    }
    if (what == "shown" || what == "hidden") {
        if (!need(3, "shown|hidden PATH")) return false;
        SceneObject* o = wd.find_path(w[2]);
        const bool want = what == "shown";
        if (!o) {
            // An object that is not there is not shown either.
            if (!want) return true;
            error = "no object at path '" + w[2] + "'";
            return false;
        }
        if (o->shown() == want) return true;
        error = "'" + w[2] + "' is " + (o->shown() ? "shown" : "hidden");
        // The object's own flag can be on while it is not shown; the added words send the reader
        // to a parent instead of to the object.
        if (o->shown_self() && !o->shown()) error += " (a parent is hidden)";
        return false;
    }
    if (what == "text") {
        if (!need(4, "text PATH \"TEXT\"")) return false;
        SceneObject* o = object_at(w[2], error);
        if (!o) return false;
        const std::string* text = nullptr;
        // The first kind found decides, in the order label, 3D text, text field. An object with
        // both a label and a text field is compared by its label.
        if (auto* l = o->get_component<Label>()) text = &l->text;
        else if (auto* t = o->get_component<Text3D>()) text = &t->text;
        else if (auto* f = o->get_component<TextInput>()) text = &f->text();
        if (!text) {
            error = "'" + w[2] + "' shows no text (no label, 3D text or text field)";
            return false;
        }
        if (*text == w[3]) return true;
        error = "expected text " + quoted(w[3]) + ", found " + quoted(*text);
        return false;
    }
    if (what == "store") {
        SettingsStore& st = app_.store();
        if (w.size() == 4 && w[2] == "absent") {
            if (!st.has(w[3])) return true;
            error = "key '" + w[3] + "' is present";
            return false;
        }
        if (w.size() != 5) {
            error = "usage: expect store int|float|text KEY VALUE | expect store absent KEY";
            return false;
        }
        const std::string& key = w[3];
        // A missing key fails before any value is read, so whatever a getter gives for an absent
        // key cannot pass for a stored value. The type word on the line picks the getter.
        if (!st.has(key)) {
            error = "key '" + key + "' is absent";
            return false;
        }
        if (w[2] == "int") {
            long long v;
            if (!parse_int(w[4], v)) {
                error = "bad whole number '" + w[4] + "'";
                return false;
            }
            if (st.get_int(key) == v) return true;
            error = "expected int " + w[4] + ", found " + std::to_string(st.get_int(key));
            return false;
        }
        if (w[2] == "float") return float_matches(w[4], st.get_float(key), error);
        if (w[2] == "text") {
            if (st.get_text(key) == w[4]) return true;
            error = "expected text " + quoted(w[4]) + ", found " + quoted(st.get_text(key));
            return false;
        }
        error = "usage: expect store int|float|text KEY VALUE";
        return false;
    }
    if (what == "timescale") {
        if (!need(3, "timescale V")) return false;
        return float_matches(w[2], wd.time_scale(), error);
    }
    if (what == "quality") {
        long long n;
        if (!need(3, "quality N")) return false;
        if (!parse_int(w[2], n)) {
            error = "bad whole number '" + w[2] + "'";
            return false;
        }
        if (wd.quality().level() == n) return true;
        error = "expected quality level " + w[2] + ", found " + std::to_string(wd.quality().level());
        return false;
    }
    if (what == "log") {
        if (!need(3, "log \"SUBSTRING\"")) return false;
        const long at = app_.log().find_since(log_mark_, w[2]);
        if (at >= 0) {
            // The position moves past the matched line, so checks must follow the order of the log
            // and one line cannot satisfy two of them. After a match at index 5 the next search
            // starts at 6. A failed check leaves it where it was.
            log_mark_ = static_cast<std::size_t>(at) + 1;
            return true;
        }
        error = "no log line containing " + quoted(w[2]) + " since the previous log check";
        return false;
    }
    if (what == "count") {
        long long n;
        if (!need(4, "count TAG N")) return false;
        if (!parse_int(w[3], n)) {
            error = "bad whole number '" + w[3] + "'";
            return false;
        }
        const auto found = wd.count_shown_with_tag(w[2]);
        // A count of 0 is a valid expectation and passes when no shown object has the tag.
        if (static_cast<long long>(found) == n) return true;
        error = "expected " + w[3] + " shown objects tagged '" + w[2] + "', found " + std::to_string(found);
        return false;
    }
    if (what == "volume" || what == "playing" || what == "silent" || what == "plays") {
        // Sound: the first sound source on the object.
        const bool valued = what == "volume" || what == "plays";
        // Volume and plays take a value after the path, playing and silent do not, hence four
        // words or three.
        if (w.size() != (valued ? 4u : 3u)) {
            error = "usage: expect volume PATH V | expect playing PATH | expect silent PATH | expect plays PATH N";
            return false;
        }
        SceneObject* o = object_at(w[2], error);
        if (!o) return false;
        auto* src = o->get_component<SoundSource>();
        if (!src) {
            error = "'" + w[2] + "' has no sound source";
            return false;
        }
        if (what == "volume") return float_matches(w[3], src->volume, error);
        if (what == "plays") {
            long long n;
            if (!parse_int(w[3], n)) {
                error = "bad whole number '" + w[3] + "'";
                return false;
            }
            if (src->play_count() == n) return true;
            error = "expected the clip started " + w[3] + " times, found " + std::to_string(src->play_count());
            return false;
        }
        // A source that is playing but not active counts as silent. An object without a sound
        // source has already failed above, even for silent, so a wrong path or object does not
        // pass as silence.
        const bool audible = src->playing() && src->active();
        if ((what == "playing") == audible) return true;
        error = "'" + w[2] + "' is " + (audible ? "playing" : "not playing");
        return false;
    }
    // Registered checks share the command table under a key of two words: expect score looks for
    // "expect score". They get the whole line, so their own arguments start at the third word.
    if (auto it = commands_.find("expect " + what); it != commands_.end()) return it->second(*this, line, error);
    error = "unknown check 'expect " + what + "'";
    return false;
}

}  // namespace rm
