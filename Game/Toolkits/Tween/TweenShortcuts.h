#pragma once
// Tweens of a script transform on the game's tween manager: moves in world or local
// space or along one axis, scales and shakes. Each tween's target is the transform, so
// the manager's kill, complete, pause and play by target reach it, and a transform
// destroyed meanwhile ends its tweens without their setter or callbacks being called.

#include <memory>

#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Tweening
{
using Vector3Tween = std::shared_ptr<Tween::Tweener<Tween::Vector3>>;
using FloatTween = std::shared_ptr<Tween::Tweener<float>>;

enum class Axis
{
    kX,
    kY,
    kZ,
};

enum class RotateMode
{
    kShortest,     // to the orientation of the end angles the short way round
    kBeyond360,    // through the angles as given: 720 on an axis turns twice
};

Vector3Tween Move(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration);
Vector3Tween LocalMove(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration);
// One coordinate of the position (world or local); the others are left as they are.
FloatTween MoveAxis(Ref<NuvroEngine::Transform> transform, Axis axis, float end, float duration, bool local = false);
Vector3Tween Scale(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration);
Vector3Tween Scale(Ref<NuvroEngine::Transform> transform, float end, float duration);
// Rotations to Euler angles (degrees), in world or local space.
Vector3Tween Rotate(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration,
                    RotateMode mode = RotateMode::kShortest);
Vector3Tween LocalRotate(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration,
                         RotateMode mode = RotateMode::kShortest);
// A punch of the local scale that swings back to where it was.
std::shared_ptr<Tween::PunchTweener> PunchScale(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 punch,
                                                float duration, int vibrato = 10, float elasticity = 1);
// Shakes of the local position or the local rotation angles from the manager's own
// generator (seed 0) or the seed given.
std::shared_ptr<Tween::ShakeTweener> ShakePosition(Ref<NuvroEngine::Transform> transform, float duration,
                                                   NuvroEngine::Vector3 strength, int vibrato = 10,
                                                   float randomness = 90, uint32_t seed = 0);
std::shared_ptr<Tween::ShakeTweener> ShakeRotation(Ref<NuvroEngine::Transform> transform, float duration,
                                                   NuvroEngine::Vector3 strength, int vibrato = 10,
                                                   float randomness = 90, uint32_t seed = 0);
}
