// The shape module's emission and the limit-velocity module over 100,000 particles, each
// figure beside a plain scalar loop over the same arrays from the same run:
//   ShapeModule::EmitParticles per primitive shape and arc mode   vs one particle at a
//                                                                   time with std::sin,
//                                                                   std::cos, std::sqrt
//                                                                   and the engine's generator
//   ShapeModule::EmitParticles from a mesh of 100,000 triangles,  vs one particle at a
//   along their edges and inside them                               time: a draw, a binary
//                                                                   search of the summed
//                                                                   sizes, the corners
//                                                                   gathered and weighted
//   ClampVelocityModule::UpdateParticles (limit and drag)         vs the same steps one
//                                                                   particle at a time
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Times shape emission and velocity limiting against scalar loops that write the same shared
// particle arrays. The primitive and limit benchmarks need only that particle set, while the mesh
// ones also read a triangle soup that main builds and publishes through s_SourceMesh before the
// benchmarks start. Setup such as seeding, source validation and the summed size table stays
// outside the timed loops. Registration names both sides alike after an "Engine/" or "Plain/"
// prefix, which is how the summary tells them apart.
constexpr size_t kShapeParticleCount = 100000;

// Holds the store's reference from Create until the destructor's Release. The seed is fixed, so
// every run starts from the same velocities, sizes and random seeds.
struct ShapeBenchmarkParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    ShapeBenchmarkParticles()
    {
        p->Resize(kShapeParticleCount);
        RandomGenerator random(3);
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->velocity[axis][i] = random.Range(-8.0f, 8.0f);
                p->animatedVelocity[axis][i] = random.Range(-1.0f, 1.0f);
            }
            p->randomSeed[i] = random.Get();
            p->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            // Only the first size axis is filled here, the one the plain drag loop reads.
            p->startSize[0][i] = random.Range(0.5f, 2.0f);
        }
    }
    ~ShapeBenchmarkParticles() { p->Release(); }
};

// One set serves all the benchmarks, built on the first call. The plain shape loops overwrite
// velocity in it, so its contents depend on what ran before.
ParticleSystemParticles& ShapeParticles()
{
    static ShapeBenchmarkParticles particles;
    return *particles.p;
}

// The braces after IdentityTag matter: with empty parentheses this line would declare a function
// instead of a matrix.
const Matrix4x4f kBenchmarkIdentity(Matrix4x4f::IdentityTag{});

void RunShape(benchmark::State& state, int32_t type, int32_t arcMode)
{
    ParticleSystemParticles& p = ShapeParticles();
    ShapeModule module;
    module.type = type;
    module.arc.mode = arcMode;
    module.radius.value = 2.0f;
    module.radiusThickness = 0.5f;
    // A fixed seed, set along with the phases before timing starts.
    module.Seed(1);
    module.UpdatePhases(0.5f, 0.1f);
    for (auto _ : state)
    {
        module.EmitParticles(Vector3f(1, 1, 1), p, 0.00001f, 0.0f, kBenchmarkIdentity, 0, false, kShapeParticleCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

// The same kind of work one particle at a time: a point and a direction from two or
// three draws of the engine's generator, the library's trigonometry, written to the arrays.
void RunPlainShape(benchmark::State& state, int32_t type)
{
    ParticleSystemParticles& p = ShapeParticles();
    // Created outside the timed loop, so later iterations continue the sequence instead of
    // repeating the first one's draws.
    RandomGenerator random(1);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            const float phi = random.GetFloat() * 6.2831855f;
            // Drawn for every shape, so each particle costs three draws whichever branch follows.
            const float a = random.GetFloat(), b = random.GetFloat();
            float d[3], q[3];
            if (type == kShapeSphere)
            {
                // A height drawn evenly from -1 to 1 spreads directions evenly over the sphere,
                // and s is the radius of the circle at that height. For a = 0.5, z is 0 and s is
                // 1, a point on the equator.
                const float z = 2.0f * a - 1.0f, s = std::sqrt(1.0f - z * z);
                d[0] = s * std::cos(phi);
                d[1] = s * std::sin(phi);
                d[2] = z;
                // The cube root spreads points evenly by volume through the shell: b = 1 gives
                // radius 2 * 0.5 = 1, and b = 0 gives 2.
                const float r = 2.0f * std::cbrt(0.125f * b + (1.0f - b));
                for (int axis = 0; axis < 3; ++axis)
                    q[axis] = d[axis] * r;
            }
            else if (type == kShapeBox)
            {
                // Multiplying by 0.15915494 undoes the 6.2831855 above, which returns the raw draw
                // and centres it on zero.
                q[0] = phi * 0.15915494f - 0.5f;
                q[1] = a - 0.5f;
                q[2] = b - 0.5f;
                // Every particle from the box heads along +z.
                d[0] = d[1] = 0.0f;
                d[2] = 1.0f;
            }
            else
            {
                // All remaining types share this flat ring. The square root spreads points evenly
                // by area, with radii from 2 when a = 0 down to about 1.41 when a = 1.
                const float rho = std::sqrt(0.5f * a + (1.0f - a));
                q[0] = 2.0f * rho * std::cos(phi);
                q[1] = 2.0f * rho * std::sin(phi);
                q[2] = 0.0f;
                // Halving q undoes the radius of 2. At the rim the direction therefore has length
                // 1, and nearer the centre it leans outward less and is shorter, about 0.95 at the
                // inner radius, which is why it is normalised below.
                d[0] = 0.42261827f * q[0] * 0.5f;
                d[1] = 0.42261827f * q[1] * 0.5f;
                d[2] = 0.90630776f;
            }
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int axis = 0; axis < 3; ++axis)
            {
                // Position is added to, so it keeps moving across iterations, while velocity is
                // replaced.
                p.position[axis][i] += q[axis];
                // A direction too short to divide by becomes +z.
                p.velocity[axis][i] = length > 1e-15f ? d[axis] / length : (axis == 2 ? 1.0f : 0.0f);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

constexpr uint32_t kSourceTriangles = 100000;

// A soup of triangles of unequal sizes, each with corners of its own and one normal for
// its corners, so the placements' searches and weights see varied areas and lengths.
struct SourceMesh
{
    // Kept after the mesh is filled so that the plain loop can read ordinary arrays. Triangle t
    // owns elements 3t, 3t + 1 and 3t + 2 in both vectors.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    Mesh* mesh = nullptr;

    SourceMesh()
    {
        RandomGenerator random(11);
        for (uint32_t t = 0; t < kSourceTriangles; ++t)
        {
            const Vector3f corner(random.Range(-50.0f, 50.0f), random.Range(-50.0f, 50.0f), random.Range(-50.0f, 50.0f));
            const float reach = random.Range(0.1f, 2.0f);
            // One edge runs along x and the other along y with some z. Since reach is at least
            // 0.1, the cross product cannot be zero and the normal is well defined. Areas run from
            // about 0.005 to about 2.83.
            const Vector3f a = corner, b = corner + Vector3f(reach, 0.0f, 0.0f), c = corner + Vector3f(0.0f, reach, random.Range(0.0f, reach));
            const Vector3f n = Normalize(Cross(b - a, c - a));
            positions.insert(positions.end(), {a, b, c});
            normals.insert(normals.end(), {n, n, n});
        }
        const uint32_t vertexCount = uint32_t(positions.size());
        mesh = NewObject<Mesh>();
        // The vertex channels must have their size and layout before the copies below write
        // through their iterators.
        mesh->ResizeVertices(vertexCount, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const VertexData& data = mesh->GetVertexData();
        std::copy(positions.begin(), positions.end(), data.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(0));
        std::copy(normals.begin(), normals.end(), data.GetChannelIterator(kShaderChannelNormal).As<Vector3f>(0));
        std::vector<uint32_t> indices(vertexCount);
        // Corners are not shared, so each index is its own position.
        for (uint32_t v = 0; v < vertexCount; ++v)
            indices[v] = v;
        SubMesh subMesh;
        subMesh.indexCount = vertexCount;
        subMesh.vertexCount = vertexCount;
        // 300,000 vertices are more than 16-bit indices can address, hence the 32-bit format. The
        // single submesh covers them all.
        mesh->SetIndexData(kMeshIndexFormat32, indices.data(), vertexCount, &subMesh, 1);
        mesh->RecalculateBounds();
    }
};

// Null until main sets it. The mesh benchmarks dereference it without a check, so it has to be set
// before they run. It points at a local of main and owns nothing.
SourceMesh* s_SourceMesh = nullptr;

void RunMeshShape(benchmark::State& state, int32_t placement)
{
    ParticleSystemParticles& p = ShapeParticles();
    ShapeModule module;
    module.type = kShapeMesh;
    module.placementMode = placement;
    module.m_MeshSpawn.mode = kMultiModeRandom;
    module.m_Mesh = PPtr<Mesh>(s_SourceMesh->mesh);
    module.Seed(1);
    // Called once the mesh and placement are set, and ahead of the timed loop. ReleaseMeshData
    // after the loop is its counterpart.
    module.ValidateSources(0);
    for (auto _ : state)
    {
        module.EmitParticles(Vector3f(1, 1, 1), p, 0.00001f, 0.0f, kBenchmarkIdentity, 0, false, kShapeParticleCount);
        benchmark::ClobberMemory();
    }
    module.ReleaseMeshData();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

// The same placements one particle at a time over copied arrays: a triangle chosen by a
// binary search of the summed sizes (perimeters for edges, areas for insides), a point
// along its edges or inside it from the engine's generator, its corners' positions and
// normals weighted, the direction normalised.
void RunPlainMeshShape(benchmark::State& state, int32_t placement)
{
    ParticleSystemParticles& p = ShapeParticles();
    const std::vector<Vector3f>& positions = s_SourceMesh->positions;
    const std::vector<Vector3f>& normals = s_SourceMesh->normals;
    // Running totals of triangle sizes, so a triangle's chance of being picked is proportional to
    // its size. Sizes of 2, 3 and 5 would give 2, 5 and 10. Built before timing starts.
    std::vector<float> summed(kSourceTriangles);
    float total = 0.0f;
    for (uint32_t t = 0; t < kSourceTriangles; ++t)
    {
        const Vector3f& a = positions[3 * t];
        const Vector3f& b = positions[3 * t + 1];
        const Vector3f& c = positions[3 * t + 2];
        // The perimeter for edge placement; otherwise the area, as half the length of the cross
        // product of two sides.
        total += placement == kMeshPlacementEdge ? Magnitude(b - a) + Magnitude(c - b) + Magnitude(a - c) : 0.5f * Magnitude(Cross(b - a, c - a));
        summed[t] = total;
    }
    RandomGenerator random(1);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            const float x = random.GetFloat() * total;
            // Finds the first total strictly greater than x. With totals 2, 5 and 10, x = 4.9
            // picks triangle 1 and x = 5 picks triangle 2. The clamp covers an x that rounds up to
            // the full total, where the search returns the end.
            const uint32_t t = uint32_t(std::min<size_t>(std::upper_bound(summed.begin(), summed.end(), x) - summed.begin(), kSourceTriangles - 1));
            float weights[3];
            if (placement == kMeshPlacementEdge)
            {
                const float before = t == 0 ? 0.0f : summed[t - 1];
                // Reuses the rest of the same draw as a place along the outline, from 0 to 3 with
                // one unit per edge, so no second draw is needed. Each edge takes a third of the
                // range whatever its length.
                const float g = 3.0f * (x - before) / (summed[t] - before);
                // The weights blend the two corners of the current edge and sum to 1. At g = 0.25
                // they are 0.75, 0.25 and 0; at g = 1.5 they are 0, 0.5 and 0.5; at g = 2.25 they
                // are 0.25, 0 and 0.75, heading back to the first corner.
                weights[0] = std::clamp(g - 2.0f, 0.0f, 1.0f) + std::clamp(1.0f - g, 0.0f, 1.0f);
                weights[1] = std::clamp(g, 0.0f, 1.0f) - std::clamp(g - 1.0f, 0.0f, 1.0f);
                weights[2] = std::clamp(g - 1.0f, 0.0f, 1.0f) - std::clamp(g - 2.0f, 0.0f, 1.0f);
            }
            else
            {
                float a = random.GetFloat(), b = random.GetFloat();
                // Two draws cover a parallelogram, and the half outside the triangle is folded
                // back in. For a = 0.8 and b = 0.6 this gives 0.2 and 0.4, leaving 0.4 for the
                // third corner; without the fold that weight would be -0.4.
                if (a + b > 1.0f)
                {
                    a = 1.0f - a;
                    b = 1.0f - b;
                }
                weights[0] = a;
                weights[1] = b;
                weights[2] = 1.0f - a - b;
            }
            Vector3f q(0, 0, 0), d(0, 0, 0);
            for (uint32_t k = 0; k < 3; ++k)
            {
                q += positions[3 * t + k] * weights[k];
                d += normals[3 * t + k] * weights[k];
            }
            const float length = Magnitude(d);
            for (int axis = 0; axis < 3; ++axis)
            {
                // Assigned, not added as in the primitive loop, so positions do not build up over
                // iterations.
                p.position[axis][i] = q[axis];
                p.velocity[axis][i] = length > 1e-15f ? d[axis] / length : (axis == 2 ? 1.0f : 0.0f);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

void RunLimitVelocity(benchmark::State& state)
{
    ParticleSystemParticles& p = ShapeParticles();
    ClampVelocityModule module;
    module.dampen = 0.5f;
    // The limit of 4, the dampening of 0.5, the drag of 0.1 and the step of 0.02 reappear as
    // literals in the plain loop, so a change here must be made there too.
    module.magnitude.Reset(kMMCScalar, 4.0f);
    module.drag.Reset(kMMCScalar, 0.1f);
    for (auto _ : state)
    {
        module.UpdateParticles(false, kBenchmarkIdentity, kBenchmarkIdentity, p, 0, kShapeParticleCount, 0.02f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

void RunPlainLimitVelocity(benchmark::State& state)
{
    ParticleSystemParticles& p = ShapeParticles();
    // Scales the dampening to the step length: a step of 1/30 second would give exactly 0.5, and
    // 0.02 seconds gives about 0.34. It is the same for all particles, so it is computed once.
    const float k = 1.0f - std::pow(0.5f, 30.0f * 0.02f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            float v[3];
            // The limit applies to the total of both velocities, though only velocity is written
            // back.
            for (int axis = 0; axis < 3; ++axis)
                v[axis] = p.velocity[axis][i] + p.animatedVelocity[axis][i];
            float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (s > 4.0f)
            {
                // Moves the speed part of the way to the limit instead of cutting it off: 8
                // becomes about 8 - 0.34 * 4 = 6.64.
                const float limited = s + k * (4.0f - s);
                for (float& c : v)
                    c *= limited / s;
                // Must follow the scaling of v, so that s remains its length for the drag step and
                // the division below.
                s = limited;
            }
            const float half = p.startSize[0][i] * 0.5f;
            // Drag grows with the particle's disc area and the square of its speed. Size 2 at
            // speed 4 loses about 0.1 in a step. The floor at zero stops drag from reversing the
            // motion.
            const float slowed = std::fmax(s - 0.02f * 0.1f * 3.1415927f * half * half * s * s, 0.0f);
            // Taking animatedVelocity off again makes the two arrays add up to the slowed total.
            // At near-zero speed the total becomes zero without a division.
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] = (s > 1e-15f ? v[axis] * slowed / s : 0.0f) - p.animatedVelocity[axis][i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}
} // namespace

// The text after the prefix has to be the same on both sides of a pair.
BENCHMARK_CAPTURE(RunShape, SphereRandom, kShapeSphere, kMultiModeRandom)->Name("Engine/SphereRandom");
BENCHMARK_CAPTURE(RunPlainShape, SphereRandom, kShapeSphere)->Name("Plain/SphereRandom");
BENCHMARK_CAPTURE(RunShape, ConeRandom, kShapeCone, kMultiModeRandom)->Name("Engine/ConeRandom");
BENCHMARK_CAPTURE(RunPlainShape, ConeRandom, kShapeCone)->Name("Plain/ConeRandom");
BENCHMARK_CAPTURE(RunShape, ConeLoop, kShapeCone, kMultiModeLoop)->Name("Engine/ConeLoop");
// The plain loop takes no arc mode, so this anchor does the same work as the one for ConeRandom.
BENCHMARK_CAPTURE(RunPlainShape, ConeLoop, kShapeCone)->Name("Plain/ConeLoop");
BENCHMARK_CAPTURE(RunShape, CirclePingPong, kShapeCircle, kMultiModePingPong)->Name("Engine/CirclePingPong");
BENCHMARK_CAPTURE(RunPlainShape, CirclePingPong, kShapeCircle)->Name("Plain/CirclePingPong");
BENCHMARK_CAPTURE(RunShape, DonutBatchSpread, kShapeDonut, kMultiModeBatchSpread)->Name("Engine/DonutBatchSpread");
// Measured against the flat ring branch, which cone and circle use as well.
BENCHMARK_CAPTURE(RunPlainShape, DonutBatchSpread, kShapeCircle)->Name("Plain/DonutBatchSpread");
BENCHMARK_CAPTURE(RunShape, Box, kShapeBox, kMultiModeRandom)->Name("Engine/Box");
BENCHMARK_CAPTURE(RunPlainShape, Box, kShapeBox)->Name("Plain/Box");
BENCHMARK_CAPTURE(RunMeshShape, MeshEdge, kMeshPlacementEdge)->Name("Engine/MeshEdge");
BENCHMARK_CAPTURE(RunPlainMeshShape, MeshEdge, kMeshPlacementEdge)->Name("Plain/MeshEdge");
BENCHMARK_CAPTURE(RunMeshShape, MeshTriangle, kMeshPlacementTriangle)->Name("Engine/MeshTriangle");
BENCHMARK_CAPTURE(RunPlainMeshShape, MeshTriangle, kMeshPlacementTriangle)->Name("Plain/MeshTriangle");
BENCHMARK(RunLimitVelocity)->Name("Engine/LimitVelocityWithDrag");
BENCHMARK(RunPlainLimitVelocity)->Name("Plain/LimitVelocityWithDrag");

int main(int argc, char** argv)
{
    // Must be constructed before SourceMesh, whose constructor creates a Mesh object. As locals of
    // main, both outlive the RunBenchmarks call.
    BenchmarkObjectModel model(&RegisterMeshClass);
    SourceMesh sourceMesh;
    s_SourceMesh = &sourceMesh;
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
    });
}
