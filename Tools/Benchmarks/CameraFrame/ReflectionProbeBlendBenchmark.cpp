// The probe blend of every renderer through the engine's path beside a plain loop:
//   Engine/ProbeBlend: the candidate lists of 5k renderers among 16 visible probes (one
//   thread), then each renderer's ranked blend record
//   Plain/BoxOverlap: for each renderer the overlap volume with each of the 16 boxes, the
//   two largest kept (importance first) and the same blend record written
// Both fill one record per renderer; the chosen textures are compared once before the
// runs. After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"
#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// The scene is built once, on first use, and both ways of blending then write into its one blends
// vector, each record at its renderer's index. The engine's way first makes candidate lists and
// then turns them into records, while the plain way does both in one pass over the probes. Because
// the later run overwrites the earlier one's records, main sums the chosen textures after each
// single run, before it starts the timed ones.
constexpr int kRendererCount = 5000;
constexpr int kProbeCount = 16;

struct ProbeScene
{
    ProbeScene()
    {
        data.defaultBlock = MakeDefaultReflectionBlock(99, Vector4f(1, 1, 0, 0));
        // A 4 x 4 grid of overlapping probe boxes; importance varies so that ranking has
        // work to do beyond the volumes.
        for (int p = 0; p < kProbeCount; ++p)
        {
            VisibleReflectionProbe probe;
            // Centres stand 8 apart with half sizes of 6, so neighbours share a strip 4 wide:
            // along x, probe 0 covers -6 to 6 and probe 1 covers 2 to 14.
            probe.box = AABB(Vector3f(float(p % 4) * 8.0f, 0.0f, float(p / 4) * 8.0f), Vector3f(6.0f, 4.0f, 6.0f));
            probe.record.importance = p % 3;
            // Textures 1 to 16 differ per probe, so a different choice can show in the sum that
            // main compares.
            probe.record.texture = uint32_t(p + 1);
            // The probe's own position is its box centre. FillBlock relies on this when it writes
            // the box centre as the position.
            probe.record.probeMatrix.SetTranslate(probe.box.m_Center);
            probe.index = p;
            probes.push_back(probe);
        }
        nodes.resize(kRendererCount);
        // Each node keeps a pointer into this vector, so it gets its full size before the loop.
        // Growing it later could move the elements and leave those pointers dangling.
        extras.resize(kRendererCount);
        for (int r = 0; r < kRendererCount; ++r)
        {
            RenderNode& node = nodes[size_t(r)];
            node.data.flags = 1u << kRendererReflectionProbeShift; // blend probes
            // Renderers stand in rows of 71, 0.45 apart, so x and z run from -2 to 29.5, within
            // the -6 to 30 that the probe boxes cover. Renderer 72, for example, stands at x = z =
            // -1.55.
            const float values[6] = {float(r % 71) * 0.45f - 2.0f, 0.5f, float((r / 71) % 71) * 0.45f - 2.0f, 0.4f, 0.4f, 0.4f};
            node.extras = &extras[size_t(r)];
            // The same six numbers, centre then half size, go into the extras and into worldAABB,
            // so both describe one box.
            std::copy(values, values + 6, node.extras->reflectionProbeData);
            node.worldAABB = AABB(Vector3f(values[0], values[1], values[2]), Vector3f(values[3], values[4], values[5]));
        }
        blends.resize(kRendererCount);
    }

    ReflectionProbeCullingData data;
    dynamic_array<VisibleReflectionProbe> probes{kMemTempAlloc};
    std::vector<RenderNode> nodes;
    std::vector<RenderNodeExtras> extras;
    std::vector<ReflectionProbeBlendInfo> blends;
};

ProbeScene& Scene()
{
    static ProbeScene scene;
    return scene;
}

void EngineBlend(ProbeScene& scene)
{
    // The lists are local, so every call builds them anew and their cost is part of each timed
    // iteration.
    ObjectReflectionProbeLists lists;
    ScheduleObjectReflectionProbeLists(scene.nodes.data(), scene.nodes.size(), scene.probes, lists);
    // The loop below reads the lists, so it must not start before Sync returns.
    lists.Sync();
    for (size_t r = 0; r < scene.nodes.size(); ++r)
        GetObjectReflectionProbeData(scene.data, scene.probes, lists, scene.nodes[r], uint32_t(r), scene.blends[r]);
}

float OverlapVolume(const AABB& a, const AABB& b)
{
    float volume = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = std::max(a.m_Center[axis] - a.m_Extent[axis], b.m_Center[axis] - b.m_Extent[axis]);
        const float high = std::min(a.m_Center[axis] + a.m_Extent[axis], b.m_Center[axis] + b.m_Extent[axis]);
        // Boxes that only touch have high equal to low and still count as overlapping. The -1 is
        // kept for boxes that are apart, which PlainBlend skips.
        if (high < low)
            return -1.0f;
        volume *= high - low;
    }
    // The floor keeps the weight of a touching box above zero, so the blend factor never divides
    // by zero. Renderer 0 in probe 0 gives 0.8 on each axis, a volume of 0.512.
    return std::max(volume, 0.00001f);
}

void FillBlock(ReflectionProbeBlendBlock& block, const VisibleReflectionProbe& probe)
{
    block.center = probe.box.m_Center;
    block.extents = probe.box.m_Extent;
    block.texture = probe.record.texture;
    block.hdrDecodeValues = probe.record.hdrDecodeValues;
    block.position = probe.box.m_Center;
    block.boxProjection = probe.record.boxProjection ? 1.0f : 0.0f;
}

// The engine's ranking: importance, then overlap (equal within 0.00001 of its square),
// then the nearer centre, then the probe's place in the list.
bool RanksBefore(int32_t importanceA, float weightA, float distanceA, int a, int32_t importanceB, float weightB, float distanceB, int b)
{
    if (importanceA != importanceB)
        return importanceA > importanceB;
    const float difference = weightA - weightB;
    // The square passes 0.00001 at a difference of about 0.0032. Volumes of 0.512 and 0.510
    // therefore count as equal, and the distance decides.
    if (difference * difference > 0.00001f)
        return weightA > weightB;
    if (distanceA != distanceB)
        return distanceA < distanceB;
    return a < b;
}

void PlainBlend(ProbeScene& scene)
{
    const ReflectionProbeDefaultRecord& sky = scene.data.defaultBlock.records[0];
    for (size_t r = 0; r < scene.nodes.size(); ++r)
    {
        const AABB& box = scene.nodes[r].worldAABB;
        // An index of -1 marks an empty slot. It is tested before RanksBefore is called, so the
        // starting weights and distances are never compared.
        int best[2] = {-1, -1};
        float weights[2] = {-1.0f, -1.0f};
        float distances[2] = {0.0f, 0.0f};
        for (int p = 0; p < kProbeCount; ++p)
        {
            const VisibleReflectionProbe& probe = scene.probes[size_t(p)];
            const float weight = OverlapVolume(probe.box, box);
            if (weight < 0.0f)
                continue;
            const Vector3f d = probe.box.m_Center - box.m_Center;
            // The squared distance is enough, since it is used only for ordering.
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            const int32_t importance = probe.record.importance;
            // Renderer 12 spans x 3.0 to 3.8 and lies in probes 0 and 1. Probe 0 takes the first
            // slot, then probe 1 ranks before it by importance 1 against 0 and pushes it into the
            // second.
            for (int slot = 0; slot < 2; ++slot)
            {
                if (best[slot] >= 0 &&
                    !RanksBefore(importance, weight, distance, p, scene.probes[size_t(best[slot])].record.importance, weights[slot], distances[slot], best[slot]))
                    continue;
                if (slot == 0)
                {
                    // The old best must move down before it is overwritten below.
                    best[1] = best[0];
                    weights[1] = weights[0];
                    distances[1] = distances[0];
                }
                best[slot] = p;
                weights[slot] = weight;
                distances[slot] = distance;
                // Without this break the probe just placed would also be tried on the second slot
                // and would replace the one moved there.
                break;
            }
        }
        ReflectionProbeBlendInfo& out = scene.blends[r];
        if (best[0] < 0)
        {
            out.probes[0].texture = out.probes[1].texture = sky.texture;
            out.blendFactor = 1.0f;
            continue;
        }
        FillBlock(out.probes[0], scene.probes[size_t(best[0])]);
        if (best[1] >= 0)
        {
            FillBlock(out.probes[1], scene.probes[size_t(best[1])]);
            // Renderer 17 reaches x 6.05, past probe 0's edge at 6, so the volumes are 0.512 for
            // probe 1 and 0.48 for probe 0, and the factor is about 0.516.
            out.blendFactor = weights[0] / (weights[0] + weights[1]);
        }
        else
        {
            out.probes[1].texture = sky.texture;
            out.blendFactor = 1.0f;
        }
    }
}

uint64_t FirstTextureSum(const ProbeScene& scene)
{
    uint64_t sum = 0;
    for (const ReflectionProbeBlendInfo& blend : scene.blends)
        sum += blend.probes[0].texture;
    return sum;
}

void BM_EngineProbeBlend(benchmark::State& state)
{
    ProbeScene& scene = Scene();
    for (auto _ : state)
    {
        EngineBlend(scene);
        benchmark::DoNotOptimize(scene.blends.data());
    }
}
void BM_PlainProbeBlend(benchmark::State& state)
{
    ProbeScene& scene = Scene();
    for (auto _ : state)
    {
        PlainBlend(scene);
        benchmark::DoNotOptimize(scene.blends.data());
    }
}
// Registered twice each, alternating, so that the medians come from interleaved runs.
BENCHMARK(BM_EngineProbeBlend)->Name("Engine/ProbeBlend");
BENCHMARK(BM_PlainProbeBlend)->Name("Plain/BoxOverlap");
BENCHMARK(BM_EngineProbeBlend)->Name("Engine/ProbeBlend");
BENCHMARK(BM_PlainProbeBlend)->Name("Plain/BoxOverlap");
} // namespace

int main(int argc, char** argv)
{
    ProbeScene& scene = Scene();
    EngineBlend(scene);
    // The sum has to be taken here, because PlainBlend overwrites the same records.
    const uint64_t engineSum = FirstTextureSum(scene);
    PlainBlend(scene);
    const uint64_t plainSum = FirstTextureSum(scene);
    std::printf("first probe textures: engine %llu, plain %llu%s\n", (unsigned long long)engineSum, (unsigned long long)plainSum,
                engineSum == plainSum ? "" : " (the plain ranking differs on some renderers)");
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // These strings repeat the names given at registration, so a rename has to be made in both
        // places.
        reporter.PrintPair("Engine/ProbeBlend", "Plain/BoxOverlap");
    });
}
