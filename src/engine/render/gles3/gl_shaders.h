#pragma once
// The renderer's GLSL ES 3.00 programs and a small helper to build them.
#include <GLES3/gl3.h>

#include <string>

namespace rm::gl {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;  // without its version line: see mesh_fragment()
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kCubeFaceVertex;
extern const char* const kPrefilterFragment;
extern const char* const kPostVertex;
extern const char* const kParticleVertex;
extern const char* const kTextVertex;
// Fragment bodies without their version line: see fragment().
extern const char* const kSkyFragment;
extern const char* const kParticleFragment;
extern const char* const kTextFragment;
extern const char* const kBloomFragment;
extern const char* const kToneMapFragment;

// A fragment program's source: the version line, LDR when it tone-maps its own output (the low
// levels), DEFINES (lines of "#define X"), the sky and tone-mapping snippets, then BODY.
std::string fragment(const char* body, bool ldr, const char* defines = "");

// Feature bits of the mesh program's variants, each built the first time a scene needs it (that
// is, as it loads): a scene at one level uses up to a dozen of them. What a variant does not need is
// left out of its code, not skipped by a branch: a software renderer runs both sides of a branch.
enum MeshFeature : int {
    kShadows = 1,       // the sun's shadows: one map, one filtered read
    kWeather = 2,
    kPointLights = 4,
    kLdr = 8,
    kShadowCascades = 16,  // with kShadows: two cascades, four filtered reads
    kPools = 32,           // the street lamps' pools
    kCoat = 64,            // the material is varnished (car paint): a second lobe and reflection
    kTexture = 128,        // the material has a picture
    kMatte = 256,          // a rough face: the sky's reflection from its gradient (see reflects_sky_blurred)
    kMeshVariants = 512
};
// The mesh fragment program's source for a variant.
std::string mesh_fragment(int features);

// Compiles and links VERTEX and FRAGMENT; 0 with ERROR (the driver's message) on failure.
GLuint build_program(const char* vertex, const char* fragment, std::string& error);

// Vertex attribute slots shared by the mesh and shadow programs.
enum Attr : GLuint {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kUvMetres = 3,
    kUvAxes = 4,
    kModel0 = 5,  // four columns: 5..8
    kTint = 9,
};

}  // namespace rm::gl
