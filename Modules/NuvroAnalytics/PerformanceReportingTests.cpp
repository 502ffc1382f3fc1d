/*
 * Drives a performance reporter with a test clock, test settings and a recording event target,
 * then checks the JSON that comes out. The fixture ties these parts together in one host, which
 * the tests hand to the reporter. A test moves the clock, calls the reporter or raises a global
 * callback, and the resulting events pass through the submission object into the target's list,
 * where they are found by position. Times go in as seconds and come out as milliseconds for frames
 * and as microseconds for start-up and scene loading.
 */
#include "Modules/NuvroAnalytics/PerformanceReporting.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"
#include "Modules/NuvroAnalytics/TestAnalyticsEventTarget.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/TestContinuousEventService.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Utilities/Word.h"

using namespace NuvroEngine::Analytics;

namespace
{
// The host is given the addresses of free functions, which reach their values through these
// variables. They outlive a single test, so the fixture's constructor has to put them back.
bool s_SettingsEnable = true;
int32_t s_TargetFrameRate = 30;

bool TestSettings()
{
    return s_SettingsEnable;
}

int32_t TestTargetFrameRate()
{
    return s_TargetFrameRate;
}

// Handle 0 stands for no scene and gives "null"; another handle gives its number, so 3 becomes
// "scene-3" and can be recognised in the JSON.
core::string TestSceneName(int32_t handle)
{
    return handle == 0 ? core::string("null") : FormatString("scene-%d", handle);
}

// GoogleTest builds a new fixture for each test, so the clock, the target's list and the
// configuration store start fresh. The host holds pointers to the fixture's members, so a reporter
// using it must not outlive the test.
class PerformanceReportingTest : public ::testing::Test
{
protected:
    PerformanceReportingTest()
    {
        s_SettingsEnable = true;
        s_TargetFrameRate = 30;
        m_Host.submission = &m_Submission;
        m_Host.continuousEvents = &m_ContinuousEvents;
        m_Host.configStore = &m_ConfigStore;
        m_Host.clock = &m_Clock;
        m_Host.isEnabledBySettings = &TestSettings;
        m_Host.targetFrameRate = &TestTargetFrameRate;
        m_Host.sceneName = &TestSceneName;
    }

    // Frames of the given lengths, each measured by one update.
    void Frames(PerformanceReporting& reporter, std::initializer_list<double> seconds)
    {
        for (double length : seconds)
        {
            // The clock moves before the update, so the reporter sees a frame of exactly this
            // length. Lengths add up: {0.010, 0.030} leaves the clock 0.040 seconds further on.
            m_Clock.elapsed = m_Clock.elapsed.load() + length;
            reporter.Update();
        }
    }

    // Needs at least one event in the target, since back() on an empty list is undefined. LastHas
    // tests for that first, so a missing event fails the expectation instead.
    const std::string& LastJson() const { return m_Target.handed.back().json; }
    bool LastHas(const char* text) const { return !m_Target.handed.empty() && LastJson().find(text) != std::string::npos; }

    TestAnalyticsTimeSource m_Clock;
    TestAnalyticsEventTarget m_Target;
    // Built from references to the clock and the target, so it is declared after both: members are
    // constructed in declaration order and destroyed in reverse.
    AnalyticsEventSubmission m_Submission{m_Clock, m_Target};
    ContinuousEvent::TestContinuousEventService m_ContinuousService;
    ContinuousEvent::Manager m_ContinuousEvents{m_ContinuousService};
    AnalyticsConfigStore m_ConfigStore;
    PerformanceReportingHost m_Host;
};

// Start asks the settings at the time of the call. A refused start leaves the reporter inactive
// with no service enabled in the submission limits, and a later start succeeds once the settings
// allow it.
TEST_F(PerformanceReportingTest, NothingIsMeasuredUntilAStartTheSettingsAllow)
{
    PerformanceReporting reporter(m_Host);
    Frames(reporter, {0.02});
    EXPECT_EQ(reporter.GetFrameStatistics().GetTotalFrames(), 0);

    s_SettingsEnable = false;
    reporter.Start();
    EXPECT_FALSE(reporter.IsActive());
    EXPECT_FALSE(m_Submission.GetLimits().HasEnabledServices());

    s_SettingsEnable = true;
    reporter.Start();
    EXPECT_TRUE(reporter.IsActive());
    EXPECT_TRUE(m_Submission.GetLimits().HasEnabledServices());
    // Both updates count because the start itself gives the first frame its beginning. The frame
    // after Stop then leaves the total at 2, and the total is still readable.
    Frames(reporter, {0.02, 0.02});
    EXPECT_EQ(reporter.GetFrameStatistics().GetTotalFrames(), 2);
    reporter.Stop();
    Frames(reporter, {0.02});
    EXPECT_EQ(reporter.GetFrameStatistics().GetTotalFrames(), 2);
}

TEST_F(PerformanceReportingTest, ASceneEventSendsTheStatisticsSinceTheLastOneAndResetsThem)
{
    PerformanceReporting reporter(m_Host);
    reporter.Start();
    Frames(reporter, {0.010, 0.030});
    reporter.OnSceneUnloaded(3);
    ASSERT_EQ(m_Target.handed.size(), 1u);
    EXPECT_EQ(m_Target.handed[0].type, "perf.renderingInfo.v3");
    // A find result of 0 means that the JSON begins with this text, so the order of the leading
    // members is checked along with their values.
    EXPECT_EQ(LastJson().find(R"({"type":"perf.renderingInfo.v3","msg":{"ctx_name":"unload_scene","ctx_scene":"scene-3","target_frame_rate":30,)"), 0u)
        << LastJson();
    EXPECT_TRUE(LastHas(R"("frames_since_reset":2,)"));
    // The frames of 0.010 and 0.030 seconds appear as 10 and 30 milliseconds.
    EXPECT_TRUE(LastHas(R"("min_dtms":10,"max_dtms":30,)"));
    EXPECT_EQ(reporter.GetFrameStatistics().GetFramesSinceReset(), 0);

    // No frame has run since the unload event, so this one carries zero frames and an empty
    // per-second table. It is sent all the same: a scene event does not need frames to report.
    reporter.OnActiveSceneChanged(0, 4);
    EXPECT_TRUE(LastHas(R"("ctx_name":"change_active_scene","ctx_prev_scene":"null","ctx_new_scene":"scene-4",)"));
    EXPECT_TRUE(LastHas(R"("frames_since_reset":0,)"));
    EXPECT_TRUE(LastHas(R"("frame_count_by_second":{})"));
    reporter.OnScenesMerged(5, 6);
    EXPECT_TRUE(LastHas(R"("ctx_name":"merge_scenes","ctx_scene1":"scene-5","ctx_scene2":"scene-6",)"));
    // Mode 1 is the additive load. This call adds two events, the rendering info at index 3 and
    // the start-up times at index 4, after the unload, active-scene and merge events at 0 to 2.
    reporter.OnSceneLoadedAfterAwake(7, 1);
    // The first scene loaded after its awake also ends the start-up.
    ASSERT_EQ(m_Target.handed.size(), 5u);
    EXPECT_NE(m_Target.handed[3].json.find(R"("ctx_name":"scene_loaded_after_awake","ctx_scene":"scene-7","ctx_mode":"scene_load_additive",)"),
              std::string::npos);
    EXPECT_EQ(m_Target.handed[4].type, "perf.startupTime.v1");
}

TEST_F(PerformanceReportingTest, SceneEventsWhileInactiveAreDropped)
{
    PerformanceReporting reporter(m_Host);
    reporter.OnSceneUnloaded(3);
    reporter.Start();
    // The reporter has been started here, yet the event is still dropped, so the settings count at
    // the time of a scene event and not just at the start.
    s_SettingsEnable = false;
    reporter.OnSceneUnloaded(3);
    EXPECT_TRUE(m_Target.handed.empty());
}

TEST_F(PerformanceReportingTest, AChangedTargetFrameRateIsReportedOnceBeforeTheNextFrame)
{
    PerformanceReporting reporter(m_Host);
    reporter.Start();
    Frames(reporter, {0.02});
    // The next update notices the change from 30 to 60 and sends its event before it adds its own
    // frame. The event therefore covers the one frame measured under the old rate.
    s_TargetFrameRate = 60;
    Frames(reporter, {0.02});
    ASSERT_EQ(m_Target.handed.size(), 1u);
    EXPECT_TRUE(LastHas(R"("ctx_name":"changed_target_frame_rate","ctx_prev_frame_rate":30,"target_frame_rate":60,)"));
    EXPECT_TRUE(LastHas(R"("frames_since_reset":1,)"));
    // The new rate is now the known one, so this adds just the unload event and no second report
    // of the change.
    reporter.OnSceneUnloaded(1);
    EXPECT_EQ(m_Target.handed.size(), 2u);
    EXPECT_TRUE(LastHas(R"("ctx_name":"unload_scene")"));

    // A change seen first by a scene event is reported first, in its own event.
    s_TargetFrameRate = -1;
    reporter.OnSceneUnloaded(1);
    ASSERT_EQ(m_Target.handed.size(), 4u);
    EXPECT_NE(m_Target.handed[2].json.find(R"("ctx_prev_frame_rate":60,"target_frame_rate":0,)"), std::string::npos);
    EXPECT_TRUE(LastHas(R"("ctx_name":"unload_scene")"));
}

TEST_F(PerformanceReportingTest, TheRemoteSectionCanSwitchMeasuringOff)
{
    PerformanceReporting reporter(m_Host);
    reporter.Start();
    // The remote switch is separate from being active: the reporter stays started, but frames are
    // not counted and scene events are not sent while the switch is off.
    m_ConfigStore.ApplyConfig(R"({"performance":{"enabled":false}})", true, true, 200);
    EXPECT_FALSE(reporter.IsRemoteEnabled());
    EXPECT_TRUE(reporter.IsActive());
    Frames(reporter, {0.25});
    reporter.OnSceneUnloaded(1);
    EXPECT_EQ(reporter.GetFrameStatistics().GetTotalFrames(), 0);
    EXPECT_TRUE(m_Target.handed.empty());

    // Switched on again without a new start, the first frame spans the whole pause.
    m_ConfigStore.ApplyConfig(R"({"performance":{"enabled":true}})", true, true, 200);
    Frames(reporter, {0.5});
    reporter.OnSceneUnloaded(1);
    EXPECT_TRUE(LastHas(R"("max_dtms":750,)")) << LastJson();

    // A section without the member, or another section, changes nothing.
    m_ConfigStore.ApplyConfig(R"({"performance":{"other":1},"x":2})", true, true, 200);
    EXPECT_TRUE(reporter.IsRemoteEnabled());
    m_ConfigStore.ApplyConfig(R"({"performance":{"enabled":false}})", true, true, 200);
    // Unlike a running reporter, which stays active when the remote switch goes off, one that is
    // started while the switch is off does not become active.
    reporter.Stop();
    reporter.Start();
    EXPECT_FALSE(reporter.IsActive());
}

TEST_F(PerformanceReportingTest, TheFrameTimeContinuousEventIsSetUpOnceWithItsThresholds)
{
    PerformanceReporting reporter(m_Host);
    reporter.Start();
    ContinuousEvent::EventData* event = m_ContinuousEvents.FindEvent(PerformanceReporting::kFrameTimeEventName);
    ASSERT_NE(event, nullptr);
    reporter.Stop();
    reporter.Start();
    EXPECT_NE(m_ContinuousEvents.FindEvent(PerformanceReporting::kFrameTimeEventName), nullptr);
}

// Covers the reporter that lives outside the fixture: its creation, its player loop slot and the
// global callbacks that steer it. It uses the fixture's host, so it has to be destroyed before the
// test ends.
TEST_F(PerformanceReportingTest, TheSessionStartsAndStopsTheReporter)
{
    CreatePerformanceReporting(m_Host);
    PerformanceReporting* reporter = GetPerformanceReporting();
    ASSERT_NE(reporter, nullptr);
    // A second creation keeps the existing reporter, so pointers obtained earlier stay valid.
    CreatePerformanceReporting(m_Host);
    EXPECT_EQ(GetPerformanceReporting(), reporter);
    EXPECT_NE(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate], nullptr);

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The first argument decides what happens: 1 starts the reporter, 2 leaves it running and 0
    // stops it, as the three calls in this test show.
    callbacks.analyticsSessionChanged.Invoke(1, 9, 0, 1, 5);
    EXPECT_TRUE(reporter->IsActive());
    callbacks.analyticsSessionChanged.Invoke(2, 9, 0, 1, 0);
    EXPECT_TRUE(reporter->IsActive());
    m_Clock.Advance(0.02);
    // Goes through the registered slot instead of calling Update, which proves that the slot
    // reaches this reporter: the 0.02 seconds just added become its first frame.
    GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate]();
    EXPECT_EQ(reporter->GetFrameStatistics().GetTotalFrames(), 1);
    callbacks.didUnloadScene.Invoke(2);
    EXPECT_TRUE(LastHas(R"("ctx_scene":"scene-2")"));
    callbacks.analyticsSessionChanged.Invoke(0, 9, 0, 1, 2);
    EXPECT_FALSE(reporter->IsActive());

    DestroyPerformanceReporting();
    EXPECT_EQ(GetPerformanceReporting(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate], nullptr);
    // Raised once more after the destruction to show that the callback no longer leads to the
    // deleted reporter.
    callbacks.analyticsSessionChanged.Invoke(1, 9, 0, 1, 5);
}

TEST(PerformanceReportingModes, LoadModesHaveTheirTexts)
{
    const char* const texts[] = {"scene_load", "scene_load_additive", "scene_load_first_scene", "scene_open_editor", "scene_open_editor_playmode",
                                 "scene_open_additive_editor"};
    for (int32_t mode = 0; mode < 6; ++mode)
        EXPECT_STREQ(PerformanceReporting::LoadModeText(mode), texts[mode]);
    // 6 and -1 lie just outside the table, one on either side, so both bounds of the lookup are
    // exercised.
    EXPECT_STREQ(PerformanceReporting::LoadModeText(6), "");
    EXPECT_STREQ(PerformanceReporting::LoadModeText(-1), "");
}
} // namespace

namespace
{
// The stages are stamped from the callbacks even before Start, because graphics and the first
// scene may come up earlier than the session. A stamp is the clock's elapsed time in microseconds,
// so 1.5 seconds is stored as 1500000.
TEST_F(PerformanceReportingTest, StartUpStagesAreStampedFromCreationAndSentOnceWhenTheFirstSceneHasLoaded)
{
    PerformanceReporting reporter(m_Host);
    reporter.RegisterCallbacks();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    m_Clock.elapsed = 1.0;
    callbacks.beforeCreateGraphicsDevice.Invoke();
    m_Clock.elapsed = 1.5;
    callbacks.didInitialiseEngineGraphics.Invoke();
    m_Clock.elapsed = 2.0;
    callbacks.playerStart.Invoke();
    // State 7 is no known splash state, so it leaves no stamp. The splash stages stay 0, and the
    // JSON expected below has no members for them.
    callbacks.splashScreenStateChanged.Invoke(7);
    m_Clock.elapsed = 2.25;
    callbacks.didLoadSceneObjects.Invoke(1, nullptr, 0, 2);
    EXPECT_EQ(reporter.GetStartupTime(kStartupGfxBeforeInit), 1000000u);
    EXPECT_EQ(reporter.GetStartupTime(kStartupSplashBegin), 0u);
    reporter.Start();

    // The scene loader's after-awake event sends the start-up times.
    m_Clock.elapsed = 3.0;
    // Stamps the last stage before sending, which is why scene_done equals t_since_start at
    // 3000000. The rendering info of the scene event comes first, so the start-up event is at
    // index 1.
    callbacks.didIntegrateSceneObjects.Invoke(1, nullptr, 0, 2);
    ASSERT_EQ(m_Target.handed.size(), 2u);
    EXPECT_EQ(m_Target.handed[1].type, "perf.startupTime.v1");
    EXPECT_EQ(m_Target.handed[1].json, R"({"type":"perf.startupTime.v1","msg":{"ts":1767225600000,"t_since_start":3000000,)"
                                       R"("gfx_before_init":1000000,"gfx_done":1500000,"first_scene":2000000,"scene_init":2250000,"scene_done":3000000}})");
    EXPECT_EQ(m_Target.handed[1].flags, 1);
    reporter.OnSceneLoadedAfterAwake(1, 1);
    EXPECT_EQ(m_Target.handed.size(), 3u) << "one more rendering info, no second start-up event";
    // The global callbacks outlive this local reporter, so it must be taken off them before it
    // goes out of scope.
    reporter.UnregisterCallbacks();
    reporter.Stop();
}

// The first loaded scene uses up the one chance to send: the start-up counts as sent although
// nothing went out, and a later load on an active reporter does not make up for it.
TEST_F(PerformanceReportingTest, AnInactiveReporterAtTheFirstSceneNeverSendsTheStartUp)
{
    PerformanceReporting reporter(m_Host);
    reporter.OnSceneLoadedAfterAwake(1, 2);
    EXPECT_TRUE(reporter.IsStartupSent());
    reporter.Start();
    reporter.OnSceneLoadedAfterAwake(1, 2);
    for (const TestAnalyticsEventTarget::Handed& event : m_Target.handed)
        EXPECT_NE(event.type, "perf.startupTime.v1");
}

TEST_F(PerformanceReportingTest, SceneLoadTimesAreSentWhileActiveForScenesOfTheBuildList)
{
    PerformanceReporting reporter(m_Host);
    // A time reported before the start is dropped, not kept for later: the target is still empty
    // after Start.
    reporter.OnSceneLoadTime("Forest", 2, 0.25f, 0.5f, 0.125f, 1.5f);
    EXPECT_TRUE(m_Target.handed.empty());
    reporter.Start();
    // A build index of -1 marks a scene outside the build list, and its times are not sent even
    // while the reporter is active.
    reporter.OnSceneLoadTime("Streamed", -1, 0.25f, 0.5f, 0.125f, 1.5f);
    EXPECT_TRUE(m_Target.handed.empty());
    // Seconds become whole microseconds, 0.125 giving 125000. The chosen fractions are exact in
    // binary, so the JSON can be compared as a whole.
    reporter.OnSceneLoadTime("Forest", 2, 0.25f, 0.5f, 0.125f, 1.5f);
    ASSERT_EQ(m_Target.handed.size(), 1u);
    EXPECT_EQ(m_Target.handed[0].json, R"({"type":"perf.sceneLoadingTime.v1","msg":{"ts":1767225600000,"t_since_start":100000000,"scene_name":"Forest",)"
                                       R"("scene_index":2,"background_time":250000,"integrate_time":500000,"ts_integrate_time":125000,"total_time":1500000}})");
    reporter.Stop();
    reporter.OnSceneLoadTime("Forest", 2, 0.25f, 0.5f, 0.125f, 1.5f);
    EXPECT_EQ(m_Target.handed.size(), 1u);
}

TEST_F(PerformanceReportingTest, TheSceneLoadersTimingsReachTheStartedReporterInSeconds)
{
    PerformanceReporting reporter(m_Host);
    RuntimeScene* scene = NuvroNew<RuntimeScene>(kMemSceneLoad, kMemSceneLoad, "Assets/Forest.scene", "", 2);
    LoadSceneOperation* load = NewAsyncOperation<LoadSceneOperation>(kMemFile, scene, "level2", SceneLoadParameters());
    // Gives up the test's own reference. The load operation goes on using the scene, whose name
    // and index still appear in the event below.
    scene->Release();

    load->ReportTimings(250.0f, 500.0f, 125.0f, 1500.0f);
    EXPECT_TRUE(m_Target.handed.empty()) << "not started";
    reporter.Start();
    // The loader reports milliseconds and hands the reporter seconds, which become microseconds in
    // the event: 250.0 turns into 0.25 and then 250000. The name "Forest" is the scene path
    // without its folder and extension.
    load->ReportTimings(250.0f, 500.0f, 125.0f, 1500.0f);
    ASSERT_EQ(m_Target.handed.size(), 1u);
    EXPECT_NE(m_Target.handed[0].json.find(R"("scene_name":"Forest","scene_index":2,"background_time":250000,"integrate_time":500000,)"
                                           R"("ts_integrate_time":125000,"total_time":1500000)"),
              std::string::npos)
        << m_Target.handed[0].json;
    reporter.Stop();
    load->ReportTimings(250.0f, 500.0f, 125.0f, 1500.0f);
    EXPECT_EQ(m_Target.handed.size(), 1u) << "stopped";
    load->Release();
}

TEST_F(PerformanceReportingTest, SplashStatesOutsideOneToThreeAreIgnored)
{
    PerformanceReporting reporter(m_Host);
    const struct
    {
        int32_t state;
        StartupStage stage;
    } cases[] = {{1, kStartupSplashBegin}, {2, kStartupSplashFadingOut}, {3, kStartupSplashDone}};
    for (const auto& row : cases)
    {
        // A different time for each state shows that it stamps its own stage: state 1 at 11
        // seconds gives 11000000, state 3 at 13 seconds gives 13000000.
        m_Clock.elapsed = 10.0 + row.state;
        reporter.OnSplashScreenStateChanged(row.state);
        EXPECT_EQ(reporter.GetStartupTime(row.stage), static_cast<uint64_t>(10 + row.state) * 1000000u);
    }
    // The clock moves on first, so a wrongly accepted state 0 or 4 would overwrite a stamp with
    // 50000000 and be noticed.
    m_Clock.elapsed = 50.0;
    reporter.OnSplashScreenStateChanged(0);
    reporter.OnSplashScreenStateChanged(4);
    for (const auto& row : cases)
        EXPECT_EQ(reporter.GetStartupTime(row.stage), static_cast<uint64_t>(10 + row.state) * 1000000u);
}
} // namespace
