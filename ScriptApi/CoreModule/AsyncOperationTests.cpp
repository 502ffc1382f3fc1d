// The completion of a script operation handle: its callbacks run once, and one that
// throws is logged and cleared with the others.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"

namespace AsyncOperationScriptTests
{
// Shared by the callbacks and the fake exception logger, so one list shows how callbacks and
// logging interleave.
std::vector<std::string> s_CompletionEvents;
// Stands in for the engine's exception logging and records the class name, which lets a test tell
// which exception arrived.
void RecordLoggedException(ScriptRuntime::Object* exception, ScriptRuntime::Object*)
{
    s_CompletionEvents.push_back("logged " + ScriptRuntime::GetObjectClass(exception)->FullName());
}
void Completed(ScriptRuntime::Ref<NuvroEngine::AsyncOperation>)
{
    s_CompletionEvents.push_back("completed");
}
// Records itself before raising, so its entry comes ahead of the logged exception.
void ThrowsOnCompletion(ScriptRuntime::Ref<NuvroEngine::AsyncOperation>)
{
    s_CompletionEvents.push_back("throws");
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no");
}
} // namespace AsyncOperationScriptTests

namespace
{
using AsyncOperationScriptTests::s_CompletionEvents;
using Handler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<NuvroEngine::AsyncOperation>)>;

class AsyncOperationScriptTest : public ::testing::Test
{
protected:
    // Each test starts its own script domain and TearDown shuts it down. The list is an ordinary
    // global that survives this, so it is cleared by hand.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Async operation script tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_LogException", &AsyncOperationScriptTests::RecordLoggedException);
        s_CompletionEvents.clear();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(AsyncOperationScriptTest, AnOperationIsAYieldInstruction)
{
    EXPECT_TRUE(ScriptRuntime::IsSubclassOf(ScriptRuntime::ClassOf<NuvroEngine::AsyncOperation>(), ScriptRuntime::ClassOf<NuvroEngine::YieldInstruction>()));
    // Its native pointer stays the first field, right after the object header, where the engine reads it.
    auto operation = ScriptRuntime::New<NuvroEngine::AsyncOperation>();
    // An arbitrary marker that is only stored and compared, never followed as a pointer. The raw
    // read at byte 16 fails if another field is placed ahead of m_Ptr.
    operation->m_Ptr = 0x5a0;
    EXPECT_EQ(0x5a0, *reinterpret_cast<const intptr_t*>(reinterpret_cast<const char*>(operation.Get()) + 16));
}

TEST_F(AsyncOperationScriptTest, CompletionCallbacksRunOnceAndAThrowingOneIsLoggedAndCleared)
{
    // The throwing row expects two entries: the callback's own "throws", then the logged class
    // name. The exception must not escape InvokeCompletionEvent, or the test would end there.
    const struct
    {
        const char* what;
        std::vector<Handler> handlers;
        std::vector<std::string> events;
    } cases[] = {
        {"no callback", {}, {}},
        {"one callback", {Handler(&AsyncOperationScriptTests::Completed)}, {"completed"}},
        {"a throwing callback", {Handler(&AsyncOperationScriptTests::ThrowsOnCompletion)}, {"throws", "logged System.InvalidOperationException"}},
    };
    for (const auto& c : cases)
    {
        s_CompletionEvents.clear();
        auto operation = ScriptRuntime::New<NuvroEngine::AsyncOperation>();
        for (const Handler& handler : c.handlers)
            operation->add_completed(handler);
        operation->InvokeCompletionEvent();
        // The second call must add nothing. If callbacks stayed subscribed, the one-callback row
        // would hold "completed" twice, and the throwing row would show its pair of entries twice.
        operation->InvokeCompletionEvent();
        EXPECT_EQ(c.events, s_CompletionEvents) << c.what;
    }
}
} // namespace
