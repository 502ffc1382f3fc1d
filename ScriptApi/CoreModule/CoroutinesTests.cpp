// The script side of coroutines: the reflection call by name, the stepping helper and
// the finaliser that hands a coroutine record back to the engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace CoroutineScriptTests
{
class Target : public ScriptRuntime::Object
{
public:
    void TakesInt(int32_t value) { s_Received.push_back(value); }
    void TakesInt() { s_Received.push_back(-1); }
    ScriptRuntime::IEnumerator TwoSteps()
    {
        co_yield nullptr;
        co_yield nullptr;
    }
    static inline std::vector<int32_t> s_Received;
};

std::vector<intptr_t> s_Released;
void ReleaseRecord(intptr_t record)
{
    s_Released.push_back(record);
}
} // namespace CoroutineScriptTests

NUVRO_SCRIPT_CLASS(CoroutineScriptTests::Target, ScriptRuntime::Object, "Tests.dll", "Tests", "CoroutineTarget")
{
    c.Method("TakesInt", static_cast<void (CoroutineScriptTests::Target::*)(int32_t)>(&CoroutineScriptTests::Target::TakesInt));
    c.Method("TakesInt", static_cast<void (CoroutineScriptTests::Target::*)()>(&CoroutineScriptTests::Target::TakesInt));
    c.Method("TwoSteps", &CoroutineScriptTests::Target::TwoSteps);
}

namespace
{
using CoroutineScriptTests::Target;

class CoroutineScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Coroutine script tests");
        Target::s_Received.clear();
        CoroutineScriptTests::s_Released.clear();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(CoroutineScriptTest, InvokeMemberCallsTheOneParameterMethodByName)
{
    auto target = ScriptRuntime::New<Target>();
    const int32_t value = 12;
    ScriptRuntime::Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &value));
    NuvroEngine::SetupCoroutine::InvokeMember(target, System::String::New("TakesInt"), boxed);
    NuvroEngine::SetupCoroutine::InvokeMember(target, System::String::New("TakesInt"), nullptr);
    EXPECT_EQ((std::vector<int32_t>{12, -1}), Target::s_Received) << "without an argument the parameterless one";
    EXPECT_THROW(NuvroEngine::SetupCoroutine::InvokeMember(target, System::String::New("Missing"), boxed), ScriptRuntime::ScriptException);
}

TEST_F(CoroutineScriptTest, InvokeMoveNextWritesWhetherTheEnumeratorMoved)
{
    auto target = ScriptRuntime::New<Target>();
    ScriptRuntime::IEnumerator steps = target->TwoSteps();
    std::vector<bool> moved;
    for (int i = 0; i < 3; ++i)
    {
        bool result = false;
        NuvroEngine::SetupCoroutine::InvokeMoveNext(steps, &result);
        moved.push_back(result);
    }
    EXPECT_EQ((std::vector<bool>{true, true, false}), moved);
}

TEST_F(CoroutineScriptTest, InvokeMoveNextFillsATypedOutParameterThroughAnInvocation)
{
    const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<NuvroEngine::SetupCoroutine>(), "InvokeMoveNext", 2);
    ASSERT_NE(nullptr, method);
    const ScriptRuntime::Type& slot = method->parameters[1];
    EXPECT_TRUE(slot.byRef);
    EXPECT_EQ(ScriptRuntime::ClassOfValue<bool>(), slot.klass);
    EXPECT_EQ(ScriptRuntime::kParamOut, slot.attributes);

    // The engine hands the address of its own bool, as a by-reference argument.
    auto target = ScriptRuntime::New<Target>();
    ScriptRuntime::IEnumerator steps = target->TwoSteps();
    std::vector<int> written;
    for (int i = 0; i < 3; ++i)
    {
        uint8_t result[2] = {0x55, 0x55};
        void* arguments[] = {steps.Get(), &result[0]};
        ScriptRuntime::Object* exception = nullptr;
        ScriptRuntime::Invoke(method, nullptr, arguments, &exception);
        EXPECT_EQ(nullptr, exception);
        EXPECT_EQ(0x55, result[1]) << "one byte written";
        written.push_back(result[0]);
    }
    EXPECT_EQ((std::vector<int>{1, 1, 0}), written);
}

TEST_F(CoroutineScriptTest, InvokeMoveNextRefusesAZeroAddressWithoutAStep)
{
    auto target = ScriptRuntime::New<Target>();
    ScriptRuntime::IEnumerator steps = target->TwoSteps();
    std::string raised;
    try
    {
        NuvroEngine::SetupCoroutine::InvokeMoveNext(steps, nullptr);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        raised = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    EXPECT_EQ("System.ArgumentException", raised);
    // The enumerator is where it was: both steps are still ahead.
    int steps_ahead = 0;
    for (bool result = true; result; ++steps_ahead)
        NuvroEngine::SetupCoroutine::InvokeMoveNext(steps, &result);
    EXPECT_EQ(3, steps_ahead);
}

TEST_F(CoroutineScriptTest, AFinalisedCoroutineHandsItsRecordBack)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.Coroutine::ReleaseCoroutine", &CoroutineScriptTests::ReleaseRecord);
    {
        auto coroutine = ScriptRuntime::New<NuvroEngine::Coroutine>();
        coroutine->m_Ptr = 0x1230;
        ScriptRuntime::New<NuvroEngine::Coroutine>();  // no record: nothing to hand back
    }
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ((std::vector<intptr_t>{0x1230}), CoroutineScriptTests::s_Released);
}
} // namespace
