/*
 * Turns a list of knots into tube geometry in two stages: SamplePath walks the spans and yields
 * positions with a parallel list of rotations, and BuildTube places a ring at both ends of each
 * segment and joins them with quads. PathRotation gives each ring its direction and RingPoints its
 * vertices. The two lists must stay equal in length, because BuildTube ignores rotations whose
 * count differs from that of the samples.
 */
#include "ScriptApi/MeshBuilding/Shapes/BezierMeshBuilder.h"

#include <cmath>
#include <utility>

#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
} // namespace

void BezierMeshBuilder::Extrude(const ListRef<BezierPoint>& knots, int32_t segmentsPerSpan, int32_t sides, bool closeLoop, bool smooth, MeshRef* target, float radius)
{
    // SamplePath fills this list, so it has to run before BuildTube reads it.
    ListRef<Quaternion> rotations = ScriptRuntime::New<System::Collections::Generic::List<Quaternion>>();
    ListRef<Vector3> samples = SamplePath(knots, segmentsPerSpan, closeLoop, rotations);
    BuildTube(samples, sides, closeLoop, smooth, target, rotations, radius);
}

BezierMeshBuilder::MeshRef BezierMeshBuilder::Extrude(const ListRef<BezierPoint>& knots, int32_t segmentsPerSpan, int32_t sides, bool closeLoop, bool smooth, float radius)
{
    // Starts out null, which makes BuildTube create a new object.
    MeshRef target;
    Extrude(knots, segmentsPerSpan, sides, closeLoop, smooth, &target, radius);
    return target;
}

ListRef<Vector3> BezierMeshBuilder::SamplePath(const ListRef<BezierPoint>& knots, int32_t segmentsPerSpan, bool closeLoop, const ListRef<Quaternion>& rotations)
{
    System::Collections::Generic::List<BezierPoint>& path = CoreUtilityDetail::Deref(knots);
    const int32_t count = path.Count();
    // A span needs one sample at least: fewer would divide by zero below.
    const int32_t v = segmentsPerSpan < 1 ? 1 : segmentsPerSpan;
    ListRef<Vector3> samples = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    // Enough for both cases: a closed path gives v * count samples, an open one v * (count - 1) +
    // 1. Three knots at 16 per span give 48 closed and 33 open.
    samples->set_Capacity(v * count);
    if (rotations.Get() != nullptr)
    {
        rotations->Clear();
        rotations->set_Capacity(v * count);
    }
    const int32_t spans = closeLoop ? count : count - 1;
    for (int32_t i = 0; i < spans; ++i)
    {
        const BezierPoint& a = path[i];
        const BezierPoint& b = path[(i + 1) % count];
        // A span leaves out its end point because the next span starts there. The last span of an
        // open path has no successor, so it takes one more sample to reach the final knot at t =
        // 1.
        const int32_t f = (!closeLoop && i >= count - 2) ? v + 1 : v;
        for (int32_t j = 0; j < f; ++j)
        {
            samples->Add(BezierPoint::CubicPosition(a, b, static_cast<float>(j) / static_cast<float>(v)));
            // Rotation is spread over the span's own samples, so its last one has b's rotation in
            // full. A span with a single sample would divide by zero and takes a's rotation
            // instead.
            if (rotations.Get() != nullptr)
                rotations->Add(f > 1 ? Quaternion::Slerp(a.rotation, b.rotation, static_cast<float>(j) / static_cast<float>(f - 1)) : a.rotation);
        }
    }
    return samples;
}

Quaternion BezierMeshBuilder::PathRotation(const ListRef<Vector3>& samples, int32_t index, bool closeLoop)
{
    System::Collections::Generic::List<Vector3>& s = CoreUtilityDetail::Deref(samples);
    const int32_t n = s.Count();
    Vector3 direction;
    // Inner samples, and every sample of a loop, average the directions in and out, wrapping at
    // the ends. The ends of an open path have one neighbour, so at least two samples are needed.
    if (closeLoop || (index > 0 && index < n - 1))
    {
        const Vector3 previous = s[index > 0 ? index - 1 : n - 1];
        const Vector3 din = (s[index] - previous).normalized();
        const Vector3 dout = (s[(index + 1) % n] - s[index]).normalized();
        direction = (din + dout) * 0.5f;
    }
    else if (index == 0)
        direction = s[1] - s[0];
    else
        direction = s[index] - s[index - 1];
    direction.Normalize();
    // A look rotation is undefined for a zero direction or one parallel to up, so both fall back
    // to identity. Zero arises where neighbouring samples coincide or the directions in and out
    // cancel.
    if (!MeshMath::Approx3(direction, Vector3::up(), 0.0001f) && !MeshMath::Approx3(direction, Vector3::zero(), 0.0001f))
        return Quaternion::LookRotation(direction, Vector3::up());
    return Quaternion::identity();
}

ArrayRef<Vector3> BezierMeshBuilder::RingPoints(int32_t count, Quaternion rotation, Vector3 centre, float radius)
{
    ArrayRef<Vector3> ring = ScriptRuntime::NewArray<Vector3>(2 * count);
    auto at = [&](float degrees) {
        const float theta = degrees * kDegreesToRadians;
        return centre + Quaternion::op_Multiply(rotation, Vector3{std::cos(theta) * radius, std::sin(theta) * radius, 0.0f});
    };
    for (int32_t i = 0; i < count; ++i)
    {
        // The first and last points share a place, so count is one more than the number of sides
        // and must be at least 2. With count 9 the step is 45 degrees and pair 7 runs from 315 to
        // 360.
        const float angle = static_cast<float>(i) / static_cast<float>(count - 1) * 360.0f;
        const float nextAngle = i == count - 1 ? 0.0f : static_cast<float>(i + 1) / static_cast<float>(count - 1) * 360.0f;
        (*ring.Get())[2 * i] = at(angle);
        (*ring.Get())[2 * i + 1] = at(nextAngle);
    }
    return ring;
}

void BezierMeshBuilder::BuildTube(const ListRef<Vector3>& samples, int32_t sides, bool closeLoop, bool smooth, MeshRef* target, const ListRef<Quaternion>& rotations,
                                  float radius)
{
    // Returns before touching the target, so an existing mesh keeps its old geometry.
    if (samples.Get() == nullptr || samples->Count() < 2)
        return;
    const int32_t n = samples->Count();
    const int32_t d = sides < 3 ? 3 : sides;
    const int32_t e = 2 * d;
    const int32_t segments = closeLoop ? n : n - 1;
    const bool useRotations = rotations.Get() != nullptr && rotations->Count() == n;
    // Segments don't share vertices: each stores two rings of e. With 8 sides and 33 open samples
    // that is 32 segments, 1024 positions and 256 faces.
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(2 * e * segments);
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<ScriptRuntime::Ref<EditableFace>>(d * segments);
    for (int32_t g = 0; g < segments; ++g)
    {
        const int32_t w = (g + 1) % n;
        Quaternion r0 = PathRotation(samples, g, closeLoop);
        Quaternion r1 = PathRotation(samples, w, closeLoop);
        if (useRotations)
        {
            // Multiplied on the right, so the knot's rotation turns the ring in its own frame
            // before the path direction is applied.
            r0 = Quaternion::op_Multiply(r0, (*rotations.Get())[g]);
            r1 = Quaternion::op_Multiply(r1, (*rotations.Get())[w]);
        }
        // Ring B has the same inputs as ring A of the next segment, so neighbouring segments meet
        // without a gap. Only the first d of the d + 1 pairs are copied below.
        ArrayRef<Vector3> ringA = RingPoints(d + 1, r0, (*samples.Get())[g], radius);
        ArrayRef<Vector3> ringB = RingPoints(d + 1, r1, (*samples.Get())[w], radius);
        const int32_t base = 2 * e * g;
        for (int32_t i = 0; i < e; ++i)
        {
            (*positions.Get())[base + i] = (*ringA.Get())[i];
            (*positions.Get())[base + e + i] = (*ringB.Get())[i];
        }
        for (int32_t t = 0; t < d; ++t)
        {
            const int32_t a = base + 2 * t;
            const int32_t b = base + e + 2 * t;
            ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(6);
            // Two triangles sharing the edge from a + 1 to b; their order sets which side faces
            // out. With 8 sides, g = 1 and t = 2 give base 32, a = 36, b = 52 and the corners 36,
            // 37, 52, 52, 37, 53.
            const int32_t corners[] = {a, a + 1, b, b, a + 1, b + 1};
            for (int32_t k = 0; k < 6; ++k)
                (*indexes.Get())[k] = corners[k];
            ScriptRuntime::Ref<EditableFace> face = EditableFace::New(std::move(indexes));
            if (smooth)
                face->smoothingGroup = 2;
            (*faces.Get())[d * g + t] = std::move(face);
        }
    }
    if (NuvroEngine::Object::op_Equality(target->Get(), nullptr))
        *target = EditableMesh::CreateWithPositionsFaces(positions, faces);
    else
        (*target)->InitializeGeometry(positions, faces);
}
} // namespace Nuvro::MeshBuilding
