// The script classes of engine objects and logging: what they hand the engine's
// internal calls, and how a wrapper whose native object is gone reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace EngineObjectScriptTests
{
struct LoggedLine
{
    int32_t type;
    std::string text;
    ScriptRuntime::Object* context;
};
std::vector<LoggedLine> s_Logged;
void RecordLog(int32_t type, ScriptRuntime::Object* message, ScriptRuntime::Object* context)
{
    s_Logged.push_back({type, message != nullptr ? static_cast<System::String*>(message)->ToUtf8() : "(null)", context});
}

std::vector<ScriptRuntime::Object*> s_StartedWith;
ScriptRuntime::Ref<ScriptRuntime::Object> StartFromEnumerator(ScriptRuntime::Object* self, ScriptRuntime::Object* enumerator)
{
    s_StartedWith = {self, enumerator};
    return ScriptRuntime::New<NuvroEngine::Coroutine>();
}

class Routines : public ScriptRuntime::Object
{
public:
    ScriptRuntime::IEnumerator OneStep() { co_yield nullptr; }
};
} // namespace EngineObjectScriptTests

NUVRO_SCRIPT_CLASS(EngineObjectScriptTests::Routines, ScriptRuntime::Object, "Tests.dll", "Tests", "EngineObjectRoutines")
{
    c.Method("OneStep", &EngineObjectScriptTests::Routines::OneStep);
}

namespace
{
using namespace EngineObjectScriptTests;

class EngineObjectScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Engine object script tests");
        s_Logged.clear();
        s_StartedWith.clear();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(EngineObjectScriptTest, DebugLogsThroughTheHandlersInternalCallWithItsType)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_Log", &RecordLog);
    NuvroEngine::Debug::Log(System::String::New("PlayProbe Awake"));
    NuvroEngine::Debug::LogWarning(System::String::New("careful"));
    NuvroEngine::Debug::LogError(nullptr);
    ASSERT_EQ(3u, s_Logged.size());
    EXPECT_EQ(3, s_Logged[0].type);
    EXPECT_EQ("PlayProbe Awake", s_Logged[0].text);
    EXPECT_EQ(nullptr, s_Logged[0].context);
    EXPECT_EQ(2, s_Logged[1].type);
    EXPECT_EQ(0, s_Logged[2].type);
    EXPECT_EQ("(null)", s_Logged[2].text);
}

TEST_F(EngineObjectScriptTest, WithoutTheEngineALogCallRaisesAMissingMethod)
{
    EXPECT_THROW(NuvroEngine::Debug::Log(System::String::New("nobody listens")), ScriptRuntime::ScriptException);
}

TEST_F(EngineObjectScriptTest, StartCoroutineHandsTheBehaviourAndTheEnumeratorToTheEngine)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::StartCoroutineManaged2", &StartFromEnumerator);
    auto behaviour = ScriptRuntime::New<NuvroEngine::NovaBehaviour>();
    int native = 0;
    behaviour->m_CachedPtr = &native;
    ScriptRuntime::IEnumerator routine = ScriptRuntime::New<Routines>()->OneStep();
    ScriptRuntime::Ref<NuvroEngine::Coroutine> started = behaviour->StartCoroutine(routine);
    EXPECT_NE(nullptr, started.Get());
    EXPECT_EQ((std::vector<ScriptRuntime::Object*>{behaviour.Get(), routine.Get()}), s_StartedWith);
    EXPECT_THROW(behaviour->StartCoroutine(ScriptRuntime::IEnumerator()), ScriptRuntime::ScriptException) << "a null routine";
}

TEST_F(EngineObjectScriptTest, AWrapperWithoutItsNativeObjectIsNullButStillTheSameObject)
{
    auto object = ScriptRuntime::New<NuvroEngine::ScriptableObject>();
    int native = 0;
    object->m_CachedPtr = &native;
    EXPECT_TRUE(object != nullptr);
    object->m_CachedPtr = nullptr;
    EXPECT_TRUE(object == nullptr) << "compares equal to null once the native object is gone";
    EXPECT_NE(nullptr, object.Get());
    EXPECT_TRUE(ScriptRuntime::IsSubclassOf(ScriptRuntime::ClassOf<NuvroEngine::NovaBehaviour>(), ScriptRuntime::ClassOf<NuvroEngine::Component>()));
}

TEST_F(EngineObjectScriptTest, WithoutAttributesEveryClassHasTheDefaultAnswers)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> type;
    EXPECT_FALSE(NuvroEngine::AttributeHelperEngine::CheckIsEditorScript(type));
    EXPECT_EQ(0, NuvroEngine::AttributeHelperEngine::GetDefaultExecutionOrderFor(type));
    EXPECT_EQ(nullptr, NuvroEngine::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type).Get());
    EXPECT_EQ(nullptr, NuvroEngine::AttributeHelperEngine::GetRequiredComponents(type).Get());
}
} // namespace
