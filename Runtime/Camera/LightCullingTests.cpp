/*
 * Runs lights through the culling steps and checks the outcome: gathering takes references and
 * sorts out directional lights, preparation splits the rest into ranges, one job per range sorts
 * lights into visible and faded, a combine step joins the ranges, and assembly builds the active
 * light lists. Lights and camera come from small fixtures. Most expected values are worked out by
 * hand or come from a slower or simpler path through the same code, and one test uses recorded
 * digests instead. The light manager, the realtime GI manager, the worker count and the eight-lane
 * switch are process-wide, so a test that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Lights made and released by the test; each keeps the test's own reference.
class LightCullingTestLights
{
public:
    ~LightCullingTestLights()
    {
        // Drops only the reference the test got from creating the light. Gathered and active lists
        // hold references of their own, which is why the tests can read a light's count after a
        // list is cleared.
        for (SharedLightData* light : m_Lights)
            light->Release();
    }
    // The returned reference stays good across later calls, because the vector stores pointers and
    // growing it moves the pointers, not the lights.
    SharedLightData& Add(int32_t type, const Vector3f& position = Vector3f(0, 0, 0), float range = 10.0f)
    {
        SharedLightData* light = new SharedLightData();
        light->type = type;
        light->range = range;
        light->lightToWorld.SetTranslate(position);
        // Numbered before the light is stored, so the first light gets 100, the second 101 and so
        // on. GatherSkipsInactiveLightsAndReportsUnknownTypes relies on this numbering, and the
        // recorded digests contain these numbers.
        light->instanceID = static_cast<int32_t>(m_Lights.size()) + 100;
        m_Lights.push_back(light);
        return *light;
    }
    // Take the pointer after the last Add, since a later one may move the array.
    SharedLightData* const* Data() const { return m_Lights.data(); }
    size_t Size() const { return m_Lights.size(); }

private:
    std::vector<SharedLightData*> m_Lights;
};

// A camera at the origin looking down -z: 60 degrees, square, clip planes 0.3 and 100.
struct LightCullingTestCamera
{
    CullingParameters parameters;
    // Points back at the parameters member above, so a change to camera.parameters is seen through
    // the data. A copy of the data alone, as the stereo tests make, goes on pointing at this
    // camera's parameters; a copy of the whole struct would too.
    ShadowCullData data;

    LightCullingTestCamera()
    {
        data.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        data.viewDirection = Vector3f(0, 0, -1);
        data.cameraNear = 0.3f;
        data.farPlaneDistance = 100.0f;
        data.shadowDistance = 50.0f;
        data.cullingParameters = &parameters;
        // Two planes through the origin that keep x >= 0 and y >= 0. They are not the sides of the
        // view, which keeps plane distances easy to work out: a centre at x = -3 is 3 outside.
        // Tests that need other planes replace them or set the count to 0.
        parameters.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 0);
        parameters.cullingPlanes[1] = Plane(Vector3f(0, 1, 0), 0);
        parameters.cullingPlaneCount = 2;
    }
};

// Allows the eight-lane forms again when a test that switched them ends, however it ends.
struct WideLanesRestored
{
    // Runs on a failed ASSERT or a skip as well, so the switch cannot leak into the next test.
    ~WideLanesRestored() { AllowLightCullingWideLanes(true); }
};

// Gathers, culls (with the given worker count) and assembles the spot and point lights.
void CullTestLights(const LightCullingTestLights& lights, LightCullingTestCamera& camera, ActiveLights& out, int workers = 0)
{
    // The order is fixed: gathering fills what preparation reads, all ranges must be done before
    // the combine step sets the final counts, and assembly reads those counts. The gathered lights
    // go away on return, so what stays in the output has to hold its own references;
    // ListOrderAndOffScreenRules checks that count. With no workers there is a single range, or
    // none when no light was gathered.
    dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
    GatheredLights gathered;
    GatherLights(lights.Data(), lights.Size(), camera.data, directional, gathered);
    LightCullJobData job;
    PrepareLightCullJobData(job, camera.parameters, camera.data, gathered, workers);
    for (int i = 0; i < job.rangeCount; ++i)
        LightCullingJob(job, i);
    LightCullingJobCombine(job);
    AssembleSpotAndPointLights(job, nullptr, 0, 0, out);
}
} // namespace

// One point light per case, so each expected count is 0 or 1 and entry 0 is the light in question.
// A light outside several planes is judged by the plane it violates least, not most.
TEST(LightCulling, SphereTestUsesTheSmallestViolationAndFadesToTwiceTheRadius)
{
    struct Case
    {
        const char* name;
        Vector3f center;
        bool onScreenList;
        bool offScreenList;
        // The cases fit a fade of 2 - d / r between one and two radii, d being the smallest
        // violation. With r = 2, d = 3 gives 2 - 1.5 = 0.5, and d = 4 gives 0, at which point the
        // light is in neither list. The second case violates by 5 and 1; the 1 is below the
        // radius, so the light counts as fully visible although 5 alone would have dropped it.
        float fade;
    };
    // Planes x >= 0 and y >= 0; radius 2.
    const Case cases[] = {
        {"inside", Vector3f(3, 3, -10), true, false, 1.0f},
        {"outside by 5 and 1", Vector3f(-5, -1, -10), true, false, 1.0f},
        {"outside by 3 (1.5 r)", Vector3f(-3, 5, -10), false, true, 0.5f},
        {"outside by 4 (2 r)", Vector3f(-4, 5, -10), false, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        LightCullingTestCamera camera;
        LightCullingTestLights lights;
        lights.Add(kLightPoint, c.center, 2.0f);
        ActiveLights active;
        CullTestLights(lights, camera, active);
        EXPECT_EQ(active.numPointLights, c.onScreenList ? 1u : 0u) << c.name;
        EXPECT_EQ(active.numOffScreenPointLights, c.offScreenList ? 1u : 0u) << c.name;
        // Only a faded light is looked at further, because the other cases either have no entry 0
        // or have one in the ordinary point list.
        if (c.offScreenList)
        {
            EXPECT_FLOAT_EQ(active.lights[0].fade, c.fade);
            EXPECT_EQ(active.lights[0].offScreen, 1);
            EXPECT_EQ(active.lights[0].castsShadows, 0);
        }
    }
}

// Seven of the nine lights must be dropped, each for a different reason, leaving one spot light in
// the gathered list and one directional light in its own array. Every dropped light differs from a
// good one in a single respect, so a failure points at one check.
TEST(LightCulling, GatherSkipsInactiveLightsAndReportsUnknownTypes)
{
    LightCullingTestCamera camera;
    // Leaves out only bit 1, so the light below whose mask is 0x2 shares no layer with the camera
    // while the others still do.
    camera.data.cameraCullingMask = ~0x2u;
    LightCullingTestLights lights;
    lights.Add(kLightRectangle);
    lights.Add(7);
    lights.Add(kLightPoint).intensity = 0.0005f;
    lights.Add(kLightPoint).cullingMask = 0x2u;
    lights.Add(kLightPoint).range = 0.0f;
    // Baked with bake type 2 is the combination RuntimeBakeStates expects to be kLightBakedOnly,
    // so the light has nothing to add at run time.
    SharedLightData& baked = lights.Add(kLightPoint);
    baked.bakingOutput.isBaked = 1;
    baked.bakingOutput.lightmapBakeType = 2;
    lights.Add(kLightPoint).sceneCullingMask = 0;
    // The light just added has scene mask 0, which overlaps no camera mask. Setting this after the
    // camera was built works because the data points at these parameters.
    camera.parameters.sceneMask = 1;
    SharedLightData& spot = lights.Add(kLightSpot, Vector3f(1, 2, 3), 10.0f);
    spot.invCosHalfSpotAngle = 1.25f;
    spot.shadowType = 1;
    lights.Add(kLightDirectional);

    LogCapture log;
    dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
    GatheredLights gathered;
    GatherLights(lights.Data(), lights.Size(), camera.data, directional, gathered);
    // Just one record: the rectangle light is passed over silently, and only the type 7 is
    // reported. It was added second, hence the instance ID 101 below.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "Unsupported light type");
    EXPECT_EQ(log.Records()[0].instanceID, 101);
    ASSERT_EQ(gathered.lights.size(), 1u);
    EXPECT_EQ(gathered.lights[0], &spot);
    // The sphere's radius is the range times invCosHalfSpotAngle, 10 * 1.25 = 12.5, the distance
    // from the apex to a far corner of the cone rather than the range along its axis.
    EXPECT_EQ(gathered.spheres[0].w, 12.5f);
    EXPECT_EQ(gathered.fullShadows[0], 1);
    // One reference is the test's and one the gathered list's. Clearing the list must give back
    // its own and leave the test's, so the count falls to 1 below.
    EXPECT_EQ(spot.refCount.load(), 2);
    ASSERT_EQ(directional.size(), 1u);
    gathered.Clear();
    EXPECT_EQ(spot.refCount.load(), 1);
}

// Shows how type, baked flag, bake type and mixed mode combine. A disc is baked only even with
// isBaked at 0. A point light of bake type 2 stays realtime until isBaked is set. Once baked, bake
// type 1 is decided by the mixed mode: 1 gives the subtractive state, 2 gives realtime. Bake type
// 4 is realtime for a spot light despite the baked flag.
TEST(LightCulling, RuntimeBakeStates)
{
    struct Case
    {
        int32_t type;
        uint8_t isBaked;
        int32_t bakeType;
        int32_t mixedMode;
        int32_t state;
    };
    const Case cases[] = {
        {kLightDisc, 0, 4, 0, kLightBakedOnly},    {kLightPoint, 0, 2, 0, kLightRealtime},
        {kLightPoint, 1, 2, 0, kLightBakedOnly},   {kLightPoint, 1, 1, 1, kLightMixedSubtractive},
        {kLightPoint, 1, 1, 2, kLightRealtime},    {kLightSpot, 1, 4, 0, kLightRealtime},
    };
    for (const Case& c : cases)
    {
        SharedLightData light;
        light.type = c.type;
        light.bakingOutput.isBaked = c.isBaked;
        light.bakingOutput.lightmapBakeType = c.bakeType;
        light.bakingOutput.mixedLightingMode = c.mixedMode;
        EXPECT_EQ(GetLightRuntimeBakeState(light), c.state) << c.type << " " << c.bakeType << " " << c.mixedMode;
    }
}

TEST(LightCulling, MainLightScoresAndTies)
{
    struct Light
    {
        float r, g, b, intensity;
        int32_t shadowType;
        int32_t renderMode;
    };
    struct Case
    {
        const char* name;
        std::vector<Light> lights;
        int main;
    };
    // Each case gives the lights in array order and the index expected to win. Blue weighs 0.11,
    // so with shadows it scores 0.11 * 16 = 1.76 and beats an unshadowed green. Equal scores must
    // keep the earlier light, so the comparison has to be strict. A black light scores 0 and still
    // beats a bright one marked not important, so the search must accept a score of 0 and skip
    // such lights outright instead of scoring them low.
    const Case cases[] = {
        {"green outweighs red", {{1, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}}, 1},
        {"blue at 5x beats red (0.55 > 0.3)", {{1, 0, 0, 1, 0, 0}, {0, 0, 1, 5, 0, 0}}, 1},
        {"shadows weigh 16x", {{0, 1, 0, 1, 0, 0}, {0, 0, 1, 1, 1, 0}}, 1},
        {"first of equals", {{1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}}, 0},
        {"not important never wins", {{1, 1, 1, 9, 0, kLightRenderModeNotImportant}, {0, 0, 0, 1, 0, 0}}, 1},
        {"only not important", {{1, 1, 1, 1, 0, kLightRenderModeNotImportant}}, -1},
        {"none", {}, -1},
    };
    for (const Case& c : cases)
    {
        LightCullingTestLights lights;
        for (const Light& l : c.lights)
        {
            SharedLightData& light = lights.Add(kLightDirectional);
            light.color[0] = l.r;
            light.color[1] = l.g;
            light.color[2] = l.b;
            light.intensity = l.intensity;
            light.shadowType = l.shadowType;
            light.renderMode = l.renderMode;
        }
        // Returns an index into the array passed in, or -1 when no light qualifies, which includes
        // an empty array.
        EXPECT_EQ(FindMainLight(lights.Data(), lights.Size()), c.main) << c.name;
        ActiveLights active;
        AddDirectionalLights(lights.Data(), lights.Size(), active);
        // Lights marked not important cannot be the main light but are still added, so the count
        // is that of all the lights.
        EXPECT_EQ(active.numDirLights, c.lights.size()) << c.name;
        EXPECT_EQ(active.hasMainLight, c.main >= 0 ? 1 : 0) << c.name;
        if (c.main >= 0)
        {
            // The main light is moved to the front of the list wherever it stood in the input.
            EXPECT_EQ(active.lights[0].light, lights.Data()[c.main]) << c.name;
        }
    }
}

// The list is laid out as visible spots, visible points, off-screen spots, off-screen points,
// though the lights are added in another order. With no planes nothing is dropped or faded by the
// sphere test, so only projection and the far distance tell the lights apart.
TEST(LightCulling, ListOrderAndOffScreenRules)
{
    LightCullingTestCamera camera;
    camera.parameters.cullingPlaneCount = 0;
    // Culling ends at 50 while the projection reaches 100, so a light can be projected
    // and still lie beyond the far distance.
    camera.data.farPlaneDistance = 50.0f;
    LightCullingTestLights lights;
    SharedLightData& behind = lights.Add(kLightPoint, Vector3f(0, 0, 30), 2.0f); // projects to nothing
    SharedLightData& pointInView = lights.Add(kLightPoint, Vector3f(0, 0, -10), 2.0f);
    SharedLightData& spotInView = lights.Add(kLightSpot, Vector3f(0, 0, -5), 4.0f);
    SharedLightData& spotBeyondFar = lights.Add(kLightSpot, Vector3f(0, 0, -70), 4.0f);
    for (SharedLightData* spot : {&spotInView, &spotBeyondFar})
    {
        // The third column is the light's forward axis, so scaling it by -1 turns the light to
        // look along -z, as the camera does.
        Matrix4x4f lookAway;
        lookAway.SetIdentity();
        lookAway.Scale(Vector3f(1, 1, -1)); // forward along -z
        // Column 3 holds the translation. The position is read out of the old lightToWorld, so
        // these three lines have to come before the new matrix is stored.
        lookAway.Get(0, 3) = spot->GetPosition().x;
        lookAway.Get(1, 3) = spot->GetPosition().y;
        lookAway.Get(2, 3) = spot->GetPosition().z;
        spot->lightToWorld = lookAway;
        spot->cotanHalfSpotAngle = 2.0f;
        spot->invCosHalfSpotAngle = 1.2f;
    }
    ActiveLights active;
    CullTestLights(lights, camera, active);
    ASSERT_EQ(active.lights.size(), 4u);
    EXPECT_EQ(active.numSpotLights, 2u);
    EXPECT_EQ(active.numPointLights, 1u);
    EXPECT_EQ(active.numOffScreenSpotLights, 0u);
    EXPECT_EQ(active.numOffScreenPointLights, 1u);
    EXPECT_EQ(active.lights[0].light, &spotInView);
    EXPECT_EQ(active.lights[0].onScreen, 1);
    // The cone runs from z = -70 to -74, inside the projection's 100 but past the far distance of
    // 50. It keeps its place among the visible spots, yet is not marked on screen and has an empty
    // rectangle.
    EXPECT_EQ(active.lights[1].light, &spotBeyondFar);
    EXPECT_EQ(active.lights[1].onScreen, 0);
    EXPECT_EQ(active.lights[1].screenRects[0], Rectf());
    EXPECT_EQ(active.lights[2].light, &pointInView);
    EXPECT_GT(active.lights[2].screenRects[0].width, 0.0f);
    // Being visible to the sphere test but projecting to nothing moves a point light to the
    // off-screen list. That is a different way in from fading, so its fade stays 1.
    EXPECT_EQ(active.lights[3].light, &behind);
    EXPECT_EQ(active.lights[3].fade, 1.0f);
    // The gathered list died inside CullTestLights, so the second reference can only be the active
    // list's. Clearing the list must return it.
    EXPECT_EQ(behind.refCount.load(), 2);
    active.Clear();
    EXPECT_EQ(behind.refCount.load(), 1);
}

namespace
{
// Point lights spread over a grid in front of the test camera, gathered for culling.
struct GatheredPointLights
{
    explicit GatheredPointLights(int count)
    {
        for (int i = 0; i < count; ++i)
            lights.Add(kLightPoint, Vector3f(static_cast<float>(i % 37) - 18.0f, static_cast<float>(i % 11) - 5.0f, -10.0f), 2.0f);
        GatherLights(lights.Data(), lights.Size(), camera.data, directional, gathered);
    }
    // The culling job's data for the lights, split for `workers` workers.
    void Prepare(LightCullJobData& job, int workers) { PrepareLightCullJobData(job, camera.parameters, camera.data, gathered, workers); }

    // Declared before the lights and the gathered list, and so built first, because the
    // constructor's body gathers against this camera.
    LightCullingTestCamera camera;
    LightCullingTestLights lights;
    dynamic_array<SharedLightData*> directional{kMemTempJobAlloc};
    GatheredLights gathered;
};
} // namespace

// The number of ranges is the light count divided by kMin and rounded up, then held down by the
// worker count and by 16. So kMin + 1 lights make 2 ranges, 17 * kMin lights on 8 workers make 16
// and not 17, and 10 * kMin lights on 2 workers make 6 and not 10. No workers means one range, and
// no lights means none.
TEST(LightCulling, JobRangesHoldAtLeastTheMinimumOfLightsAndAtMostSixteenJobs)
{
    struct Case
    {
        int lights;
        int workers;
        int ranges;
    };
    constexpr int kMin = kMinLightsPerCullingJob;
    const Case cases[] = {{0, 4, 0},           {kMin - 1, 4, 1},     {kMin + 1, 4, 2}, {2 * kMin + 1, 4, 3},
                          {17 * kMin, 8, 16}, {10 * kMin, 2, 6}, {10 * kMin, 0, 1}};
    for (const Case& c : cases)
    {
        GatheredPointLights scene(c.lights);
        LightCullJobData job;
        scene.Prepare(job, c.workers);
        EXPECT_EQ(job.rangeCount, c.ranges) << c.lights << " lights, " << c.workers << " workers";

        // However the lights are split, the combined lists are the same.
        for (int i = 0; i < job.rangeCount; ++i)
            LightCullingJob(job, i);
        // Run for the empty case too, where no job ran: it must still leave counts of 0, because
        // they are read straight afterwards.
        LightCullingJobCombine(job);
        LightCullJobData single;
        scene.Prepare(single, 0);
        for (int i = 0; i < single.rangeCount; ++i)
            LightCullingJob(single, i);
        LightCullingJobCombine(single);
        // Only the entries up to the count are results, so only those are compared. The order
        // counts as well: the combined list must have the lights in the same order as a single
        // pass would.
        EXPECT_EQ(std::vector<int32_t>(job.visible.begin(), job.visible.begin() + job.visibleCount),
                  std::vector<int32_t>(single.visible.begin(), single.visible.begin() + single.visibleCount));
        EXPECT_EQ(std::vector<float>(job.fades.begin(), job.fades.begin() + job.fadedCount),
                  std::vector<float>(single.fades.begin(), single.fades.begin() + single.fadedCount));
    }
}

// An empty fence after scheduling means the culling already ran on the calling thread. That is
// allowed only when there is one range and no dependency. The row with 0 workers and 3 * kMin
// lights has one range too, but waits for a dependency and so must be scheduled.
TEST(LightCulling, ScheduledCullingRunsAtOnceOnlyForOneRangeWithNothingToWaitFor)
{
    struct Case
    {
        int workers;
        int lights;
        bool dependency;
        bool runsAtOnce;
    };
    constexpr int kMin = kMinLightsPerCullingJob;
    const Case cases[] = {{0, kMin - 1, false, true}, {2, kMin - 1, false, true},  {2, kMin - 1, true, false},
                          {0, 3 * kMin, true, false}, {2, 3 * kMin, false, false}, {2, 3 * kMin, true, false}};
    for (const Case& c : cases)
    {
        // Has to come before InitJobSystem, which starts the system for this case. Each case
        // starts and stops its own.
        SetJobWorkerCountOverride(c.workers);
        InitJobSystem();
        {
            GatheredPointLights scene(c.lights);
            LightCullJobData job;
            // Asks the running job system for its workers, so the split is the one that system
            // would be given.
            scene.Prepare(job, int(GetJobQueueConcurrentWorkerCount()));
            JobFence dependency, fence;
            if (c.dependency)
                ScheduleJob(dependency, [](void*) {}, nullptr);
            ScheduleLightCullingJob(fence, dependency, job);
            EXPECT_EQ(fence.IsEmpty(), c.runsAtOnce) << c.workers << " workers, " << c.lights << " lights";
            // Nothing in the job data may be read before this returns. It also has to happen
            // before the data goes out of scope, since the scheduled jobs write to it. The block
            // around it ends before the job system is shut down.
            fence.Sync();
            dependency.Sync();

            LightCullJobData reference;
            scene.Prepare(reference, 0);
            // Range 0 is the whole scene here: without workers there is one range, and no case has
            // zero lights.
            LightCullingJob(reference, 0);
            LightCullingJobCombine(reference);
            EXPECT_EQ(job.visibleCount, reference.visibleCount) << c.workers << " workers, " << c.lights << " lights";
            // Without this the comparison would also pass if both runs found nothing.
            EXPECT_GT(job.visibleCount, 0);
            EXPECT_EQ(std::vector<int32_t>(job.visible.begin(), job.visible.begin() + job.visibleCount),
                      std::vector<int32_t>(reference.visible.begin(), reference.visible.begin() + reference.visibleCount));
        }
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    // Takes the override off again for the tests that follow. The checks in the loop are all
    // EXPECTs, so a failure does not skip this line.
    SetJobWorkerCountOverride(-1);
}

TEST(LightCulling, TheBrightestDirectionalLightOfASceneMaskAndTheRenderSettingsSun)
{
    // Depends on no manager being set when the test starts, which holds as long as every test that
    // sets one clears it again.
    EXPECT_EQ(FindBrightestDirectionalLight(true, ~0ull), nullptr) << "no light manager";
    LightCullingTestLights lights;
    SharedLightData& dim = lights.Add(kLightDirectional);
    dim.intensity = 0.5f;
    SharedLightData& otherScene = lights.Add(kLightDirectional);
    otherScene.intensity = 2.0f;
    otherScene.sceneCullingMask = 2;
    SharedLightData& unseen = lights.Add(kLightDirectional); // brightest, but no layer sees it
    unseen.intensity = 3.0f;
    unseen.cullingMask = 0;
    SharedLightData& point = lights.Add(kLightPoint);
    // Brighter than every directional light, so it would win all the cases below if the type were
    // not checked.
    point.intensity = 9.0f;
    TestLightManager manager;
    manager.lights = {&dim, &otherScene, &unseen, &point};
    SetLightManager(&manager);
    // With only active lights allowed, the light whose culling mask is 0 is out, and 2.0 beats 0.5
    // across all scenes. Scene mask 1 also rules out otherScene, whose mask is 2, which leaves the
    // dim light at 0.5. When inactive lights are allowed, the unseen one wins with 3.0 although no
    // layer sees it.
    const struct
    {
        bool onlyActive;
        uint64_t sceneMask;
        const SharedLightData* expected;
    } cases[] = {
        {true, ~0ull, &otherScene},
        {false, ~0ull, &unseen},
        {true, 1, &dim},
        {false, 1, &unseen},
        {true, 2, &otherScene},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBrightestDirectionalLight(c.onlyActive, c.sceneMask), c.expected) << "active only " << c.onlyActive << " mask " << c.sceneMask;
    // No sun is set yet, so the search steps in, and it takes the active lights only: the dim
    // light, not the brighter unseen one.
    EXPECT_EQ(GetSceneSun(1), &dim);
    // A point light on purpose: a sun that is set is returned as it is, without the type check or
    // brightness comparison of the search.
    manager.sun = &point;
    EXPECT_EQ(GetSceneSun(1), &point) << "the render settings' sun wins";
    // The manager is local to this test, so the global pointer would dangle if left in place.
    SetLightManager(nullptr);
}

namespace
{
class VisibleLightsRecorder : public IEnlighten
{
public:
    void SetVisibleLights(SharedLightData* const* lights, size_t count) override
    {
        // Copies the pointers, as the array may not outlive the call. No references are taken, so
        // the recorded lights must be kept alive by the test.
        calls.emplace_back(lights, lights + count);
    }
    std::vector<std::vector<SharedLightData*>> calls;
};
} // namespace

// Goes through ScheduleLightCulling, the entry a camera uses, with the lights supplied by the
// manager instead of an array. The GI manager must be called once, with the gathered lights and
// without the one whose culling mask is 0.
TEST(LightCulling, ACameraHandsTheRealtimeGIManagerTheLightsItGathered)
{
    LightCullingTestCamera camera;
    LightCullingTestLights lights;
    SharedLightData& point = lights.Add(kLightPoint, Vector3f(0, 0, -5));
    lights.Add(kLightPoint).cullingMask = 0; // no layer of the camera sees it
    SharedLightData& sun = lights.Add(kLightDirectional);
    TestLightManager manager;
    manager.lights = {lights.Data()[0], lights.Data()[1], lights.Data()[2]};
    SetLightManager(&manager);
    VisibleLightsRecorder gi;
    SetIEnlighten(&gi);
    {
        CullResults results;
        results.shadowCullData = &camera.data;
        results.parameters = camera.parameters;
        ScheduleLightCulling(results);
        // The results and their jobs must be finished before this block destroys them, and before
        // the two managers below are taken away.
        results.lightCullingFinishFence.Sync();
    }
    SetIEnlighten(nullptr);
    SetLightManager(nullptr);
    // Placed after both resets, because a failed ASSERT returns at once and would otherwise leave
    // pointers to dead locals behind.
    ASSERT_EQ(gi.calls.size(), 1u);
    // The directional light comes first although it was added last: directional lights go ahead of
    // the others. The light no layer sees is absent.
    EXPECT_EQ(gi.calls[0], (std::vector<SharedLightData*>{&sun, &point}));
}

TEST(LightCulling, ScreenRectsAreThoseOfTheLightVolumesFacesBitForBit)
{
    // Point lights' cubes and spot lights' pyramids in front of, around and behind the
    // camera, for one eye and for two: the rectangles and masks are those of the volumes'
    // faces projected and clipped one polygon at a time.
    LightCullingTestCamera camera;
    ShadowCullData stereo = camera.data;
    stereo.isStereo = 1;
    stereo.stereoWorldToClip[0].SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // Unlike the first eye in every parameter, so using the wrong eye's matrix or storing a
    // rectangle in the wrong slot changes the result.
    stereo.stereoWorldToClip[1].SetPerspective(70.0f, 1.2f, 0.5f, 80.0f);
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-20, 20), range(0.2f, 9), angle(5, 150), unit(-1, 1);
    LightCullingTestLights lights;
    for (int i = 0; i < 600; ++i)
    {
        SharedLightData& light = lights.Add(i % 2 == 0 ? kLightPoint : kLightSpot, Vector3f(coordinate(random), coordinate(random), coordinate(random) - 10.0f), range(random));
        if (light.type == kLightSpot)
        {
            light.spotAngle = angle(random);
            // The cotangent of half the angle, with the degrees turned into radians. A 90 degree
            // spot gives 1 / tan(45 degrees) = 1.
            light.cotanHalfSpotAngle = 1.0f / std::tan(light.spotAngle * 0.5f * 3.14159265f / 180.0f);
            const Vector3f z = Normalize(Vector3f(unit(random), unit(random), unit(random)));
            // The cross product needs a helper axis that is not nearly parallel to z, or its
            // length would be close to 0 and normalizing it would blow up. Once z leans 0.9 or
            // more towards y, the x axis takes over.
            const Vector3f x = Normalize(Cross(std::fabs(z.y) < 0.9f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0), z));
            light.lightToWorld.SetPositionAndOrthoNormalBasis(light.GetPosition(), x, Cross(z, x), z);
        }
    }
    lights.Add(kLightPoint, Vector3f(0, 0, -5), 0.0f); // a cube of no size
    lights.Add(kLightPoint, Vector3f(0, 0, 0), 2.0f);  // around the eye

    int empty = 0, shown = 0;
    for (size_t i = 0; i < lights.Size(); ++i)
    {
        const SharedLightData& light = *lights.Data()[i];
        // Room for a cube's six faces of four corners. A pyramid needs less: 4 for the base and 3
        // for each of four sides, 16 in all.
        Vector3f vertices[24];
        int counts[6];
        int polygons = 0;
        if (light.type == kLightPoint)
        {
            const Vector3f c = light.GetPosition();
            const float r = light.range;
            const Vector3f lo = c - Vector3f(r, r, r), hi = c + Vector3f(r, r, r);
            // Corners 0 to 3 lie on the low x side and 4 to 7 on the high x side; the face table
            // below depends on this numbering.
            const Vector3f cube[8] = {lo, Vector3f(lo.x, hi.y, lo.z), Vector3f(lo.x, hi.y, hi.z), Vector3f(lo.x, lo.y, hi.z),
                                      Vector3f(hi.x, lo.y, lo.z), Vector3f(hi.x, hi.y, lo.z), hi, Vector3f(hi.x, lo.y, hi.z)};
            // The order of corners within a face matters, not just which corners it has: results
            // are compared bit for bit, and an edge clipped from its other end can round
            // differently.
            static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1}, {3, 7, 6, 2}, {0, 3, 7, 4}, {1, 2, 6, 5}};
            for (int f = 0; f < 6; ++f)
            {
                for (int k = 0; k < 4; ++k)
                    vertices[f * 4 + k] = cube[kFaces[f][k]];
                counts[polygons++] = 4;
            }
        }
        else
        {
            Vector3f pyramid[5];
            CalculateSpotLightCorners(light.lightToWorld, light.range, light.cotanHalfSpotAngle, pyramid);
            // Corner 0 is the apex and 1 to 4 go round the base, so the first face is the base and
            // the rest join the apex to one base edge each. A -1 marks a triangle.
            const int faces[5][4] = {{1, 2, 3, 4}, {0, 1, 2, -1}, {0, 2, 3, -1}, {0, 3, 4, -1}, {0, 4, 1, -1}};
            int next = 0;
            for (const auto& face : faces)
            {
                const int n = face[3] < 0 ? 3 : 4;
                for (int k = 0; k < n; ++k)
                    vertices[next++] = pyramid[face[k]];
                counts[polygons++] = n;
            }
        }
        for (const ShadowCullData* data : {&camera.data, &stereo})
        {
            Rectf expected[2] = {Rectf(), Rectf()}, actual[2] = {Rectf(), Rectf()};
            // The actual mask starts at -1, so the function must write it even when nothing
            // projects and the right answer is 0.
            int32_t expectedMask = 0, actualMask = -1;
            for (int eye = 0; eye < (data->isStereo != 0 ? 2 : 1); ++eye)
            {
                MinMaxAABB bounds;
                CalculateProjectedBounds(vertices, counts, polygons, data->isStereo != 0 ? data->stereoWorldToClip[eye] : data->worldToClip, bounds);
                // Nothing of the volume is left after clipping, so this eye keeps an empty
                // rectangle and its mask bit stays clear. The other eye may still see the light.
                if (!bounds.IsValid())
                    continue;
                // Takes clip coordinates from -1..1 to 0..1. Bounds from -0.5 to 0.5 give a start
                // of 0.25 and a width of 0.5. The width comes from the difference of the bounds
                // and not from two converted edges, which could round differently and fail the
                // byte comparison.
                expected[eye] = Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f,
                                      (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
                expectedMask |= 1 << eye;
            }
            CalculateLightScreenRects(*data, light, actual, actualMask);
            EXPECT_EQ(actualMask, expectedMask) << "light " << i;
            EXPECT_EQ(std::memcmp(expected, actual, sizeof(expected)), 0) << "light " << i;
            (expectedMask == 0 ? empty : shown)++;
        }
    }
    // Both kinds of outcome must be common among the 1204 results, or the test would say little
    // about one of them.
    EXPECT_GT(empty, 50);
    EXPECT_GT(shown, 50);
}

TEST(LightCulling, ScreenRectsOfManyLightsAreThoseOfEachLightAlone)
{
    // The batch form against the one-light form, light by light, for both lane widths and
    // for one eye and two: batches short of a full set of lanes, lights of no size or of
    // a NaN range (left to the one-light form), spot lights of no spread, and entries of
    // other types or none, which keep what their slots held.
    struct TestLight
    {
        int32_t type;
        Vector3f position;
        float range;
        float cotangent;
        // The spot's axis; zero for the way chosen below.
        Vector3f direction = Vector3f(0, 0, 0);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In front, crossing the near plane, around and behind the eye, off to a side, far.
    const TestLight pool[9] = {
        {kLightPoint, Vector3f(0, 0, -10), 2, 1.5f},     {kLightPoint, Vector3f(3, -2, -20), 5, 0.8f},  {kLightPoint, Vector3f(0, 0, -0.5f), 1, 3},
        {kLightPoint, Vector3f(0, 0, 0), 2, 1},          {kLightPoint, Vector3f(2, 1, 5), 3, 2},        {kLightPoint, Vector3f(-8, 4, -30), 10, 0.4f},
        {kLightPoint, Vector3f(0.2f, 0.1f, -0.3f), 0.5f, 5}, {kLightPoint, Vector3f(30, 0, -10), 4, 1}, {kLightPoint, Vector3f(1, 1, -60), 20, 0.3f},
    };
    // Takes the first lights of the pool and changes the type on the copies, so points and spots
    // are tried at the same places. The count must not go beyond the pool's nine entries.
    const auto fromPool = [&](int32_t type, int count) {
        std::vector<TestLight> entries;
        for (int i = 0; i < count; ++i)
        {
            entries.push_back(pool[i]);
            entries.back().type = type;
        }
        return entries;
    };
    struct Case
    {
        const char* name;
        std::vector<TestLight> lights; // a type of -1 is a null entry
    };
    std::vector<Case> cases = {
        {"points of range 0, -0 and NaN among others, in front, behind and on the near plane",
         {pool[0], {kLightPoint, Vector3f(0, 0, -5), 0.0f, 1}, pool[1], {kLightPoint, Vector3f(0, 0, -5), -0.0f, 1}, {kLightPoint, Vector3f(0, 0, -5), nan, 1}, pool[2],
          {kLightPoint, Vector3f(0, 0, 2), 0.0f, 1}, {kLightPoint, Vector3f(0.1f, 0, -0.3f), -0.0f, 1}, {kLightPoint, Vector3f(0, 0, 0), 0.0f, 1},
          {kLightPoint, Vector3f(0, 0, 2), nan, 1}}},
        {"spots of no spread",
         {{kLightSpot, Vector3f(0, 0, -10), 4, 0.0f}, {kLightSpot, Vector3f(0, 0, 0), 4, 0.0f}, {kLightSpot, Vector3f(1, 0, -20), 0.0f, 2}, pool[3]}},
        {"mixed types, a directional light and null entries",
         {pool[0], {kLightSpot, Vector3f(0, 0, -8), 6, 1}, {-1, Vector3f(), 0, 0}, {kLightDirectional, Vector3f(), 1, 1}, pool[3],
          {kLightSpot, Vector3f(0, 0, 1), 6, 0.5f}, {-1, Vector3f(), 0, 0}, pool[4], {kLightSpot, Vector3f(4, 0, -3), 9, 2}, pool[5]}},
    };
    // Counts on either side of a full set of four or eight lanes: 3, 4 and 5, then 7, 8 and 9. One
    // light alone leaves nearly all lanes unused, and 9 is also the size of the pool.
    for (int count : {1, 3, 4, 5, 7, 8, 9})
        for (int32_t type : {kLightPoint, kLightSpot})
            cases.push_back({type == kLightPoint ? "points from the pool" : "spots from the pool", fromPool(type, count)});
    // Beside the view and across the eye's plane, so that the faces are clipped: each cube
    // at, just within and just beyond the distance from the view axis where all its corners
    // leave the view through one side (1 + 1 / cot(30 degrees) times its range), on every
    // side. Those a little within still show a sliver.
    for (int32_t type : {kLightPoint, kLightSpot})
    {
        std::vector<TestLight> beside;
        // With range 2 the critical distance is 1.5773503 * 2 = 3.1547. The cube's inner side is
        // then at 1.1547 and reaches a depth of 2, where the view's half width is 2 * tan(30
        // degrees) = 1.1547 as well, so the corner just touches the side. The scales step closely
        // around that point, where a rounding difference would change the answer.
        for (const Vector3f& side : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0)})
            for (float scale : {0.99f, 0.9999f, 0.999999f, 1.0f, 1.000001f, 1.0001f, 1.01f, 2.0f})
                beside.push_back({type, side * (1.5773503f * scale * 2.0f), 2.0f, 0.7f});
        cases.push_back({type == kLightPoint ? "points beside the view across the eye's plane" : "spots beside the view across the eye's plane", beside});
    }
    // Spots of huge range whose apex lies just beyond a side plane at the near plane, their
    // bases far beyond that side: the clipper's points between a base corner and the apex
    // round by a part of the base's magnitude, far more than of the apex's, on every side.
    {
        const TestLight nearTheEdge[] = {
            {kLightSpot, Vector3f(0.173205167f, -0.00776121765f, -0.299607605f), 449088.406f, 3.58516026f, Vector3f(0.825597465f, 0.215912625f, -0.52131623f)},
            {kLightSpot, Vector3f(0.173206374f, 0.0772387609f, -0.29940927f), 641292.875f, 6.16662312f, Vector3f(0.960387588f, -0.0040884139f, -0.278637975f)},
            {kLightSpot, Vector3f(0.173205703f, 0.0049289465f, -0.298746377f), 109923.0f, 4.06073523f, Vector3f(0.736318707f, 0.519604325f, -0.433412164f)},
            {kLightSpot, Vector3f(0.173387349f, 0.0312575772f, -0.299995929f), 116320.609f, 11.6505499f, Vector3f(0.991295695f, 0.00816449802f, -0.131400615f)},
            {kLightSpot, Vector3f(0.173219368f, 0.0477972105f, -0.29952547f), 40915.6875f, 7.83483267f, Vector3f(0.922225952f, -0.341175407f, -0.181930259f)},
        };
        std::vector<TestLight> spots;
        // The entries are written for the +x side. Side 1 negates x, side 2 swaps x and y, and
        // side 3 swaps and then negates the new y. Position and direction get the same treatment,
        // so each light keeps its relation to the side it is near. The loop variable is a copy,
        // which leaves the table as it was for the next side.
        for (int side = 0; side < 4; ++side)
            for (TestLight light : nearTheEdge)
            {
                for (Vector3f* v : {&light.position, &light.direction})
                {
                    if (side >= 2)
                        std::swap(v->x, v->y);
                    if (side % 2 == 1)
                        (side >= 2 ? v->y : v->x) = -(side >= 2 ? v->y : v->x);
                }
                spots.push_back(light);
            }
        cases.push_back({"spots of huge range from just beyond a side at the near plane", spots});
    }

    LightCullingTestCamera camera;
    ShadowCullData stereo = camera.data;
    stereo.isStereo = 1;
    stereo.stereoWorldToClip[0].SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    stereo.stereoWorldToClip[1].SetPerspective(70.0f, 1.2f, 0.5f, 80.0f);
    WideLanesRestored restored;
    for (const Case& c : cases)
    {
        // Owns the lights, while the list below is what gets passed on. They are separate because
        // the list has null entries, which the owner cannot hold.
        LightCullingTestLights made;
        std::vector<SharedLightData*> lights;
        for (const TestLight& entry : c.lights)
        {
            if (entry.type < 0)
            {
                lights.push_back(nullptr);
                continue;
            }
            SharedLightData& light = made.Add(entry.type, entry.position, entry.range);
            light.cotanHalfSpotAngle = entry.cotangent;
            // Pointing a different way for each light, unless the case gives the way.
            const Vector3f z = entry.direction != Vector3f(0, 0, 0) ? Normalize(entry.direction) : Normalize(Vector3f(0.3f * float(lights.size() % 3) - 0.3f, 0.2f, -1.0f));
            // Relies on no direction here being parallel to the y axis, or the cross product would
            // have no length. An entry pointing straight up or down would need another helper
            // axis.
            const Vector3f x = Normalize(Cross(Vector3f(0, 1, 0), z));
            light.lightToWorld.SetPositionAndOrthoNormalBasis(entry.position, x, Cross(z, x), z);
            lights.push_back(&light);
        }
        // Indices in reverse, so that a light's slots are found by its index and not by
        // its place in the list.
        std::vector<int32_t> indices;
        // Tests before decrementing, so the unsigned index stops at 0 without wrapping: three
        // lights give 2, 1, 0.
        for (size_t i = lights.size(); i-- > 0;)
            indices.push_back(static_cast<int32_t>(i));
        for (bool wide : {false, true})
            for (const ShadowCullData* data : {&camera.data, &stereo})
            {
                AllowLightCullingWideLanes(wide);
                const int32_t untouchedMask = 0x5a5a5a5a;
                // Each light has two rectangles, at twice its index and the one after. The -7
                // filler and the marker mask are values no real result takes, so a slot that
                // should have been left alone can be told from one that was written.
                std::vector<Rectf> rects(lights.size() * 2, Rectf(-7, -7, -7, -7));
                std::vector<int32_t> masks(lights.size(), untouchedMask);
                CalculateLightScreenRectsOfLights(*data, lights.data(), indices.data(), static_cast<int32_t>(indices.size()), rects.data(), masks.data());
                for (size_t i = 0; i < lights.size(); ++i)
                {
                    const std::string where = std::string(c.name) + ", " + std::to_string(c.lights.size()) + " lights, light " + std::to_string(i) +
                                              (wide ? ", wide lanes" : "") + (data->isStereo != 0 ? ", two eyes" : "");
                    // Starts from the same filler as the batch output. Whatever the one-light form
                    // leaves unwritten must then be left unwritten by the batch form too, and null
                    // entries or other types must come out as filler.
                    Rectf expected[2] = {Rectf(-7, -7, -7, -7), Rectf(-7, -7, -7, -7)};
                    int32_t expectedMask = untouchedMask;
                    if (lights[i] != nullptr && (lights[i]->type == kLightPoint || lights[i]->type == kLightSpot))
                        CalculateLightScreenRects(*data, *lights[i], expected, expectedMask);
                    EXPECT_EQ(masks[i], expectedMask) << where;
                    EXPECT_EQ(std::memcmp(expected, &rects[i * 2], sizeof(expected)), 0) << where;
                }
            }
    }
}

namespace
{
// The bytes of each value added, in one digest that changes with any output bit.
struct OutputDigest : ByteDigest
{
    template<typename T>
    void Add(const T& v)
    {
        // Names the base class because the overloads here hide its Add. The byte count follows the
        // type, so widening a field changes the digest even if its value stays the same.
        ByteDigest::Add(&v, sizeof(T));
    }
    void Add(const Rectf& r)
    {
        // Goes member by member, so that only the four floats count and not any padding the struct
        // may have.
        for (float f : {r.x, r.y, r.width, r.height})
            Add(f);
    }
    void Add(const Vector3f& v)
    {
        for (float f : {v.x, v.y, v.z})
            Add(f);
    }
};

// Lights in every situation the culling meets, from a seeded stream whose floats are made
// here (no library distribution): inside and outside the view, across its planes, around
// and behind the eye, on the near plane, beyond the far plane, with tiny and huge ranges.
void AddVariedLights(LightCullingTestLights& lights, int count)
{
    // The recorded digests rest on this stream. Some branches below draw more numbers than others,
    // so adding, removing or reordering a single draw shifts all later lights and changes every
    // digest.
    std::mt19937 random(29);
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24 to a value from
    // 0 up to but not including 1. A draw of 0x80000000 becomes 8388608 / 16777216 = 0.5, which
    // between -45 and 45 gives 0.
    const auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(random() >> 8) * (1.0f / 16777216.0f); };
    for (int i = 0; i < count; ++i)
    {
        // One draw per statement: the order of a call's arguments is the compiler's.
        const auto draw3 = [&](float lo, float hi, float zLo, float zHi) {
            const float x = uniform(lo, hi);
            const float y = uniform(lo, hi);
            return Vector3f(x, y, uniform(zLo, zHi));
        };
        Vector3f position = draw3(-45, 45, -110, 15);
        // The first match wins: light 143 divides by both 11 and 13 and goes on the near plane.
        // The ranges, types and flags below use other divisors, so the situations mix.
        if (i % 11 == 0)
            position.z = -0.3f; // on the near plane
        else if (i % 13 == 0)
            position = draw3(-1, 1, -1, 1); // around the eye
        else if (i % 17 == 0)
            position.z = uniform(0.5f, 20); // behind the eye
        float range = uniform(0.5f, 12);
        if (i % 7 == 0)
            range = uniform(0.001f, 0.05f);
        else if (i % 19 == 0)
            range = uniform(100, 5000);
        SharedLightData& light = lights.Add(i % 3 == 0 ? kLightSpot : kLightPoint, position, range);
        light.shadowType = i % 5 == 0 ? 1 : 0;
        light.bakingOutput.isBaked = i % 23 == 0 ? 1 : 0;
        // With mixed mode 2, a baked point light of this bake type counts as realtime in
        // RuntimeBakeStates, so it is still culled instead of being dropped as baked only.
        light.bakingOutput.lightmapBakeType = 1;
        light.bakingOutput.mixedLightingMode = 2;
        if (light.type == kLightSpot)
        {
            light.cotanHalfSpotAngle = uniform(0.2f, 6);
            // One over the cosine, from 1 / cos^2 = 1 + tan^2. A cotangent of 1 is a half angle of
            // 45 degrees and gives about 1.414. It has to agree with the cotangent above, because
            // gathering sizes the bounding sphere with it.
            light.invCosHalfSpotAngle = std::sqrt(1.0f + 1.0f / (light.cotanHalfSpotAngle * light.cotanHalfSpotAngle));
            const Vector3f z = Normalize(draw3(-1, 1, -1, 1));
            const Vector3f x = Normalize(Cross(std::fabs(z.y) < 0.9f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0), z));
            light.lightToWorld.SetPositionAndOrthoNormalBasis(position, x, Cross(z, x), z);
        }
    }
}
} // namespace

TEST(LightCulling, VariedSceneOutputsStayBitForBit)
{
    // Every output of the culling jobs (lists, fades, the rectangles of the visible lights
    // and the masks of every light) and of the list assembly, as digests recorded from a
    // build known to be right: a change that moves one bit of any of them fails here.
    enum CameraKind
    {
        kMono,
        kStereo,
        kWholeScreen,
    };
    struct Case
    {
        const char* name;
        CameraKind kind;
        int workers;
        uint64_t digest;
    };
    // The split and unsplit rows share a digest, and the same rows serve both lane widths: neither
    // the number of ranges nor the width may change a bit of the output.
    const Case cases[] = {
        {"one eye", kMono, 0, 0x7c230a0c507eefe6ull},
        {"one eye, split in ranges", kMono, 4, 0x7c230a0c507eefe6ull},
        {"two eyes", kStereo, 0, 0x09ab3b9873e78572ull},
        {"two eyes, split in ranges", kStereo, 4, 0x09ab3b9873e78572ull},
        {"whole screen", kWholeScreen, 0, 0xf0d02e257e9baa3eull},
    };
    LightCullingTestLights lights;
    AddVariedLights(lights, 2600);
    WideLanesRestored restored;
    for (bool wide : {false, true})
    {
        for (const Case& c : cases)
        {
            AllowLightCullingWideLanes(wide);
            LightCullingTestCamera camera;
            camera.data.worldToClip.SetPerspective(60.0f, 1.3f, 0.3f, 100.0f);
            // Shorter than the projection's 100, so some lights project but lie past the far
            // distance.
            camera.data.farPlaneDistance = 80.0f;
            camera.data.shadowDistance = 40.0f;
            if (c.kind == kStereo)
            {
                // Two off-centre eyes a little apart.
                camera.data.isStereo = 1;
                for (int eye = 0; eye < 2; ++eye)
                {
                    Matrix4x4f& m = camera.data.stereoWorldToClip[eye];
                    m.SetPerspective(eye == 0 ? 60.0f : 64.0f, 1.3f, 0.3f, 100.0f);
                    m[8] = eye == 0 ? 0.05f : -0.07f;
                    m[12] = eye == 0 ? 0.03f : -0.03f;
                }
            }
            camera.data.wholeScreen = c.kind == kWholeScreen ? 1 : 0;
            // Replaces the fixture's two planes with the six of the view, and the count must
            // follow. The single-eye matrix is used in the stereo cases too, so the planes are the
            // same there and only the projection differs.
            ComputeClipPlanes(camera.data.worldToClip, camera.parameters.cullingPlanes);
            camera.parameters.cullingPlaneCount = 6;

            dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
            GatheredLights gathered;
            GatherLights(lights.Data(), lights.Size(), camera.data, directional, gathered);
            LightCullJobData job;
            PrepareLightCullJobData(job, camera.parameters, camera.data, gathered, c.workers);
            // Whatever the rectangles' memory held before: the jobs set every one read.
            std::fill(job.rects.begin(), job.rects.end(), Rectf(-7, -7, -7, -7));
            // Makes sure the split cases really are split. It needs enough gathered lights to
            // exceed kMinLightsPerCullingJob, so raising that constant a lot would call for a
            // bigger scene, and with it new digests.
            EXPECT_EQ(job.rangeCount > 1, c.workers > 0) << c.name;
            for (int i = 0; i < job.rangeCount; ++i)
                LightCullingJob(job, i);
            LightCullingJobCombine(job);
            ActiveLights active;
            AssembleSpotAndPointLights(job, nullptr, 0, 0, active);

            // The digest depends on the order of the additions as well as the values, so moving a
            // line below changes it just as a changed result would.
            OutputDigest digest;
            digest.Add(job.visibleCount);
            digest.Add(job.fadedCount);
            for (int32_t i = 0; i < job.visibleCount; ++i)
                digest.Add(job.visible[i]);
            for (int32_t i = 0; i < job.fadedCount; ++i)
            {
                digest.Add(job.faded[i]);
                digest.Add(job.fades[i]);
            }
            // The rectangles are set for the visible lights, in the eyes drawn.
            for (int32_t i = 0; i < job.visibleCount; ++i)
                for (int eye = 0; eye < (c.kind == kStereo ? 2 : 1); ++eye)
                    digest.Add(job.rects[job.visible[i] * 2 + eye]);
            // Covers every gathered light, not only the visible ones, so the masks must be set for
            // all of them.
            for (int32_t mask : job.rectMasks)
                digest.Add(mask);
            for (size_t count : {active.numSpotLights, active.numPointLights, active.numOffScreenSpotLights, active.numOffScreenPointLights})
                digest.Add(count);
            digest.Add(active.spotPointMixedMode2);
            for (const ActiveLight& record : active.lights)
            {
                // Identifies the light by its number, as its address differs from run to run. The
                // record is added field by field for the same reason, so a field added to
                // ActiveLight is not covered until it is added here too.
                digest.Add(record.light->instanceID);
                for (int32_t v : {record.runtimeBakeState, record.renderMode, record.type, record.shadowedLightIndex})
                    digest.Add(v);
                for (uint8_t v : {record.isBaked, record.castsShadows, record.onScreen, record.offScreen, record.intersectsNear, record.intersectsFar, record.stereo})
                    digest.Add(v);
                digest.Add(record.bounds.m_Center);
                digest.Add(record.bounds.m_Extent);
                digest.Add(record.screenRects[0]);
                digest.Add(record.screenRects[1]);
                digest.Add(Vector3f(record.boundingSphere.x, record.boundingSphere.y, record.boundingSphere.z));
                digest.Add(record.boundingSphere.w);
                digest.Add(record.position);
                for (float v : {record.range, record.luminance, record.fade})
                    digest.Add(v);
            }

            // The scene reaches every path: lights shown, faded, and visible but projecting
            // to nothing.
            int projectsToNothing = 0;
            for (int32_t i = 0; i < job.visibleCount; ++i)
                projectsToNothing += job.rectMasks[job.visible[i]] == 0 ? 1 : 0;
            EXPECT_GT(job.visibleCount, 300) << c.name;
            EXPECT_GT(job.fadedCount, 100) << c.name;
            // The whole-screen case is left out, as it is not expected to have visible lights
            // without a projection.
            if (c.kind != kWholeScreen)
            {
                EXPECT_GT(projectsToNothing, 10) << c.name;
            }
            // A failure prints the digest it got in hexadecimal, in the form used in the table.
            EXPECT_EQ(digest.value, c.digest) << c.name << (wide ? ", wide lanes" : "") << std::hex << ": 0x" << digest.value;
            gathered.Clear();
        }
    }
}

TEST(LightCulling, EightLaneSortAgreesWithFourLanesForEveryPlaneCount)
{
    // The eight-lane sort has its own form for the usual six planes: every plane count,
    // none to the most, sorts the same lights into the same lists with the same fades.
    WideLanesRestored restore;
    AllowLightCullingWideLanes(true);
    // Asks after allowing wide lanes, so a no means the machine lacks them. Without them both
    // passes would run the four-lane form and the comparison would prove nothing.
    if (!LightCullingUsesWideLanes())
        GTEST_SKIP() << "no eight-lane instructions here";
    std::mt19937 random(29);
    std::uniform_int_distribution<uint32_t> bits;
    auto uniform = [&](float low, float high) { return low + (high - low) * float(bits(random) >> 8) * (1.0f / 16777216.0f); };
    LightCullingTestLights lights;
    // 53 is 6 * 8 + 5 and 13 * 4 + 1, so both widths end with an incomplete set of lanes.
    for (int i = 0; i < 53; ++i)
    {
        const float x = uniform(-20, 20);
        const float y = uniform(-20, 20);
        const float z = uniform(-40, 5);
        const float range = uniform(0.5f, 6);
        lights.Add(i % 3 == 0 ? kLightSpot : kLightPoint, Vector3f(x, y, z), range);
    }
    LightCullingTestCamera camera;
    // All the planes are drawn once. Each plane count then uses the first so many of them, so one
    // step to the next adds a single plane.
    for (int p = 0; p < kMaxCullingPlanes; ++p)
    {
        const float nx = uniform(-1, 1);
        const float ny = uniform(-1, 1);
        const float nz = uniform(-1, 1);
        const float distance = uniform(-5, 15);
        camera.parameters.cullingPlanes[p] = Plane(Normalize(Vector3f(nx, ny, nz)), distance);
    }
    size_t fadedLights = 0;
    // Runs up to and including the maximum, which covers the full plane array as well as none.
    for (int planeCount = 0; planeCount <= kMaxCullingPlanes; ++planeCount)
    {
        camera.parameters.cullingPlaneCount = planeCount;
        std::vector<int32_t> lists[2];
        std::vector<float> fades[2];
        for (int wide = 0; wide < 2; ++wide)
        {
            AllowLightCullingWideLanes(wide != 0);
            dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
            GatheredLights gathered;
            GatherLights(lights.Data(), lights.Size(), camera.data, directional, gathered);
            LightCullJobData job;
            PrepareLightCullJobData(job, camera.parameters, camera.data, gathered, 0);
            for (int i = 0; i < job.rangeCount; ++i)
                LightCullingJob(job, i);
            LightCullingJobCombine(job);
            lists[wide].assign(job.visible.begin(), job.visible.begin() + job.visibleCount);
            // Separates the visible lights from the faded ones. Without it, a light moving from
            // the end of one list to the start of the other would go unseen. No light has the
            // index -1.
            lists[wide].push_back(-1);
            lists[wide].insert(lists[wide].end(), job.faded.begin(), job.faded.begin() + job.fadedCount);
            fades[wide].assign(job.fades.begin(), job.fades.begin() + job.fadedCount);
            gathered.Clear();
        }
        EXPECT_EQ(lists[0], lists[1]) << planeCount << " planes";
        // An ASSERT because the memcmp below reads the same number of bytes from both arrays.
        ASSERT_EQ(fades[0].size(), fades[1].size()) << planeCount << " planes";
        // An empty vector may give a null pointer, which must not be passed to memcmp.
        if (!fades[0].empty())
        {
            EXPECT_EQ(0, std::memcmp(fades[0].data(), fades[1].data(), fades[0].size() * sizeof(float))) << planeCount << " planes";
        }
        fadedLights += fades[1].size();
        if (planeCount == 0)
        {
            // The 53 lights and the separator, with nothing after it: with no plane to violate, no
            // light can fade.
            EXPECT_EQ(size_t(53 + 1), lists[1].size()) << "without planes every light is visible";
        }
    }
    // Summed over all plane counts, so that the comparison of fades is known to have had values to
    // compare.
    EXPECT_GT(fadedLights, 20u);
}
