/*
 * Runs real managers against scripted operations and a fake clock, so that budgets and orders come
 * out exact. In the usual path an operation is made with a reference kept by the test, added to
 * the manager, loaded on the preload thread while activation is held back, and then integrated on
 * the test's thread by UpdatePreloading or CompleteAll. The fake clock moves only inside an
 * integration step, by that operation's stepCost. Both threads write to one locked event log,
 * which the tests read to check order. Hooks and listeners are global, so a test that sets them
 * also puts them back.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/PreloadManager/LoadOperation.h"

namespace
{
// The fake clock every manager test steps: one tick is one nanosecond.
std::atomic<uint64_t> s_FakeTicks{0};
uint64_t FakeTicks()
{
    return s_FakeTicks.load();
}
void AdvanceMilliseconds(int milliseconds)
{
    // One step of 3 ms adds 3,000,000 ticks. Widening before the multiplication matters: in 32
    // bits the product would wrap from 4295 ms on.
    s_FakeTicks.fetch_add(uint64_t(milliseconds) * 1000000u);
}
// Ignores the requested length, so a wait inside the manager turns into polling that costs little
// real time and leaves the fake clock where it is.
void NoSleep(double)
{
    Thread::YieldProcessor();
}

// Spins until the condition holds; fails the test instead of hanging.
bool WaitFor(const std::function<bool()>& condition)
{
    // The limit counts tries, not time, so how long a failing wait lasts depends on the machine
    // and on the cost of the condition.
    for (int i = 0; i < 20000000; ++i)
    {
        if (condition())
            return true;
        Thread::YieldProcessor();
    }
    // This failure does not end the test: a caller that ignores the result carries on with its
    // next line.
    ADD_FAILURE() << "condition never became true";
    return false;
}

// Load events arrive from the preload thread and finish events from the test's thread, hence the
// lock.
struct OperationLog
{
    std::vector<std::string> events;
    Mutex lock;
    void Add(const std::string& event)
    {
        Mutex::AutoLock guard(lock);
        events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        Mutex::AutoLock guard(lock);
        // The copy is made under the lock, so the caller can walk it while the preload thread is
        // still adding events.
        return events;
    }
};

// An operation whose steps cost a set number of fake milliseconds.
class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(MemLabelId label, OperationLog& log, std::string name) : PreloadManagerOperation(label), m_Log(log), m_Name(std::move(name)) {}
    ~TestOperation() override { m_Log.Add("destroyed " + m_Name); }

    void LoadOnPreloadThread() override
    {
        m_Log.Add("load " + m_Name);
        // Set after the event is logged: a test that sees the flag will also find the load in the
        // log.
        backgroundDone.store(true);
    }
    bool IntegrateStep(int budgetMs) override
    {
        // One entry per step, so the size of this list doubles as a step counter. The step then
        // spends stepCost on the clock and reports that nothing is left, so one step is enough for
        // an operation.
        budgets.push_back(budgetMs);
        AdvanceMilliseconds(stepCost);
        return true;
    }
    void FinishOnMainThread() override { m_Log.Add("finish " + m_Name); }
    bool MustCompleteNow() const override { return mustCompleteNow; }
    bool MayContinueWithoutWaiting() const override { return mayContinue; }
    bool GetAllowSceneActivation() const override { return allowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowActivation.store(allow); }

    int stepCost = 1;
    bool mustCompleteNow = false;
    bool mayContinue = true;
    std::atomic<bool> allowActivation{true};
    std::atomic<bool> backgroundDone{false};
    std::vector<int> budgets;

private:
    // The destructor logs too, so the log must outlive the last reference to the operation.
    // Tear-down drops the held references while the fixture's log still exists.
    OperationLog& m_Log;
    std::string m_Name;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreloadManagerHooks hooks;
        hooks.ticks = &FakeTicks;
        hooks.sleep = &NoSleep;
        // Installed before the manager is made and removed after it is deleted, so the manager
        // runs on the fake clock for its whole life.
        SetPreloadManagerHooks(hooks);
        m_Manager = NuvroNew<PreloadManager>(kMemManager);
    }
    void TearDown() override
    {
        // The manager goes first, so anything it still steps while shutting down finds live
        // operations and the fake hooks.
        NuvroDelete(m_Manager, kMemManager);
        for (TestOperation* operation : m_Held)
            operation->Release();
        SetPreloadManagerHooks(PreloadManagerHooks());
    }
    // Queued; the test keeps a reference until tear-down.
    TestOperation* Queue(const std::string& name, int priority = 0)
    {
        // Only creates the operation and records it in m_Held. Handing it to the manager is a
        // separate call, which lets a test set the plain, non-atomic fields before another thread
        // can look at them.
        TestOperation* operation = NewAsyncOperation<TestOperation>(kMemDefault, m_Log, name);
        operation->SetPriority(priority);
        m_Held.push_back(operation);
        return operation;
    }
    // Adds everything in m_Held, including operations added earlier, so call it once per filling
    // of the list.
    void AddAll()
    {
        for (TestOperation* operation : m_Held)
            m_Manager->AddToQueue(operation);
    }
    // Starts the thread and waits until every queued operation's background part ran.
    // Activation is held back meanwhile, so that nothing finishes yet.
    void RunBackgroundParts()
    {
        // Entry i belongs to m_Held[i], so the list must not change until the flags are put back
        // below.
        std::vector<bool> allowed;
        for (TestOperation* operation : m_Held)
        {
            allowed.push_back(operation->allowActivation.load());
            operation->allowActivation.store(false);
        }
        m_Manager->UpdatePreloading();
        // Waits for any state but loading, because m_Held may also contain operations that were
        // finished by an earlier step.
        for (TestOperation* operation : m_Held)
            WaitFor([&] { return operation->GetState() != kPreloadOperationLoading; });
        for (size_t i = 0; i < m_Held.size(); ++i)
            m_Held[i]->allowActivation.store(allowed[i]);
    }
    int DoneCount() const
    {
        int done = 0;
        for (TestOperation* operation : m_Held)
            done += operation->IsDone() ? 1 : 0;
        return done;
    }

    PreloadManager* m_Manager = nullptr;
    OperationLog m_Log;
    std::vector<TestOperation*> m_Held;
};

TEST_F(PreloadManagerTest, TheHighestPriorityIsTakenFirstAndEqualOnesInArrivalOrder)
{
    struct Case
    {
        std::vector<int> priorities;
        std::vector<int> expectedOrder;
    };
    // In {0, 2, 2, 1} entry 1 is taken first, since entry 2 only ties with it and a later one must
    // be strictly higher. Entry 2 follows, then 3, then 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 2}},
        {{0, 1, 0}, {1, 0, 2}},
        {{0, 2, 2, 1}, {1, 2, 3, 0}},
        {{-1, 0}, {1, 0}},
        {{3}, {0}},
    };
    for (const Case& test : cases)
    {
        // This manager is not updated while operations are being taken, so the test can play the
        // preload thread's part and call TakeNextOperation itself.
        PreloadManager manager;
        std::vector<TestOperation*> operations;
        for (size_t i = 0; i < test.priorities.size(); ++i)
        {
            operations.push_back(NewAsyncOperation<TestOperation>(kMemDefault, m_Log, std::to_string(i)));
            operations.back()->SetPriority(test.priorities[i]);
            manager.AddToQueue(operations.back());
        }
        std::vector<int> order;
        while (PreloadManagerOperation* taken = manager.TakeNextOperation())
            for (size_t i = 0; i < operations.size(); ++i)
                if (operations[i] == taken)
                    order.push_back(int(i));
        EXPECT_EQ(order, test.expectedOrder);
        // Taking moves an operation rather than dropping it, so the integration queue ends up
        // holding all of them.
        EXPECT_EQ(manager.GetIntegrationCount(), test.priorities.size());
        // Pretend the background parts ran so that the stop finishes them.
        for (TestOperation* operation : operations)
            operation->SetState(kPreloadOperationWaitingForMainThread);
        manager.Stop();
        for (TestOperation* operation : operations)
        {
            EXPECT_TRUE(operation->IsDone());
            operation->Release();
        }
    }
}

TEST_F(PreloadManagerTest, ThePriorityChoosesTheFrameBudget)
{
    // Priorities 0, 1, 2 and 4 have the budgets 2, 4, 10 and 50. The other values tried, negative
    // and too large ones included, get 4, the same as priority 1.
    const int expected[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {7, 4}, {-1, 4}};
    for (const auto& row : expected)
        EXPECT_EQ(PreloadManager::GetBudgetForPriority(row[0]), row[1]) << row[0];
    EXPECT_EQ(m_Manager->GetThreadPriority(), 1);
    EXPECT_EQ(m_Manager->GetThread().GetName(), "NuvroPreload");
    EXPECT_EQ(m_Manager->GetThread().GetTempAllocatorSize(), 256u * 1024u);
    // Recorded before the thread runs; the thread starts with it.
    m_Manager->SetThreadPriority(2);
    EXPECT_FALSE(m_Manager->GetThread().IsRunning());
    EXPECT_EQ(m_Manager->GetThreadPriority(), 2);
}

// Global because the listener is a plain function and has no object to write to.
std::vector<int> s_SceneLoadSteps;
void RecordSceneLoadStep(int pending)
{
    s_SceneLoadSteps.push_back(pending);
}

// A frame tells the scene-load listeners once that its step is over, whether nothing was
// queued (the frame's quick path), an operation integrated, or one had to complete at once.
TEST_F(PreloadManagerTest, EveryFrameStepTellsTheSceneLoadListenersOnce)
{
    struct Case
    {
        const char* name;
        bool queueOperation;
        bool mustCompleteNow;
        int doneAfter;
    };
    // The rows share one manager and run in order, so doneAfter is a running total: it stays at 1
    // in the third row because the second row's operation is still held.
    const Case cases[] = {
        {"nothing queued", false, false, 0},
        {"an operation integrates", true, false, 1},
        {"nothing queued after it", false, false, 1},
        {"an operation must complete now", true, true, 2},
        {"nothing queued after that", false, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.queueOperation)
        {
            TestOperation* operation = Queue(c.name);
            operation->mustCompleteNow = c.mustCompleteNow;
            // Adds just the new operation; AddAll would queue the finished ones from earlier rows
            // again.
            m_Manager->AddToQueue(operation);
            RunBackgroundParts();
        }
        s_SceneLoadSteps.clear();
        // Registered around a single update, so the one made inside RunBackgroundParts adds no
        // entry.
        GetGlobalCallbacks().sceneLoadStep.Register(&RecordSceneLoadStep);
        m_Manager->UpdatePreloading();
        GetGlobalCallbacks().sceneLoadStep.Unregister(&RecordSceneLoadStep);
        // The braces make one element with the value 0, so this checks both that the listener ran
        // once and that it was passed 0.
        EXPECT_EQ(s_SceneLoadSteps, std::vector<int>{0});
        EXPECT_EQ(DoneCount(), c.doneAfter);
    }
}

TEST_F(PreloadManagerTest, LaterOperationsOfAFrameGetWhatIsLeftOfTheBudget)
{
    struct Case
    {
        int priority;
        int completedInOneFrame;
        std::vector<int> budgets;
    };
    // Each step costs 1 ms. Priority 1 starts with 4 ms, so the steps see 4, 3, 2 and 1 and two
    // operations are left for later. With 50 ms the six operations run out before the budget does.
    const Case cases[] = {
        {1, 4, {4, 3, 2, 1}},
        {0, 2, {2, 1}},
        {4, 6, {50, 49, 48, 47, 46, 45}},
    };
    for (const Case& test : cases)
    {
        m_Manager->SetThreadPriority(test.priority);
        for (int i = 0; i < 6; ++i)
            Queue(std::to_string(i));
        AddAll();
        RunBackgroundParts();
        // The update in RunBackgroundParts may already have stepped a held-back operation, and
        // that step is not part of the frame measured here.
        for (TestOperation* operation : m_Held)
            operation->budgets.clear();
        m_Manager->UpdatePreloading();
        EXPECT_EQ(DoneCount(), test.completedInOneFrame) << test.priority;
        std::vector<int> budgets;
        for (TestOperation* operation : m_Held)
            if (operation->IsDone())
                budgets.push_back(operation->budgets.back());
        EXPECT_EQ(budgets, test.budgets) << test.priority;
        m_Manager->CompleteAll();
        EXPECT_EQ(DoneCount(), 6);
        // Completing everything must leave the priority as the caller set it.
        EXPECT_EQ(m_Manager->GetThreadPriority(), test.priority);
        for (TestOperation* operation : m_Held)
            operation->Release();
        // Emptied so that the next case adds and counts its own six operations, and tear-down does
        // not release these a second time.
        m_Held.clear();
    }
}

namespace
{
// The integration steps taken so far, as each upload slice saw them.
const std::vector<TestOperation*>* s_StepCounted = nullptr;
std::vector<size_t> s_StepsBeforeEachSlice;
// Sums the steps of all counted operations at the moment a slice starts. It follows s_StepCounted
// without a check, so that pointer must be set whenever this hook can run.
void RecordUploadSlice()
{
    size_t steps = 0;
    for (const TestOperation* operation : *s_StepCounted)
        steps += operation->budgets.size();
    s_StepsBeforeEachSlice.push_back(steps);
}
} // namespace

// Every integration step, of a frame or of a blocking completion, gives the uploads one
// time slice before it runs; a frame with nothing queued integrates nothing and gives none.
TEST_F(PreloadManagerTest, EachIntegrationStepGivesTheUploadsOneSliceFirst)
{
    // Starts from the installed hooks so that the fake clock and sleep stay in place.
    PreloadManagerHooks hooks = GetPreloadManagerHooks();
    hooks.processAsyncUploads = &RecordUploadSlice;
    SetPreloadManagerHooks(hooks);
    s_StepCounted = &m_Held;
    s_StepsBeforeEachSlice.clear();
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(s_StepsBeforeEachSlice.empty());

    m_Manager->SetThreadPriority(1); // 4 ms a frame, one per step
    for (int i = 0; i < 6; ++i)
        Queue(std::to_string(i));
    AddAll();
    RunBackgroundParts();
    for (TestOperation* operation : m_Held)
        operation->budgets.clear();
    // Cleared together with the budgets above, since the recorded numbers are step counts and both
    // must start from zero.
    s_StepsBeforeEachSlice.clear();
    m_Manager->UpdatePreloading();
    // Starting at 0 shows that the slice comes before its step; a slice after each step would give
    // 1, 2, 3, 4.
    EXPECT_EQ(s_StepsBeforeEachSlice, (std::vector<size_t>{0, 1, 2, 3}));
    m_Manager->CompleteAll();
    EXPECT_EQ(DoneCount(), 6);
    // The blocking completion takes the two remaining steps and adds just 4 and 5, so it gives no
    // extra slice.
    EXPECT_EQ(s_StepsBeforeEachSlice, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    // The hook is removed before its pointer is cleared, because tear-down still has a manager to
    // delete.
    hooks.processAsyncUploads = nullptr;
    SetPreloadManagerHooks(hooks);
    s_StepCounted = nullptr;
}

TEST_F(PreloadManagerTest, AHeldBackOperationBlocksThoseBehindUntilSomethingMustCompleteNow)
{
    TestOperation* scene = Queue("scene");
    TestOperation* behind = Queue("behind");
    scene->allowActivation.store(false);
    AddAll();
    RunBackgroundParts();
    for (int frame = 0; frame < 3; ++frame)
        m_Manager->UpdatePreloading();
    EXPECT_FALSE(scene->IsDone());
    EXPECT_FALSE(behind->IsDone());
    // Only finishing is blocked: the thread went on to load the operation behind the held-back
    // one.
    EXPECT_TRUE(behind->backgroundDone.load());

    TestOperation* urgent = Queue("urgent");
    urgent->mustCompleteNow = true;
    m_Manager->AddToQueue(urgent);
    // One update has to finish all three, although the scene still disallows activation and the
    // urgent load was not waited for. Finishing in order means those in front must complete first.
    m_Manager->UpdatePreloading();
    EXPECT_EQ(DoneCount(), 3);
    EXPECT_FALSE(m_Manager->HasPendingOperations());
    const std::vector<std::string> events = m_Log.Events();
    const std::vector<std::string> finishes = [&] {
        std::vector<std::string> result;
        // Loads are logged from the other thread, so the finish events are picked out to compare
        // their order alone.
        for (const std::string& event : events)
            if (event.rfind("finish", 0) == 0)
                result.push_back(event);
        return result;
    }();
    EXPECT_EQ(finishes, (std::vector<std::string>{"finish scene", "finish behind", "finish urgent"}));
}

TEST_F(PreloadManagerTest, AllowingActivationFinishesTheHeldBackOperationAtTheNextStep)
{
    TestOperation* scene = Queue("scene");
    scene->allowActivation.store(false);
    AddAll();
    // Puts back the false set above, so the scene stays held after its background part has run.
    RunBackgroundParts();
    m_Manager->UpdatePreloading();
    EXPECT_FALSE(scene->IsDone());
    scene->SetAllowSceneActivation(true);
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(scene->IsDone());
}

TEST_F(PreloadManagerTest, AnOperationThatMakesTheThreadWaitKeepsTheNextOneUnstarted)
{
    TestOperation* unload = Queue("unload");
    TestOperation* next = Queue("next");
    unload->mayContinue = false;
    // Held back until the test has looked at the waiting thread.
    unload->allowActivation.store(false);
    AddAll();
    m_Manager->UpdatePreloading();
    WaitFor([&] { return unload->GetState() == kPreloadOperationWaitingForMainThread; });
    // The thread now waits for the main thread; the next background part has not begun.
    EXPECT_FALSE(next->backgroundDone.load());
    // The first operation has moved to the integration queue, which leaves one pending.
    EXPECT_EQ(m_Manager->GetPendingCount(), 1u);
    unload->allowActivation.store(true);
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(unload->IsDone());
    // No further update is needed: finishing the first operation is what lets the thread go on to
    // the next.
    WaitFor([&] { return next->backgroundDone.load(); });
    const std::vector<std::string> events = m_Log.Events();
    // Ends the test here if events are missing, as the lines below index the list directly.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "load unload");
    // The finish between the two loads is the point: had the thread been free to continue, the
    // second load could have come before it.
    EXPECT_EQ(events[1], "finish unload");
    EXPECT_EQ(events[2], "load next");
}

// Completion adds 1 and release adds 100, so the sum tells the calls apart: 100 is one release
// alone, 101 would be both, 200 two releases.
void CountCompletion(Object*, void* counter)
{
    ++*static_cast<int*>(counter);
}
void CountRelease(void* counter)
{
    *static_cast<int*>(counter) += 100;
}

TEST_F(PreloadManagerTest, StopFinishesTakenOperationsAndReleasesPendingOnesWithoutCompletion)
{
    TestOperation* taken = Queue("taken");
    TestOperation* pending = Queue("pending");
    taken->allowActivation.store(false);
    // Makes the thread wait behind the first operation, so the second is certain to be still
    // pending when the stop comes.
    taken->mayContinue = false;
    int pendingCalls = 0;
    // A waiter without a live context object: only the release hook can be observed.
    pending->SetCompletionCallback(&CountCompletion, nullptr, &pendingCalls, &CountRelease);
    AddAll();
    m_Manager->UpdatePreloading();
    WaitFor([&] { return taken->GetState() == kPreloadOperationWaitingForMainThread; });
    m_Manager->Stop();
    EXPECT_TRUE(taken->IsDone());
    EXPECT_FALSE(pending->IsDone());
    EXPECT_EQ(pendingCalls, 100);
    EXPECT_FALSE(pending->HasCompletionCallback());
    EXPECT_FALSE(m_Manager->HasPendingOperations());
    EXPECT_FALSE(m_Manager->GetThread().IsRunning());
    // Only the test's references are left.
    EXPECT_EQ(taken->GetReferenceCount(), 1);
    EXPECT_EQ(pending->GetReferenceCount(), 1);
}

TEST_F(PreloadManagerTest, TheQueueKeepsAnOperationAliveAfterItsCreatorLetGo)
{
    // Kept out of m_Held, since the test gives up its reference at once. The pointer is dead after
    // CompleteAll, so the log is checked instead of the operation.
    TestOperation* operation = NewAsyncOperation<TestOperation>(kMemDefault, m_Log, "orphan");
    m_Manager->AddToQueue(operation);
    operation->Release();
    m_Manager->CompleteAll();
    const std::vector<std::string> events = m_Log.Events();
    EXPECT_EQ(events, (std::vector<std::string>{"load orphan", "finish orphan", "destroyed orphan"}));
}

TEST_F(PreloadManagerTest, TheThreadStartsAgainAfterAStop)
{
    TestOperation* first = Queue("first");
    m_Manager->AddToQueue(first);
    m_Manager->CompleteAll();
    m_Manager->Stop();
    TestOperation* second = Queue("second");
    {
        // The queue emptied by the stop grows again under its own label: temporary memory
        // belongs to the thread and the moment that took it.
        AllocationCountScope counts;
        m_Manager->AddToQueue(second);
        EXPECT_EQ(counts.Count(kMemTempAlloc), 0u);
    }
    // The second load runs on the preload thread, so returning from here with it done shows that
    // the thread was started again.
    m_Manager->CompleteAll();
    EXPECT_TRUE(second->IsDone());
}

class UnloadOperationTest : public ObjectModelTest
{
};

TEST_F(UnloadOperationTest, TheUnusedAssetUnloadHoldsTheThreadAndFinishesAtProgressOne)
{
    PreloadManagerHooks hooks;
    hooks.sleep = &NoSleep;
    SetPreloadManagerHooks(hooks);
    // Nothing here adds the operation to a queue: the test relies on its creation to do that on
    // the global manager, and still has its own reference to release.
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation(true, false);
    EXPECT_FALSE(operation->MayContinueWithoutWaiting());
    EXPECT_EQ(operation->GetMemoryLabel().identifier, kMemDefault.identifier);
    GetPreloadManager().CompleteAll();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    // Destroyed before the hooks are reset, in the same order as the other fixture's tear-down.
    DestroyPreloadManager();
    EXPECT_FALSE(HasPreloadManager());
    SetPreloadManagerHooks(PreloadManagerHooks());
}
} // namespace
