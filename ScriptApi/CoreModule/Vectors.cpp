// The vectors' members that are not inline (VectorMath.h holds the others). The order of the float operations is the one each member
// states, so results agree to the last bit wherever the same member runs.

#include <bit>
#include <cmath>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/Vector3Calls.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

// The engine takes each vector by the address of its three floats.
ScriptCall<Vector3Calls::Slerp_Injected> s_Slerp;
// Both arguments are rewritten in place; the other two calls write to a separate result.
ScriptCall<Vector3Calls::OrthoNormalize2> s_OrthoNormalize;
ScriptCall<Vector3Calls::RotateTowards_Injected> s_RotateTowards;

// Compared with the product of two lengths, not with a single length.
constexpr float kAngleThreshold = 1e-15f;
constexpr float kRadiansToDegrees = 57.29578f;

// Being noreturn, it lets the indexers end in a default case without returning a value, so it must
// always throw.
[[noreturn]] void RaiseBadIndex(const char* type)
{
    ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", std::string("Invalid ") + type + " index!");
}

// A float's hash is its bit pattern, 0 for either zero.
int32_t FloatHash(float value)
{
    return value == 0.0f ? 0 : std::bit_cast<int32_t>(value);
}

// Shifts as unsigned, so bits pushed out at the top are dropped whatever the sign. The hash of
// 1.0f, 0x3F800000, shifted by 2 becomes 0xFE000000.
int32_t ShiftLeft(int32_t value, int bits)
{
    return int32_t(uint32_t(value) << bits);
}

// The script runtime's float equality: NaN equals NaN, 0 equals -0.
bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Null answers false, and the class must match exactly: a derived or merely similar type is not
// accepted.
bool IsBoxedOf(ScriptRuntime::Object* other, ScriptRuntime::Class* klass)
{
    return other != nullptr && ScriptRuntime::GetObjectClass(other) == klass;
}

// Reads the box's contents with no type check, so callers test IsBoxedOf first. The reference
// points into the box and is valid only as long as the box is.
template<typename T>
const T& Unboxed(ScriptRuntime::Object* boxed)
{
    return *static_cast<const T*>(ScriptRuntime::Unbox(boxed));
}

// Each value is boxed as its own type, so floats and integers share this one path. The fold over
// the comma operator runs left to right, which is what makes argument n land in placeholder {n}.
template<typename... Values>
ScriptRuntime::Ref<System::String> FormatComponents(const char* format, Values... values)
{
    auto arguments = ScriptRuntime::NewArray<ScriptRuntime::Ref<ScriptRuntime::Object>>(int32_t(sizeof...(Values)));
    int32_t index = 0;
    ((( *arguments)[index++] = ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<Values>(), &values))), ...);
    return NuvroString::Format(System::String::New(format), arguments);
}
} // namespace

// Vector2
float Vector2::get_Item(int32_t index) const
{
    switch (index)
    {
        case 0:
            return x;
        case 1:
            return y;
        default:
            RaiseBadIndex("Vector2");
    }
}

// The component is written only after the index has matched, so a bad index raises and leaves the
// vector as it was.
void Vector2::set_Item(int32_t index, float value)
{
    switch (index)
    {
        case 0:
            x = value;
            break;
        case 1:
            y = value;
            break;
        default:
            RaiseBadIndex("Vector2");
    }
}

void Vector2::Set(float newX, float newY)
{
    x = newX;
    y = newY;
}






Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta)
{
    const Vector2 d = target - current;
    const float distance = d.magnitude();
    // Without the zero test, a negative step from a point already at the target would divide zero
    // by zero.
    if (distance <= maxDistanceDelta || distance == 0.0f)
        return target;
    return current + d / distance * maxDistanceDelta;
}

void Vector2::Normalize()
{
    const float m = magnitude();
    // Strictly greater, the same rule as Vector3 and Vector4, so that a short vector becomes zero
    // in all three.
    if (m > VectorLimits::kNormalizeThreshold)
        *this = *this / m;
    else
        *this = zero();
}

Vector2 Vector2::normalized() const
{
    // Works on a copy, because this form must leave the vector itself unchanged.
    Vector2 copy = *this;
    copy.Normalize();
    return copy;
}

float Vector2::Angle(Vector2 from, Vector2 to)
{
    // One root of the product gives the product of both lengths. For (1, 0) and (0, 2) that is
    // sqrt(1 * 4) = 2, the dot product is 0 and the angle 90 degrees.
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    // A zero vector has no direction, so the angle is reported as 0 rather than dividing by zero.
    if (denominator < kAngleThreshold)
        return 0.0f;
    // Rounding can push the quotient of parallel vectors just past 1 or -1, where acos would
    // return NaN.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kRadiansToDegrees;
}

Vector2 Vector2::FromVector3(Vector3 v)
{
    return {v.x, v.y};
}

Vector3 Vector2::ToVector3() const
{
    return {x, y, 0.0f};
}

bool Vector2::Equals(Vector2 other) const
{
    // Exact, unlike operator==: a difference in the last bit counts, and NaN matches NaN.
    // GetHashCode pairs with this comparison, not with the tolerant one.
    return SameFloat(x, other.x) && SameFloat(y, other.y);
}

bool Vector2::Equals(ScriptRuntime::Object* other) const
{
    // The order matters: the type test must fail first, or a null or foreign object would be
    // unboxed. The second part picks the by-value overload, so it does not recurse.
    return IsBoxedOf(other, ScriptRuntime::ClassOf<Vector2>()) && Equals(Unboxed<Vector2>(other));
}

int32_t Vector2::GetHashCode() const
{
    // The shift makes the order of the components count: (1, 2) hashes to 0x3F800000 and (2, 1) to
    // 0xBE000000.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2);
}

ScriptRuntime::Ref<System::String> Vector2::ToString() const
{
    return FormatComponents("({0}, {1})", x, y);
}


// Vector3
float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            RaiseBadIndex("Vector3");
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
        case 0:
            x = value;
            break;
        case 1:
            y = value;
            break;
        case 2:
            z = value;
            break;
        default:
            RaiseBadIndex("Vector3");
    }
}

void Vector3::Set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    Vector3 result;
    // The result is filled by the engine through the last pointer; t is passed on without
    // clamping.
    s_Slerp(&a.x, &b.x, t, &result.x);
    return result;
}

void Vector3::OrthoNormalize(Vector3* normal, Vector3* tangent)
{
    // Both pointers are dereferenced here, so neither may be null.
    s_OrthoNormalize(&normal->x, &tangent->x);
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    Vector3 result;
    s_RotateTowards(&current.x, &target.x, maxRadiansDelta, maxMagnitudeDelta, &result.x);
    return result;
}




// Supplies the current frame's delta time and no speed limit. The full overload raises the smooth
// time to at least 0.0001, so infinity is never multiplied by zero. The caller keeps the velocity
// between calls, since each step continues from it.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, Time::deltaTime());
}


// Changes this vector in place, while the static overload of the same name returns the product.
void Vector3::Scale(Vector3 scale)
{
    x *= scale.x;
    y *= scale.y;
    z *= scale.z;
}






float Vector3::Angle(Vector3 from, Vector3 to)
{
    // The root is taken once, over the product of the squared lengths.
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kAngleThreshold)
        return 0.0f;
    // Keeps a quotient that rounding took outside the range acceptable to acos.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kRadiansToDegrees;
}







Vector3 Vector3::Min(Vector3 lhs, Vector3 rhs)
{
    // Taken per component, so the result can be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
    // 0).
    return {Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z)};
}

Vector3 Vector3::Max(Vector3 lhs, Vector3 rhs)
{
    return {Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z)};
}

bool Vector3::Equals(Vector3 other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z);
}

bool Vector3::Equals(ScriptRuntime::Object* other) const
{
    return IsBoxedOf(other, ScriptRuntime::ClassOf<Vector3>()) && Equals(Unboxed<Vector3>(other));
}

int32_t Vector3::GetHashCode() const
{
    // The right shift works on a signed value and copies the sign bit downwards, so an unsigned
    // shift would change the hash of every vector with a negative z.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2);
}

ScriptRuntime::Ref<System::String> Vector3::ToString() const
{
    return FormatComponents("({0}, {1}, {2})", x, y, z);
}


// Vector4
float Vector4::get_Item(int32_t index) const
{
    switch (index)
    {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            RaiseBadIndex("Vector4");
    }
}

void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
        case 0:
            x = value;
            break;
        case 1:
            y = value;
            break;
        case 2:
            z = value;
            break;
        case 3:
            w = value;
            break;
        default:
            RaiseBadIndex("Vector4");
    }
}






Vector4 Vector4::Normalize(Vector4 a)
{
    const float m = Magnitude(a);
    // The length includes w, so w is scaled with the rest and affects whether the vector passes
    // the threshold.
    return m > VectorLimits::kNormalizeThreshold ? a / m : zero();
}

void Vector4::Normalize()
{
    *this = Normalize(*this);
}

Vector4 Vector4::FromVector3(Vector3 v)
{
    return {v.x, v.y, v.z, 0.0f};
}

Vector4 Vector4::FromVector2(Vector2 v)
{
    return {v.x, v.y, 0.0f, 0.0f};
}

Vector3 Vector4::ToVector3() const
{
    // Drops w without dividing by it.
    return {x, y, z};
}

bool Vector4::Equals(Vector4 other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z) && SameFloat(w, other.w);
}

bool Vector4::Equals(ScriptRuntime::Object* other) const
{
    return IsBoxedOf(other, ScriptRuntime::ClassOf<Vector4>()) && Equals(Unboxed<Vector4>(other));
}

int32_t Vector4::GetHashCode() const
{
    // Extends the Vector3 mix, with w shifted by 1 to keep its bits apart from those of z.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

ScriptRuntime::Ref<System::String> Vector4::ToString() const
{
    return FormatComponents("({0}, {1}, {2}, {3})", x, y, z, w);
}


// Vector3Int
bool Vector3Int::Equals(ScriptRuntime::Object* other) const
{
    return IsBoxedOf(other, ScriptRuntime::ClassOf<Vector3Int>()) && Equals(Unboxed<Vector3Int>(other));
}

int32_t Vector3Int::GetHashCode() const
{
    // The integers are hashed directly, without FloatHash. For (1, 2, 3) the terms are 1, 32, 0, 0
    // and 0x30000000, which combine to 0x30000021.
    return x ^ ShiftLeft(y, 4) ^ (y >> 28) ^ (z >> 4) ^ ShiftLeft(z, 28);
}

ScriptRuntime::Ref<System::String> Vector3Int::ToString() const
{
    return FormatComponents("({0}, {1}, {2})", x, y, z);
}
} // namespace NuvroEngine
