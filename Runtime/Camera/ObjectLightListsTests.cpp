#include "Runtime/Camera/ObjectLightLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/AABB.h"

namespace
{
class ObjectLightListsTest : public ::testing::Test
{
protected:
    // A light of the camera's list; the list owns its reference.
    ActiveLight& AddLight(int type, float luminance, int renderMode = kLightRenderModeAuto, Vector3f position = Vector3f(0, 0, 0), float range = 10.0f)
    {
        ActiveLight& active = lights.Append();
        SharedLightData* light = new SharedLightData();
        light->type = type;
        light->range = range;
        light->renderMode = renderMode;
        light->lightToWorld.SetTranslate(position);
        active.light = light;
        active.type = type;
        active.luminance = luminance;
        active.renderMode = renderMode;
        active.cullingMask = 0xFFFFFFFFu;
        active.boundingSphere = Vector4f(position.x, position.y, position.z, range);
        active.position = position;
        active.range = range;
        if (type == kLightDirectional)
            ++lights.numDirLights;
        else if (type == kLightPoint)
            ++lights.numPointLights;
        return active;
    }
    RenderNode& AddNode(Vector3f center, uint16_t lightmapIndex = kNoLightmapIndex)
    {
        RenderNode& node = queue.nodes.emplace_back();
        node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        node.localToWorld.SetTranslate(center);
        node.data.lightmapIndex = lightmapIndex;
        queue.filledCount = uint32_t(queue.nodes.size());
        return node;
    }
    std::vector<LightEntry> EntriesOf(uint32_t renderer)
    {
        uint32_t begin, end;
        bool offScreen;
        lists.GetRange(renderer, begin, end, offScreen);
        return std::vector<LightEntry>(lists.entries.begin() + begin, lists.entries.begin() + end);
    }
    // Checks each renderer's list against the lights that pass the light tests, with
    // their importances, most important first and equal ones in light order; lights from
    // `offScreenFrom` on are off-screen. Returns the number of entries.
    size_t ExpectListsAsTheLightTestsFind(size_t offScreenFrom)
    {
        size_t total = 0;
        for (uint32_t r = 0; r < queue.filledCount; ++r)
        {
            const RenderNode& node = queue.nodes[r];
            const uint32_t layerBit = 1u << node.layer;
            const bool lightmapped = node.data.lightmapIndex != kNoLightmapIndex;
            dynamic_array<LightEntry> expected(kMemTempAlloc);
            size_t onScreenEnd = 0;
            for (size_t i = 0; i < lights.lights.size(); ++i)
            {
                const ActiveLight& light = lights.lights[i];
                if (i == offScreenFrom)
                    onScreenEnd = expected.size();
                if ((light.cullingMask & layerBit) == 0 || (lightmapped && light.runtimeBakeState != kLightRealtime))
                    continue;
                const Vector3f center(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z);
                if (i >= lights.numDirLights && (!IntersectAABBSphere(node.worldAABB, light.boundingSphere) ||
                                                 !IntersectTransformedAABBSphere(node.localAABB, node.localToWorld, node.transformType, center, light.boundingSphere.w)))
                    continue;
                CalculateObjectLightImportance(lights, node.worldAABB.m_Center, int32_t(i), expected);
            }
            if (offScreenFrom >= lights.lights.size())
                onScreenEnd = expected.size();
            total += expected.size();
            std::stable_sort(expected.begin(), expected.end(), [](const LightEntry& a, const LightEntry& b) { return a.importance > b.importance; });
            const std::vector<LightEntry> entries = EntriesOf(r);
            EXPECT_EQ(entries.size(), expected.size()) << "renderer " << r;
            for (size_t k = 0; k < std::min(entries.size(), expected.size()); ++k)
            {
                EXPECT_EQ(entries[k].lightIndex, expected[k].lightIndex) << "renderer " << r << " entry " << k;
                EXPECT_EQ(entries[k].importance, expected[k].importance) << "renderer " << r << " entry " << k;
            }
            uint32_t begin, end;
            bool offScreen;
            lists.GetRange(r, begin, end, offScreen);
            EXPECT_EQ(offScreen, expected.size() > onScreenEnd) << "renderer " << r;
        }
        return total;
    }
    ActiveLights lights;
    RenderNodeQueue queue;
    ObjectLightLists lists;
};

TEST_F(ObjectLightListsTest, JobCountFollowsLightRendererPairs)
{
    const struct
    {
        size_t lights, renderers;
        int jobs;
    } cases[] = {{1, 1, 1}, {10, 50, 1}, {10, 51, 2}, {50, 5000, 16}, {3, 1000, 6}, {0, 10, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CalculateObjectLightJobCount(c.lights, c.renderers), c.jobs) << c.lights << " x " << c.renderers;
}

TEST_F(ObjectLightListsTest, RenderModesBiasTheRankAndShadowedDirectionalLightsWeighSixteenfold)
{
    AddLight(kLightDirectional, 1.0f).light->shadowType = 1;
    AddLight(kLightDirectional, 10.0f);
    AddLight(kLightDirectional, 0.5f, kLightRenderModeImportant);
    AddLight(kLightDirectional, 900.0f, kLightRenderModeNotImportant);
    AddNode(Vector3f(0, 0, 0));
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    const std::vector<LightEntry> entries = EntriesOf(0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].lightIndex, 2);
    EXPECT_FLOAT_EQ(entries[0].importance, 1000.5f);
    EXPECT_EQ(entries[1].lightIndex, 0);
    EXPECT_FLOAT_EQ(entries[1].importance, 16.0f);
    EXPECT_EQ(entries[2].lightIndex, 1);
    EXPECT_EQ(entries[3].lightIndex, 3);
    EXPECT_FLOAT_EQ(entries[3].importance, -100.0f);
}

TEST_F(ObjectLightListsTest, ALightmappedRendererKeepsOnlyRealtimeDirectionalLights)
{
    AddLight(kLightDirectional, 1.0f).runtimeBakeState = kLightRealtime;
    AddLight(kLightDirectional, 2.0f).runtimeBakeState = kLightMixedSubtractive;
    AddLight(kLightDirectional, 3.0f).runtimeBakeState = kLightBakedOnly;
    AddNode(Vector3f(0, 0, 0), 5);
    AddNode(Vector3f(0, 0, 0));
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    const std::vector<LightEntry> lightmapped = EntriesOf(0);
    ASSERT_EQ(lightmapped.size(), 1u);
    EXPECT_EQ(lightmapped[0].lightIndex, 0);
    EXPECT_EQ(EntriesOf(1).size(), 3u);
}

TEST_F(ObjectLightListsTest, PointLightsReachOnlyTheRenderersTheirSphereTouchesAndOffsetsNeverDecrease)
{
    AddLight(kLightDirectional, 1.0f);
    AddLight(kLightPoint, 4.0f, kLightRenderModeAuto, Vector3f(0, 0, 0), 2.0f);
    for (int i = 0; i < 40; ++i)
        AddNode(Vector3f(float(i), 0, 0));
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    ASSERT_EQ(lists.offsets.size(), 41u);
    uint32_t previous = 0;
    for (uint32_t r = 0; r <= 40; ++r)
    {
        const uint32_t offset = lists.offsets[r] & ~kObjectLightListsOffScreenBit;
        EXPECT_GE(offset, previous) << r;
        previous = offset;
    }
    EXPECT_EQ(lists.offsets[40], uint32_t(lists.entries.size()));
    EXPECT_EQ(EntriesOf(0).size(), 2u) << "inside the point light";
    EXPECT_EQ(EntriesOf(2).size(), 2u) << "the box at 1.5 reaches into the sphere";
    EXPECT_EQ(EntriesOf(3).size(), 1u) << "only the directional light";
    // Closer renderers weigh the point light more.
    EXPECT_GT(EntriesOf(0)[0].importance, EntriesOf(2)[1].importance);
}

TEST_F(ObjectLightListsTest, DeferredPathsListOnlyRenderersThatDrawForward)
{
    AddLight(kLightDirectional, 1.0f);
    AddNode(Vector3f(0, 0, 0));
    RenderNode& probeLit = AddNode(Vector3f(0, 0, 0));
    probeLit.data.flags |= 1u << 15;
    // Without materials nothing draws forward; the probe-lit renderer is marked.
    ScheduleObjectLightLists(3, queue, lights, lists);
    lists.Sync();
    EXPECT_TRUE(EntriesOf(0).empty());
    EXPECT_EQ(EntriesOf(1).size(), 1u);
}

TEST_F(ObjectLightListsTest, JobsOfZeroOneAndTwoWorkersBuildTheSameLists)
{
    AddLight(kLightDirectional, 1.0f);
    for (int i = 0; i < 30; ++i)
        AddLight(kLightPoint, 1.0f + float(i % 4), kLightRenderModeAuto, Vector3f(float(i) * 3.0f, 0, 0), 4.0f);
    // Enough renderers for many chunks of the build, the last one short, and off-screen
    // lights so that the offsets' off-screen bit moves with them too.
    for (int i = 0; i < 9003; ++i)
        AddNode(Vector3f(float(i % 100), float(i / 100), 0));
    for (int i = 0; i < 3; ++i)
        AddLight(kLightPoint, 2.0f, kLightRenderModeAuto, Vector3f(float(i) * 40.0f, 50.0f, 0), 6.0f);
    lights.numPointLights -= 3;
    lights.numOffScreenPointLights = 3;
    std::vector<std::vector<uint32_t>> offsets;
    std::vector<std::vector<LightEntry>> entries;
    auto build = [&]() {
        ObjectLightLists built;
        ScheduleObjectLightLists(1, queue, lights, built);
        built.Sync();
        offsets.emplace_back(built.offsets.begin(), built.offsets.end());
        entries.emplace_back(built.entries.begin(), built.entries.end());
    };
    // Without a job system first, then with one of 0 (which runs one worker), 1 and 2,
    // and with 2 on one processor, where the lists are built without them.
    build();
    for (int workers : {0, 1, 2})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        build();
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    SetJobWorkerCountOverride(-1);
    {
        JobSystemScope jobs(2);
        ProcessorCountScope oneProcessor(1);
        ObjectLightLists built;
        ScheduleObjectLightLists(1, queue, lights, built);
        EXPECT_TRUE(built.fence.IsEmpty()) << "one processor: no job";
        built.Sync();
        offsets.emplace_back(built.offsets.begin(), built.offsets.end());
        entries.emplace_back(built.entries.begin(), built.entries.end());
    }
    size_t offScreen = 0;
    for (uint32_t value : offsets[0])
        offScreen += (value & kObjectLightListsOffScreenBit) != 0 ? 1 : 0;
    EXPECT_GT(offScreen, 0u);
    EXPECT_GT(entries[0].size(), 9003u);
    for (size_t run = 1; run < offsets.size(); ++run)
    {
        EXPECT_EQ(offsets[run], offsets[0]) << run;
        ASSERT_EQ(entries[run].size(), entries[0].size()) << run;
        for (size_t i = 0; i < entries[0].size(); ++i)
        {
            ASSERT_EQ(entries[run][i].lightIndex, entries[0][i].lightIndex) << run << " " << i;
            ASSERT_EQ(std::memcmp(&entries[run][i].importance, &entries[0][i].importance, sizeof(float)), 0) << run << " " << i;
        }
    }
}

TEST_F(ObjectLightListsTest, AnyWorkerCountBuildsEveryChunkOnceInTheOrderOfTheBuildWithoutJobs)
{
    // One chunk, one full chunk and one more, a few chunks and many, on a device whose
    // processors let every worker take chunks; several builds each, so that the jobs meet
    // at different chunks.
    AddLight(kLightDirectional, 1.0f);
    for (int i = 0; i < 20; ++i)
        AddLight(kLightPoint, 1.0f + float(i % 3), kLightRenderModeAuto, Vector3f(float(i) * 5.0f, 0, 0), 6.0f);
    for (int i = 0; i < 9003; ++i)
        AddNode(Vector3f(float(i % 100), float(i / 100), 0));
    struct Built
    {
        std::vector<uint32_t> offsets;
        std::vector<int32_t> lightIndices;
        std::vector<uint32_t> importanceBits;
    };
    auto build = [&]() {
        ObjectLightLists built;
        ScheduleObjectLightLists(1, queue, lights, built);
        built.Sync();
        Built result{{built.offsets.begin(), built.offsets.end()}, {}, {}};
        for (const LightEntry& entry : built.entries)
        {
            uint32_t bits;
            std::memcpy(&bits, &entry.importance, sizeof(bits));
            result.lightIndices.push_back(entry.lightIndex);
            result.importanceBits.push_back(bits);
        }
        return result;
    };
    const uint32_t rendererCounts[] = {1, 64, 65, 300, 9003};
    std::vector<Built> serial;
    for (uint32_t count : rendererCounts)
    {
        queue.filledCount = count;
        serial.push_back(build());
        ASSERT_EQ(serial.back().offsets.size(), size_t(count) + 1);
    }
    // Equal arrays, or the first index where they differ (a whole array would print
    // thousands of entries).
    const auto sameArray = [](const auto& built, const auto& expected) -> ::testing::AssertionResult {
        if (built.size() != expected.size())
            return ::testing::AssertionFailure() << built.size() << " entries against " << expected.size();
        const auto differs = std::mismatch(built.begin(), built.end(), expected.begin());
        if (differs.first != built.end())
            return ::testing::AssertionFailure() << "entry " << (differs.first - built.begin()) << ": " << *differs.first << " against " << *differs.second;
        return ::testing::AssertionSuccess();
    };
    for (int workers : {1, 2, 7})
    {
        JobSystemScope jobs(workers);
        for (size_t c = 0; c < std::size(rendererCounts); ++c)
        {
            queue.filledCount = rendererCounts[c];
            for (int repeat = 0; repeat < 4; ++repeat)
            {
                const Built built = build();
                EXPECT_TRUE(sameArray(built.offsets, serial[c].offsets)) << "offsets, " << workers << " workers, " << rendererCounts[c] << " renderers";
                EXPECT_TRUE(sameArray(built.lightIndices, serial[c].lightIndices)) << "light indices, " << workers << " workers, " << rendererCounts[c] << " renderers";
                EXPECT_TRUE(sameArray(built.importanceBits, serial[c].importanceBits)) << "importances, " << workers << " workers, " << rendererCounts[c] << " renderers";
            }
        }
    }
}

TEST_F(ObjectLightListsTest, ListsHoldEveryLightThatTouchesTheRendererMostImportantFirst)
{
    // A mixed scene: directional lights of every render mode, shadowed or not, on some
    // layers, some baked; on- and off-screen point lights, spheres of NaN or infinite
    // size, some scaled renderers, and equal importances. Each list must hold exactly the
    // lights the light tests pass, with their importances, most important first and equal
    // ones in light order.
    uint32_t seed = 777u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const int modes[] = {kLightRenderModeAuto, kLightRenderModeImportant, kLightRenderModeNotImportant};
    const uint32_t masks[] = {0xFFFFFFFFu, 1u << 3, 0u, ~(1u << 3)};
    auto vary = [&](ActiveLight& light) {
        light.cullingMask = next(3) == 0 ? masks[next(4)] : 0xFFFFFFFFu;
        light.runtimeBakeState = next(4) == 0 ? int32_t(next(3)) : kLightRealtime;
    };
    for (int i = 0; i < 12; ++i)
    {
        ActiveLight& light = AddLight(kLightDirectional, float(1 + next(3)), modes[next(3)]);
        light.light->shadowType = int32_t(next(2));
        vary(light);
    }
    const size_t onScreenPoints = 20, offScreenPoints = 6;
    for (size_t i = 0; i < onScreenPoints + offScreenPoints; ++i)
    {
        const Vector3f position(float(next(40)), float(next(8)), float(next(3)) - 1.0f);
        ActiveLight& light = AddLight(kLightPoint, float(1 + next(4)), modes[next(3)], position, float(1 + next(6)));
        vary(light);
        // Spheres that reach nothing (a NaN centre or radius) and one that reaches all.
        if (i == 3)
            light.boundingSphere.x = std::numeric_limits<float>::quiet_NaN();
        else if (i == 9)
            light.boundingSphere.w = std::numeric_limits<float>::quiet_NaN();
        else if (i == 22)
            light.boundingSphere.w = std::numeric_limits<float>::infinity();
    }
    lights.numPointLights = onScreenPoints;
    lights.numOffScreenPointLights = offScreenPoints;
    for (int i = 0; i < 320; ++i)
    {
        RenderNode& node = AddNode(Vector3f(float(i % 40), float(i / 40), 0), next(5) == 0 ? uint16_t(0) : kNoLightmapIndex);
        node.layer = next(4) == 0 ? 3u : 0u;
        if (next(4) == 0)
        {
            node.localToWorld.SetScale(Vector3f(3.0f, 0.5f, 1.0f));
            for (int k = 0; k < 3; ++k)
                node.localToWorld.Get(k, 3) = node.worldAABB.m_Center[k];
            node.transformType = kTransformedAABBGeneral;
        }
    }
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    ASSERT_EQ(lists.GetRendererCount(), 320u);
    EXPECT_GT(ExpectListsAsTheLightTestsFind(lights.numDirLights + onScreenPoints), 320u * 12u) << "the scene reaches past the directional lights";
}

TEST_F(ObjectLightListsTest, DirectionalLightsReachTheRenderersTheirMasksAndBakeStatesAllow)
{
    // Renderers on two layers, lightmapped or not, under directional lights that all
    // reach every renderer or not, and one of another type among them.
    const struct
    {
        const char* name;
        uint32_t secondMask;
        int32_t secondBakeState;
        int secondType;
    } cases[] = {
        {"all reach every renderer", 0xFFFFFFFFu, kLightRealtime, kLightDirectional},
        {"one misses layer 3", ~(1u << 3), kLightRealtime, kLightDirectional},
        {"one is baked", 0xFFFFFFFFu, kLightBakedOnly, kLightDirectional},
        {"one is a point light", 0xFFFFFFFFu, kLightRealtime, kLightPoint},
    };
    for (const auto& c : cases)
    {
        lights.Clear();
        lights.numDirLights = lights.numPointLights = 0;
        queue.nodes.clear();
        AddLight(kLightDirectional, 2.0f, kLightRenderModeNotImportant);
        ActiveLight& second = AddLight(c.secondType, 3.0f, kLightRenderModeAuto, Vector3f(1, 0, 0), 4.0f);
        second.cullingMask = c.secondMask;
        second.runtimeBakeState = c.secondBakeState;
        AddLight(kLightDirectional, 2.0f).light->shadowType = 1;
        // Counted among the directional lights whatever its type.
        lights.numDirLights = 3;
        lights.numPointLights = 0;
        for (int i = 0; i < 8; ++i)
            AddNode(Vector3f(float(i), 0, 0), i % 2 == 0 ? uint16_t(0) : kNoLightmapIndex).layer = i < 4 ? 3u : 0u;
        ScheduleObjectLightLists(1, queue, lights, lists);
        lists.Sync();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpectListsAsTheLightTestsFind(lights.lights.size()), c.secondMask == 0xFFFFFFFFu && c.secondBakeState == kLightRealtime ? 24u : 20u);
    }
}

TEST_F(ObjectLightListsTest, ListsOfAFewOrManyPointLightsBesideTheDirectionalOnesComeOutSorted)
{
    // Point lights fall between, before and after the directional lights by importance;
    // renderers reached by none, a few or more of them than the merge of a short tail takes.
    AddLight(kLightDirectional, 1.5f);
    AddLight(kLightDirectional, 3.5f, kLightRenderModeImportant);
    AddLight(kLightDirectional, 2.5f);
    for (int i = 0; i < 40; ++i)
        AddLight(kLightPoint, 0.5f + float(i % 9), i % 7 == 0 ? kLightRenderModeNotImportant : kLightRenderModeAuto, Vector3f(float(i % 4) * 0.5f, 0, 0),
                 i < 36 ? 3.0f : 30.0f);
    for (int i = 0; i < 12; ++i)
        AddNode(Vector3f(float(i) * 3.0f, 0, 0));
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    EXPECT_EQ(EntriesOf(0).size(), 43u);
    EXPECT_EQ(EntriesOf(11).size(), 3u);
    ExpectListsAsTheLightTestsFind(lights.lights.size());
}

TEST_F(ObjectLightListsTest, ASinglePointLightTakesItsPlaceAmongTheDirectionalOnesByImportanceThenLightOrder)
{
    // Directional lights of importance 3, 2 and 1 (indices 0 to 2); each renderer is
    // reached by one point light at its centre, whose importance is its luminance. Of
    // equal importances the directional light, which comes first, stays first, and a NaN
    // importance keeps the light order.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float luminance;
        std::vector<int32_t> order; // 3 stands for the point light
    };
    const Case cases[] = {
        {4.0f, {3, 0, 1, 2}}, {3.0f, {0, 3, 1, 2}}, {2.5f, {0, 3, 1, 2}}, {2.0f, {0, 1, 3, 2}},
        {1.0f, {0, 1, 2, 3}}, {0.5f, {0, 1, 2, 3}}, {nan, {0, 1, 2, 3}},
    };
    for (float luminance : {3.0f, 2.0f, 1.0f})
        AddLight(kLightDirectional, luminance);
    const size_t count = std::size(cases);
    for (size_t c = 0; c < count; ++c)
    {
        const Vector3f center(float(c) * 10.0f, 0, 0);
        AddLight(kLightPoint, cases[c].luminance, kLightRenderModeAuto, center, 0.9f);
        AddNode(center);
    }
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    for (size_t c = 0; c < count; ++c)
    {
        std::vector<int32_t> order;
        for (const LightEntry& entry : EntriesOf(uint32_t(c)))
            order.push_back(entry.lightIndex == int32_t(3 + c) ? 3 : entry.lightIndex);
        EXPECT_EQ(order, cases[c].order) << "luminance " << cases[c].luminance;
    }
}

TEST_F(ObjectLightListsTest, SpheresJustReachingOrMissingABoxAlongXAreListedAsTheSphereTestFindsThem)
{
    // Boxes far from the origin and near it, thin and wide, with point lights a few
    // rounding steps inside and outside the reach of their radius on either side; alone,
    // beside a light of a negative radius larger than theirs, and beside lights of a huge
    // and an infinite radius with a box of infinite extent.
    const struct
    {
        float center;
        float extent;
    } boxes[] = {{0.0f, 0.5f}, {1.0e6f, 0.5f}, {-3.0e5f, 1.0e-20f}, {7.25f, 0.0f}, {-2.0f, 300.0f}};
    const float radii[] = {1.0f, 1.0e-3f, 7.0f};
    for (int scene = 0; scene < 3; ++scene)
    {
        lights.Clear();
        lights.numDirLights = lights.numPointLights = 0;
        queue.nodes.clear();
        for (const auto& box : boxes)
            for (float radius : radii)
                for (float side : {-1.0f, 1.0f})
                {
                    float x = box.center + side * (box.extent + radius);
                    for (int step = 0; step < 3; ++step)
                        x = std::nextafter(x, -side * std::numeric_limits<float>::infinity());
                    for (int step = 0; step < 6; ++step, x = std::nextafter(x, side * std::numeric_limits<float>::infinity()))
                        AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(x, 2.0f, 0.0f), radius);
                }
        if (scene == 1)
            AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(1.0e6f + 30.0f, 2.0f, 0.0f), -40.0f);
        if (scene == 2)
        {
            AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(-1.0e18f, 2.0f, 0.0f), 1.0e19f);
            AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(5.0e7f, 2.0f, 0.0f), std::numeric_limits<float>::infinity());
        }
        for (const auto& box : boxes)
        {
            RenderNode& node = AddNode(Vector3f(box.center, 2.0f, 0.0f));
            node.worldAABB = AABB(Vector3f(box.center, 2.0f, 0.0f), Vector3f(box.extent, 0.5f, 0.5f));
            // The exact test keeps every sphere the box test lets through.
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1.0e30f, 1.0e30f, 1.0e30f));
        }
        if (scene == 2)
        {
            RenderNode& endless = AddNode(Vector3f(0, 2.0f, 0));
            endless.worldAABB = AABB(Vector3f(0, 2.0f, 0), Vector3f(std::numeric_limits<float>::infinity(), 0.5f, 0.5f));
            endless.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1.0e30f, 1.0e30f, 1.0e30f));
        }
        ScheduleObjectLightLists(1, queue, lights, lists);
        lists.Sync();
        SCOPED_TRACE(scene);
        ExpectListsAsTheLightTestsFind(lights.lights.size());
        EXPECT_GT(EntriesOf(1).size(), 4u) << "some of the spheres at the edge reach the far box";
        EXPECT_LT(EntriesOf(1).size(), 36u) << "some miss it";
    }
}

TEST_F(ObjectLightListsTest, SpheresJustReachingOrMissingARunOfRenderersAreListedAsTheSphereTestFindsThem)
{
    // A run of neighbouring renderers near the origin or far from it, with point lights a
    // few rounding steps inside and outside the reach of their radius beyond the run's
    // last box along x, beyond its boxes along y, and beyond its corner.
    const struct
    {
        float x, y, extent;
    } places[] = {{0.0f, 0.0f, 0.5f}, {1.0e6f, -3.0e5f, 0.5f}, {-2.5f, 1.0e-3f, 1.0e-20f}, {7.25f, 40.0f, 0.0f}, {3.0e4f, 3.0e4f, 2.0f}};
    const float radii[] = {1.0f, 1.0e-3f, 7.0f};
    size_t reachedEver = 0, missedEver = 0;
    for (const auto& place : places)
        for (float radius : radii)
        {
            lights.Clear();
            lights.numDirLights = lights.numPointLights = 0;
            queue.nodes.clear();
            for (int i = 0; i < 16; ++i)
            {
                RenderNode& node = AddNode(Vector3f(place.x + float(i) * 0.25f, place.y, 0.0f));
                node.worldAABB.m_Extent = Vector3f(place.extent, place.extent, 0.5f);
                // The exact test keeps every sphere the box test lets through.
                node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1.0e30f, 1.0e30f, 1.0e30f));
            }
            const float right = (place.x + 15.0f * 0.25f) + place.extent, top = place.y + place.extent;
            auto back = [](float value, int count) {
                for (int step = 0; step < count; ++step)
                    value = std::nextafter(value, -std::numeric_limits<float>::infinity());
                return value;
            };
            auto steps = [&](Vector3f at, bool alongX, bool alongY, int count) {
                for (int step = 0; step < count; ++step)
                {
                    AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, at, radius);
                    if (alongX)
                        at.x = std::nextafter(at.x, std::numeric_limits<float>::infinity());
                    if (alongY)
                        at.y = std::nextafter(at.y, std::numeric_limits<float>::infinity());
                }
            };
            steps(Vector3f(back(right + radius, 3), place.y, 0.0f), true, false, 6);
            steps(Vector3f(place.x, back(top + radius, 3), 0.0f), false, true, 6);
            const float diagonal = radius * 0.70710678f;
            steps(Vector3f(back(right + diagonal, 2), back(top + diagonal, 2), 0.0f), true, true, 4);
            ScheduleObjectLightLists(1, queue, lights, lists);
            lists.Sync();
            SCOPED_TRACE(testing::Message() << place.x << " " << place.y << " radius " << radius);
            ExpectListsAsTheLightTestsFind(lights.lights.size());
            for (uint32_t r = 0; r < queue.filledCount; ++r)
                (EntriesOf(r).size() != 0 ? reachedEver : missedEver) += 1;
        }
    // Many runs one above the other, each with sixteen lights around its corner at the
    // reach of their radius, where the rounding of the squared distances decides.
    for (float radius : radii)
    {
        lights.Clear();
        lights.numDirLights = lights.numPointLights = 0;
        queue.nodes.clear();
        for (int run = 0; run < 64; ++run)
        {
            const float y = float(run) * 100.0f;
            for (int i = 0; i < 16; ++i)
            {
                RenderNode& node = AddNode(Vector3f(float(i) * 0.25f, y, 0.0f));
                node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1.0e30f, 1.0e30f, 1.0e30f));
            }
            for (int k = 0; k < 16; ++k)
            {
                const float angle = (float(run * 16 + k) + 0.5f) / 1024.0f * 1.5707963f;
                AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(4.25f + radius * std::cos(angle), y + 0.5f + radius * std::sin(angle), 0.0f), radius);
            }
        }
        ScheduleObjectLightLists(1, queue, lights, lists);
        lists.Sync();
        SCOPED_TRACE(testing::Message() << "corners, radius " << radius);
        ExpectListsAsTheLightTestsFind(lights.lights.size());
        for (uint32_t r = 0; r < queue.filledCount; ++r)
            (EntriesOf(r).size() != 0 ? reachedEver : missedEver) += 1;
    }
    // A run of point boxes at the origin, and lights of radius 0.1 whose squared distance
    // rounds below their squared radius although the exact one is not below it.
    lights.Clear();
    lights.numDirLights = lights.numPointLights = 0;
    queue.nodes.clear();
    for (int i = 0; i < 16; ++i)
    {
        RenderNode& node = AddNode(Vector3f(0, 0, 0));
        node.worldAABB.m_Extent = Vector3f(0.0f, 0.0f, 0.5f);
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1.0e30f, 1.0e30f, 1.0e30f));
    }
    const float rounded[][2] = {{0x1.6efbc6p-4f, 0x1.6bd79cp-5f}, {0x1.82db16p-4f, 0x1.0d2ea2p-5f}, {0x1.7a81b4p-5f, 0x1.6b41b0p-4f}};
    for (const auto& at : rounded)
        AddLight(kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(at[0], at[1], 0.0f), 0.1f);
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    EXPECT_EQ(EntriesOf(0).size(), 3u) << "the box test reaches them all";
    ExpectListsAsTheLightTestsFind(lights.lights.size());
    EXPECT_GT(reachedEver, 0u) << "the lights at the edge reach some renderers";
    EXPECT_GT(missedEver, 0u) << "and miss others";
}

TEST_F(ObjectLightListsTest, PointLightsSpreadOrBunchedAlongXReachTheRenderersTheSphereTestFinds)
{
    // Point lights laid out along x in ways that fill many of the x ranges a renderer
    // looks in, few of them or one, or none of a usable width, some of no range; renderers
    // before, among, on and after the lights, one with a NaN centre, one with an infinite
    // one and one whose box is wider than all the lights' spread.
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        std::vector<float> x;
        float radius;
    } cases[] = {
        {"evenly spread", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70}, 0.75f},
        {"bunched with one far", {5, 5, 5.25f, 5.5f, 5.5f, 6, 6, 6.5f, 90}, 1.5f},
        {"two places", {-20, -20, 33, 33, 33}, 4.0f},
        {"one place", {12, 12, 12}, 3.0f},
        {"one light", {40}, 6.0f},
        {"wider than a float", {-3.0e38f, -10, 0, 10, 3.0e38f}, 5.0f},
        {"narrower than the steps", {1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(std::nextafter(1.0f, 2.0f), 2.0f)}, 0.6f},
        {"an infinite centre", {-infinity, 2, 8, 14}, 2.5f},
        {"some of no range", {-6, -2, 0, 1, 3, 3, 7, 11, 30}, 0.0f},
    };
    for (const auto& c : cases)
    {
        lights.Clear();
        lights.numDirLights = lights.numPointLights = 0;
        queue.nodes.clear();
        AddLight(kLightDirectional, 1.0f);
        for (size_t i = 0; i < c.x.size(); ++i)
            AddLight(kLightPoint, 1.0f + float(i % 3), kLightRenderModeAuto, Vector3f(c.x[i], float(i % 2) * 0.5f, 0.0f), c.radius + float(i % 4) * 0.25f);
        for (int i = -12; i < 100; ++i)
            AddNode(Vector3f(float(i) * 0.875f, 0.25f, 0.0f));
        AddNode(Vector3f(nan, 0, 0));
        AddNode(Vector3f(infinity, 0, 0));
        AddNode(Vector3f(-3.0e38f, 0, 0));
        RenderNode& wide = AddNode(Vector3f(20, 0, 0));
        wide.worldAABB.m_Extent = wide.localAABB.m_Extent = Vector3f(1.0e4f, 0.5f, 0.5f);
        ScheduleObjectLightLists(1, queue, lights, lists);
        lists.Sync();
        SCOPED_TRACE(c.name);
        EXPECT_GT(ExpectListsAsTheLightTestsFind(lights.lights.size()), queue.nodes.size() + 4) << "some renderers are reached by point lights";
    }
}

TEST_F(ObjectLightListsTest, NaNImportancesStayInsideTheirRenderersList)
{
    // A NaN luminance makes the importance order inconsistent; each list still holds
    // exactly its own lights.
    for (int i = 0; i < 40; ++i)
        AddLight(kLightDirectional, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(i % 5));
    for (int i = 0; i < 8; ++i)
        AddNode(Vector3f(float(i), 0, 0));
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    for (uint32_t r = 0; r < 8; ++r)
    {
        const std::vector<LightEntry> entries = EntriesOf(r);
        std::vector<int32_t> indices;
        for (const LightEntry& entry : entries)
            indices.push_back(entry.lightIndex);
        std::sort(indices.begin(), indices.end());
        std::vector<int32_t> all(40);
        for (int i = 0; i < 40; ++i)
            all[size_t(i)] = i;
        EXPECT_EQ(indices, all) << "renderer " << r;
    }
}

TEST_F(ObjectLightListsTest, AVariedSceneBuildsTheListsItAlwaysHas)
{
    // Renderers in runs laid out along rows, in scattered places and in the same place,
    // thin, wide, scaled, lightmapped, on other layers, with NaN, infinite or negative
    // extents; point lights bunched and spread, some of no range or a NaN luminance (NaN
    // importances, whose order the sort leaves to the order the lights come in), of a
    // negative, a huge and an infinite radius, on- and off-screen. The lists' bits are
    // fingerprinted: every way of building them must keep them as they are, with and
    // without jobs.
    uint32_t seed = 4242u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4; ++i)
        AddLight(kLightDirectional, float(1 + next(5)), i == 3 ? kLightRenderModeNotImportant : kLightRenderModeAuto).cullingMask = i == 2 ? 1u : ~0u;
    const size_t onScreenPoints = 90, offScreenPoints = 12;
    for (size_t i = 0; i < onScreenPoints + offScreenPoints; ++i)
    {
        // One draw a statement: the order of draws inside one call's arguments is the
        // compiler's choice. These are in the order the fingerprint was recorded with.
        const float z = float(next(5)) - 2.0f;
        const float y = float(next(120)) * 0.5f - 10.0f;
        const float x = float(next(200)) * 0.5f - 20.0f;
        const Vector3f position(x, y, z);
        const float range = next(9) == 0 ? 0.0f : float(1 + next(12)) * 0.75f;
        ActiveLight& light = AddLight(kLightPoint, next(11) == 0 ? nan : float(1 + next(4)), kLightRenderModeAuto, position, range);
        light.cullingMask = next(6) == 0 ? 1u : ~0u;
        light.runtimeBakeState = next(5) == 0 ? kLightMixedSubtractive : kLightRealtime;
        if (i == 5)
            light.boundingSphere.w = -7.0f;
        else if (i == 17)
            light.boundingSphere.w = 3.0e19f;
        else if (i == 29 || i == onScreenPoints + 2)
            light.boundingSphere.w = infinity;
        else if (i == 41)
            light.boundingSphere.y = -infinity;
    }
    lights.numPointLights = onScreenPoints;
    lights.numOffScreenPointLights = offScreenPoints;
    for (int i = 0; i < 2400; ++i)
    {
        const bool scattered = (i / 160) % 3 == 2;
        Vector3f center(float(i % 80) * 1.25f - 20.0f, float((i / 80) % 48) * 1.25f - 10.0f, 0.0f);
        if (scattered)
        {
            center.z = float(next(3)) - 1.0f;
            center.y = float(next(240)) * 0.25f - 10.0f;
            center.x = float(next(400)) * 0.25f - 20.0f;
        }
        RenderNode& node = AddNode(center, next(7) == 0 ? uint16_t(0) : kNoLightmapIndex);
        node.layer = next(5) == 0 ? 1u : 0u;
        const uint32_t shape = next(40);
        if (shape < 4)
            node.worldAABB.m_Extent = node.localAABB.m_Extent = Vector3f(0.5f + float(next(30)), 0.25f, 0.5f);
        else if (shape < 8)
        {
            node.localToWorld.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
            for (int k = 0; k < 3; ++k)
                node.localToWorld.Get(k, 3) = center[k];
            node.worldAABB.m_Extent = Vector3f(1.0f, 1.0f, 1.0f);
            node.transformType = shape < 6 ? kTransformedAABBUniformScale : kTransformedAABBGeneral;
        }
        else if (shape == 8)
            node.worldAABB.m_Extent.x = nan;
        else if (shape == 9)
            node.worldAABB.m_Extent.y = infinity;
        else if (shape == 10)
            node.worldAABB.m_Extent.z = -0.25f;
        else if (shape == 11)
            node.worldAABB.m_Center.x = infinity;
    }
    // The digest of the offsets and entries; a NaN importance counts as one value, since
    // the bits of a NaN made from two NaNs are the compiler's choice.
    auto fingerprint = [](const ObjectLightLists& built) {
        ByteDigest digest;
        digest.Add(built.offsets.data(), built.offsets.size() * sizeof(uint32_t));
        for (const LightEntry& entry : built.entries)
        {
            const float importance = std::isnan(entry.importance) ? std::numeric_limits<float>::quiet_NaN() : entry.importance;
            digest.Add(&entry.lightIndex, sizeof(entry.lightIndex));
            digest.Add(&importance, sizeof(importance));
        }
        return digest.value;
    };
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    EXPECT_GT(lists.entries.size(), size_t(queue.filledCount) * 5) << "point lights reach most renderers";
    EXPECT_TRUE(std::any_of(lists.entries.begin(), lists.entries.end(), [](const LightEntry& entry) { return std::isnan(entry.importance); }));
    EXPECT_EQ(fingerprint(lists), 1834169535744914197ull);
    SetJobWorkerCountOverride(2);
    InitJobSystem();
    ObjectLightLists byJobs;
    ScheduleObjectLightLists(1, queue, lights, byJobs);
    byJobs.Sync();
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    EXPECT_EQ(fingerprint(byJobs), fingerprint(lists));
}

TEST_F(ObjectLightListsTest, RangesOutsideTheListsAreEmpty)
{
    AddLight(kLightDirectional, 1.0f);
    AddNode(Vector3f(0, 0, 0));
    ScheduleObjectLightLists(1, queue, lights, lists);
    lists.Sync();
    uint32_t begin = 7, end = 7;
    bool offScreen = true;
    lists.GetRange(1, begin, end, offScreen);
    EXPECT_EQ(begin, end);
    EXPECT_FALSE(offScreen);
    lists.offsets[0] = 99;
    lists.GetRange(0, begin, end, offScreen);
    EXPECT_LE(end, lists.entries.size()) << "a damaged offset never reads past the entries";
    EXPECT_LE(begin, end);
}
} // namespace
