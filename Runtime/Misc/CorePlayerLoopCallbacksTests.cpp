/*
 * Runs whole player-loop frames against a fake clock and checks what the core callbacks do and in
 * which order. A test behaviour and a delayed call append their names to a shared list, which each
 * frame clears first and returns at the end. The fixture creates the time and delayed-call
 * managers, puts them in the context and installs the callbacks, so a test only adds objects and
 * advances time. Further tests watch the time-step hook, the script-memory scopes and the
 * allocators' totals.
 */
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
std::vector<std::string> s_LoopCalls;
// Open script-memory scopes; calls note the depth while a test watches it.
int s_ScopeDepth = 0;
bool s_NoteScopes = false;
// With scope notes on, "update" at depth 1 is recorded as "update in scope 1"; otherwise the name
// stands alone.
std::string Noted(const char* call)
{
    return s_NoteScopes ? std::string(call) + " in scope " + std::to_string(s_ScopeDepth) : std::string(call);
}

class FrameBehaviour : public Behaviour
{
public:
    FrameBehaviour(MemLabelId label, int creationMode)
        : Behaviour(label, creationMode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void Update() override { s_LoopCalls.push_back(Noted("update")); }
    void FixedUpdate() override { s_LoopCalls.push_back(Noted("fixed")); }
    void LateUpdate() override { s_LoopCalls.push_back(Noted("late")); }
    // Each manager gets a node of its own, so the one behaviour can be in the three lists at once.
    // Unregistering has to take out the same three nodes.
    void RegisterWithManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, kEngineBehaviourExecutionOrder);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, kEngineBehaviourExecutionOrder);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, kEngineBehaviourExecutionOrder);
    }
    void UnregisterFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }

    BehaviourListNode m_UpdateNode, m_FixedNode, m_LateNode;
};

// The user data is the text to record. Returning 0 does not ask for the clean-up, which the
// manager runs for a result of 1.
int RecordDelayed(Object*, void* userData)
{
    s_LoopCalls.push_back(Noted(static_cast<const char*>(userData)));
    return 0;
}

struct AllocationFigures
{
    int64_t count = 0;
    size_t bytes = 0;
    bool operator==(const AllocationFigures& other) const { return count == other.count && bytes == other.bytes; }
};

AllocationFigures CurrentAllocations()
{
    AllocationFigures figures;
    MemoryManager& manager = GetMemoryManager();
    // Allocator indices may hold null, so each one is tested before its figures are added.
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = manager.GetAllocator(i))
        {
            figures.count += allocator->GetNumberOfAllocations();
            figures.bytes += allocator->GetAllocatedMemorySize();
        }
    return figures;
}

class CoreFrameTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
        RegisterObjectClass({&FrameBehaviour::s_Type, Behaviour::GetTypeStatic(), "FrameBehaviour", "", "Core", 100930, sizeof(FrameBehaviour),
                             &ProduceObjectOfType<FrameBehaviour>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_LoopCalls.clear();
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        // Time now moves only by what Frame adds to the clock. The manager is given a pointer to a
        // fixture member, and TearDown destroys it while that member still exists.
        m_Time->SetClock(&m_Clock);
        m_Delayed = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, m_Delayed);
        InstallCorePlayerLoopCallbacks();
    }
    void TearDown() override
    {
        // The loop's slots are emptied before the managers are destroyed, and the base fixture
        // goes last because the managers were created after its set-up.
        RemoveCorePlayerLoopCallbacks();
        CleanupPlayerLoop();
        ClearPlayerLoopCallbackSlots();
        EndOfFrameCallbacks::Destroy();
        ResetPlayerLoopFrameValues();
        Object::DestroyPersistentAware(m_Delayed);
        Object::DestroyPersistentAware(m_Time);
        GameObjectTest::TearDown();
    }
    std::vector<std::string> Frame(double seconds)
    {
        s_LoopCalls.clear();
        m_Clock.Advance(seconds);
        PlayerLoop();
        // The caller gets a copy; the shared list keeps the last frame's calls until the next
        // frame clears it.
        return s_LoopCalls;
    }

    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};

TEST_F(CoreFrameTest, TheTimeStepHookRunsBeforeTheTimeStepOfEveryFrame)
{
    // The hook is a plain function pointer, so its lambda can capture nothing and reaches the
    // manager and the results through statics.
    static TimeManager* s_Time = nullptr;
    static std::vector<int> s_Frames;
    s_Time = m_Time;
    s_Frames.clear();
    const int before = int(m_Time->GetFrameCount());
    SetPlayerUpdateTimeHook([] { s_Frames.push_back(int(s_Time->GetFrameCount())); });
    Frame(0.0);
    Frame(0.5);
    SetPlayerUpdateTimeHook(nullptr);
    Frame(0.5);
    // The hook saw each frame's count not yet stepped.
    ASSERT_EQ(2u, s_Frames.size());
    EXPECT_EQ(before, s_Frames[0]);
    EXPECT_EQ(s_Frames[0] + 1, s_Frames[1]);
    // Three frames ran, the last without the hook. Starting from count 0, the hook saw 0 and 1 and
    // the count is now 3, which is 1 + 2.
    EXPECT_EQ(int(m_Time->GetFrameCount()), s_Frames[1] + 2);
}

TEST_F(CoreFrameTest, AFrameStepsTimeThenRunsFixedUpdateUpdateAndLateUpdate)
{
    GameObject* gameObject = MakeGameObject("player");
    gameObject->SetActive(true);
    FrameBehaviour* behaviour = Add<FrameBehaviour>(gameObject);
    // Scheduled at time 0, so it is due at 0.1 s. The cast only fits the void pointer parameter,
    // as RecordDelayed just reads the text.
    m_Delayed->CallDelayed(&RecordDelayed, behaviour->GetInstanceID(), const_cast<char*>("delayed"), nullptr, kRunDynamicFrameRate, 0.1f, 0.0f);

    // First frame: time stands still, the first fixed step runs without advancing.
    EXPECT_EQ(Frame(0.0), (std::vector<std::string>{"fixed", "update", "late"}));
    // Second frame: a fixed 0.02 s, one fixed step.
    EXPECT_EQ(Frame(0.5), (std::vector<std::string>{"fixed", "update", "late"}));
    // 0.05 s: two fixed steps; the delayed call is not due yet (0.07 < 0.1).
    EXPECT_EQ(Frame(0.05), (std::vector<std::string>{"fixed", "fixed", "update", "late"}));
    // 0.04 s: due at 0.11, the call runs at the Update point after the behaviours.
    EXPECT_EQ(Frame(0.04), (std::vector<std::string>{"fixed", "fixed", "update", "delayed", "late"}));
    EXPECT_EQ(m_Time->GetFrameCount(), 4);
}

TEST_F(CoreFrameTest, BehaviourPassesAndDelayedCallsRunInsideAScriptMemoryScope)
{
    ManagedTempMemScopeHooks hooks;
    hooks.open = []() -> void* {
        ++s_ScopeDepth;
        return &s_ScopeDepth;
    };
    // The close hook must receive the very pointer that open returned, which shows that the scopes
    // are paired.
    hooks.close = [](void* scope) {
        EXPECT_EQ(scope, &s_ScopeDepth);
        --s_ScopeDepth;
    };
    SetManagedTempMemScopeHooks(hooks);
    s_NoteScopes = true;
    GameObject* gameObject = MakeGameObject("player");
    gameObject->SetActive(true);
    FrameBehaviour* behaviour = Add<FrameBehaviour>(gameObject);
    // Without a delay the call is due in the first frame, at the point after the behaviours'
    // update. It does not repeat, so the second dynamic point later in the frame finds nothing to
    // run.
    m_Delayed->CallDelayed(&RecordDelayed, behaviour->GetInstanceID(), const_cast<char*>("delayed"), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);

    EXPECT_EQ(Frame(0.0), (std::vector<std::string>{"fixed in scope 1", "update in scope 1", "delayed in scope 1", "late in scope 1"}));
    EXPECT_EQ(s_ScopeDepth, 0);
    s_NoteScopes = false;
    SetManagedTempMemScopeHooks(ManagedTempMemScopeHooks());
    // Without hooks a scope opens nothing.
    { ManagedTempMemScope scope; }
    EXPECT_EQ(s_ScopeDepth, 0);
}

TEST_F(CoreFrameTest, SteadyFramesAllocateNothing)
{
    GameObject* gameObject = MakeGameObject("player");
    gameObject->SetActive(true);
    for (int i = 0; i < 50; ++i)
        Add<FrameBehaviour>(gameObject);
    // Two frames run before measuring, so that storage which grows on first use is not counted
    // against the steady frames.
    Frame(0.0);
    Frame(0.02);
    const AllocationFigures before = CurrentAllocations();
    for (int frame = 0; frame < 100; ++frame)
        Frame(1.0 / 60.0);
    EXPECT_EQ(CurrentAllocations().count, before.count);
    EXPECT_EQ(CurrentAllocations().bytes, before.bytes);
    // A frame of 1/60 s is shorter than the 0.02 s fixed step, so some frames have no fixed pass.
    // The last one takes time from about 1.67 s to 1.687 s, past the step at 1.68 s, so each of
    // the 50 behaviours records three calls.
    EXPECT_EQ(s_LoopCalls.size(), 50u * 3u);
}
} // namespace
