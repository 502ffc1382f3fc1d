#pragma once
// The core module's value types that scripts keep inline in their fields and that the
// engine serializes member by member: vectors, quaternions, colours, rectangles,
// bounds, matrices, layer masks and property names. Each holds exactly its members in
// this order and width. The vectors' arithmetic is in Vectors.cpp: component-wise
// except where a member says otherwise, allocation-free.

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;
struct Vector3;

struct Vector2
{
    float x;
    float y;

    // 0 is x, 1 is y; any other index raises IndexOutOfRangeException (nothing written).
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float newX, float newY);
    static Vector2 Scale(Vector2 a, Vector2 b);
    static float Dot(Vector2 a, Vector2 b);
    float magnitude() const;
    float sqrMagnitude() const;
    static float Distance(Vector2 a, Vector2 b);
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    // Divided by the magnitude above 0.00001, else zero.
    void Normalize();
    Vector2 normalized() const;
    // In degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    static Vector2 FromVector3(Vector3 v);
    Vector3 ToVector3() const;
    // Exact per component, NaN equal to NaN and 0 to -0 (unlike ==).
    bool Equals(Vector2 other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;
    static Vector2 zero() { return {0.0f, 0.0f}; }
    static Vector2 one() { return {1.0f, 1.0f}; }
    static Vector2 up() { return {0.0f, 1.0f}; }
    static Vector2 right() { return {1.0f, 0.0f}; }
};
inline Vector2 operator+(Vector2 a, Vector2 b);
inline Vector2 operator-(Vector2 a, Vector2 b);
inline Vector2 operator*(Vector2 a, Vector2 b);
inline Vector2 operator/(Vector2 a, Vector2 b);
inline Vector2 operator-(Vector2 a);
inline Vector2 operator*(Vector2 a, float d);
inline Vector2 operator*(float d, Vector2 a);
inline Vector2 operator/(Vector2 a, float d);
// Equal when the squared distance is below 9.99999944e-11.
inline bool operator==(Vector2 lhs, Vector2 rhs);
inline bool operator!=(Vector2 lhs, Vector2 rhs)
{
    return !(lhs == rhs);
}

struct Vector3
{
    float x;
    float y;
    float z;

    // 0 x, 1 y, 2 z; any other index raises IndexOutOfRangeException (nothing written).
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float newX, float newY, float newZ);
    // The three calls computed by the engine; Slerp clamps t to 0..1 there.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static void OrthoNormalize(Vector3* normal, Vector3* tangent);
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    // t clamped to 0..1 first.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // A critically damped spring that never passes the target.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime);
    static Vector3 Scale(Vector3 a, Vector3 b);
    void Scale(Vector3 scale);
    static Vector3 Cross(Vector3 lhs, Vector3 rhs);
    static float Dot(Vector3 lhs, Vector3 rhs);
    static Vector3 Normalize(Vector3 value);
    void Normalize();
    Vector3 normalized() const;
    static float Angle(Vector3 from, Vector3 to);
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
    static float Magnitude(Vector3 vector);
    float magnitude() const;
    static float SqrMagnitude(Vector3 vector);
    float sqrMagnitude() const;
    static Vector3 Min(Vector3 lhs, Vector3 rhs);
    static Vector3 Max(Vector3 lhs, Vector3 rhs);
    bool Equals(Vector3 other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;
    static Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
};
inline Vector3 operator+(Vector3 a, Vector3 b);
inline Vector3 operator-(Vector3 a, Vector3 b);
inline Vector3 operator-(Vector3 a);
inline Vector3 operator*(Vector3 a, float d);
inline Vector3 operator*(float d, Vector3 a);
inline Vector3 operator/(Vector3 a, float d);
inline bool operator==(Vector3 lhs, Vector3 rhs);
inline bool operator!=(Vector3 lhs, Vector3 rhs)
{
    return !(lhs == rhs);
}

struct Vector4
{
    float x;
    float y;
    float z;
    float w;

    // 0..3 are x, y, z, w; any other index raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static float Dot(Vector4 a, Vector4 b);
    static float Magnitude(Vector4 a);
    float magnitude() const;
    static float SqrMagnitude(Vector4 a);
    float sqrMagnitude() const;
    static Vector4 Normalize(Vector4 a);
    void Normalize();
    static Vector4 FromVector3(Vector3 v);
    static Vector4 FromVector2(Vector2 v);
    Vector3 ToVector3() const;
    bool Equals(Vector4 other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;
    static Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
};
inline Vector4 operator+(Vector4 a, Vector4 b);
inline Vector4 operator-(Vector4 a, Vector4 b);
inline Vector4 operator*(Vector4 a, float d);
inline Vector4 operator/(Vector4 a, float d);
inline bool operator==(Vector4 lhs, Vector4 rhs);
inline bool operator!=(Vector4 lhs, Vector4 rhs)
{
    return !(lhs == rhs);
}
struct Vector2Int
{
    int32_t x;
    int32_t y;
};
struct Vector3Int
{
    int32_t x;
    int32_t y;
    int32_t z;

    bool Equals(Vector3Int other) const { return x == other.x && y == other.y && z == other.z; }
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;
};
inline bool operator==(Vector3Int lhs, Vector3Int rhs)
{
    return lhs.Equals(rhs);
}
// A rotation; no operation normalises its input unless it says so.
struct Quaternion
{
    float x;
    float y;
    float z;
    float w;

    static Quaternion identity() { return Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }
    // rhs is applied first.
    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs);
    static Vector3 op_Multiply(Quaternion rotation, Vector3 point);
    static float Dot(Quaternion a, Quaternion b);
    // The same rotation only when the dot product is above 0.999999: q and -q differ.
    static bool op_Equality(Quaternion a, Quaternion b);
    static bool op_Inequality(Quaternion a, Quaternion b);
    // Degrees; 0 for rotations the equality takes as the same, and for q and -q.
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    // Degrees wrapped into [-0.005729578, 359.99426].
    Vector3 eulerAngles() const;
    void set_eulerAngles(Vector3 value);
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // The conjugate: the inverse of a unit quaternion.
    static Quaternion Inverse(Quaternion rotation);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Vector3 WrapEulerDegrees(Vector3 euler);
    // Component by component; NaN equals NaN and +0 equals -0.
    bool Equals(Quaternion other) const;
    bool Equals(Ref<ScriptRuntime::Object> other) const;
    int32_t GetHashCode() const;
    Ref<System::String> ToString() const;
};

// The product and the rotation of a point run in every frame's script code: inline.
inline Quaternion Quaternion::op_Multiply(Quaternion lhs, Quaternion rhs)
{
    return Quaternion{((lhs.w * rhs.x + lhs.x * rhs.w) + lhs.y * rhs.z) - lhs.z * rhs.y,
                      ((lhs.w * rhs.y + lhs.y * rhs.w) + lhs.z * rhs.x) - lhs.x * rhs.z,
                      ((lhs.w * rhs.z + lhs.z * rhs.w) + lhs.x * rhs.y) - lhs.y * rhs.x,
                      ((lhs.w * rhs.w - lhs.x * rhs.x) - lhs.y * rhs.y) - lhs.z * rhs.z};
}

inline Vector3 Quaternion::op_Multiply(Quaternion rotation, Vector3 point)
{
    const float x2 = rotation.x + rotation.x;
    const float y2 = rotation.y + rotation.y;
    const float z2 = rotation.z + rotation.z;
    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.x * y2;
    const float xz = rotation.x * z2;
    const float yz = rotation.y * z2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;
    return Vector3{((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y) + (xz + wy) * point.z,
                   ((xy + wz) * point.x + (1.0f - (xx + zz)) * point.y) + (yz - wx) * point.z,
                   ((xz - wy) * point.x + (yz + wx) * point.y) + (1.0f - (xx + yy)) * point.z};
}

// Four float channels without a range: they may be negative, above 1 or NaN.
struct Color
{
    float r;
    float g;
    float b;
    float a;

    static Color New(float r, float g, float b) { return Color{r, g, b, 1.0f}; }
    static Color red() { return Color{1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color green() { return Color{0.0f, 1.0f, 0.0f, 1.0f}; }
    static Color blue() { return Color{0.0f, 0.0f, 1.0f, 1.0f}; }
    static Color white() { return Color{1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color black() { return Color{0.0f, 0.0f, 0.0f, 1.0f}; }
    static Color yellow();
    static Color cyan() { return Color{0.0f, 1.0f, 1.0f, 1.0f}; }
    static Color magenta() { return Color{1.0f, 0.0f, 1.0f, 1.0f}; }
    static Color gray() { return Color{0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color grey() { return gray(); }
    static Color clear() { return Color{0.0f, 0.0f, 0.0f, 0.0f}; }

    static Color op_Addition(Color a, Color b);
    static Color op_Subtraction(Color a, Color b);
    static Color op_Multiply(Color a, Color b);
    static Color op_Multiply(Color a, float b);
    static Color op_Division(Color a, float b);
    // Approximate: the squared distance of the two as 4-vectors below 9.99999944e-11.
    static bool op_Equality(Color lhs, Color rhs);
    static bool op_Inequality(Color lhs, Color rhs);
    static Vector4 op_Implicit(Color c) { return Vector4{c.r, c.g, c.b, c.a}; }
    // t clamped to [0, 1].
    static Color Lerp(Color a, Color b, float t);
    // r, g and b through the gamma transforms; alpha unchanged.
    Color linear() const;
    Color gamma() const;
    // The largest of r, g and b.
    float maxComponent() const;
    static void RGBToHSV(Color rgb, float* h, float* s, float* v);
    static void RGBToHSVHelper(float offset, float dominantColor, float colorOne, float colorTwo, float* h, float* s, float* v);
    static Color HSVToRGB(float h, float s, float v);
    static Color HSVToRGB(float h, float s, float v, bool hdr);
    // Channel by channel; NaN equals NaN and +0 equals -0.
    bool Equals(Color other) const;
    bool Equals(Ref<ScriptRuntime::Object> other) const;
    int32_t GetHashCode() const;
    Ref<System::String> ToString() const;
};
struct Color32
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    // Each channel clamped to [0, 1], times 255, truncated (NaN gives 0).
    static Color32 op_Implicit(Color c);
    // Each byte over 255.
    static Color op_Implicit(Color32 c);
    Ref<System::String> ToString() const;
};
// Width and height may be negative; only the operations that say so put them in order.
struct Rect
{
    float x;
    float y;
    float width;
    float height;

    static Rect zero() { return Rect{0.0f, 0.0f, 0.0f, 0.0f}; }
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return Rect{xmin, ymin, xmax - xmin, ymax - ymin}; }
    void Set(float newX, float newY, float newWidth, float newHeight);
    Vector2 position() const { return Vector2{x, y}; }
    Vector2 center() const { return Vector2{x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return Vector2{x, y}; }
    Vector2 max() const { return Vector2{width + x, height + y}; }
    Vector2 size() const { return Vector2{width, height}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return width + x; }
    float yMax() const { return height + y; }
    // The far edge stays where it was.
    void set_xMin(float value);
    void set_yMin(float value);
    void set_xMax(float value) { width = value - x; }
    void set_yMax(float value) { height = value - y; }
    // Half-open: the left and bottom edges are inside, the right and top ones not.
    bool Contains(Vector2 point) const;
    bool Contains(Vector3 point) const;
    // Strict: rectangles that only touch do not overlap.
    bool Overlaps(Rect other) const;
    bool Overlaps(Rect other, bool allowInverse) const;
    static Rect OrderMinMax(Rect rect);
    static bool op_Equality(Rect lhs, Rect rhs);
    static bool op_Inequality(Rect lhs, Rect rhs) { return !op_Equality(lhs, rhs); }
    bool Equals(Rect other) const;
    bool Equals(Ref<ScriptRuntime::Object> other) const;
    int32_t GetHashCode() const;
    Ref<System::String> ToString() const;
};
struct RectInt
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
// An origin and a unit direction: the constructor and the setter normalise it.
struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;

    static Ray New(Vector3 origin, Vector3 direction) { return Ray{origin, Vector3::Normalize(direction)}; }
    Vector3 origin() const { return m_Origin; }
    void set_origin(Vector3 value) { m_Origin = value; }
    Vector3 direction() const { return m_Direction; }
    void set_direction(Vector3 value) { m_Direction = Vector3::Normalize(value); }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    Ref<System::String> ToString() const;
};
// A start and a length; the end wraps in 32 bits.
struct IntSpan
{
    int32_t start;
    int32_t length;

    int32_t end() const;
};
// A box by its centre and half its size; the borders belong to it.
struct Bounds
{
    Vector3 center;
    Vector3 extents;

    static Bounds New(Vector3 center, Vector3 size);
    Vector3 size() const;
    void set_size(Vector3 value);
    Vector3 min() const;
    Vector3 max() const;
    // A min above max gives negative extents: such a box contains nothing.
    void SetMinMax(Vector3 min, Vector3 max);
    void Encapsulate(Vector3 point);
    void Encapsulate(Bounds other);
    bool Contains(Vector3 point) const;
    // The distance to where the ray enters, negative from inside; unwritten on a miss.
    static bool IntersectRayAABB(Ray ray, Bounds bounds, float* distance);
    bool IntersectRay(Ray ray, float* distance) const;
    bool IntersectRay(Ray ray) const;
    // Exact, NaN equal to NaN.
    bool Equals(Bounds other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    // Approximate, as the vectors' ==.
    static bool op_Equality(Bounds lhs, Bounds rhs);
    static bool op_Inequality(Bounds lhs, Bounds rhs);
};
struct BoundsInt
{
    Vector3Int position;
    Vector3Int size;
};
// Column by column: the element of row r and column c is e[r + 4c].
struct Matrix4x4
{
    float e[16];

    static Matrix4x4 FromColumns(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);
    static Matrix4x4 zero();
    static Matrix4x4 identity();
    float get_Item(int32_t index) const;
    float get_Item(int32_t row, int32_t column) const;
    // Indices outside 0-15, and rows or columns outside 0-3, raise IndexOutOfRangeException.
    void set_Item(int32_t index, float value);
    void set_Item(int32_t row, int32_t column, float value);
    Vector4 GetColumn(int32_t index) const;
    static Vector4 op_Multiply(Matrix4x4 lhs, Vector4 vector);
    // lhs x rhs: each result column sums lhs's columns weighted by rhs's column, in
    // column order, without fused multiply-adds.
    static Matrix4x4 op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs);
    Vector3 MultiplyPoint(Vector3 point) const;
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    Vector3 MultiplyVector(Vector3 vector) const;
    // The rotation is used as it is, without normalising.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // Column lengths; x negated when the 3x3 part mirrors.
    static Vector3 GetLossyScale(Matrix4x4 matrix);
    Vector3 lossyScale() const { return GetLossyScale(*this); }
    // Approximate, column by column as 4-vectors.
    static bool op_Equality(Matrix4x4 lhs, Matrix4x4 rhs);
    static bool op_Inequality(Matrix4x4 lhs, Matrix4x4 rhs);
    // Exact, NaN equal to NaN.
    bool Equals(Matrix4x4 other) const;
    bool Equals(Ref<ScriptRuntime::Object> other) const;
    int32_t GetHashCode() const;
    Ref<System::String> ToString() const;
};
// A bit set of layers: bit n stands for layer n (0 to 31). The name lookups are the
// engine's (LayerMask.cpp).
struct LayerMask
{
    int32_t mask;

    static int32_t op_Implicit(LayerMask value) { return value.mask; }
    static LayerMask op_Implicit(int32_t value) { return LayerMask{value}; }
    // The layer's name; an empty text, with the engine's error, outside 0 to 31.
    static Ref<System::String> LayerToName(int32_t layer);
    // -1 for a name no layer has.
    static int32_t NameToLayer(Ref<System::String> layerName);
    // The bits of the named layers; unknown names are skipped, null raises
    // ArgumentNullException "layerNames".
    static int32_t GetMask(Ref<ScriptRuntime::Array<Ref<System::String>>> layerNames);
};
// A text reduced to a 32-bit identifier (0 for null and for the empty text).
struct PropertyName
{
    int32_t id;

    static PropertyName New(Ref<System::String> name);
    static PropertyName New(PropertyName other) { return other; }
    static PropertyName New(int32_t value) { return PropertyName{value}; }
    static PropertyName op_Implicit(Ref<System::String> name) { return New(std::move(name)); }
    static PropertyName op_Implicit(int32_t value) { return New(value); }
    static bool op_Equality(PropertyName lhs, PropertyName rhs) { return lhs.id == rhs.id; }
    static bool op_Inequality(PropertyName lhs, PropertyName rhs) { return lhs.id != rhs.id; }
    bool Equals(PropertyName other) const { return id == other.id; }
    // Only a boxed PropertyName can be equal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const { return id; }
    Ref<System::String> ToString() const;
};
class PropertyNameUtils : public ScriptRuntime::Object
{
public:
    static PropertyName PropertyNameFromString(Ref<System::String> name);
};
} // namespace NuvroEngine

#include "ScriptApi/CoreModule/VectorMath.h"
