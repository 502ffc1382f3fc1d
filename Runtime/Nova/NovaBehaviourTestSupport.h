#pragma once
// Test support for script behaviours on the real player loop: the time manager on a
// fake clock, the delayed-call manager, the core loop callbacks, and script behaviours
// made of game classes whose methods note what they are called with.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptThreading.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaCoroutine.h"
#include "Runtime/Nova/NovaTestSupport.h"

namespace NovaBehaviourTestClasses
{
// Every script call notes "<what>" here, in order.
inline std::vector<std::string> s_Calls;
inline void Note(std::string text)
{
    s_Calls.push_back(std::move(text));
}
// The calling thread's script frames as "<how many> <the innermost's method>", with "none"
// for the method where there is no frame or the innermost has none.
inline std::string DescribeFrames()
{
    const std::vector<ScriptRuntime::StackFrameRecord> frames = ScriptRuntime::CaptureStackFrames(0);
    return std::to_string(frames.size()) + " " + (frames.empty() || frames[0].method == nullptr ? std::string("none") : frames[0].method->name);
}
} // namespace NovaBehaviourTestClasses

// What a call's script frame may find in the thread's frame storage: room for it, or the
// storage full, so that entering the frame must grow it.
struct FrameStorageRow
{
    const char* name;
    bool fillStorage;
};
inline constexpr FrameStorageRow kFrameStorageRows[] = {
    {"with room for the frame", false},
    {"with the storage full", true},
};

// Script frames entered on the calling thread for the object's lifetime: one, and with
// fillStorage as many more as the storage holds without growing.
class EnteredFrames
{
public:
    explicit EnteredFrames(bool fillStorage)
    {
        m_Frames.push_back(std::make_unique<ScriptRuntime::StackFrameScope>(nullptr));
        while (fillStorage && ScriptRuntime::HasRoomForFrame())
            m_Frames.push_back(std::make_unique<ScriptRuntime::StackFrameScope>(nullptr));
    }
    // Left innermost first.
    ~EnteredFrames()
    {
        while (!m_Frames.empty())
            m_Frames.pop_back();
    }
    EnteredFrames(const EnteredFrames&) = delete;
    EnteredFrames& operator=(const EnteredFrames&) = delete;
    size_t Count() const { return m_Frames.size(); }

private:
    std::vector<std::unique_ptr<ScriptRuntime::StackFrameScope>> m_Frames;
};

class NovaBehaviourTest : public NovaTest
{
protected:
    void RegisterScriptHostClass() override { RegisterNovaBehaviourClass(); }
    void RegisterMoreTestClasses() override
    {
        NovaTest::RegisterMoreTestClasses();
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
    }
    void SetUp() override
    {
        NovaTest::SetUp();
        NovaBehaviourTestClasses::s_Calls.clear();
        m_Loop.Start([this] { MakeManager(); });
        m_Time = &m_Loop.Time();
        m_Delayed = &m_Loop.Delayed();
        m_LiveCoroutinesAtStart = Coroutine::GetLiveCount();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Loop.ClearDelayedCalls();
        ScriptRuntime::CollectGarbage();
        EXPECT_EQ(m_LiveCoroutinesAtStart, Coroutine::GetLiveCount()) << "every coroutine record is freed";
        m_Loop.Stop();
        NovaTest::TearDown();
    }

public:
    // A script behaviour of the game class, attached to the game object (loaded as
    // components are when attached); the game object is left as it is. Public, so that
    // tables of cases can name it.
    template<typename ScriptClass>
    NovaBehaviour* AddScript(GameObject* gameObject)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<ScriptClass>(), nullptr);
        if (gameObject != nullptr)
            gameObject->AppendComponent(behaviour);
        return behaviour;
    }
protected:
    GameObject* MakeActiveGameObject(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->SetActive(true);
        return gameObject;
    }
    // One frame of the player loop after `seconds` on the clock; answers the calls made.
    std::vector<std::string> Frame(double seconds = 0.1)
    {
        NovaBehaviourTestClasses::s_Calls.clear();
        m_Loop.Frame(seconds);
        return TakeCalls();
    }
    static std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(NovaBehaviourTestClasses::s_Calls);
        return calls;
    }

    PlayerLoopDriver m_Loop;
    FakeClock& m_Clock = m_Loop.Clock();
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    int m_LiveCoroutinesAtStart = 0;
};
