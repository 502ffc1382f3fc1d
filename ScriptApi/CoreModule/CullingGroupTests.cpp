// The script culling group over the engine's group and its bindings: event batches
// through the engine's sender, disposal, and the finaliser's report and release on the
// main thread and off it.

#include "ScriptApi/CoreModule/CullingGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace CullingGroupScriptTests
{
// index, previous state, current state
std::vector<std::tuple<int32_t, int32_t, int32_t>> s_Heard;
// The group whose handler HearOnceAndClear empties. A handler is a plain function without state of
// its own, so the group has to reach it through a static.
ScriptRuntime::Ref<NuvroEngine::CullingGroup> s_ClearedBy;

// The state bytes widen to int32_t in the tuple, so a failed comparison prints numbers and not
// characters.
void Hear(NuvroEngine::CullingGroupEvent event)
{
    s_Heard.emplace_back(event.m_Index, event.m_PrevState, event.m_ThisState);
}
// Hears one event and clears the group's handler.
void HearOnceAndClear(NuvroEngine::CullingGroupEvent event)
{
    // The event is recorded before the handler is cleared, so the test can count the one call that
    // got through.
    Hear(event);
    s_ClearedBy->onStateChanged = nullptr;
}
} // namespace CullingGroupScriptTests

namespace
{
using namespace CullingGroupScriptTests;
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

const char kNotDisposed[] = "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.";

class CullingGroupScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Where a group is released depends on which thread counts as the main one, so the test
        // thread takes that role before any group exists.
        Thread::SetCurrentThreadAsMainThread();
        RegisterCameraInternalCalls();
        MakeOpenManager({"NuvroEngine.CoreModule.dll"});
        // The list is static and outlives each fixture, so events of an earlier test would
        // otherwise be counted here.
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The static holds a strong reference to a script object, so it is dropped while the
        // script host is still up.
        s_ClearedBy = nullptr;
        SetCullingGroupSendEvents(nullptr);
        ScriptHostTest::TearDown();
    }
    // A script group holding a new enabled engine group of the given spheres.
    Ref<Script::CullingGroup> MakeGroup(int32_t sphereCount)
    {
        Ref<Script::CullingGroup> group = ScriptRuntime::New<Script::CullingGroup>();
        ::CullingGroup* native = new ::CullingGroup();
        // The two halves are linked both ways: the handle finds its engine group through m_Ptr,
        // and the engine group finds the handle to send its events to.
        group->m_Ptr = reinterpret_cast<intptr_t>(native);
        native->SetScriptObject(group.Get());
        // The spheres live in the fixture and not on the stack, so the pointer given to SetSpheres
        // stays good after this method returns. A second MakeGroup in the same test would
        // overwrite them.
        m_Spheres.assign(static_cast<size_t>(sphereCount), Vector4f(0, 0, 0, 1));
        native->SetSpheres(m_Spheres.data(), sphereCount);
        native->SetEnabled(true);
        return group;
    }
    // Usable only until Dispose, which sets m_Ptr to 0.
    static ::CullingGroup& NativeOf(const Ref<Script::CullingGroup>& group) { return *reinterpret_cast<::CullingGroup*>(group->m_Ptr); }

    std::vector<Vector4f> m_Spheres;
};

TEST_F(CullingGroupScriptTest, TheEnginesBatchesReachTheHandlerRecordByRecord)
{
    Ref<Script::CullingGroup> group = MakeGroup(3);
    ::CullingGroup& native = NativeOf(group);
    // Sphere 0 becomes visible in band 1 (0x81), while sphere 2 only moves to band 2 and stays
    // invisible.
    native.GetStatesForUpdate()[0] = kCullingGroupVisibleBit | 1;
    native.GetStatesForUpdate()[2] = 2;

    // With no handler set this send still uses up sphere 0's change, which is why the list
    // expected below has no record for sphere 0.
    native.SendVisibleChangeEvents();
    EXPECT_TRUE(s_Heard.empty()) << "no handler, nothing heard";

    group->onStateChanged = &Hear;
    native.GetStatesForUpdate()[1] = kCullingGroupVisibleBit;
    // The first call reports sphere 1, which has just become visible; the second reports sphere 2,
    // whose change was of band alone.
    native.SendVisibleChangeEvents();
    native.SendRemainingChangeEvents();
    using Heard = std::tuple<int32_t, int32_t, int32_t>;
    EXPECT_EQ(s_Heard, (std::vector<Heard>{{1, 0, 0x80}, {2, 0, 2}})) << "visible changes first, then the rest, in sphere order";
    group->Dispose();
}

TEST_F(CullingGroupScriptTest, AnEmptyBatchNeverReadsItsAddressAndAnOversizedOneIsRefused)
{
    Ref<Script::CullingGroup> group = MakeGroup(2);
    group->onStateChanged = &Hear;
    // Three real records for a group of two spheres: a count of 3 has memory behind it, so only
    // the comparison with the sphere count can refuse it.
    const Script::CullingGroupEvent events[3] = {{0, 0, 0x80, {}}, {1, 0, 0x80, {}}, {2, 0, 0x80, {}}};
    // Script and engine each declare their own event struct; the cast relies on both having the
    // same 8-byte layout.
    const CullingGroupEvent* engineEvents = reinterpret_cast<const CullingGroupEvent*>(events);

    // An address no read may touch.
    SendCullingGroupEventsToScript(NativeOf(group), reinterpret_cast<const CullingGroupEvent*>(uintptr_t(8)), 0);
    EXPECT_TRUE(s_Heard.empty());

    struct Case
    {
        const CullingGroupEvent* events;
        int32_t count;
        size_t heard;
        bool refused;
    } cases[] = {
        {engineEvents, 2, 2, false},
        {engineEvents, 3, 0, true},
        {engineEvents, -1, 0, true},
        {nullptr, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        s_Heard.clear();
        // A new capture for each case keeps the message of one refusal from counting for the next.
        LogCapture log;
        SendCullingGroupEventsToScript(NativeOf(group), c.events, c.count);
        EXPECT_EQ(c.heard, s_Heard.size());
        EXPECT_EQ(c.refused, log.Contains("does not fit its sphere states"));
    }
    group->Dispose();
}

TEST_F(CullingGroupScriptTest, AHandlerThatClearsTheFieldEndsTheBatchWithANullReference)
{
    Ref<Script::CullingGroup> group = MakeGroup(2);
    s_ClearedBy = group;
    group->onStateChanged = &HearOnceAndClear;
    // Both spheres change band, so the batch holds two records: the first is heard and clears the
    // handler, the second finds it empty.
    NativeOf(group).GetStatesForUpdate()[0] = 1;
    NativeOf(group).GetStatesForUpdate()[1] = 1;
    LogCapture log;
    NativeOf(group).SendRemainingChangeEvents();
    EXPECT_EQ(1u, s_Heard.size());
    // The exception ends up in the log and does not reach the test as a C++ exception.
    EXPECT_TRUE(log.Contains("NullReferenceException"));
    group->Dispose();
}

TEST_F(CullingGroupScriptTest, SendEventsForANullGroupRaisesANullReference)
{
    const ScriptRuntime::Method* send = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<Script::CullingGroup>(), "SendEvents", 3);
    ASSERT_NE(nullptr, send);
    // Invoke takes object arguments as the pointer itself and value arguments by address, so the
    // first entry is the null group. The batch is empty too, so the exception can only come from
    // the group.
    System::IntPtr address{nullptr};
    int32_t count = 0;
    void* arguments[] = {nullptr, &address, &count};
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::Invoke(send, nullptr, arguments, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::GetObjectClass(exception)->FullName());
}

TEST_F(CullingGroupScriptTest, DisposeFreesTheGroupAndASecondDisposeRaisesForTheHandle)
{
    Ref<Script::CullingGroup> group = MakeGroup(1);
    LogCapture log;
    group->Dispose();
    // Dispose clears the handle as well as freeing the group, and that zero is what makes the
    // second call raise.
    EXPECT_EQ(0, group->m_Ptr);
    EXPECT_TRUE(GetCullingGroupRegistry().empty());
    try
    {
        group->Dispose();
        ADD_FAILURE() << "a second Dispose raises";
    }
    catch (ScriptRuntime::ScriptException& error)
    {
        const auto* thrown = static_cast<const System::ArgumentException*>(error.GetException());
        EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::GetObjectClass(thrown)->FullName());
        ASSERT_NE(nullptr, thrown->m_ParamName.Get());
        EXPECT_EQ("_nuvro_self", thrown->m_ParamName->ToUtf8());
    }
    // Dropping the last reference runs the finaliser here, while the log capture is still
    // listening.
    group = nullptr;
    EXPECT_FALSE(log.Contains(kNotDisposed)) << "a disposed handle dies quietly";
}

TEST_F(CullingGroupScriptTest, AnUndisposedGroupFinalisedOnTheMainThreadIsReportedAndReleased)
{
    Ref<Script::CullingGroup> group = MakeGroup(1);
    LogCapture log;
    // The finaliser runs inside this assignment, on the test's thread, so the checks can follow
    // directly.
    group = nullptr;
    EXPECT_EQ(1, log.Count(kNotDisposed));
    EXPECT_TRUE(GetCullingGroupRegistry().empty()) << "released at once";
}

// Off the main thread the group is only queued; the main thread's next frame releases it.
TEST_F(CullingGroupScriptTest, AnUndisposedGroupFinalisedOffTheMainThreadIsReleasedByTheMainThreadLater)
{
    // A queue may already exist from elsewhere; the test destroys it at the end only if there was
    // none before.
    const bool ownQueue = GetBackgroundJobQueue() == nullptr;
    CreateBackgroundJobQueue(0);
    Ref<Script::CullingGroup> group = MakeGroup(1);
    ::CullingGroup* native = &NativeOf(group);
    LogCapture log;
    // The reference is moved into the thread, not copied. A copy left behind would keep the handle
    // alive and the finaliser would not run on this thread.
    std::thread collector([held = std::move(group)]() mutable {
        // The thread has to be known to the script runtime before it lets go of a script object.
        ScriptRuntime::AttachCurrentThread();
        held = nullptr;
    });
    // After the join the log and the registry can be read without racing the other thread.
    collector.join();
    EXPECT_EQ(1, log.Count(kNotDisposed));
    ASSERT_EQ(1u, GetCullingGroupRegistry().size()) << "not released on the collector's thread";
    EXPECT_EQ(native, GetCullingGroupRegistry()[0]);

    // Stands in for the main thread's next frame by running the queued release directly.
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_TRUE(GetCullingGroupRegistry().empty());
    if (ownQueue)
        DestroyBackgroundJobQueue();
}
} // namespace
