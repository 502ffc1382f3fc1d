// The renderer type dispatch beside a plain loop, and the line builder beside a memcpy.
// After the usual table, a summary prints each pair's times and their ratio.

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformPose.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kMovedCount = 10000;
constexpr int kLinePoints = 1000;

// 10k one-node storages watched by one renderer system; the update writes each moved
// transform's matrix and bounds, as a renderer type's update does.
struct DispatchFixture
{
    // Owned by the fixture and destroyed by hand. Storage i writes its results to matrices[i] and
    // bounds[i].
    std::vector<TransformHierarchy*> storages;
    std::vector<Matrix4x4f> matrices;
    std::vector<AABB> bounds;
    const AABB local{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};

    // Update is a plain static callback with no fixture argument, so it finds the fixture here.
    // Only one fixture may therefore exist at a time.
    static DispatchFixture* s_Current;

    explicit DispatchFixture(int workers)
    {
        // The order matters: the worker count comes before the job system, and the change dispatch
        // exists before a type is registered and its system handle is read back.
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        TransformChangeDispatch::InitializeClass();
        GetRendererTypeDispatch().RegisterType(kRendererTypeCount - 1, 0, &Update, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                               &DefaultRendererJobEnd);
        const TransformChangeSystemHandle system = GetRendererTypeDispatch().GetEntry(kRendererTypeCount - 1).system;
        // Sized once up front, because Store writes by index and the vectors must not move while
        // an update is running.
        matrices.resize(kMovedCount);
        bounds.resize(kMovedCount);
        for (int i = 0; i < kMovedCount; ++i)
        {
            // A single node whose parent is -1, that is, a root; slot 0 is the only one in use.
            TransformHierarchy* h = CreateTestHierarchy({-1});
            // No transform objects here: the slot carries the storage's index instead.
            h->transforms[0] = reinterpret_cast<Transform*>(static_cast<intptr_t>(i));
            // Ties slot 0 to the registered system, so that a queued move of this storage is
            // reported to Update.
            GetTransformChangeDispatch()->SetSystemInterested(*h, 0, system, true);
            storages.push_back(h);
        }
        s_Current = this;
    }
    ~DispatchFixture()
    {
        // Undoes the constructor backwards: the type goes first, then the storages while the
        // change dispatch still exists, then the dispatch, and the job system last.
        GetRendererTypeDispatch().UnregisterAll();
        for (TransformHierarchy* h : storages)
            TransformHierarchy::Destroy(h);
        TransformChangeDispatch::CleanupClass();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        s_Current = nullptr;
    }
    // Queues just the storages whose write returns true. The caller passes a new x in each pass
    // (1, 2, 3 and so on), so the position written differs from the one before.
    void MoveAll(float x)
    {
        const float position[3] = {x, 0, 0};
        for (TransformHierarchy* h : storages)
            if (TransformHierarchy::WriteLocalPosition(*h, 0, position))
                GetTransformChangeDispatch()->QueueHierarchy(*h);
    }
    void Store(const TransformHierarchy& h, uint32_t slot)
    {
        // Turns the slot's pointer value back into the number the constructor put there: storage
        // 42 holds the value 42 and writes matrices[42]. The value is not an address and must
        // never be dereferenced.
        const size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(h.transforms[slot]));
        matrices[index] = TransformPose::CalculateLocalToWorld(h, int32_t(slot));
        TransformAABB(local, matrices[index], bounds[index]);
    }
    // Gets a batch of count accesses, each naming a hierarchy and a slot. Every storage has its
    // own index, so batches running on different workers write to different elements.
    static void Update(RendererJobData*, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            s_Current->Store(*accesses[i].hierarchy, accesses[i].index);
    }
};
DispatchFixture* DispatchFixture::s_Current = nullptr;

void BM_DispatchUpdate(benchmark::State& state)
{
    DispatchFixture fixture(int(state.range(0)));
    float x = 0;
    for (auto _ : state)
    {
        // The writes and the queueing are inside the measured time, as the plain loop's writes are
        // in its own.
        fixture.MoveAll(x += 1.0f);
        GetRendererTypeDispatch().UpdateAll(nullptr);
        benchmark::DoNotOptimize(fixture.bounds.data());
    }
}
BENCHMARK(BM_DispatchUpdate)->Arg(0)->Arg(2)->Name("Engine/DispatchUpdate")->UseRealTime();

void BM_PlainUpdate(benchmark::State& state)
{
    // Uses the same fixture so that the storages and output arrays match, but queues nothing and
    // never calls UpdateAll. The loop runs on this thread alone, so 0 workers are enough.
    DispatchFixture fixture(0);
    float x = 0;
    for (auto _ : state)
    {
        const float position[3] = {x += 1.0f, 0, 0};
        for (TransformHierarchy* h : fixture.storages)
        {
            // The result is ignored: each storage is recomputed whether or not the write reports a
            // change.
            TransformHierarchy::WriteLocalPosition(*h, 0, position);
            fixture.Store(*h, 0);
        }
        benchmark::DoNotOptimize(fixture.bounds.data());
    }
}
BENCHMARK(BM_PlainUpdate)->Name("Plain/DispatchUpdate")->UseRealTime();

struct LineFixture
{
    LineParameters parameters;
    std::vector<Vector3f> points;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> source;
    LineFixture()
    {
        // Two keys with different values, 1.0 at the start and 0.5 at the end, so the width varies
        // along the line.
        parameters.widthCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        parameters.widthCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.5f));
        // x grows by one a point while y climbs from 0 to 6 and drops back, so the line keeps
        // bending: point 8 is (8, 1, 10).
        for (int i = 0; i < kLinePoints; ++i)
            points.push_back(Vector3f(float(i), float(i % 7), 10.0f));
        // The builder itself gives the vertex count. The point count and the false flag must agree
        // with those passed to Build, or the buffer may not fit what it writes.
        const uint32_t count = LineBuilder::CountVertices(kLinePoints, false, 0, 0);
        vertices.resize(count * kLineVertexSize);
        source.resize(vertices.size(), 1);
    }
};

void BM_LineBuild(benchmark::State& state)
{
    LineFixture f;
    for (auto _ : state)
    {
        // Taken afresh in each pass so that each build starts at the front of the buffer, even if
        // the cursor is moved.
        uint8_t* cursor = f.vertices.data();
        LineBuilder::Build(cursor, f.parameters, Matrix4x4f::identity, Matrix4x4f::identity, f.points.data(), nullptr, kLinePoints, false, 0.0f);
        benchmark::DoNotOptimize(f.vertices.data());
    }
}
BENCHMARK(BM_LineBuild)->Name("Engine/LineBuild");

void BM_LineMemcpy(benchmark::State& state)
{
    LineFixture f;
    for (auto _ : state)
    {
        // Copies as many bytes as the line's vertex buffer holds, so the ratio sets building the
        // vertices against merely moving them.
        std::memcpy(f.vertices.data(), f.source.data(), f.vertices.size());
        benchmark::DoNotOptimize(f.vertices.data());
    }
}
BENCHMARK(BM_LineMemcpy)->Name("Memcpy/LineBuild");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/DispatchUpdate/0/real_time", "Plain/DispatchUpdate/real_time");
        reporter.PrintPair("Engine/DispatchUpdate/2/real_time", "Plain/DispatchUpdate/real_time");
        // These two are registered without UseRealTime, so their names carry no "/real_time"
        // ending.
        reporter.PrintPair("Engine/LineBuild", "Memcpy/LineBuild");
    });
}
