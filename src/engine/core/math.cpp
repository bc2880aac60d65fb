/*
 * Converts rotations between Euler degrees and quaternions, with one turn order shared by both
 * directions.
 */
#include "engine/core/math.h"

namespace rm {

Quat quat_from_euler_deg(const Vec3& deg) {
    const Vec3 r = glm::radians(deg);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 euler_deg_from_quat(const Quat& q) {
    // Inverse of the Y*X*Z order above.
    const Mat4 m = glm::mat4_cast(q);
    float x = std::asin(glm::clamp(-m[2][1], -1.0f, 1.0f));
    float y, z;
    // Past about 89.2 degrees of x, y and z turn about nearly the same axis, so y takes the whole
    // turn and z is 0.
    if (std::abs(m[2][1]) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::degrees(Vec3(x, y, z));
}

}  // namespace rm
