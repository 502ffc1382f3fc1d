// The script box: its arithmetic on the script side, the point and ray tests through the
// engine's geometry calls.

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/BoundsCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/VectorMath.h"



namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<BoundsCalls::Contains_Injected> s_BoundsContains;
ScriptCall<BoundsCalls::IntersectRayAABB_Injected> s_IntersectRayAABB;
} // namespace

Bounds Bounds::New(Vector3 center, Vector3 size)
{
    // The box keeps half sizes: a size of (2, 4, 6) is stored as extents (1, 2, 3).
    return Bounds{center, size * 0.5f};
}

Vector3 Bounds::size() const
{
    return extents * 2.0f;
}

void Bounds::set_size(Vector3 value)
{
    extents = value * 0.5f;
}

Vector3 Bounds::min() const
{
    return center - extents;
}

Vector3 Bounds::max() const
{
    return center + extents;
}

void Bounds::SetMinMax(Vector3 minimum, Vector3 maximum)
{
    // The extents must be set first, since the centre is worked out from them: 2 to 6 on an axis
    // gives extent 2, then centre 4. Swapped corners would give negative extents.
    extents = (maximum - minimum) * 0.5f;
    center = minimum + extents;
}

void Bounds::Encapsulate(Vector3 point)
{
    // Both corners are computed before SetMinMax runs, so min() and max() still read the old box.
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
}

void Bounds::Encapsulate(Bounds other)
{
    // Two opposite corners are enough, because a box aligned to the axes lies wholly between them.
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
}

bool Bounds::Contains(Vector3 point) const
{
    const Bounds copy = *this;
    return s_BoundsContains(AsEngine<AABB>(&copy), AsEngine<Vector3f>(&point));
}

bool Bounds::IntersectRayAABB(Ray ray, Bounds bounds, float* distance)
{
    // The qualified ::Ray is the engine's type; plain Ray here is the script's.
    return s_IntersectRayAABB(AsEngine<::Ray>(&ray), AsEngine<AABB>(&bounds), distance);
}

bool Bounds::IntersectRay(Ray ray, float* distance) const
{
    return IntersectRayAABB(ray, *this, distance);
}

bool Bounds::IntersectRay(Ray ray) const
{
    // The engine call takes an address for the distance, so a local receives it and is dropped.
    float distance = 0.0f;
    return IntersectRay(ray, &distance);
}

bool Bounds::Equals(Bounds other) const
{
    return center.Equals(other.center) && extents.Equals(other.extents);
}

bool Bounds::Equals(ScriptRuntime::Object* other) const
{
    return other != nullptr && ScriptRuntime::GetObjectClass(other) == ScriptRuntime::ClassOf<Bounds>() &&
           Equals(*static_cast<const Bounds*>(ScriptRuntime::Unbox(other)));
}

int32_t Bounds::GetHashCode() const
{
    // The shift keeps equal centre and extents hashes from cancelling to zero under XOR.
    return center.GetHashCode() ^ int32_t(uint32_t(extents.GetHashCode()) << 2);
}

bool Bounds::op_Equality(Bounds lhs, Bounds rhs)
{
    // This relies on the vectors' own ==, not on Equals, so the two kinds of equality are decided
    // separately.
    return lhs.center == rhs.center && lhs.extents == rhs.extents;
}

bool Bounds::op_Inequality(Bounds lhs, Bounds rhs)
{
    return !op_Equality(lhs, rhs);
}
} // namespace NuvroEngine
