#pragma once
// Conversions between our GLM vectors and Bullet's, for the platform code that builds on Bullet.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace rm::platform {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace rm::platform
