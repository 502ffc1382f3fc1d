// The script behaviour's own checks before it hands a call to the engine: the repeat
// intervals, the method names and routines, and the receiver test.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace NovaBehaviourScriptTests
{
// What reached the engine's stand-ins, one text a call.
std::vector<std::string> s_EngineCalls;
bool s_IsBehaviour = true;

void RecordInvokeDelayed(ScriptRuntime::Object*, ScriptRuntime::Object* name, float delay, float repeatRate)
{
    s_EngineCalls.push_back("invoke " + static_cast<System::String*>(name)->ToUtf8() + " " + std::to_string(delay) + " " +
                            (std::isnan(repeatRate) ? std::string("nan") : std::to_string(repeatRate)));
}
bool AnswerReceiverTest(ScriptRuntime::Object*)
{
    s_EngineCalls.push_back("receiver test");
    return s_IsBehaviour;
}
ScriptRuntime::Ref<ScriptRuntime::Object> RecordStartByName(ScriptRuntime::Object*, ScriptRuntime::Object* name, ScriptRuntime::Object*)
{
    s_EngineCalls.push_back("start " + static_cast<System::String*>(name)->ToUtf8());
    return nullptr;
}
ScriptRuntime::Ref<ScriptRuntime::Object> RecordStartFromEnumerator(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    s_EngineCalls.push_back("start routine");
    return nullptr;
}

class Steps : public ScriptRuntime::Object
{
public:
    ScriptRuntime::IEnumerator One() { co_yield nullptr; }
};

std::string RaisedClass(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}
} // namespace NovaBehaviourScriptTests

NUVRO_SCRIPT_CLASS(NovaBehaviourScriptTests::Steps, ScriptRuntime::Object, "Tests.dll", "Tests", "NovaBehaviourSteps")
{
    c.Method("One", &NovaBehaviourScriptTests::Steps::One);
}

namespace
{
using namespace NovaBehaviourScriptTests;

class NovaBehaviourScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("NovaBehaviour script tests");
        s_EngineCalls.clear();
        s_IsBehaviour = true;
        ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::InvokeDelayed", &RecordInvokeDelayed);
        ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::IsObjectNovaBehaviour", &AnswerReceiverTest);
        ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::StartCoroutineManaged", &RecordStartByName);
        ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::StartCoroutineManaged2", &RecordStartFromEnumerator);
        m_Behaviour = ScriptRuntime::New<NuvroEngine::NovaBehaviour>();
        m_Behaviour->m_CachedPtr = &m_Native;
    }
    void TearDown() override
    {
        m_Behaviour = nullptr;
        ScriptRuntime::Shutdown();
    }

    int m_Native = 0;
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> m_Behaviour;
};

TEST_F(NovaBehaviourScriptTest, RepeatIntervalsNotAboveTheLimitAreRefusedButZero)
{
    const struct
    {
        float interval;
        const char* raised;
        const char* reached;
    } cases[] = {
        {0.0f, "", "invoke Tick 1.000000 0.000000"},
        {-0.0f, "", "invoke Tick 1.000000 -0.000000"},
        {0.00001f, "NuvroEngine.NuvroException", nullptr},
        {-1.0f, "NuvroEngine.NuvroException", nullptr},
        {0.0000101f, "", "invoke Tick 1.000000 0.000010"},
        {std::nanf(""), "", "invoke Tick 1.000000 nan"},
    };
    for (const auto& c : cases)
    {
        s_EngineCalls.clear();
        EXPECT_EQ(c.raised, RaisedClass([&] { m_Behaviour->InvokeRepeating(System::String::New("Tick"), 1.0f, c.interval); })) << c.interval;
        EXPECT_EQ(c.reached != nullptr ? std::vector<std::string>{c.reached} : std::vector<std::string>{}, s_EngineCalls) << c.interval;
    }
}

TEST_F(NovaBehaviourScriptTest, StartingChecksTheNameOrRoutineAndThenTheReceiver)
{
    ScriptRuntime::IEnumerator routine = ScriptRuntime::New<Steps>()->One();
    const struct
    {
        const char* what;
        bool isBehaviour;
        std::function<void(NuvroEngine::NovaBehaviour&)> start;
        const char* raised;
        std::vector<std::string> reached;
    } cases[] = {
        {"empty name", true, [](NuvroEngine::NovaBehaviour& b) { b.StartCoroutine(System::String::New("")); }, "System.NullReferenceException", {}},
        {"null name", true, [](NuvroEngine::NovaBehaviour& b) { b.StartCoroutine(ScriptRuntime::Ref<System::String>()); }, "System.NullReferenceException", {}},
        {"null routine", false, [](NuvroEngine::NovaBehaviour& b) { b.StartCoroutine(ScriptRuntime::IEnumerator()); }, "System.NullReferenceException", {}},
        {"not a behaviour", false, [&](NuvroEngine::NovaBehaviour& b) { b.StartCoroutine(routine); }, "System.ArgumentException", {"receiver test"}},
        {"by name", true, [](NuvroEngine::NovaBehaviour& b) { b.StartCoroutine(System::String::New("Run")); }, "", {"receiver test", "start Run"}},
        {"by routine", true, [&](NuvroEngine::NovaBehaviour& b) { b.StartCoroutine(routine); }, "", {"receiver test", "start routine"}},
    };
    for (const auto& c : cases)
    {
        s_EngineCalls.clear();
        s_IsBehaviour = c.isBehaviour;
        EXPECT_EQ(c.raised, RaisedClass([&] { c.start(*m_Behaviour); })) << c.what;
        EXPECT_EQ(c.reached, s_EngineCalls) << c.what;
    }
}
} // namespace
