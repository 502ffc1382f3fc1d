/*
 * Builds tweens that read and write a script transform through its own properties and runs them on
 * the TweenHost manager. VectorTween serves the whole-vector properties from a getter and setter
 * pair, and the rotations add their turning mode on top; MoveAxis, the punch and the shakes bring
 * their own accessors. Each path ends in Bind, which ties the tween to the transform. A null or
 * destroyed transform gives a null tween, so a caller who chains settings on the result must know
 * the transform is alive.
 */
#include "Game/Toolkits/Tween/TweenShortcuts.h"

#include "Game/Toolkits/Tween/TweenHost.h"

namespace Tweening
{
namespace
{
// The tween library has a vector type of its own, so values are copied by component on the way in
// and back in FromTween.
Tween::Vector3 ToTween(const NuvroEngine::Vector3& v)
{
    return {v.x, v.y, v.z};
}

NuvroEngine::Vector3 FromTween(const Tween::Vector3& v)
{
    return NuvroEngine::Vector3{v.x, v.y, v.z};
}

// Returns a reference into the caller's vector, so it can be read or assigned and must not outlive
// that vector. A value other than kX or kY selects z.
float& Coordinate(NuvroEngine::Vector3& v, Axis axis)
{
    return axis == Axis::kX ? v.x : axis == Axis::kY ? v.y : v.z;
}

// Binds a tween to its transform: the target key and the liveness test. The wrapper
// reads as null once the engine destroyed its transform.
template <typename T>
T Bind(T tween, const Ref<NuvroEngine::Transform>& transform)
{
    // A null tween passes through untouched. The liveness test captures the Ref by value, which
    // keeps the script wrapper in memory as long as the tween holds the test; the accessors rely
    // on this, since they capture only a bare pointer.
    if (tween)
        tween->SetTarget(transform.Get()).SetTargetAlive([transform] { return transform != nullptr; });
    return tween;
}

Vector3Tween VectorTween(const Ref<NuvroEngine::Transform>& transform, NuvroEngine::Vector3 (NuvroEngine::Transform::*get)(),
                         void (NuvroEngine::Transform::*set)(NuvroEngine::Vector3), NuvroEngine::Vector3 end,
                         float duration)
{
    // Also true for a wrapper whose engine transform was destroyed, so no tween is started on a
    // dead object.
    if (transform == nullptr)
        return nullptr;
    NuvroEngine::Transform* raw = transform.Get();
    // The member pointers choose the property, so one function serves position, scale and angles
    // in either space. They are called anew on each read and write; nothing of the transform is
    // cached here.
    return Bind(TweenHost::Manager().To<Tween::Vector3>([raw, get] { return ToTween((raw->*get)()); },
                                                        [raw, set](Tween::Vector3 v) { (raw->*set)(FromTween(v)); },
                                                        ToTween(end), duration),
                transform);
}
}

Vector3Tween Move(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration)
{
    return VectorTween(transform, &NuvroEngine::Transform::position, &NuvroEngine::Transform::set_position, end,
                       duration);
}

Vector3Tween LocalMove(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration)
{
    return VectorTween(transform, &NuvroEngine::Transform::localPosition, &NuvroEngine::Transform::set_localPosition,
                       end, duration);
}

Vector3Tween Scale(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration)
{
    return VectorTween(transform, &NuvroEngine::Transform::localScale, &NuvroEngine::Transform::set_localScale, end,
                       duration);
}

Vector3Tween Scale(Ref<NuvroEngine::Transform> transform, float end, float duration)
{
    // A single number sets all three axes: 3 becomes {3, 3, 3}, so an uneven scale ends even.
    return Scale(transform, NuvroEngine::Vector3{end, end, end}, duration);
}

namespace
{
Vector3Tween RotationTween(const Ref<NuvroEngine::Transform>& transform, bool local, NuvroEngine::Vector3 end,
                           float duration, RotateMode mode)
{
    // The tween runs on Euler angles in degrees, not on quaternions; local chooses which pair of
    // angle properties it reads and writes.
    Vector3Tween tween =
        local ? VectorTween(transform, &NuvroEngine::Transform::localEulerAngles,
                            &NuvroEngine::Transform::set_localEulerAngles, end, duration)
              : VectorTween(transform, &NuvroEngine::Transform::eulerAngles, &NuvroEngine::Transform::set_eulerAngles,
                            end, duration);
    // From 350 to 10 the shortest mode turns 20 degrees forward, while the other runs through the
    // numbers, 340 degrees back. The mode is set here, before the tween is returned and stepped.
    if (tween)
        tween->SetShortestAngles(mode == RotateMode::kShortest);
    return tween;
}
}

Vector3Tween Rotate(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration, RotateMode mode)
{
    return RotationTween(transform, false, end, duration, mode);
}

Vector3Tween LocalRotate(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 end, float duration,
                         RotateMode mode)
{
    return RotationTween(transform, true, end, duration, mode);
}

std::shared_ptr<Tween::PunchTweener> PunchScale(Ref<NuvroEngine::Transform> transform, NuvroEngine::Vector3 punch,
                                                float duration, int vibrato, float elasticity)
{
    if (transform == nullptr)
        return nullptr;
    NuvroEngine::Transform* raw = transform.Get();
    // The punch is an offset on the scale the transform has, not an end value: scale 2 with punch
    // 1 swings up to 3 and comes back to 2.
    return Bind(TweenHost::Manager().Punch([raw] { return ToTween(raw->localScale()); },
                                           [raw](Tween::Vector3 v) { raw->set_localScale(FromTween(v)); },
                                           ToTween(punch), duration, vibrato, elasticity),
                transform);
}

FloatTween MoveAxis(Ref<NuvroEngine::Transform> transform, Axis axis, float end, float duration, bool local)
{
    if (transform == nullptr)
        return nullptr;
    NuvroEngine::Transform* raw = transform.Get();
    // World or local is fixed when the tween is made; both accessors carry their own copy of the
    // choice.
    auto get = [raw, local] { return local ? raw->localPosition() : raw->position(); };
    auto set = [raw, local](NuvroEngine::Vector3 v) { local ? raw->set_localPosition(v) : raw->set_position(v); };
    return Bind(TweenHost::Manager().To<float>(
                    [get, axis] {
                        // The position comes back by value, so it needs a variable for Coordinate
                        // to refer into.
                        NuvroEngine::Vector3 v = get();
                        return Coordinate(v, axis);
                    },
                    [get, set, axis](float value) {
                        // The whole position is read again at each write and only one coordinate
                        // replaced: with (5, 2, 3) and y at 1 it writes (5, 1, 3). Tweens on
                        // different axes can therefore run together, whereas a position stored at
                        // the start would undo each other's moves.
                        NuvroEngine::Vector3 v = get();
                        Coordinate(v, axis) = value;
                        set(v);
                    },
                    end, duration),
                transform);
}

std::shared_ptr<Tween::ShakeTweener> ShakePosition(Ref<NuvroEngine::Transform> transform, float duration,
                                                   NuvroEngine::Vector3 strength, int vibrato, float randomness,
                                                   uint32_t seed)
{
    if (transform == nullptr)
        return nullptr;
    NuvroEngine::Transform* raw = transform.Get();
    // A shake takes no end value, only a strength for each axis. It works on the local position,
    // so a parent can move meanwhile without being disturbed.
    return Bind(TweenHost::Manager().Shake([raw] { return ToTween(raw->localPosition()); },
                                           [raw](Tween::Vector3 v) { raw->set_localPosition(FromTween(v)); },
                                           duration, ToTween(strength), vibrato, randomness, seed),
                transform);
}

std::shared_ptr<Tween::ShakeTweener> ShakeRotation(Ref<NuvroEngine::Transform> transform, float duration,
                                                   NuvroEngine::Vector3 strength, int vibrato, float randomness,
                                                   uint32_t seed)
{
    if (transform == nullptr)
        return nullptr;
    NuvroEngine::Transform* raw = transform.Get();
    // The same as the position shake but on the local Euler angles, so the strength is in degrees
    // per axis.
    return Bind(TweenHost::Manager().Shake([raw] { return ToTween(raw->localEulerAngles()); },
                                           [raw](Tween::Vector3 v) { raw->set_localEulerAngles(FromTween(v)); },
                                           duration, ToTween(strength), vibrato, randomness, seed),
                transform);
}
}
