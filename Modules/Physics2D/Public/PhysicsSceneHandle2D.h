#pragma once
#include <cstdint>

// Names a 2D physics scene: one solver world with its ground body. 0 is the default scene
// made at start-up; -1 names none.
typedef int32_t PhysicsSceneHandle2D;
inline constexpr PhysicsSceneHandle2D kInvalidPhysicsSceneHandle2D = -1;
