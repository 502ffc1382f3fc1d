/*
 * Holds the curve arithmetic for single knots and spans, and the component that turns its knots
 * into a tube. Init supplies a starting path, and Refresh passes the knots and settings to
 * BezierMeshBuilder, which calls back into CubicPosition for every sample. Changing a field or a
 * knot doesn't alter the mesh until Refresh runs.
 */
#include "ScriptApi/MeshBuilding/Shapes/BezierShape.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Shapes/BezierMeshBuilder.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector3;

void BezierPoint::SetPosition(Vector3 newPosition)
{
    // Taken before position is overwritten; afterwards the offset would be zero and the handles
    // would stay behind.
    const Vector3 offset = newPosition - position;
    position = newPosition;
    tangentIn = tangentIn + offset;
    tangentOut = tangentOut + offset;
}

void BezierPoint::EnforceTangentMode(bool outTangentIsMaster, int32_t mode)
{
    const Vector3 p = position;
    if (mode == int32_t(BezierTangentMode::Mirrored))
    {
        // With the knot at the origin and tangentOut at (0, 0, 2), tangentIn becomes (0, 0, -2).
        if (outTangentIsMaster)
            tangentIn = p - (tangentOut - p);
        else
            tangentOut = p - (tangentIn - p);
    }
    else if (mode == int32_t(BezierTangentMode::MatchLength))
    {
        // Only the distance is taken from the master. With the knot at the origin, tangentIn at
        // (1, 0, 0) and tangentOut at (0, 0, 2), tangentIn becomes (2, 0, 0).
        if (outTangentIsMaster)
            tangentIn = p + (tangentIn - p).normalized() * (tangentOut - p).magnitude();
        else
            tangentOut = p + (tangentOut - p).normalized() * (tangentIn - p).magnitude();
    }
}

Vector3 BezierPoint::QuadraticPosition(const BezierPoint& a, const BezierPoint& b, float t)
{
    // The only handle used is a's outgoing one. The weights add up to 1: at t = 0.1 they are 0.81,
    // 0.18 and 0.01.
    const float u = 1.0f - t;
    const float wa = u * u;
    const float wh = u * 2.0f * t;
    const float wb = t * t;
    return Vector3{wa * a.position.x + wh * a.tangentOut.x + wb * b.position.x, wa * a.position.y + wh * a.tangentOut.y + wb * b.position.y,
                   wa * a.position.z + wh * a.tangentOut.z + wb * b.position.z};
}

Vector3 BezierPoint::CubicPosition(const BezierPoint& a, const BezierPoint& b, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float u = 1.0f - t;
    // The weights at t = 0.5 are 0.125, 0.375, 0.375 and 0.125. At 0 and 1 the result is the knot
    // itself, which is why adjoining spans meet.
    return a.position * (u * (u * u)) + a.tangentOut * (t * (u * (u * 3.0f))) + b.tangentIn * (t * (t * (u * 3.0f))) + b.position * (t * (t * t));
}

Vector3 BezierPoint::GetLookDirection(const ListRef<BezierPoint>& knots, int32_t index, int32_t previous, int32_t next)
{
    System::Collections::Generic::List<BezierPoint>& list = CoreUtilityDetail::Deref(knots);
    const BezierPoint knot = list[index];
    const Vector3 p = knot.position;
    Vector3 direction;
    // At least one neighbour must exist: previous is tested first, and its branch reads list[next]
    // without a check.
    if (previous < 0)
        direction = p - QuadraticPosition(knot, list[next], 0.1f);
    else if (next < 0)
        direction = QuadraticPosition(knot, list[previous], 0.1f) - p;
    else
        direction = ((QuadraticPosition(knot, list[previous], 0.1f) - p).normalized() + (QuadraticPosition(knot, list[next], 0.1f) - p).normalized()) * 0.5f;
    return direction.normalized();
}

void BezierShape::ctor()
{
    // The list starts empty, so a Refresh before any knots are added builds nothing.
    knots = ScriptRuntime::New<System::Collections::Generic::List<BezierPoint>>();
    closeLoop = false;
    radius = 0.5f;
    sides = 8;
    segmentsPerSpan = 16;
    smooth = true;
}

ScriptRuntime::Ref<EditableMesh> BezierShape::mesh()
{
    // A found component is kept for later calls. The result is still null if the object has no
    // editable mesh.
    if (NuvroEngine::Object::op_Equality(m_Mesh.Get(), nullptr))
        m_Mesh = GetComponent<EditableMesh>();
    return m_Mesh;
}

void BezierShape::Init()
{
    const NuvroEngine::Quaternion identity = NuvroEngine::Quaternion::identity();
    // Knots are added without clearing, so a second call leaves four. This pair arches towards +z,
    // with its middle at (1.5, 0, 1.5).
    knots->Add(BezierPoint{{0, 0, 0}, {0, 0, -2}, {0, 0, 2}, identity});
    knots->Add(BezierPoint{{3, 0, 0}, {3, 0, 2}, {3, 0, -2}, identity});
}

void BezierShape::Refresh()
{
    // Asked for on each refresh, so a component destroyed since the last one is looked up again.
    // The default path and settings give 17 samples and 128 faces.
    ScriptRuntime::Ref<EditableMesh> target = mesh();
    BezierMeshBuilder::Extrude(knots, segmentsPerSpan, sides, closeLoop, smooth, &target, radius);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::BezierPoint, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "BezierPoint")
{
    using Nuvro::MeshBuilding::BezierPoint;
    // The strings are the names by which the script side finds these fields, so renaming a C++
    // member must not change them.
    c.Field("position", &BezierPoint::position);
    c.Field("tangentIn", &BezierPoint::tangentIn);
    c.Field("tangentOut", &BezierPoint::tangentOut);
    c.Field("rotation", &BezierPoint::rotation);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::BezierShape, NuvroEngine::NovaBehaviour, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "BezierShape")
{
    using Nuvro::MeshBuilding::BezierShape;
    c.Field("knots", &BezierShape::knots);
    c.Field("closeLoop", &BezierShape::closeLoop);
    c.Field("radius", &BezierShape::radius);
    c.Field("sides", &BezierShape::sides);
    c.Field("segmentsPerSpan", &BezierShape::segmentsPerSpan);
    c.Field("smooth", &BezierShape::smooth);
    c.Field("m_Mesh", &BezierShape::m_Mesh, ScriptRuntime::kFieldPrivate);
    // The getter is registered under its property accessor name, which differs from the C++
    // method's.
    c.Method("get_mesh", &BezierShape::mesh);
    c.Method("Init", &BezierShape::Init);
    c.Method("Refresh", &BezierShape::Refresh);
}
