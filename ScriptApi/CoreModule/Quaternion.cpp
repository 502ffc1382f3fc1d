// The script quaternion: product, vector rotation, dot, equality, angle, Euler wrapping
// and RotateTowards here; inverse, interpolation, the Euler mapping both ways, axis-angle
// and look rotations through the engine's internal calls.

#include <algorithm>
#include <cmath>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/QuaternionCalls.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
ScriptCall<QuaternionCalls::Inverse_Injected> s_QuaternionInverse;
ScriptCall<QuaternionCalls::Slerp_Injected> s_QuaternionSlerp;
ScriptCall<QuaternionCalls::SlerpUnclamped_Injected> s_QuaternionSlerpUnclamped;
ScriptCall<QuaternionCalls::Lerp_Injected> s_QuaternionLerp;
ScriptCall<QuaternionCalls::Internal_ToEulerRad_Injected> s_QuaternionToEulerRad;
ScriptCall<QuaternionCalls::AngleAxis_Injected> s_QuaternionAngleAxis;
ScriptCall<QuaternionCalls::LookRotation_Injected> s_QuaternionLookRotation;

// For unit quaternions the dot product is the cosine of half the angle between them, so rotations
// less than about 0.16 degrees apart count as the same.
constexpr float kQuaternionSameDot = 0.999999f;
constexpr float kQuaternionRadToDeg = 57.29578f;
constexpr float kQuaternionDegToRad = 0.017453292f;

bool IsSameRotationByDot(float dot)
{
    return dot > kQuaternionSameDot;
}

Vector3 ScaledVector3(Vector3 v, float factor)
{
    return Vector3{v.x * factor, v.y * factor, v.z * factor};
}

// Serves the three interpolations, whose calls share one signature. The address of x stands for
// the whole quaternion, so the four floats must stay adjacent and in order.
Quaternion CallInterpolation(InternalCall<void(const float*, const float*, float, float*)>& call, Quaternion a, Quaternion b, float t)
{
    Quaternion result{};
    call(&a.x, &b.x, t, &result.x);
    return result;
}
} // namespace

float Quaternion::Dot(Quaternion a, Quaternion b)
{
    // The parentheses fix the order of the float additions; regrouping them can change the last
    // bits, and with them a comparison close to the threshold.
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

bool Quaternion::op_Equality(Quaternion a, Quaternion b)
{
    return IsSameRotationByDot(Dot(a, b));
}

bool Quaternion::op_Inequality(Quaternion a, Quaternion b)
{
    return !op_Equality(a, b);
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float dot = Dot(a, b);
    // Near-equal rotations give exactly 0, which RotateTowards tests for.
    if (IsSameRotationByDot(dot))
        return 0.0f;
    // The absolute value treats q and -q as the same turn, unlike op_Equality, and the cap at 1
    // keeps rounding from making acos return NaN. A dot of 0.7071 gives 0.7854 * 2 * 57.29578,
    // about 90 degrees.
    return std::acos(std::min(std::fabs(dot), 1.0f)) * 2.0f * kQuaternionRadToDeg;
}

Vector3 Quaternion::eulerAngles() const
{
    // The engine answers in radians; scaling comes before wrapping because the wrap limits are in
    // degrees.
    return WrapEulerDegrees(ScaledVector3(Internal_ToEulerRad(*this), kQuaternionRadToDeg));
}

void Quaternion::set_eulerAngles(Vector3 value)
{
    *this = Internal_FromEulerRad(ScaledVector3(value, kQuaternionDegToRad));
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion result{};
    s_QuaternionAngleAxis(angle, &axis.x, &result.x);
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result{};
    s_QuaternionLookRotation(&forward.x, &upwards.x, &result.x);
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward)
{
    // Uses the y axis as the upward direction.
    return LookRotation(forward, Vector3{0.0f, 1.0f, 0.0f});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    return CallInterpolation(s_QuaternionSlerp, a, b, t);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    return CallInterpolation(s_QuaternionSlerpUnclamped, a, b, t);
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    return CallInterpolation(s_QuaternionLerp, a, b, t);
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result{};
    s_QuaternionInverse(&rotation.x, &result.x);
    return result;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    // Returning here avoids a division by zero. It also covers near-equal rotations, which end
    // exactly on the target.
    if (angle == 0.0f)
        return to;
    // The share of the way to go is capped at 1, so the target is never passed: 30 of 90 degrees
    // gives t = 1/3, 120 of 90 gives 1. A negative step gives a negative t, which only the
    // unclamped interpolation takes as turning away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result{};
    s_QuaternionToEulerRad(&rotation.x, &result.x);
    return result;
}

Vector3 Quaternion::WrapEulerDegrees(Vector3 euler)
{
    // Just below zero stays negative, so that -0.005 degrees does not read as 359.995.
    const auto wrap = [](float angle) {
        // At most one full turn is added or taken: -90 becomes 270, but -400 becomes only -40.
        if (angle < -0.005729578f)
            return angle + 360.0f;
        // The upper limit mirrors the lower one, so an angle a hair under a full turn reads as
        // just below zero: 359.995 becomes about -0.005.
        if (angle > 359.99426f)
            return angle - 360.0f;
        return angle;
    };
    return Vector3{wrap(euler.x), wrap(euler.y), wrap(euler.z)};
}

bool Quaternion::Equals(Quaternion other) const
{
    // Follows the 4-vector's Equals on the components and not the dot product threshold, so this
    // and op_Equality can disagree on nearly equal rotations.
    return Vector4{x, y, z, w}.Equals(Vector4{other.x, other.y, other.z, other.w});
}

bool Quaternion::Equals(Ref<ScriptRuntime::Object> other) const
{
    // The class must match exactly before Unbox; a boxed 4-vector with the same numbers is not
    // equal.
    if (other.Get() == nullptr || ScriptRuntime::GetObjectClass(other.Get()) != ScriptRuntime::ClassOf<Quaternion>())
        return false;
    return Equals(*static_cast<const Quaternion*>(ScriptRuntime::Unbox(other.Get())));
}

int32_t Quaternion::GetHashCode() const
{
    // Built from the same 4-vector as Equals, so the two rest on the same components.
    return Vector4{x, y, z, w}.GetHashCode();
}

Ref<System::String> Quaternion::ToString() const
{
    // The same text as the 4-vector's.
    return Vector4{x, y, z, w}.ToString();
}
} // namespace NuvroEngine
