// The things drawing is made of, checked without a window: the built-in mesh shapes, the
// generated textures and the picture table, including every picture the game's scenes name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/pictures.h"
#include "engine/render/textures.h"
#include "engine/scene/content.h"

namespace rm::test {
namespace {

// Checks mesh, texture and picture data as plain values, so no renderer takes part. The mesh tests
// rebuild each shape and measure its vertices and triangles through the two small converters here,
// which turn a vertex's float arrays into vectors for glm. The texture test generates an image for
// each listed name, and the picture tests parse inline JSON first and then the game's own content
// folder. Each test builds what it needs, so they share no state and can run in any order.
Vec3 pos(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec3 nrm(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

TEST(MeshShapes, EveryShapeIsWellFormedFacesOutAndFitsItsBox) {
    struct Case {
        MeshShape shape;
        // Half the size along each axis, measured from the origin. A zero marks a flat shape: the
        // plane's lowest and highest y must both be about 0. The capsule's 1.0 makes it 2 units
        // tall, twice the box.
        Vec3 half;  // the box it fills at scale 1
    };
    const Case cases[] = {
        {MeshShape::box, {0.5f, 0.5f, 0.5f}},      {MeshShape::plane, {0.5f, 0, 0.5f}},
        {MeshShape::quad, {0.5f, 0.5f, 0}},        {MeshShape::cylinder, {0.5f, 0.5f, 0.5f}},
        {MeshShape::cone, {0.5f, 0.5f, 0.5f}},     {MeshShape::sphere, {0.5f, 0.5f, 0.5f}},
        {MeshShape::capsule, {0.5f, 1.0f, 0.5f}},  {MeshShape::ramp, {0.5f, 0.5f, 0.5f}},
        {MeshShape::torus, {0.5f, 0.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        const char* name = mesh_shape_name(c.shape);
        MeshShape back;
        ASSERT_TRUE(mesh_shape_from_name(name, back));
        EXPECT_EQ(back, c.shape);
        const MeshData m = build_mesh_shape(c.shape);
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << name;
        // Starts inside out, so the first vertex replaces both corners.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, pos(v));
            hi = glm::max(hi, pos(v));
            ASSERT_NEAR(glm::length(nrm(v)), 1, 1e-4) << name;
            ASSERT_TRUE(v.uv_axes[0] >= 0 && v.uv_axes[0] <= 2 && v.uv_axes[1] >= 0 && v.uv_axes[1] <= 2) << name;
        }
        for (int k = 0; k < 3; ++k) {
            // Round shapes are faceted, so they may fall a little short of their box.
            EXPECT_NEAR(hi[k], c.half[k], 0.01f) << name << " axis " << k;
            EXPECT_NEAR(lo[k], -c.half[k], 0.01f) << name << " axis " << k;
        }
        // The culling sphere holds every vertex and is no bigger than the box's corner.
        for (const MeshVertex& v : m.vertices) ASSERT_LE(glm::length(pos(v)), m.bounding_radius + 1e-5f) << name;
        // With the loop above, this bounds the radius from both sides. For the box the limit is
        // the length of (0.5, 0.5, 0.5), about 0.866; a larger sphere would still hold the
        // vertices but would cull less.
        EXPECT_LE(m.bounding_radius, glm::length(c.half) + 1e-4f) << name;
        // Every triangle winds so that it faces where its normals point: culling keeps the outside.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            // Indices go through at(), so one past the last vertex throws and fails the test
            // instead of reading stray memory.
            const MeshVertex& a = m.vertices.at(m.indices[i]);
            const MeshVertex& b = m.vertices.at(m.indices[i + 1]);
            const MeshVertex& d = m.vertices.at(m.indices[i + 2]);
            const Vec3 face = glm::cross(pos(b) - pos(a), pos(d) - pos(a));
            // The cross product points to the side from which a, b, d run counter-clockwise. It is
            // compared with the sum of the three normals, since on a round shape they differ from
            // corner to corner. The comparison is strict, so a triangle with no area, whose cross
            // product is zero, fails too.
            ASSERT_GT(glm::dot(face, nrm(a) + nrm(b) + nrm(d)), 0) << name << " triangle " << i / 3;
        }
    }
    MeshShape s;
    EXPECT_FALSE(mesh_shape_from_name("teapot", s));
}

// The winding check above only shows that triangles agree with their normals; a shape turned
// wholly inside out would pass it. Here the normals themselves must point away from the origin.
// The torus can't be in the list: on the inner side of its ring the normals point towards the
// middle.
TEST(MeshShapes, ClosedShapesFaceAwayFromTheirMiddle) {
    for (MeshShape s : {MeshShape::box, MeshShape::cylinder, MeshShape::sphere, MeshShape::capsule, MeshShape::cone}) {
        const MeshData m = build_mesh_shape(s);
        for (const MeshVertex& v : m.vertices)
            ASSERT_GE(glm::dot(nrm(v), pos(v)), -1e-4f) << mesh_shape_name(s);
    }
}

TEST(Textures, EveryNamedTextureIsMadeAndNoOtherName) {
    ASSERT_GE(texture_names().size(), 10u);
    for (const std::string& name : texture_names()) {
        TextureImage img;
        ASSERT_TRUE(generate_texture(name, img)) << name;
        EXPECT_GT(img.width, 0);
        // A power of two has a single bit set, so 256 & 255 is 0 while 100 & 99 is 96. Zero would
        // pass as well, which is why the width is checked to be positive first.
        EXPECT_EQ(img.width & (img.width - 1), 0) << name << ": mipmaps want a power of two";
        ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4);
        // Not one flat colour: a texture that shows nothing is a broken one.
        std::set<std::uint32_t> colours;
        // Steps a pixel at a time and leaves alpha out, so a change in transparency alone doesn't
        // count as a second colour. Stopping at three colours keeps the scan short; only a nearly
        // flat image is read to its end.
        for (std::size_t i = 0; i < img.rgba.size() && colours.size() < 3; i += 4)
            colours.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
        EXPECT_GE(colours.size(), 2u) << name;
    }
    TextureImage img;
    EXPECT_FALSE(generate_texture("marble", img));
}

TEST(Pictures, EveryKindOfShapeReadsAndBadOnesSayWhy) {
    Picture p;
    std::string why;
    ASSERT_TRUE(PictureLibrary::parse(R"({ "aspect": 2, "shapes": [
        { "shape": "rect", "box": [0, 0, 1, 1], "round": 0.1, "color": "#ff000080" },
        { "shape": "circle", "at": [0.5, 0.5], "r": 0.4 },
        { "shape": "ring", "at": [0.5, 0.5], "r": 0.4, "width": 0.05, "color": [0, 1, 0] },
        { "shape": "poly", "points": [[0, 0], [1, 0], [0.5, 1]] },
        { "shape": "line", "points": [[0, 0], [1, 1]], "width": 0.1 },
        { "shape": "text", "at": [0.5, 0.5], "size": 0.5, "text": "Ğ" } ] })", p, why))
        << why;
    EXPECT_EQ(p.aspect, 2);
    ASSERT_EQ(p.shapes.size(), 6u);
    // The last two hex digits are alpha: 80 is 128 of 255. The ring's three-number colour below
    // has no alpha and comes out opaque.
    EXPECT_EQ(p.shapes[0].color, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(p.shapes[2].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(p.shapes[5].text, "Ğ");

    struct Bad {
        const char* json;
        const char* why;
    };
    // Each reason is matched as a part of the message, so the wording around it may change. The
    // poly fails with two points, though the line above is accepted with two.
    const Bad bad[] = {
        {R"({ "shapes": [ { "shape": "blob" } ] })", "unknown shape 'blob'"},
        {R"({ "shapes": [ { "shape": "poly", "points": [[0, 0], [1, 1]] } ] })", "shape 0: a poly with missing"},
        {R"({ "shapes": [ { "shape": "ring", "at": [0, 0], "r": 1 } ] })", "a ring with missing"},
        {R"({ "shapes": [ { "shape": "rect", "box": [0, 0, 1, 1], "color": "red" } ] })", "bad colour in a rect"},
        {R"({ "aspect": -1, "shapes": [] })", "aspect"},
        {R"({ "shape": [] })", "needs a list of \"shapes\""},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(PictureLibrary::parse(b.json, p, why)) << b.json;
        EXPECT_NE(why.find(b.why), std::string::npos) << why;
    }
}

// The game's own picture table reads cleanly, and every picture its scenes and templates name is
// in it (a missing one would show as a plain rectangle).
TEST(Pictures, TheGamesTableHasEveryPictureItsScenesName) {
    namespace fs = std::filesystem;
    const fs::path root = RM_SOURCE_CONTENT_DIR;
    ContentLibrary content(root);
    Log log;
    log.set_echo(false);
    PictureLibrary table;
    table.load(content, log);
    EXPECT_EQ(log.find_since(0, "pictures.json"), -1) << log.lines().back();
    // An empty table would also load without a complaint, so the size is checked as well.
    EXPECT_GE(table.size(), 40u);

    std::set<std::string> named;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json" || entry.path().filename() == "pictures.json") continue;
        std::ifstream in(entry.path());
        // With exceptions turned off, a file that doesn't parse gives a discarded value, which is
        // neither object nor array, so the walk takes no names from it.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // A std::function, because the lambda has to call itself by name.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            if (n.is_object())
                for (auto it = n.begin(); it != n.end(); ++it) {
                    // An empty string counts as no picture. A value under these keys that isn't a
                    // string gives no name itself, but is still walked for names deeper inside.
                    if ((it.key() == "picture" || it.key() == "override_picture" || it.key() == "sprite") &&
                        it.value().is_string() && !it.value().get<std::string>().empty())
                        named.insert(it.value().get<std::string>());
                    walk(it.value());
                }
            else if (n.is_array())
                for (const auto& v : n) walk(v);
        };
        walk(j);
    }
    for (const std::string& name : named)
        EXPECT_TRUE(table.find(name) || !picture_file(content, name).empty()) << "no picture '" << name << "'";
    // The image files a picture may be: a bad name never reaches outside the content folder.
    EXPECT_FALSE(picture_file(content, "tile_traffic").empty());
    // The lookup just above succeeds, so these empty results can't come from a function that finds
    // nothing at all.
    EXPECT_TRUE(picture_file(content, "../scenes/hub").empty());
    EXPECT_TRUE(picture_file(content, "no_such_tile").empty());
}

}  // namespace
}  // namespace rm::test
