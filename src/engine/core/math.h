#pragma once
// Vector types used across the engine. Angles in degrees wherever a person writes them (scene files,
// Euler turns); quaternions inside.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace rm {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    Vec4 vec() const { return {r, g, b, a}; }
};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), about the object's axes.
Quat quat_from_euler_deg(const Vec3& deg);
Vec3 euler_deg_from_quat(const Quat& q);

}  // namespace rm
