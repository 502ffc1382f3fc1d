/*
 * Starts and stops the real engine through its public functions and checks what ran, in which
 * order, and what was still alive at chosen moments. Clean-up destroys the objects under test, so
 * callbacks and persistent manager overrides take notes while it runs, and the assertions read
 * those notes afterwards. The notes live in file-level variables because the hooks are plain
 * functions without a context argument. Callbacks, steps, the alert hook and the persistent
 * manager are process-wide, so the tests put back what they set; otherwise one test would show up
 * in the next. The scene-load test alone uses a fixture with a fake clock instead of a full engine
 * start.
 */
#include "Runtime/Misc/EngineInitialization.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The test fills in the ids, and ProbeBetweenSweeps the flags. Each flag starts at the opposite of
// what the test expects, so a callback that never ran fails the test instead of passing unnoticed.
struct SweepProbe
{
    // The four ids come first because the test fills them by position and leaves the flags at
    // their defaults.
    int32_t plain = 0;
    int32_t spared = 0;
    int32_t time = 0;
    int32_t settings = 0;
    bool plainAlive = true;
    bool sparedAlive = false;
    bool managersAlive = false;
};
SweepProbe s_Probe;

// Between the two sweeps over the non-manager objects.
void ProbeBetweenSweeps()
{
    // Looked up by id, not through a kept pointer: the object may already be freed, and a
    // destroyed one simply answers null.
    s_Probe.plainAlive = Object::IDToPointer(s_Probe.plain) != nullptr;
    s_Probe.sparedAlive = Object::IDToPointer(s_Probe.spared) != nullptr;
    // Both must still be there, since the sweeps pass over game managers; these go later, in the
    // slot loop and the final pass.
    s_Probe.managersAlive = Object::IDToPointer(s_Probe.time) != nullptr && Object::IDToPointer(s_Probe.settings) != nullptr;
}
} // namespace

TEST(EngineInitializationTest, StartAndCleanUpInOrder)
{
    // The second round shows that clean-up leaves nothing behind: the module lists must have been
    // emptied and the classes must register afresh for the same counts and groups to come out.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        LogCapture log;
        ASSERT_TRUE(InitializeEngine());
        // One entry per module in each list: the TLS and job-system hooks, "Core", then
        // the hook order with the TLS module again.
        const ModuleCallbackRegistry& modules = GetModuleCallbackRegistry();
        // This counts list entries, not distinct modules, as the TLS module is listed twice. The
        // three callback lists below must have the same length.
        ASSERT_EQ(59u, modules.modules.size());
        EXPECT_STREQ("TLS", modules.modules[0]->name);
        EXPECT_STREQ("JobSystem", modules.modules[1]->name);
        EXPECT_STREQ("Core", modules.modules[2]->name);
        EXPECT_EQ(59u, modules.moduleInitialize.Count());
        EXPECT_EQ(59u, modules.modulePerModule.Count());
        EXPECT_EQ(59u, modules.moduleCleanup.Count());
        EXPECT_TRUE(modules.modules[2]->initialized);
        // The classes' integration groups are known: game objects are told of a load
        // before their components (by base class alone they would come after them).
        EXPECT_EQ(1, GetIntegrationGroup(GameObject::GetTypeStatic()));
        EXPECT_EQ(2, GetIntegrationGroup(Transform::GetTypeStatic()));
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        // Culling and rendering schedule their work on the job system the start brought up.
        EXPECT_TRUE(JobSystemExists());
        ASSERT_TRUE(InitializeEngineGraphics());
        // The repeated call returns true early, before the version line is printed; the console
        // search below relies on that.
        ASSERT_TRUE(InitializeEngineGraphics());
        EXPECT_TRUE(IsEngineGraphicsInitialized());
        // Once per start and clean-up pair.
        const std::string& console = log.ConsoleText();
        const size_t first = console.find("Initialize engine version: ");
        // Searching again from first + 1 skips the hit already found, so npos there means that the
        // line was printed exactly once.
        ASSERT_NE(std::string::npos, first);
        EXPECT_EQ(std::string::npos, console.find("Initialize engine version: ", first + 1));

        GameObject* plain = CreateGameObjectWithComponents("plain", "Transform", nullptr);
        // A loose object marked with hide flag 4 (a hidden root game object goes with the
        // second pass over the roots).
        Object* spared = NewObject<Transform>();
        // Being a bare transform, it is ignored by the passes over root game objects.
        // DestroyNonManagers(true) spares it, the probe sees it alive, and
        // DestroyNonManagers(false) then takes it.
        spared->SetHideFlags(4);
        TimeManager* time = NewObject<TimeManager>();
        PlayerSettings* settings = NewObject<PlayerSettings>();
        SetManagerInContext(kTimeManager, time);
        SetManagerInContext(kPlayerSettings, settings);
        // The ids have to be read before CleanupEngine, after which all four pointers dangle.
        s_Probe = SweepProbe{plain->GetInstanceID(), spared->GetInstanceID(), time->GetInstanceID(), settings->GetInstanceID()};
        GetGlobalCallbacks().cleanupObjects.Register(&ProbeBetweenSweeps);

        CleanupEngine();
        EXPECT_FALSE(s_Probe.plainAlive);
        EXPECT_TRUE(s_Probe.sparedAlive) << "hide flag 4 survives the first sweep only";
        EXPECT_TRUE(s_Probe.managersAlive);
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        // InitializeEngine found no job system and started one, so CleanupEngine also shuts it
        // down. The next test covers the other case.
        EXPECT_FALSE(JobSystemExists());
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
        EXPECT_EQ(0, log.CountOfType(kLogTypeAssert));
        GetGlobalCallbacks().cleanupObjects.Unregister(&ProbeBetweenSweeps);
    }
}

// A job system the caller started (the shell starts its own first) is the caller's: the
// engine uses it and leaves it running.
TEST(EngineInitializationTest, ACallersJobSystemOutlivesTheEngine)
{
    // With a job system already there, InitializeEngine records that it did not start one, and
    // CleanupEngine then skips the shutdown.
    InitJobSystem();
    JobQueue* queue = &GetJobQueue();
    ASSERT_TRUE(InitializeEngine());
    // The same address means that the engine kept the caller's queue and did not put a new one in
    // its place.
    EXPECT_EQ(queue, &GetJobQueue());
    CleanupEngine();
    EXPECT_TRUE(JobSystemExists());
    // The caller takes down what it started, in the order CleanupEngine uses. Left running, it
    // would make the next InitializeEngine treat the job system as a caller's and leave it up.
    ShutdownJobSystem();
    CleanupJobSystem();
    EXPECT_FALSE(JobSystemExists());
}

namespace
{
// Records the order in which clean-up takes the locks around forgetting a manager.
class LockOrderPersistentManager : public TestPersistentManager
{
public:
    // Both lock overrides only note the call and do not forward it, whereas MakeObjectUnpersistent
    // below is noted and then carried out by the base class.
    void LockManager() override { events.push_back("lock manager"); }
    void UnlockManager() override { events.push_back("unlock manager"); }
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        events.push_back("forget");
        TestPersistentManager::MakeObjectUnpersistent(instanceID, mode);
    }
    std::vector<std::string> events;
};

// Points at the event list of the persistent manager in use, so that callback and overrides write
// into one sequence. It must be set before RecordCleanupObjects can run, since that dereferences
// it unchecked.
std::vector<std::string>* s_CleanupLockEvents = nullptr;
void RecordCleanupObjects() { s_CleanupLockEvents->push_back("registry locked"); }
} // namespace

TEST(EngineInitializationTest, ForgettingPersistentManagersTakesThePersistentManagerLockFirst)
{
    LockOrderPersistentManager files;
    SetPersistentManager(&files);
    s_CleanupLockEvents = &files.events;
    ASSERT_TRUE(InitializeEngine());
    TimeManager* time = NewObject<TimeManager>();
    // Only a persistent manager is passed to MakeObjectUnpersistent by the slot loop; without this
    // line the "forget" entry would be missing.
    time->SetPersistent(true);
    SetManagerInContext(kTimeManager, time);
    // Invoked between the sweeps, inside the registry lock.
    GetGlobalCallbacks().cleanupObjects.Register(&RecordCleanupObjects);
    CleanupEngine();
    GetGlobalCallbacks().cleanupObjects.Unregister(&RecordCleanupObjects);
    // The manager is a local of this test, so the global pointer to it has to be cleared before
    // the test returns.
    SetPersistentManager(nullptr);
    EXPECT_EQ(files.events, (std::vector<std::string>{"lock manager", "registry locked", "forget", "unlock manager"}));
    s_CleanupLockEvents = nullptr;
}

namespace
{
// As in SweepProbe, the ids come first and the flags start at the value that fails: both are
// expected to be true, so a LockManager that is never called is noticed.
struct PrefabProbe
{
    int32_t root = 0;
    int32_t child = 0;
    int32_t spared = 0;
    bool prefabGoneWhenLocked = false;
    bool sparedAliveWhenLocked = false;
};
PrefabProbe s_PrefabProbe;

class PrefabLockPersistentManager : public TestPersistentManager
{
public:
    // CleanupAllObjects takes this lock right after the pass over persistent roots and before the
    // sweeps, so what is gone here went with its hierarchy. Each call overwrites the flags, so the
    // last one counts.
    void LockManager() override
    {
        s_PrefabProbe.prefabGoneWhenLocked =
            Object::IDToPointer(s_PrefabProbe.root) == nullptr && Object::IDToPointer(s_PrefabProbe.child) == nullptr;
        s_PrefabProbe.sparedAliveWhenLocked = Object::IDToPointer(s_PrefabProbe.spared) != nullptr;
    }
};
} // namespace

// A persistent hierarchy (a prefab loaded from the resources) goes whole from its root
// before the loose sweeps, which free objects one by one in id order and would leave a
// child transform messaging its father's freed components; one marked with hide flag 4
// waits for the sweeps.
TEST(EngineInitializationTest, PersistentHierarchiesGoWholeBeforeTheLooseSweeps)
{
    PrefabLockPersistentManager files;
    SetPersistentManager(&files);
    ASSERT_TRUE(InitializeEngine());
    GameObject* root = CreateGameObjectWithComponents("prefab", "Transform", nullptr);
    GameObject* child = CreateGameObjectWithComponents("prefab child", "Transform", nullptr);
    // Each object was created with a Transform as its only component, hence index 0. With a parent
    // set, the child is no scene root and can only go together with its root.
    static_cast<Transform*>(child->GetComponentAt(0))->SetParent(static_cast<Transform*>(root->GetComponentAt(0)));
    GameObject* spared = CreateGameObjectWithComponents("spared prefab", "Transform", nullptr);
    spared->SetHideFlags(4);
    for (GameObject* gameObject : {root, child, spared})
    {
        // Persistence makes DestroyRootGameObjects skip all three, leaving them for the later
        // passes. The transforms are marked too, so that the whole hierarchy is persistent.
        gameObject->SetPersistent(true);
        gameObject->GetComponentAt(0)->SetPersistent(true);
    }
    s_PrefabProbe = PrefabProbe{root->GetInstanceID(), child->GetInstanceID(), spared->GetInstanceID()};
    // Captured from here on, so the error and assert counts cover the clean-up alone.
    LogCapture log;
    CleanupEngine();
    SetPersistentManager(nullptr);
    EXPECT_TRUE(s_PrefabProbe.prefabGoneWhenLocked);
    EXPECT_TRUE(s_PrefabProbe.sparedAliveWhenLocked);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    EXPECT_EQ(0, log.CountOfType(kLogTypeAssert));
}

namespace
{
std::vector<std::string> s_DebugAlerts;
// Returns at once, like an alert already answered. Title and message are joined as "Debug: You can
// attach ...", the form the expected strings have.
void AnswerDebugAlert(const char* title, const char* message)
{
    s_DebugAlerts.push_back(std::string(title) + ": " + message);
}
} // namespace

TEST(EngineInitializationTest, DebuggerAlertsFollowTheOptionsAndShowOncePerProcess)
{
    const char* const kNative = "Debug: You can attach a native debugger now if you want";
    const char* const kManaged = "Debug: You can attach a managed debugger now if you want";
    // Each row gives the two boot options, whether the environment variable exists, and the alerts
    // expected in order. In the row with managed option "false" and the variable present, getenv
    // answers non-null, so the option is not consulted and the managed alert still shows.
    const struct
    {
        const char* nativeOption;   // null: not in the boot configuration
        const char* managedOption;
        bool environment;
        std::vector<std::string> alerts;
    } cases[] = {
        {nullptr, nullptr, false, {}},
        {"1", nullptr, false, {kNative}},
        {"", "false", false, {kNative}},
        {"no", "yes", false, {kManaged}},
        {nullptr, "false", true, {kManaged}},
        {"true", "0", true, {kNative, kManaged}},
    };
    SetDebugAlertHook(&AnswerDebugAlert);
    for (const auto& c : cases)
    {
        // Drops the options of the previous row; one left unset here falls back to its parameter's
        // default of false.
        GetBootConfig().Clear();
        if (c.nativeOption != nullptr)
            GetBootConfig().Set("wait-for-native-debugger", c.nativeOption);
        if (c.managedOption != nullptr)
            GetBootConfig().Set("wait-for-managed-debugger", c.managedOption);
        if (c.environment)
            setenv("NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
        s_DebugAlerts.clear();
        // The shown flags last for the whole process; without this reset, an alert shown in one
        // row would stay silent in the rows after it.
        ResetDebuggerPauses();
        // The second pass must add nothing: the expected list holds each alert at most once.
        for (int start = 0; start < 2; ++start)
        {
            WaitForNativeDebuggerIfRequested();
            WaitForManagedDebuggerIfRequested();
        }
        EXPECT_EQ(s_DebugAlerts, c.alerts) << (c.nativeOption ? c.nativeOption : "-") << " " << (c.managedOption ? c.managedOption : "-") << " " << c.environment;
        unsetenv("NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    }
    SetDebugAlertHook(nullptr);
    ResetDebuggerPauses();
    GetBootConfig().Clear();
}

namespace
{
std::vector<std::string> s_AfterSceneLoad;
void NoteSceneLoadFinished() { s_AfterSceneLoad.push_back("finished"); }
// The user data is a text label naming the call, so the list tells which of several delayed calls
// ran.
int NoteDelayedCall(Object*, void* userData)
{
    s_AfterSceneLoad.push_back(static_cast<const char*>(userData));
    return 0;
}

class PostSceneLoadCleanupTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_AfterSceneLoad.clear();
        m_Time = NewObject<TimeManager>();
        // The time manager is handed the clock's address. The clock is a fixture member and
        // TearDown destroys the manager first, so the pointer stays valid for as long as it is
        // used.
        m_Time->SetClock(&m_Clock);
        // PostSceneLoadCleanup skips the delayed calls unless this slot is filled, even when the
        // delayed call manager is present.
        SetManagerInContext(kTimeManager, m_Time);
        m_Calls = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, m_Calls);
        GetGlobalCallbacks().afterSceneLoadCleanup.Register(&NoteSceneLoadFinished);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().afterSceneLoadCleanup.Unregister(&NoteSceneLoadFinished);
        // Destroyed through the fixture's own pointer, which still works after a test has emptied
        // the manager slot.
        Object::DestroyPersistentAware(m_Calls);
        Object::DestroyPersistentAware(m_Time);
        ObjectModelTest::TearDown();
    }
    FakeClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};

TEST_F(PostSceneLoadCleanupTest, TellsTheListenersThenRunsTheDueCallsOfClassSixteenOnly)
{
    FrameStepper stepper(m_Clock, *m_Time);
    stepper.Step(0.0);
    // Time now stands at 0.02, so the calls queued below with a delay of 0 are due and the one
    // with 5 is not.
    stepper.Step(0.02);
    const int32_t target = m_Time->GetInstanceID();
    m_Calls->CallDelayed(&NoteDelayedCall, target, const_cast<char*>("class 16"), nullptr, 16, 0.0f, 0.0f);
    // Due just like the first call, but of class 1, and PostSceneLoadCleanup asks for class 16
    // only.
    m_Calls->CallDelayed(&NoteDelayedCall, target, const_cast<char*>("class 1"), nullptr, 1, 0.0f, 0.0f);
    m_Calls->CallDelayed(&NoteDelayedCall, target, const_cast<char*>("class 16 later"), nullptr, 16, 5.0f, 0.0f);
    // The modules' steps run after the listeners, in their fixed order whatever the
    // order they were set in.
    const PostSceneLoadStepFunction saved[] = {
        SetPostSceneLoadStep(kPostSceneLoadCollectScriptGarbage, [] { s_AfterSceneLoad.push_back("script garbage"); }),
        SetPostSceneLoadStep(kPostSceneLoadReleaseRenderBuffers, [] { s_AfterSceneLoad.push_back("render buffers"); }),
        SetPostSceneLoadStep(kPostSceneLoadInvalidateGraphicsState, nullptr),
    };
    PostSceneLoadCleanup();
    SetPostSceneLoadStep(kPostSceneLoadCollectScriptGarbage, saved[0]);
    SetPostSceneLoadStep(kPostSceneLoadReleaseRenderBuffers, saved[1]);
    SetPostSceneLoadStep(kPostSceneLoadInvalidateGraphicsState, saved[2]);
    // The step table is walked in enum order: render buffers (0), the null entry (1) skipped, then
    // script garbage (2), although garbage was set first. The delayed call comes last.
    EXPECT_EQ(s_AfterSceneLoad, (std::vector<std::string>{"finished", "render buffers", "script garbage", "class 16"}));

    // Without the managers only the listeners are told.
    SetManagerInContext(kDelayedCallManager, nullptr);
    s_AfterSceneLoad.clear();
    PostSceneLoadCleanup();
    EXPECT_EQ(s_AfterSceneLoad, std::vector<std::string>{"finished"});
}
} // namespace

namespace
{
// A list of names noted in order, separate from the engine's own function table of the same name,
// which is local to its source file.
std::vector<std::string> s_LifecycleSteps;

// Indexed by the step's enum value, so the order must follow EngineLifecycleStep: entry 13,
// "forget vertex formats", belongs to kCleanupVertexFormats. A new step needs its name at the same
// position, or later names shift and the last entry is null.
const char* const kLifecycleStepNames[kEngineLifecycleStepCount] = {
    "shader runtime", "vertex formats", "error shader", "graphics settings", "intermediate renderers",
    "device flush", "script behaviours", "text", "pooled buffers", "shader pass state", "material pass state",
    "shared gpu buffers", "render buffer manager", "forget vertex formats", "builtin graphics", "property sheet",
    "render worker"};

// A step function takes no argument and so cannot be told which step it is; the number is compiled
// in, giving one function per step.
template<int Step>
void RecordLifecycleStep()
{
    s_LifecycleSteps.push_back(kLifecycleStepNames[Step]);
}

// Expands the sequence 0 to 16 into 17 function pointers, where entry n is RecordLifecycleStep<n>.
template<int... Steps>
constexpr std::array<EngineLifecycleStepFunction, sizeof...(Steps)> MakeLifecycleStepRecorders(std::integer_sequence<int, Steps...>)
{
    return {&RecordLifecycleStep<Steps>...};
}

// Sets every step to one that notes its own name and gives the old ones back.
class LifecycleStepRecorder
{
public:
    LifecycleStepRecorder()
    {
        constexpr std::array<EngineLifecycleStepFunction, kEngineLifecycleStepCount> recorders =
            MakeLifecycleStepRecorders(std::make_integer_sequence<int, kEngineLifecycleStepCount>());
        for (int step = 0; step < kEngineLifecycleStepCount; ++step)
            m_Saved[step] = SetEngineLifecycleStep(EngineLifecycleStep(step), recorders[size_t(step)]);
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
    // A step that was unset gets its null back.
    ~LifecycleStepRecorder()
    {
        for (int step = 0; step < kEngineLifecycleStepCount; ++step)
            SetEngineLifecycleStep(EngineLifecycleStep(step), m_Saved[step]);
    }

private:
    EngineLifecycleStepFunction m_Saved[kEngineLifecycleStepCount] = {};
};

void NoteCleanupStarting() { s_LifecycleSteps.push_back("cleanup starting"); }
// Noted from cleanupObjects, which runs between the two sweeps, so objects with hide flag 4 can
// still be alive at this point despite the label.
void NoteNonManagersDestroyed() { s_LifecycleSteps.push_back("non-managers destroyed"); }
void NoteAllObjectsDestroyed() { s_LifecycleSteps.push_back("all objects destroyed"); }
void NoteGraphicsInitialized() { s_LifecycleSteps.push_back("graphics initialised"); }
} // namespace

// The modules' steps run at their fixed points of the start and the stop, whatever the
// order they were set in; the graphics settings step only with that manager, and a
// second graphics start runs nothing until the graphics were cleaned up.
TEST(EngineInitializationTest, ModuleStepsRunAtTheirPointsOfStartAndCleanUp)
{
    LifecycleStepRecorder recorder;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCleanupObjects.Register(&NoteCleanupStarting);
    callbacks.cleanupObjects.Register(&NoteNonManagersDestroyed);
    callbacks.afterCleanupObjects.Register(&NoteAllObjectsDestroyed);
    callbacks.didInitialiseEngineGraphics.Register(&NoteGraphicsInitialized);
    // Going through a full start and stop twice also shows that the steps, unlike the module
    // registrations, stay set across CleanupEngine.
    for (bool withGraphicsSettings : {false, true})
    {
        SCOPED_TRACE(withGraphicsSettings);
        s_LifecycleSteps.clear();
        LogCapture log;
        ASSERT_TRUE(InitializeEngine());
        if (withGraphicsSettings)
            // Any object fills the slot: the step only asks whether the manager is there.
            SetManagerInContext(kGraphicsSettings, NewObject<TimeManager>());
        ASSERT_TRUE(InitializeEngineGraphics());
        std::vector<std::string> expected = {"shader runtime", "vertex formats", "error shader"};
        if (withGraphicsSettings)
            expected.push_back("graphics settings");
        expected.push_back("graphics initialised");
        EXPECT_EQ(s_LifecycleSteps, expected);

        s_LifecycleSteps.clear();
        ASSERT_TRUE(InitializeEngineGraphics());
        EXPECT_TRUE(s_LifecycleSteps.empty());
        // Listed once, however often the graphics start.
        callbacks.exitPlayMode.Invoke();
        // A single entry even in the second round, after several graphics starts, because
        // InitializeEngineGraphics unregisters its callback before registering it again.
        EXPECT_EQ(s_LifecycleSteps, std::vector<std::string>{"intermediate renderers"});

        // A cleaned-up graphics start runs its whole body again, the version line too.
        s_LifecycleSteps.clear();
        ASSERT_TRUE(CleanupEngineGraphics());
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        // With the graphics already down, this call returns true without running a step, so the
        // four clean-up names are noted once.
        ASSERT_TRUE(CleanupEngineGraphics());
        ASSERT_TRUE(InitializeEngineGraphics());
        const std::string& console = log.ConsoleText();
        const size_t first = console.find("Initialize engine version: ");
        ASSERT_NE(std::string::npos, first);
        EXPECT_NE(std::string::npos, console.find("Initialize engine version: ", first + 1));
        // Only the first four entries are compared; the names noted by the restart follow them in
        // the same list.
        EXPECT_EQ((std::vector<std::string>(s_LifecycleSteps.begin(), s_LifecycleSteps.begin() + 4)),
                  (std::vector<std::string>{"forget vertex formats", "builtin graphics", "property sheet", "render worker"}));

        s_LifecycleSteps.clear();
        CleanupEngine();
        // The callbacks' markers fix the steps' places: the device flush precedes the object
        // clean-up, and material pass state is released after the managers went but before
        // afterCleanupObjects. The last four names come from CleanupEngineGraphics and appear only
        // because the graphics were started again above.
        EXPECT_EQ(s_LifecycleSteps,
                  (std::vector<std::string>{"device flush", "cleanup starting", "script behaviours", "text", "pooled buffers",
                                            "shader pass state", "non-managers destroyed", "material pass state", "all objects destroyed",
                                            "shared gpu buffers", "render buffer manager", "forget vertex formats", "builtin graphics",
                                            "property sheet", "render worker"}));
        EXPECT_FALSE(IsEngineGraphicsInitialized());
    }
    callbacks.beforeCleanupObjects.Unregister(&NoteCleanupStarting);
    callbacks.cleanupObjects.Unregister(&NoteNonManagersDestroyed);
    callbacks.afterCleanupObjects.Unregister(&NoteAllObjectsDestroyed);
    callbacks.didInitialiseEngineGraphics.Unregister(&NoteGraphicsInitialized);
}
