#pragma once
// The picture table: what an Image's `picture` (or `override_picture`) names. Pictures are drawn
// by the game from content/pictures.json, shape by shape, in a unit box that is stretched over the
// image's rectangle (or fitted into it, keeping ASPECT, when the picture has one); the image's
// colour multiplies them. No image files.
//
//   { "coin": { "aspect": 1, "shapes": [
//       { "shape": "circle", "at": [0.5, 0.5], "r": 0.48, "color": "#e0a21a" },
//       { "shape": "ring",   "at": [0.5, 0.5], "r": 0.36, "width": 0.05, "color": "#fff2b0" },
//       { "shape": "rect",   "box": [0.1, 0.1, 0.9, 0.9], "round": 0.1, "color": [1, 1, 1, 0.5] },
//       { "shape": "poly",   "points": [[0.2, 0.8], [0.5, 0.2], [0.8, 0.8]], "color": "#ffffff" },
//       { "shape": "line",   "points": [[0.2, 0.5], [0.8, 0.5]], "width": 0.06, "color": "#000000" },
//       { "shape": "text",   "at": [0.5, 0.5], "size": 0.5, "text": "5", "color": "#000000" } ] } }
//
// Coordinates run from the top-left (0, 0) to the bottom-right (1, 1); sizes are fractions of the
// box's height. A poly is filled and must be convex.
//
// A name the table does not have may instead be an image file, content/pictures/NAME.jpg or
// .png, made by the project's tools (the mode menu's tiles rendered from the scenes).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace rm {

class ContentLibrary;
class Log;

struct PictureShape {
    enum class Kind { rect, circle, ring, poly, line, text };
    Kind kind = Kind::rect;
    std::vector<Vec2> points;  // rect: two corners; circle, ring, text: the centre; poly, line: all
    float radius = 0;          // circle, ring
    float width = 0;           // ring, line: stroke width
    float rounding = 0;        // rect: corner radius
    float size = 0;            // text: letter height
    std::string text;
    Color color{1, 1, 1, 1};
};

struct Picture {
    float aspect = 0;  // width / height to keep; 0 stretches over the rectangle
    std::vector<PictureShape> shapes;
};

// The colour PICTURE shows at AT (unit box coordinates, as its shapes are given; text and the
// anti-aliased edges aside); nullopt where no shape covers it.
std::optional<Color> color_at(const Picture& picture, Vec2 at);

class PictureLibrary {
public:
    // Reads content/pictures.json, and the minimaps' content/maps.json when there is one; a
    // malformed picture is logged and left out, the rest stay.
    void load(ContentLibrary& content, Log& log);
    // nullptr for a name the table does not have.
    const Picture* find(std::string_view name) const;
    std::size_t size() const { return pictures_.size(); }
    // Reads one picture from its JSON text; false with WHY on bad data (for tests and tools).
    static bool parse(const std::string& json_text, Picture& out, std::string& why);

private:
    void read_table(const nlohmann::json& table, const std::string& file, Log& log);
    std::map<std::string, Picture, std::less<>> pictures_;
};

// The image file that picture NAME stands for in CONTENT, or an empty path when there is none.
std::filesystem::path picture_file(const ContentLibrary& content, std::string_view name);

}  // namespace rm
