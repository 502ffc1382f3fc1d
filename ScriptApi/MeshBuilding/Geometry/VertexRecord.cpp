/*
 * Holds one vertex as eight channel values, each paired with a flag that says whether the vertex
 * has it, and does arithmetic on whole vertexes. The in-place operations work on all channels and
 * ignore the flags, and the operators apply them to a fresh copy so that their operands stay
 * unchanged. Average and Mix build a new record and consult the flags for normals, tangents and
 * the extra UV channels, so a vertex lacking one does not drag the result towards zero. A new
 * channel has to be added to each of these operations, to Copy and to Equals.
 */
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Color;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;

namespace
{
// One tolerance serves all channels in Equals, whether they hold positions, colors or UVs.
constexpr float kRecordDelta = 0.0001f;

// Turns a null record into the script runtime's null reference exception, where a plain
// dereference would be undefined behavior in C++.
VertexRecord& RecordOf(const ScriptRuntime::Ref<VertexRecord>& record)
{
    if (record.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *record.Get();
}

// Alpha is scaled along with the colors, and nothing is clamped to the 0 to 1 range.
Color Scaled(Color c, float s)
{
    return Color{c.r * s, c.g * s, c.b * s, c.a * s};
}
// Left unclamped because Average sums before it scales: two white records reach 2 in each
// component, and the factor 0.5 brings them back to 1.
Color Sum(Color a, Color b)
{
    return Color{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Divided by the length, or zero when the length is 0.00001 or less.
Vector4 Normalized4(Vector4 v)
{
    // All four components count towards the length: (0, 0, 3, 4) has length 5 and becomes (0, 0,
    // 0.6, 0.8).
    float length = NuvroEngine::Mathf::Sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    // Written as "greater than" so that a NaN length also fails the test and gives zero.
    if (length > 0.00001f)
        return v / length;
    return Vector4{0, 0, 0, 0};
}

// Weights the two values only when both sides have the channel. A value present on one side is
// returned whole: with weights 0.25 and 0.75, a normal found only in a stays a, not a quarter of
// it. The caller supplies the zero because V may be any of the vector types.
template<typename V>
V Blend(bool hasA, V a, bool hasB, V b, float v, float w, V zero)
{
    if (hasA && hasB)
        return a * v + b * w;
    if (hasA)
        return a;
    if (hasB)
        return b;
    return zero;
}
} // namespace

// Sets the presence flags and nothing else; a caller that passes true still has to fill in the
// channel values.
void VertexRecord::ctor(bool hasAll)
{
    hasPosition = hasColor = hasNormal = hasTangent = hasUV = hasUV2 = hasUVChannel2 = hasUVChannel3 = hasAll;
}

// The operators all start from this copy, so a channel left out here would be lost from their
// results. A null source raises before anything is allocated.
ScriptRuntime::Ref<VertexRecord> VertexRecord::Copy(const ScriptRuntime::Ref<VertexRecord>& other)
{
    VertexRecord& source = RecordOf(other);
    ScriptRuntime::Ref<VertexRecord> copy = New(false);
    VertexRecord& target = *copy.Get();
    target.position = source.position;
    target.color = source.color;
    target.normal = source.normal;
    target.tangent = source.tangent;
    target.uv = source.uv;
    target.uv2 = source.uv2;
    target.uvChannel2 = source.uvChannel2;
    target.uvChannel3 = source.uvChannel3;
    // These replace the false values given by New(false), so the copy has the same channels
    // present as its source.
    target.hasPosition = source.hasPosition;
    target.hasColor = source.hasColor;
    target.hasNormal = source.hasNormal;
    target.hasTangent = source.hasTangent;
    target.hasUV = source.hasUV;
    target.hasUV2 = source.hasUV2;
    target.hasUVChannel2 = source.hasUVChannel2;
    target.hasUVChannel3 = source.hasUVChannel3;
    return copy;
}

// Compares channel values within the tolerance and leaves the presence flags out, so two records
// that differ only in their flags are equal. A null argument is unequal rather than an error.
bool VertexRecord::Equals(const ScriptRuntime::Ref<VertexRecord>& other) const
{
    if (other.Get() == nullptr)
        return false;
    const VertexRecord& o = *other.Get();
    return MeshMath::Approx3(position, o.position, kRecordDelta) && MeshMath::ApproxC(color, o.color, kRecordDelta) &&
           MeshMath::Approx3(normal, o.normal, kRecordDelta) && MeshMath::Approx4(tangent, o.tangent, kRecordDelta) && MeshMath::Approx2(uv, o.uv, kRecordDelta) &&
           MeshMath::Approx2(uv2, o.uv2, kRecordDelta) && MeshMath::Approx4(uvChannel2, o.uvChannel2, kRecordDelta) &&
           MeshMath::Approx4(uvChannel3, o.uvChannel3, kRecordDelta);
}

bool VertexRecord::Equals(ScriptRuntime::Object* other) const
{
    // The cast gives null both for a null object and for an object of another type, so one test
    // covers both cases.
    VertexRecord* record = dynamic_cast<VertexRecord*>(other);
    return record != nullptr && Equals(ScriptRuntime::Ref<VertexRecord>(record));
}

// Mixes position, uv and normal with different weights, so exchanging their hashes changes the
// result. Hashes of 1, 2 and 3 give 703917 + 899 + 62 + 3 = 704881. Records that differ only in
// color, tangent or another channel get the same hash. The wrapping helpers stand in for plain
// operators because signed overflow is undefined in C++.
int32_t VertexRecord::GetHashCode() const
{
    int32_t hash = WrapAdd(703917, WrapMultiply(899, VectorHash::GetHashCode(position)));
    hash = WrapAdd(hash, WrapMultiply(31, VectorHash::GetHashCode(uv)));
    return WrapAdd(hash, VectorHash::GetHashCode(normal));
}

// Only the position is printed, so different vertexes at one place give the same text.
ScriptRuntime::Ref<System::String> VertexRecord::ToString() const
{
    return position.ToString();
}

// Adds all channels whether or not either record has them, and leaves this record's flags alone.
// The null check comes first, so a failed call changes nothing. Adding a record to itself doubles
// it, since each channel is read before it is written.
void VertexRecord::Add(const ScriptRuntime::Ref<VertexRecord>& other)
{
    VertexRecord& o = RecordOf(other);
    position = position + o.position;
    color = Sum(color, o.color);
    normal = normal + o.normal;
    tangent = tangent + o.tangent;
    uv = uv + o.uv;
    uv2 = uv2 + o.uv2;
    uvChannel2 = uvChannel2 + o.uvChannel2;
    uvChannel3 = uvChannel3 + o.uvChannel3;
}

void VertexRecord::Subtract(const ScriptRuntime::Ref<VertexRecord>& other)
{
    VertexRecord& o = RecordOf(other);
    position = position - o.position;
    // Alpha is subtracted too, so the difference of two opaque colors has alpha 0.
    color = Color{color.r - o.color.r, color.g - o.color.g, color.b - o.color.b, color.a - o.color.a};
    normal = normal - o.normal;
    tangent = tangent - o.tangent;
    uv = uv - o.uv;
    uv2 = uv2 - o.uv2;
    uvChannel2 = uvChannel2 - o.uvChannel2;
    uvChannel3 = uvChannel3 - o.uvChannel3;
}

// Scales color alpha and tangent w like any other component: a factor of 0.5 turns an opaque color
// into one with alpha 0.5.
void VertexRecord::Multiply(float s)
{
    position = position * s;
    color = Scaled(color, s);
    normal = normal * s;
    tangent = tangent * s;
    uv = uv * s;
    uv2 = uv2 * s;
    uvChannel2 = uvChannel2 * s;
    uvChannel3 = uvChannel3 * s;
}

// The divisor must not be zero: floating-point division raises no exception, and the color would
// fill with infinities or NaN.
void VertexRecord::Divide(float s)
{
    position = position / s;
    color = Color{color.r / s, color.g / s, color.b / s, color.a / s};
    normal = normal / s;
    tangent = tangent / s;
    uv = uv / s;
    uv2 = uv2 / s;
    uvChannel2 = uvChannel2 / s;
    uvChannel3 = uvChannel3 / s;
}

// Each channel is brought to unit length on its own, the position included, which leaves only its
// direction from the origin.
void VertexRecord::Normalize()
{
    position.Normalize();
    // The color is treated as a four-part vector to share the same rule: opaque white (1, 1, 1, 1)
    // has length 2 and becomes 0.5 throughout, alpha included.
    Vector4 c = Normalized4(Vector4{color.r, color.g, color.b, color.a});
    color = Color{c.x, c.y, c.z, c.w};
    normal.Normalize();
    tangent = Normalized4(tangent);
    uv.Normalize();
    uv2.Normalize();
    uvChannel2 = Normalized4(uvChannel2);
    uvChannel3 = Normalized4(uvChannel3);
}

// Averages the records picked by the index list, or all of them when that list is null. An index
// listed twice counts twice, so repeats act as weights. A null record among those picked raises
// the null reference exception.
ScriptRuntime::Ref<VertexRecord> VertexRecord::Average(const ListRef<ScriptRuntime::Ref<VertexRecord>>& records, const ListRef<int32_t>& indexes)
{
    System::Collections::Generic::List<ScriptRuntime::Ref<VertexRecord>>& list = CoreUtilityDetail::Deref(records);
    ScriptRuntime::Ref<VertexRecord> result = New(false);
    VertexRecord& mean = *result.Get();
    int32_t count = indexes.Get() != nullptr ? indexes->Count() : list.Count();
    // Optional channels need their own counts because some of the records may lack them.
    int32_t normals = 0, tangents = 0, uv2s = 0, channel2s = 0, channel3s = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VertexRecord& r = RecordOf(list[indexes.Get() != nullptr ? (*indexes.Get())[i] : i]);
        // Position, color and uv are summed from each picked record without asking its flags, so
        // the full count is their divisor.
        mean.position = mean.position + r.position;
        mean.color = Sum(mean.color, r.color);
        mean.uv = mean.uv + r.uv;
        if (r.hasNormal)
        {
            mean.normal = mean.normal + r.normal;
            ++normals;
        }
        if (r.hasTangent)
        {
            mean.tangent = mean.tangent + r.tangent;
            ++tangents;
        }
        if (r.hasUV2)
        {
            mean.uv2 = mean.uv2 + r.uv2;
            ++uv2s;
        }
        if (r.hasUVChannel2)
        {
            mean.uvChannel2 = mean.uvChannel2 + r.uvChannel2;
            ++channel2s;
        }
        if (r.hasUVChannel3)
        {
            mean.uvChannel3 = mean.uvChannel3 + r.uvChannel3;
            ++channel3s;
        }
    }
    float reciprocal = 1.0f / static_cast<float>(count);
    mean.position = mean.position * reciprocal;
    mean.color = Scaled(mean.color, reciprocal);
    mean.uv = mean.uv * reciprocal;
    // Divided by the number of records that had a normal. If two of three have (0, 1, 0), the sum
    // (0, 2, 0) times 1/2 gives (0, 1, 0), where 1/3 would shorten it. The mean is not brought
    // back to unit length: (1, 0, 0) and (0, 1, 0) give (0.5, 0.5, 0).
    mean.normal = mean.normal * (1.0f / static_cast<float>(normals));
    mean.tangent = mean.tangent * (1.0f / static_cast<float>(tangents));
    mean.uv2 = mean.uv2 * (1.0f / static_cast<float>(uv2s));
    mean.uvChannel2 = mean.uvChannel2 * (1.0f / static_cast<float>(channel2s));
    mean.uvChannel3 = mean.uvChannel3 * (1.0f / static_cast<float>(channel3s));
    return result;
}

// Interpolates linearly: weight 0 gives the first record's position, color and uv, and weight 1
// the second's. Both inputs are checked for null before the result is created.
ScriptRuntime::Ref<VertexRecord> VertexRecord::Mix(const ScriptRuntime::Ref<VertexRecord>& first, const ScriptRuntime::Ref<VertexRecord>& second, float weight)
{
    VertexRecord& a = RecordOf(first);
    VertexRecord& b = RecordOf(second);
    float w = weight;
    // The weight is not clamped, so values outside 0 to 1 extrapolate: 1.5 makes this -0.5, and
    // positions 0 and 10 mix to 15.
    float v = 1.0f - w;
    ScriptRuntime::Ref<VertexRecord> result = New(false);
    VertexRecord& mix = *result.Get();
    mix.position = a.position * v + b.position * w;
    mix.color = Sum(Scaled(a.color, v), Scaled(b.color, w));
    mix.uv = a.uv * v + b.uv * w;
    // From here on the flags decide. These channels are weighted only where both records have
    // them, and a mixed normal is not normalized again.
    mix.normal = Blend(a.hasNormal, a.normal, b.hasNormal, b.normal, v, w, Vector3{0, 0, 0});
    mix.tangent = Blend(a.hasTangent, a.tangent, b.hasTangent, b.tangent, v, w, Vector4{0, 0, 0, 0});
    mix.uv2 = Blend(a.hasUV2, a.uv2, b.hasUV2, b.uv2, v, w, Vector2{0, 0});
    mix.uvChannel2 = Blend(a.hasUVChannel2, a.uvChannel2, b.hasUVChannel2, b.uvChannel2, v, w, Vector4{0, 0, 0, 0});
    mix.uvChannel3 = Blend(a.hasUVChannel3, a.uvChannel3, b.hasUVChannel3, b.uvChannel3, v, w, Vector4{0, 0, 0, 0});
    return result;
}

// Either operand being null raises: the left one in Copy, the right one in Add. The result takes
// its presence flags from the left operand.
ScriptRuntime::Ref<VertexRecord> operator+(const ScriptRuntime::Ref<VertexRecord>& a, const ScriptRuntime::Ref<VertexRecord>& b)
{
    ScriptRuntime::Ref<VertexRecord> result = VertexRecord::Copy(a);
    result->Add(b);
    return result;
}
// Order matters for the flags as well as the values, since the copy is made from the left operand.
ScriptRuntime::Ref<VertexRecord> operator-(const ScriptRuntime::Ref<VertexRecord>& a, const ScriptRuntime::Ref<VertexRecord>& b)
{
    ScriptRuntime::Ref<VertexRecord> result = VertexRecord::Copy(a);
    result->Subtract(b);
    return result;
}
ScriptRuntime::Ref<VertexRecord> operator*(const ScriptRuntime::Ref<VertexRecord>& a, float scale)
{
    ScriptRuntime::Ref<VertexRecord> result = VertexRecord::Copy(a);
    result->Multiply(scale);
    return result;
}
// The divisor goes straight to Divide, so it must not be zero here either.
ScriptRuntime::Ref<VertexRecord> operator/(const ScriptRuntime::Ref<VertexRecord>& a, float scale)
{
    ScriptRuntime::Ref<VertexRecord> result = VertexRecord::Copy(a);
    result->Divide(scale);
    return result;
}
} // namespace Nuvro::MeshBuilding

// Ties the script-side names to the C++ members. The strings are what the runtime is given, so
// renaming a C++ member must leave them as they are.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::VertexRecord, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "VertexRecord")
{
    using Nuvro::MeshBuilding::VertexRecord;
    c.Field("position", &VertexRecord::position);
    c.Field("color", &VertexRecord::color);
    c.Field("normal", &VertexRecord::normal);
    c.Field("tangent", &VertexRecord::tangent);
    c.Field("uv", &VertexRecord::uv);
    c.Field("uv2", &VertexRecord::uv2);
    c.Field("uvChannel2", &VertexRecord::uvChannel2);
    c.Field("uvChannel3", &VertexRecord::uvChannel3);
    c.Field("hasPosition", &VertexRecord::hasPosition);
    c.Field("hasColor", &VertexRecord::hasColor);
    c.Field("hasNormal", &VertexRecord::hasNormal);
    c.Field("hasTangent", &VertexRecord::hasTangent);
    c.Field("hasUV", &VertexRecord::hasUV);
    c.Field("hasUV2", &VertexRecord::hasUV2);
    c.Field("hasUVChannel2", &VertexRecord::hasUVChannel2);
    c.Field("hasUVChannel3", &VertexRecord::hasUVChannel3);
    c.Method("GetHashCode", &VertexRecord::GetHashCode);
    c.Method("ToString", &VertexRecord::ToString);
    c.Method("Multiply", &VertexRecord::Multiply);
    c.Method("Divide", &VertexRecord::Divide);
    c.Method("Normalize", &VertexRecord::Normalize);
}
