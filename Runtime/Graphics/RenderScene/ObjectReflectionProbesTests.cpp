/*
 * Checks the blend maths on bare numbers, then the ranking with hand-written candidate lists, and
 * finally the whole path from scheduling through Sync to the per-node lookup. The fixture's
 * default reflection uses texture 77, so a 77 in a result means that no probe filled that block.
 * Most renderers are boxes of extent 1 around the origin with a volume of 8, so overlaps can be
 * read as eighths. Probes get distinct texture numbers, which is how the tests tell them apart.
 */
#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
// Nodes are copied by value, so their extras live here, beyond every copy.
std::deque<RenderNodeExtras> s_Extras;

// The usage is masked to two bits before it is shifted into the flags. By default no probe is
// assigned.
RenderNode NodeWithBox(const AABB& box, uint32_t usage, int16_t assigned = -1, int16_t importance = -1)
{
    RenderNode node;
    // A deque keeps its elements in place when it grows at the end, so pointers held by earlier
    // nodes stay valid; a vector could move them.
    node.extras = &s_Extras.emplace_back();
    node.data.flags = (usage & 3u) << kRendererReflectionProbeShift;
    const float values[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    std::copy(values, values + 6, node.extras->reflectionProbeData);
    node.reflectionProbeIndices[0] = assigned;
    node.reflectionProbeIndices[1] = importance;
    return node;
}

// The index is the culling index, independent of where the probe ends up in m_Probes. The matrix
// places the probe at its box centre.
VisibleReflectionProbe Probe(const AABB& box, int32_t importance, int64_t index, uint32_t texture, bool boxProjection = false)
{
    VisibleReflectionProbe probe;
    probe.box = box;
    probe.record.importance = importance;
    probe.record.texture = texture;
    probe.record.boxProjection = boxProjection;
    probe.record.probeMatrix.SetTranslate(box.m_Center);
    probe.index = index;
    return probe;
}

class ObjectReflectionProbesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Data.defaultBlock = MakeDefaultReflectionBlock(77, Vector4f(1, 1, 0, 0)); }

    // Bypasses the job-built lists, so a test can pass candidates that the jobs would never
    // produce.
    ReflectionProbeBlendInfo Blend(const RenderNode& node, const std::vector<int32_t>& candidates)
    {
        ReflectionProbeBlendInfo info;
        CalculateProbeBlend(m_Data, m_Probes.data(), m_Probes.size(), node, candidates.data(), candidates.size(), info);
        return info;
    }

    ReflectionProbeCullingData m_Data;
    dynamic_array<VisibleReflectionProbe> m_Probes;
};
} // namespace

TEST(ReflectionProbeBlendMath, BoxIntersectionVolume)
{
    struct Case
    {
        AABB a, b;
        float volume;
    };
    // The third pair shares x from 0 to 1 and the full 2 units in y and z, so 1 * 2 * 2 = 4.
    const Case cases[] = {
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), -1.0f},     // apart
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), 0.00001f},  // touching
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), 4.0f},      // half overlap
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), 8.0f},      // inside
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.volume, CalculateBoxIntersectionVolume(c.a, c.b));
}

TEST(ReflectionProbeBlendMath, BlendFactor)
{
    // The weights below are passed in by hand and need not match the real overlaps of these boxes.
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); // volume 8
    const AABB small(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB large(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    // Spans x from 0.5 to 5.5, so it sticks out of large and neither contains the other. This
    // keeps the containment cases out of the checks that use it.
    const AABB aside(Vector3f(3, 0, 0), Vector3f(2.5f, 1, 1));
    EXPECT_FLOAT_EQ(2.0f / 8.0f, CalculateProbeBlendFactor(2, aside, 1, large, renderer, 1, 2.0f, 8.0f));     // first more important
    EXPECT_FLOAT_EQ(1.0f - 6.0f / 8.0f, CalculateProbeBlendFactor(1, aside, 2, large, renderer, 1, 2.0f, 6.0f));
    // Equal importance from here on, so containment decides: the inner box's overlap of 1 in 8 is
    // its own share.
    EXPECT_FLOAT_EQ(1.0f / 8.0f, CalculateProbeBlendFactor(1, small, 1, large, renderer, 1, 1.0f, 8.0f));     // first inside second
    EXPECT_FLOAT_EQ(1.0f - 1.0f / 8.0f, CalculateProbeBlendFactor(1, large, 1, small, renderer, 1, 8.0f, 1.0f));
    // Neither box contains the other, so the factor is the first weight's part of the sum, 2 of 6.
    EXPECT_FLOAT_EQ(2.0f / 6.0f, CalculateProbeBlendFactor(1, aside, 1, AABB(Vector3f(-3, 0, 0), Vector3f(2.5f, 1, 1)), renderer, 1, 2.0f, 4.0f));
    EXPECT_FLOAT_EQ(0.5f, CalculateProbeBlendFactor(1, aside, -1, large, renderer, 2, 4.0f, 0.0f)); // one probe with the skybox
    // 20 / 8 is 2.5, which the clamp brings down to 1.
    EXPECT_FLOAT_EQ(1.0f, CalculateProbeBlendFactor(1, aside, -1, large, renderer, 2, 20.0f, 0.0f));
    // Same input as the 0.5 case except for usage 1, where a lone probe is not faded by its
    // coverage.
    EXPECT_FLOAT_EQ(1.0f, CalculateProbeBlendFactor(1, aside, -1, large, renderer, 1, 4.0f, 0.0f));
}

TEST_F(ObjectReflectionProbesTest, NoReachableProbeGivesTheDefaultReflection)
{
    m_Probes.push_back(Probe(AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), 1, 0, 5));
    const RenderNode node = NodeWithBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1);
    // The empty list returns at once. The other two run the ranking but rank nothing: probe 0 is
    // out of reach, and 4 and -2 are not valid indices.
    for (const std::vector<int32_t>& candidates : {std::vector<int32_t>{}, std::vector<int32_t>{0}, std::vector<int32_t>{4, -2}})
    {
        const ReflectionProbeBlendInfo info = Blend(node, candidates);
        EXPECT_EQ(77u, info.probes[0].texture);
        EXPECT_EQ(77u, info.probes[1].texture);
        // The default block's extents are infinite, which also shows that the block was copied
        // from it.
        EXPECT_TRUE(std::isinf(info.probes[0].extents.x));
        EXPECT_EQ(1.0f, info.blendFactor);
    }
}

TEST_F(ObjectReflectionProbesTest, EqualImportanceFirstInsideSecond)
{
    m_Probes.push_back(Probe(AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 10)), 1, 0, 5));
    m_Probes.push_back(Probe(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), 1, 1, 6));
    const ReflectionProbeBlendInfo info = Blend(NodeWithBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1), {0, 1});
    // The larger overlap ranks first (8 against 4); the second lies inside the first.
    EXPECT_EQ(5u, info.probes[0].texture);
    EXPECT_EQ(6u, info.probes[1].texture);
    // The second box shares x from 0 to 1 with the renderer, an overlap of 4. Being the inner box
    // it takes 4/8, and the first keeps the rest.
    EXPECT_FLOAT_EQ(1.0f - 4.0f / 8.0f, info.blendFactor);
}

TEST_F(ObjectReflectionProbesTest, RankingByImportanceThenWeightThenDistance)
{
    const RenderNode node = NodeWithBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1);
    // Shares x from 0.5 to 1, so 0.5 * 2 * 2 = 2. The next two probes mirror this on another side
    // or axis, with the same weight and distance.
    m_Probes.push_back(Probe(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), 1, 0, 10)); // overlap 2, far
    m_Probes.push_back(Probe(AABB(Vector3f(-1.5f, 0, 0), Vector3f(1, 1, 1)), 1, 1, 11)); // overlap 2, as far
    m_Probes.push_back(Probe(AABB(Vector3f(0, 0, 1.5f), Vector3f(1, 1, 1)), 1, 2, 12)); // overlap 2, as far
    m_Probes.push_back(Probe(AABB(Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1)), 1, 3, 13)); // overlap 6
    m_Probes.push_back(Probe(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 4.5f)), 3, 4, 14)); // overlap 1, important
    // Importance 3 wins before any overlap is compared; among the rest, the overlap of 6 comes
    // second.
    EXPECT_EQ(14u, Blend(node, {0, 1, 2, 3, 4}).probes[0].texture);
    EXPECT_EQ(13u, Blend(node, {0, 1, 2, 3, 4}).probes[1].texture);
    EXPECT_EQ(13u, Blend(node, {0, 3}).probes[0].texture);
    // Equal weights: the nearer box centre first, then the earlier probe.
    m_Probes.push_back(Probe(AABB(Vector3f(1.2f, 0, 0), Vector3f(1.3f, 1, 1)), 1, 5, 15)); // overlap 2, nearer
    EXPECT_EQ(15u, Blend(node, {0, 5}).probes[0].texture);
    // Weight and distance tie exactly, so the lower index wins although it is offered last.
    EXPECT_EQ(10u, Blend(node, {1, 0}).probes[0].texture);
}

TEST_F(ObjectReflectionProbesTest, OneProbeWithTheSkyboxBlendsByCoverage)
{
    m_Probes.push_back(Probe(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), 1, 0, 5));
    const ReflectionProbeBlendInfo info = Blend(NodeWithBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 2), {0});
    EXPECT_EQ(5u, info.probes[0].texture);
    EXPECT_EQ(77u, info.probes[1].texture);
    // The probe covers x from 0 to 1, half of the renderer, and the default reflection gets the
    // other half.
    EXPECT_FLOAT_EQ(0.5f, info.blendFactor);
}

TEST_F(ObjectReflectionProbesTest, AssignedProbe)
{
    // Culling indices 4 and 9 differ from the array positions 0 and 1, so confusing the two would
    // fail here.
    m_Probes.push_back(Probe(AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), 1, 4, 5));
    m_Probes.push_back(Probe(AABB(Vector3f(30, 0, 0), Vector3f(1, 1, 1)), 1, 9, 6));
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Visible and assigned: the only probe, blend 1, the default reflection second.
    ReflectionProbeBlendInfo info = Blend(NodeWithBox(box, 1, 9, 3), {1});
    // This probe sits at x = 30, far from the renderer, so only the assignment can select it.
    EXPECT_EQ(6u, info.probes[0].texture);
    EXPECT_EQ(77u, info.probes[1].texture);
    EXPECT_EQ(1.0f, info.blendFactor);
    // Not visible: ranked by overlap like any other renderer.
    info = Blend(NodeWithBox(box, 2, 12, 3), {0});
    EXPECT_EQ(5u, info.probes[0].texture);
    // This 1 comes from coverage: the probe encloses the renderer, so 8 / 8.
    EXPECT_FLOAT_EQ(1.0f, info.blendFactor);
}

TEST_F(ObjectReflectionProbesTest, BoxProjectedProbeGrowsToContainTheRenderer)
{
    m_Probes.push_back(Probe(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1, 0, 5, true));
    const ReflectionProbeBlendInfo info = Blend(NodeWithBox(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), 3), {0});
    // The probe spans x from -1 to 1 and the renderer from 0 to 2; their union from -1 to 2 has
    // centre 0.5 and extent 1.5.
    EXPECT_EQ(Vector3f(0.5f, 0, 0), info.probes[0].center);
    EXPECT_EQ(Vector3f(1.5f, 1, 1), info.probes[0].extents);
    EXPECT_EQ(1.0f, info.probes[0].boxProjection);
    EXPECT_TRUE(std::isinf(info.probes[1].extents.x)); // the default block is not box projected
}

TEST_F(ObjectReflectionProbesTest, ListsPerRendererAcrossJobs)
{
    // The boxes span x from -6 to 6, 4 to 16 and 14 to 26. Renderers can thus meet one probe, two
    // where neighbours overlap, or none from x = 27 on.
    for (int p = 0; p < 3; ++p)
        m_Probes.push_back(Probe(AABB(Vector3f(float(p) * 10.0f, 0, 0), Vector3f(6, 1, 1)), 1, p + 20, uint32_t(p)));
    std::vector<RenderNode> nodes;
    // 1500 renderers with 3 probes exceed the pairs meant for one job, so offsets may need
    // rebasing across jobs.
    for (int r = 0; r < 1500; ++r)
    {
        const float x = float(r % 30);
        // Every fifth renderer uses no probes; every seventh is assigned probe 22.
        nodes.push_back(NodeWithBox(AABB(Vector3f(x, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), r % 5 == 0 ? 0 : 1, r % 7 == 0 ? 22 : -1, 4));
    }
    // The lists must be the same with no workers and with two.
    for (int workers : {0, 2})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        ObjectReflectionProbeLists lists;
        ScheduleObjectReflectionProbeLists(nodes.data(), nodes.size(), m_Probes, lists);
        lists.Sync();
        ASSERT_EQ(nodes.size() + 1, lists.offsets.size());
        EXPECT_EQ(int32_t(lists.entries.size()), lists.offsets.back());
        for (size_t r = 0; r < nodes.size(); ++r)
        {
            std::vector<int32_t> expected;
            // Usage 0 comes before the assignment, so renderer 35, divisible by both 5 and 7,
            // expects an empty list.
            if (r % 5 != 0 && r % 7 == 0)
                expected = {2};
            else if (r % 5 != 0)
                for (int32_t p = 0; p < 3; ++p)
                    if (CalculateBoxIntersectionVolume(m_Probes[p].box, AABB(Vector3f(float(r % 30), 0, 0), Vector3f(0.5f, 0.5f, 0.5f))) > 0.0f)
                        expected.push_back(p);
            const std::vector<int32_t> got(lists.entries.begin() + lists.offsets[r], lists.entries.begin() + lists.offsets[r + 1]);
            ASSERT_EQ(expected, got) << "renderer " << r << " workers " << workers;
        }
        ReflectionProbeBlendInfo info;
        // Renderer 7 is assigned culling index 22, the third probe, whose texture is 2. Renderer 5
        // uses no probes.
        GetObjectReflectionProbeData(m_Data, m_Probes, lists, nodes[7], 7, info);
        EXPECT_EQ(2u, info.probes[0].texture);
        GetObjectReflectionProbeData(m_Data, m_Probes, lists, nodes[5], 5, info);
        EXPECT_EQ(77u, info.probes[0].texture);
        // Shut down inside the loop, because the next pass starts the job system with another
        // worker count.
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // Nothing is scheduled without probes: the lists stay empty and every renderer gets
    // the default reflection.
    ObjectReflectionProbeLists empty;
    // The temporary array dies with this statement; the call returns before a job could keep its
    // address.
    ScheduleObjectReflectionProbeLists(nodes.data(), nodes.size(), dynamic_array<VisibleReflectionProbe>(), empty);
    EXPECT_TRUE(empty.offsets.empty());
    ReflectionProbeBlendInfo info;
    // m_Probes still holds probes here, so the default can only come from the empty offsets.
    GetObjectReflectionProbeData(m_Data, m_Probes, empty, nodes[1], 1, info);
    EXPECT_EQ(77u, info.probes[0].texture);
}
