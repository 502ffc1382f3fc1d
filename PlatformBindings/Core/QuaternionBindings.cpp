// The rotation arithmetic behind the script quaternion: the engine's quaternion routines
// with the clamps, thresholds and fallbacks scripts rely on.

#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/RotationOrder.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/QuaternionCalls.h"

namespace QuaternionScripting
{
namespace
{
// Limits t to 0..1. A NaN fails both comparisons and is returned unchanged.
float ClampUnit(float t)
{
    if (t < 0.0f)
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}
} // namespace

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    // The leading :: selects the engine's global function; this namespace declares a Slerp with
    // the same parameters.
    return ::Slerp(a, b, ClampUnit(t));
}

Quaternionf SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t)
{
    return ::Slerp(a, b, t);
}

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    const float clamped = ClampUnit(t);
    // q and -q are the same rotation, so a negative dot product flips b to blend along the shorter
    // way. With a = (0, 0, 0, 1) and bIn = (0, 0, 0, -1), b equals a and the blend stays at a for
    // every finite t.
    const Quaternionf b = Dot(a, bIn) < 0.0f ? -bIn : bIn;
    const Quaternionf blend = a + (b - a) * clamped;
    const float length = Magnitude(blend);
    // Opposite inputs halfway give a zero blend, which has no direction to normalise.
    if (length == 0.0f)
        return Quaternionf::identity();
    // A straight blend of unit quaternions is shorter than 1 between its ends. Halfway from
    // identity to 90 degrees about z the length is about 0.924, and dividing by it gives 45
    // degrees.
    return Quaternionf(blend.x / length, blend.y / length, blend.z / length, blend.w / length);
}

Quaternionf FromEuler(const Vector3f& radians)
{
    // Must use the same order as ToEuler, or angles would not survive a round trip.
    return EulerToQuaternion(radians, kOrderZXY);
}

Vector3f ToEuler(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // Scripts may pass a quaternion of another length, so it is scaled to unit length before
    // conversion. Below 0.00001 the direction is unusable and identity stands in, which also
    // avoids dividing by zero.
    const Quaternionf unit = length < 0.00001f ? Quaternionf::identity() : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    return QuaternionToEuler(unit, kOrderZXY);
}

Quaternionf AngleAxis(float degrees, const Vector3f& axis)
{
    const float length = Magnitude(axis);
    // Written as a negated test so that a NaN length also takes the identity path, along with zero
    // and tiny axes.
    if (!(length > 0.000001f))
        return Quaternionf::identity();
    // Turns degrees into radians: 90 gives 0.25 * 2 * 3.1415927, about 1.5708. The axis need not
    // be unit length, as the next step divides it.
    const float radians = (degrees / 360.0f) * 2.0f * 3.1415927f;
    return AxisAngleToQuaternion(axis / length, radians);
}

Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up)
{
    const Quaternionf rotation = QuaternionLookRotation(forward, up);
    return Normalize(rotation);
}
} // namespace QuaternionScripting

namespace
{
// Script quaternions and vectors cross as their floats in field order, copied whole so
// that the four floats move as one block.
static_assert(sizeof(Quaternionf) == 4 * sizeof(float), "a quaternion is its four floats");

Quaternionf LoadQuaternion(const float* q)
{
    Quaternionf value;
    // Copying the bytes avoids reading the script's floats through a Quaternionf pointer; the size
    // assertion above keeps the copy at four floats.
    std::memcpy(&value, q, sizeof(value));
    return value;
}

void StoreQuaternion(const Quaternionf& q, float* out)
{
    std::memcpy(out, &q, sizeof(q));
}

Vector3f LoadVector3(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

void Quaternion_CUSTOM_Inverse_Injected(const float* rotation, float* out)
{
    // The conjugate equals the inverse for unit rotations; no division by the squared length takes
    // place, so the input's length carries over to the result.
    StoreQuaternion(Conjugate(LoadQuaternion(rotation)), out);
}

void Quaternion_CUSTOM_Slerp_Injected(const float* a, const float* b, float t, float* out)
{
    StoreQuaternion(QuaternionScripting::Slerp(LoadQuaternion(a), LoadQuaternion(b), t), out);
}

void Quaternion_CUSTOM_SlerpUnclamped_Injected(const float* a, const float* b, float t, float* out)
{
    StoreQuaternion(QuaternionScripting::SlerpUnclamped(LoadQuaternion(a), LoadQuaternion(b), t), out);
}

void Quaternion_CUSTOM_Lerp_Injected(const float* a, const float* b, float t, float* out)
{
    StoreQuaternion(QuaternionScripting::Lerp(LoadQuaternion(a), LoadQuaternion(b), t), out);
}

void Quaternion_CUSTOM_Internal_FromEulerRad_Injected(const float* euler, float* out)
{
    StoreQuaternion(QuaternionScripting::FromEuler(LoadVector3(euler)), out);
}

void Quaternion_CUSTOM_Internal_ToEulerRad_Injected(const float* rotation, float* out)
{
    const Vector3f euler = QuaternionScripting::ToEuler(LoadQuaternion(rotation));
    out[0] = euler.x;
    out[1] = euler.y;
    out[2] = euler.z;
}

void Quaternion_CUSTOM_AngleAxis_Injected(float angle, const float* axis, float* out)
{
    StoreQuaternion(QuaternionScripting::AngleAxis(angle, LoadVector3(axis)), out);
}

void Quaternion_CUSTOM_LookRotation_Injected(const float* forward, const float* up, float* out)
{
    StoreQuaternion(QuaternionScripting::LookRotation(LoadVector3(forward), LoadVector3(up)), out);
}
} // namespace

namespace
{

} // namespace

void RegisterQuaternionInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(QuaternionCalls, NUVRO_QUATERNION_CALLS);
}
