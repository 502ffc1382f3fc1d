#pragma once
// A Bezier path: knots with a position and two absolute handle points each, consecutive
// knots making one cubic segment (a.position, a.tangentOut, b.tangentIn, b.position); and
// the behaviour that owns a path with its tube settings and rebuilds its object's mesh.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding
{
enum class BezierTangentMode : int32_t
{
    Free = 0,
    MatchLength = 1,
    Mirrored = 2,
};

struct BezierPoint
{
    using Vector3 = NuvroEngine::Vector3;

    Vector3 position;
    Vector3 tangentIn;
    Vector3 tangentOut;
    NuvroEngine::Quaternion rotation;

    // Moves the knot and both handles by the same offset.
    void SetPosition(Vector3 newPosition);
    // Recomputes the handle that is not the master: mirrored through the knot, or along its
    // own direction at the master's distance; other modes change nothing.
    void EnforceTangentMode(bool outTangentIsMaster, int32_t mode);
    // t is not clamped.
    static Vector3 QuadraticPosition(const BezierPoint& a, const BezierPoint& b, float t);
    // t is clamped to 0..1.
    static Vector3 CubicPosition(const BezierPoint& a, const BezierPoint& b, float t);
    // previous or next is negative where the knot has no such neighbour.
    static Vector3 GetLookDirection(const ListRef<BezierPoint>& knots, int32_t index, int32_t previous, int32_t next);
};

class BezierShape final : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    // The object's editable mesh, looked up again while the kept one is missing.
    ScriptRuntime::Ref<EditableMesh> mesh();
    void set_mesh(ScriptRuntime::Ref<EditableMesh> value) { m_Mesh = std::move(value); }
    // Appends the default two-knot path.
    void Init();
    // Rebuilds the tube into the object's editable mesh, or into a new object without one.
    void Refresh();

    ListRef<BezierPoint> knots;
    bool closeLoop;
    float radius;
    int32_t sides;
    int32_t segmentsPerSpan;
    bool smooth;
    ScriptRuntime::Ref<EditableMesh> m_Mesh;
};
} // namespace Nuvro::MeshBuilding
