/*
 * Drives the reflection probe manager tick by tick with the capture replaced by a recording
 * double, and checks which tasks ran, which still wait and what the culling data holds. The
 * fixture installs the manager and the hooks it reads (quality level, bounce count, GI query) and
 * takes them down in reverse dependency. Tests make probes through one helper, ask for refreshes
 * or let every-frame probes ask for themselves, then call BuiltinUpdate, where one call is one
 * tick. The manager and the hooks are process-wide state, so a test that changes them must leave
 * them in a condition TearDown can still work with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbeUpdates.h"
#include "Runtime/Camera/TestReflectionProbeCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Kept at namespace scope so that the captureless lambda in SetUp can read it; a test changes the
// bounce count by assigning here, even after the manager is installed. The value outlives a test,
// which is why SetUp puts it back to 1.
int s_ReflectionBounces = 1;

// Holds raw pointers to the probes a test made. TearDown dereferences each entry of `probes`, so a
// test that has already released its probes clears the list itself.
class ReflectionProbeUpdatesTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterReflectionProbeClass();
        RegisterQualitySettingsClass();
        RegisterTexture2DClass();
        RegisterCubemapClass();
        RegisterTextureArrayClasses();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Sets every usage bit of each format, so no texture format the probes ask for is turned
        // down by the caps. TearDown assigns a default GraphicsCaps to undo it for later tests.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        // Tasks run only while the current quality level allows realtime probes, so the flag is
        // raised here and one test lowers it again.
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = true;
        SetManagerInContext(kQualitySettings, quality);
        s_ReflectionBounces = 1;
        GetSceneLightingFunctions().getReflectionBounces = [] { return s_ReflectionBounces; };
        InstallReflectionProbeUpdates();
        manager = GetReflectionProbeUpdates();
        capture = std::make_unique<TestReflectionProbeCapture>();
    }
    void TearDown() override
    {
        // Order matters: the capture double goes first, then the probes' own textures, then the
        // pooled cubes. The purge needs the manager, so it must come before the uninstall, after
        // which `manager` is not used again.
        capture.reset();
        for (ReflectionProbe* probe : probes)
            probe->ReleaseRealtimeTexture();
        manager->PurgeRenderData(true);
        UninstallReflectionProbeUpdates();
        SetRealtimeGIUpToDateQuery(nullptr);
        ResetSceneLightingFunctions();
        SetManagerInContext(kQualitySettings, nullptr);
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    // An enabled probe; the refresh settings are set after enabling, so that no refresh is
    // queued by the enabling itself.
    ReflectionProbe* MakeProbe(const char* name, int32_t mode = kReflectionProbeRealtime, int32_t refresh = kReflectionProbeRefreshEveryFrame,
                               int32_t slicing = kReflectionProbeSliceAllFacesTogether)
    {
        // The probe becomes enabled at SetActive(true), while it still has its default mode and
        // refresh settings. Moving the three setters above that call would let an every-frame
        // realtime probe queue a refresh on enabling and shift the tick numbers the tests count.
        // The resolution of 16 matters too: a test picks 32 elsewhere to get a different pool
        // entry.
        GameObject* gameObject = MakeGameObject(name);
        ReflectionProbe* probe = NewObject<ReflectionProbe>();
        probe->ResetToDefaults();
        probe->SetResolution(16);
        gameObject->AppendComponent(probe);
        gameObject->SetActive(true);
        probe->SetMode(mode);
        probe->SetRefreshMode(refresh);
        probe->SetTimeSlicingMode(slicing);
        probes.push_back(probe);
        return probe;
    }
    // Per tick, which probes finished a refresh (copied their result).
    std::vector<std::vector<ReflectionProbe*>> Ticks(int count, std::vector<bool>* results = nullptr)
    {
        std::vector<std::vector<ReflectionProbe*>> finished;
        for (int tick = 0; tick < count; ++tick)
        {
            // -1 marks "not finished in this tick". Resetting it before each update means any
            // other value afterwards was written by that update, so a finish from an earlier tick
            // is not counted twice.
            for (ReflectionProbe* probe : probes)
                probe->SetLastFinishedFrame(-1);
            const bool result = manager->BuiltinUpdate();
            if (results != nullptr)
                results->push_back(result);
            std::vector<ReflectionProbe*> done;
            for (ReflectionProbe* probe : probes)
                if (probe->GetLastFinishedFrame() != -1)
                    done.push_back(probe);
            finished.push_back(done);
        }
        return finished;
    }

    QualitySettings* quality = nullptr;
    ReflectionProbeUpdates* manager = nullptr;
    std::unique_ptr<TestReflectionProbeCapture> capture;
    std::vector<ReflectionProbe*> probes;
};

// A tick runs one sliced task, so the task count is the tick count. All faces together is 1 render
// + first mip + finish = 3 ticks; face by face is 6 renders + first mip + finish = 8 ticks; an
// unsliced refresh fits in a single tick. Sixteen ticks show the slowest mode finishing twice, at
// 8 and 16.
TEST_F(ReflectionProbeUpdatesTest, EachSlicingModeTakesItsNumberOfTicksAndOnlyFinishingTicksReportTrue)
{
    struct Case
    {
        int32_t slicing;
        int firstFinish; // 1-based tick
        int interval;
    };
    const Case cases[] = {
        {kReflectionProbeSliceAllFacesTogether, 3, 3},
        {kReflectionProbeSliceFaceByFace, 8, 8},
        {kReflectionProbeSliceNone, 1, 1},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe* probe = MakeProbe("Probe", kReflectionProbeRealtime, kReflectionProbeRefreshEveryFrame, c.slicing);
        std::vector<bool> results;
        const auto finished = Ticks(16, &results);
        for (int tick = 1; tick <= 16; ++tick)
        {
            // With all faces together the finishing ticks are 3, 6, 9, 12 and 15: at tick 6, (6 -
            // 3) % 3 is 0, while at tick 7 it is 1.
            const bool finishes = tick >= c.firstFinish && (tick - c.firstFinish) % c.interval == 0;
            EXPECT_EQ(finished[size_t(tick - 1)].size(), finishes ? 1u : 0u) << "slicing " << c.slicing << " tick " << tick;
            // A FullRefresh runs outside the sliced queue: it never reports a render.
            EXPECT_EQ(results[size_t(tick - 1)], finishes && c.slicing != kReflectionProbeSliceNone) << "slicing " << c.slicing << " tick " << tick;
        }
        EXPECT_TRUE(probe->HasRealtimeResult());
        EXPECT_EQ(probe->GetTexture(), probe->GetRealtimeTexture()->GetInstanceID());
        // Disabling the probe keeps it from adding tasks to the next case's ticks. It is also
        // taken off the list, so TearDown no longer reaches it and its texture has to be released
        // here.
        probe->GetGameObject()->SetActive(false);
        probes.clear();
        probe->ReleaseRealtimeTexture();
    }
}

// The shared queue holds one probe's whole chain before the next one's. First finishes at ticks 3,
// 9 and 15 and Second at 6, 12 and 18; if their tasks were interleaved, the first two finishes
// would come at ticks 5 and 6 instead.
TEST_F(ReflectionProbeUpdatesTest, TwoEveryFrameProbesAlternateWholeRefreshes)
{
    ReflectionProbe* first = MakeProbe("First");
    ReflectionProbe* second = MakeProbe("Second");
    const auto finished = Ticks(18);
    for (int tick = 1; tick <= 18; ++tick)
    {
        std::vector<ReflectionProbe*> expected;
        if (tick % 6 == 3)
            expected = {first};
        else if (tick % 6 == 0)
            expected = {second};
        EXPECT_EQ(finished[size_t(tick - 1)], expected) << "tick " << tick;
    }
}

// Each bounce repeats the whole chain, so two bounces give two face renders and two copies within
// one BuiltinUpdate. The second half covers the count of zero, where the task must still be
// consumed and the pending mark cleared, or the probe would look busy for good.
TEST_F(ReflectionProbeUpdatesTest, AnUnslicedRefreshRunsOncePerBounceInOneTick)
{
    ReflectionProbe* probe = MakeProbe("Probe", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest, kReflectionProbeSliceNone);
    s_ReflectionBounces = 2;
    manager->RequestRefresh(*probe, kReflectionProbeSliceNone, 0, false);
    manager->BuiltinUpdate();
    EXPECT_EQ(capture->Count(TestReflectionProbeCapture::Call::kRenderFaces), 2);
    EXPECT_EQ(capture->Count(TestReflectionProbeCapture::Call::kCopy), 2);
    EXPECT_TRUE(probe->HasRealtimeResult());

    // No bounce: nothing is captured, and the probe does not stay waiting for it.
    ReflectionProbe* dark = MakeProbe("Dark", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest, kReflectionProbeSliceNone);
    s_ReflectionBounces = 0;
    // Drops the calls recorded for the first probe, so an empty list below speaks for the second
    // one alone.
    capture->calls.clear();
    manager->RequestRefresh(*dark, kReflectionProbeSliceNone, 0, false);
    EXPECT_TRUE(dark->IsRefreshPending());
    manager->BuiltinUpdate();
    EXPECT_TRUE(capture->calls.empty());
    EXPECT_FALSE(dark->HasRealtimeResult());
    EXPECT_EQ(dark->GetRealtimeTexture(), nullptr);
    EXPECT_FALSE(dark->IsRefreshPending());
    EXPECT_TRUE(manager->GetImmediateTasks().empty());
}

TEST_F(ReflectionProbeUpdatesTest, RequestsOfDisabledProbesAndFromInsideACaptureAreRefused)
{
    ReflectionProbe* probe = MakeProbe("Probe", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest);
    ReflectionProbe* other = MakeProbe("Other", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest);
    other->GetGameObject()->SetActive(false);
    {
        LogCapture log;
        // 41 is just a recognisable value: a refused request hands back the render ID the probe
        // already had, without advancing it.
        other->SetRenderID(41);
        EXPECT_EQ(manager->RequestRefresh(*other, kReflectionProbeSliceAllFacesTogether, 0, false), 41);
        EXPECT_EQ(log.Count("Attempting to update a disabled Reflection Probe. Action will be ignored."), 1);
        EXPECT_TRUE(manager->GetSlicedTasks().empty());
    }
    other->GetGameObject()->SetActive(true);
    // A capture that asks for another refresh: refused with the warning, and the asking
    // probe is not left waiting for tasks that were never queued.
    capture->onRenderFaces = [&](ReflectionProbe&) { manager->RequestRefresh(*other, kReflectionProbeSliceAllFacesTogether, 0, false); };
    // Unsliced on purpose, so the face render, and with it the nested request, happens inside the
    // single BuiltinUpdate below.
    manager->RequestRefresh(*probe, kReflectionProbeSliceNone, 0, false);
    LogCapture log;
    manager->BuiltinUpdate();
    EXPECT_EQ(log.Count("Reflection Probe 'Other' cannot schedule a refresh at this point. Recursive rendering has been detected."), 1);
    EXPECT_TRUE(manager->GetSlicedTasks().empty());
    EXPECT_FALSE(other->IsRefreshPending());
    capture->onRenderFaces = nullptr;
    // The refusal lasts only while tasks are running: the same request made from outside is
    // accepted and queues its three tasks.
    manager->RequestRefresh(*other, kReflectionProbeSliceAllFacesTogether, 0, false);
    EXPECT_EQ(manager->GetSlicedTasks().size(), 3u);
}

TEST_F(ReflectionProbeUpdatesTest, DisablingAProbeDropsItsTasksAndReenablingAnEveryFrameProbeRefreshesItWhole)
{
    ReflectionProbe* probe = MakeProbe("Probe", kReflectionProbeRealtime, kReflectionProbeRefreshEveryFrame, kReflectionProbeSliceFaceByFace);
    ReflectionProbe* other = MakeProbe("Other", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest);
    // Asked for before the first tick, so this chain stands ahead of the every-frame probe's
    // tasks. Two ticks use up two of its three tasks, and the last one must survive when the other
    // probe is disabled.
    manager->RequestRefresh(*other, kReflectionProbeSliceAllFacesTogether, 0, false);
    Ticks(2);
    probe->GetGameObject()->SetActive(false);
    for (const ReflectionProbeTask& task : manager->GetSlicedTasks())
        EXPECT_EQ(task.probe, other);
    EXPECT_FALSE(probe->IsRefreshPending());
    EXPECT_EQ(probe->GetCullingIndex(), -1);
    // By now the every-frame mode is already set, unlike in MakeProbe, so enabling itself asks for
    // a refresh. It lands in the immediate list as one FullRefresh although the probe slices face
    // by face.
    probe->GetGameObject()->SetActive(true);
    ASSERT_EQ(manager->GetImmediateTasks().size(), 1u);
    EXPECT_EQ(manager->GetImmediateTasks()[0].kind, kReflectionProbeTaskFullRefresh);
    EXPECT_EQ(manager->GetImmediateTasks()[0].probe, probe);
}

// The request is accepted and its three tasks stay queued; only their execution is held back, and
// the update reports false.
TEST_F(ReflectionProbeUpdatesTest, RealtimeProbesOffInTheQualityLevelKeepTheTasksWaiting)
{
    ReflectionProbe* probe = MakeProbe("Probe", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest);
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = false;
    manager->RequestRefresh(*probe, kReflectionProbeSliceAllFacesTogether, 0, false);
    EXPECT_FALSE(manager->BuiltinUpdate());
    EXPECT_EQ(manager->GetSlicedTasks().size(), 3u);
    EXPECT_TRUE(capture->calls.empty());
}

// A probe refreshed on load waits for real-time GI to converge, so it captures the lit
// scene; probes of the other refresh modes do not wait, and without GI nothing waits.
TEST_F(ReflectionProbeUpdatesTest, ARefreshOnLoadWaitsUntilRealtimeGIIsUpToDate)
{
    // Static so that the captureless lambda can read it. The initialiser runs once per process,
    // hence the separate assignment for repeated runs.
    static bool s_UpToDate = false;
    s_UpToDate = false;
    SetRealtimeGIUpToDateQuery([] { return s_UpToDate; });
    ReflectionProbe* onLoad = MakeProbe("OnLoad", kReflectionProbeRealtime, kReflectionProbeRefreshOnLoad, kReflectionProbeSliceNone);
    ReflectionProbe* onRequest = MakeProbe("OnRequest", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest, kReflectionProbeSliceNone);
    // The waiting probe asks first, so the test also shows that a held-back task does not block
    // the one behind it: OnRequest is served while OnLoad stays in the list.
    manager->RequestRefresh(*onLoad, kReflectionProbeSliceNone, 0, false);
    manager->RequestRefresh(*onRequest, kReflectionProbeSliceNone, 0, false);
    for (int tick = 0; tick < 2; ++tick)
    {
        manager->BuiltinUpdate();
        EXPECT_FALSE(onLoad->HasRealtimeResult()) << "tick " << tick;
        EXPECT_TRUE(onLoad->IsRefreshPending()) << "tick " << tick;
        ASSERT_EQ(manager->GetImmediateTasks().size(), 1u);
        EXPECT_EQ(manager->GetImmediateTasks()[0].probe, onLoad);
    }
    EXPECT_TRUE(onRequest->HasRealtimeResult());
    s_UpToDate = true;
    manager->BuiltinUpdate();
    EXPECT_TRUE(onLoad->HasRealtimeResult());
    EXPECT_FALSE(onLoad->IsRefreshPending());
    EXPECT_TRUE(manager->GetImmediateTasks().empty());

    ReflectionProbe* withoutGI = MakeProbe("WithoutGI", kReflectionProbeRealtime, kReflectionProbeRefreshOnLoad, kReflectionProbeSliceNone);
    SetRealtimeGIUpToDateQuery(nullptr);
    manager->RequestRefresh(*withoutGI, kReflectionProbeSliceNone, 0, false);
    manager->BuiltinUpdate();
    EXPECT_TRUE(withoutGI->HasRealtimeResult());
}

// A change of the active scene drops the free working cubes and their textures; cubes in
// use stay. The purge leaves the scene-change list with the manager.
TEST_F(ReflectionProbeUpdatesTest, ChangingTheActiveSceneDropsTheFreeRenderData)
{
    ReflectionProbe* done = MakeProbe("Done", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest, kReflectionProbeSliceNone);
    ReflectionProbe* busy = MakeProbe("Busy", kReflectionProbeRealtime, kReflectionProbeRefreshOnRequest, kReflectionProbeSliceAllFacesTogether);
    manager->RequestRefresh(*done, kReflectionProbeSliceNone, 0, false);
    manager->BuiltinUpdate();
    // A different resolution gives a different pool key. At 16 this probe could take over the free
    // cubes of the finished one, and the pool would hold one entry instead of two.
    busy->SetResolution(32);
    manager->RequestRefresh(*busy, kReflectionProbeSliceAllFacesTogether, 0, false);
    // One tick runs only the first of three tasks, so the probe still holds its working cubes when
    // the scene changes.
    manager->BuiltinUpdate();
    ASSERT_EQ(manager->GetRenderDataPool().size(), 2u);
    ReflectionProbeRenderData* freeEntry = manager->GetRenderDataPool()[0]->free ? manager->GetRenderDataPool()[0] : manager->GetRenderDataPool()[1];
    ASSERT_TRUE(freeEntry->free);
    // Read before the purge, because the entry is gone afterwards. Looking the ID up later shows
    // that the texture itself was destroyed, not merely dropped from the pool.
    const int32_t freeTexture = freeEntry->result->GetInstanceID();

    GetGlobalCallbacks().activeSceneChanged.Invoke(1, 2);
    ASSERT_EQ(manager->GetRenderDataPool().size(), 1u);
    EXPECT_FALSE(manager->GetRenderDataPool()[0]->free);
    EXPECT_EQ(Object::IDToPointer(freeTexture), nullptr);

    const uint32_t registered = GetGlobalCallbacks().activeSceneChanged.Count();
    manager->PurgeRenderData(true);
    for (ReflectionProbe* probe : probes)
        probe->ReleaseRealtimeTexture();
    probes.clear();
    UninstallReflectionProbeUpdates();
    EXPECT_EQ(GetGlobalCallbacks().activeSceneChanged.Count(), registered - 1);
    // TearDown purges through `manager` and uninstalls again, so a manager has to be in place and
    // the pointer fetched anew.
    InstallReflectionProbeUpdates();
    manager = GetReflectionProbeUpdates();
    EXPECT_EQ(GetGlobalCallbacks().activeSceneChanged.Count(), registered);
}

// Scripts hear of each probe the manager takes in and lets go, once each.
TEST_F(ReflectionProbeUpdatesTest, EnablingAndDisablingAProbeTellsTheScripts)
{
    static std::vector<std::pair<int32_t, int32_t>> s_Events;
    s_Events.clear();
    ScriptReflectionSystemFunctions functions;
    functions.sendProbeEvent = [](int32_t id, int32_t probeEvent) { s_Events.push_back({id, probeEvent}); };
    // Set before the probe is made, so that the event of its first enabling is recorded as well.
    SetScriptReflectionSystemFunctions(functions);
    ReflectionProbe* probe = MakeProbe("Probe");
    const int32_t id = probe->GetInstanceID();
    manager->AddProbe(*probe);
    probe->GetGameObject()->SetActive(false);
    probe->GetGameObject()->SetActive(true);
    // Put back before the comparison, so that nothing done to the probe during teardown is added
    // to the static list.
    SetScriptReflectionSystemFunctions(ScriptReflectionSystemFunctions());
    EXPECT_EQ(s_Events, (std::vector<std::pair<int32_t, int32_t>>{{id, kReflectionProbeAdded}, {id, kReflectionProbeRemoved}, {id, kReflectionProbeAdded}}))
        << "taken in again while enabled: no second event";
}

TEST_F(ReflectionProbeUpdatesTest, TheCaptureCameraIsHiddenDisabledAndMadeOnce)
{
    Camera* camera = manager->GetCaptureCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetGameObject()->GetName(), "Reflection Probes Camera");
    EXPECT_EQ(camera->GetGameObject()->GetHideFlags(), 61u);
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera->GetCameraType(), 16);
    EXPECT_EQ(manager->GetCaptureCamera(), camera);
}

TEST_F(ReflectionProbeUpdatesTest, CullingDataHoldsTheEnabledCubesAndTwoInfiniteDefaults)
{
    manager->UpdateCullingData();
    // A reference, read again after the second UpdateCullingData below, so the manager has to
    // refill the same object rather than hand out a new one.
    const ReflectionProbeCullingData& data = manager->GetCullingData();
    EXPECT_EQ(data.GetProbeCount(), 0u);
    for (const ReflectionProbeDefaultRecord& record : data.defaultBlock.records)
    {
        EXPECT_TRUE(std::isinf(record.extents.x) && std::isinf(record.extents.y) && std::isinf(record.extents.z));
        EXPECT_EQ(record.position, Vector3f(0, 0, 0));
    }

    ReflectionProbe* cube = MakeProbe("Cube", kReflectionProbeBaked, kReflectionProbeRefreshOnRequest);
    ReflectionProbe* flat = MakeProbe("Flat", kReflectionProbeBaked, kReflectionProbeRefreshOnRequest);
    flat->SetProbeType(kReflectionProbeFlat);
    cube->SetImportance(4);
    cube->SetBoxOffset(Vector3f(0, 1, 0));
    // A baked texture that no longer exists reflects the black cube.
    cube->SetBakedTextureID(987654);
    CreateBuiltinTextures();
    // An ASSERT macro returns from the test at once; the destructor releases the builtin textures
    // on that path too.
    struct BuiltinsGuard
    {
        ~BuiltinsGuard() { ReleaseBuiltinTextures(); }
    } builtins;
    const Cubemap* blackCube = GetBlackCubeTexture();
    ASSERT_NE(blackCube, nullptr);
    EXPECT_EQ(std::string(blackCube->GetName()), "NuvroBlackCube");
    manager->UpdateCullingData();
    ASSERT_EQ(data.GetProbeCount(), 1u);
    EXPECT_EQ(cube->GetCullingIndex(), 0);
    EXPECT_EQ(flat->GetCullingIndex(), -1);
    EXPECT_EQ(data.records[0].probeInstanceID, cube->GetInstanceID());
    EXPECT_EQ(data.records[0].importance, 4);
    EXPECT_EQ(data.records[0].textureInstanceID, 0);
    EXPECT_NE(blackCube->GetTextureID().m_ID, 0u);
    EXPECT_EQ(data.records[0].texture, blackCube->GetTextureID().m_ID);
    // The game object was not moved, so the box centre equals the offset set above.
    EXPECT_EQ(data.boxes[0].m_Center, Vector3f(0, 1, 0));
    int32_t probeID = 0, index = -1, importance = 0;
    EXPECT_TRUE(manager->FindCubeProbeWithCullingIndex(cube->GetGameObject()->GetInstanceID(), probeID, index, importance));
    EXPECT_EQ(probeID, cube->GetInstanceID());
    EXPECT_FALSE(manager->FindCubeProbeWithCullingIndex(flat->GetGameObject()->GetInstanceID(), probeID, index, importance));
}
} // namespace
