// The script classes of engine objects and logging: what they hand the engine's
// internal calls, and how a wrapper whose native object is gone reads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace EngineObjectScriptTests
{
// A message as it reached the log call. The text is copied out as UTF-8 at once, while the context
// stays a raw pointer that the tests only compare with null.
struct LoggedLine
{
    int32_t type;
    std::string text;
    ScriptRuntime::Object* context;
};
std::vector<LoggedLine> s_Logged;
// A null message is stored as "(null)", which differs from the "Null" that the logging test
// expects. That test therefore passes only if the logger has replaced the null before making this
// call.
void RecordLog(int32_t type, ScriptRuntime::Object* message, ScriptRuntime::Object* context)
{
    s_Logged.push_back({type, message != nullptr ? static_cast<System::String*>(message)->ToUtf8() : "(null)", context});
}

std::vector<ScriptRuntime::Object*> s_StartedWith;
// Assigns instead of appending, so only the latest start is held, as self followed by the
// enumerator. The fresh Coroutine gives the caller a result other than null to hand back.
ScriptRuntime::Ref<ScriptRuntime::Object> StartFromEnumerator(ScriptRuntime::Object* self, ScriptRuntime::Object* enumerator)
{
    s_StartedWith = {self, enumerator};
    return ScriptRuntime::New<NuvroEngine::Coroutine>();
}

// The engine's binding of a data object made by new: nothing to bind here.
void BindNewScriptableObject(ScriptRuntime::Object*) {}

// Says yes to any object except null, so a wrapper made by a test passes as a behaviour without an
// engine to ask.
bool IsAnyObjectABehaviour(ScriptRuntime::Object* object)
{
    return object != nullptr;
}

// Stand-ins for the engine's object calls: they record what reached them.
int s_OffsetQueries = 0;
// The ID that InstanceIDOf gives for every object that has a native pointer. SetUp does not reset
// it or the query counter, so a test that uses them sets both itself.
int32_t s_InstanceIDs = 0;
std::vector<std::string> s_ObjectCalls;
// Counts its calls so that a test can tell a remembered offset from one asked for again. The 8 is
// what the test later looks for in s_InstanceIDOffset.
int32_t OffsetQuery()
{
    ++s_OffsetQueries;
    return 8;
}
// Reads the object's native pointer directly, so it must not be called with null. A wrapper
// without a native object gets 0 whatever s_InstanceIDs holds.
int32_t InstanceIDOf(ScriptRuntime::Object* object)
{
    return static_cast<NuvroEngine::Object*>(object)->m_CachedPtr != nullptr ? s_InstanceIDs : 0;
}
// What both clone calls below return. Setting it to null plays an engine that produced no clone.
ScriptRuntime::Ref<ScriptRuntime::Object> s_NextClone;
// Refuses a source whose native object is gone, and does so before recording anything, so a
// refused clone leaves no entry in s_ObjectCalls.
ScriptRuntime::Ref<ScriptRuntime::Object> CloneSingle(ScriptRuntime::Object* source)
{
    if (static_cast<NuvroEngine::Object*>(source)->m_CachedPtr == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "");
    s_ObjectCalls.push_back("clone");
    return s_NextClone;
}
// Ignores its arguments: the recorded text alone shows that Instantiate chose the call that takes
// a parent.
ScriptRuntime::Ref<ScriptRuntime::Object> CloneWithParent(ScriptRuntime::Object*, ScriptRuntime::Object*, bool)
{
    s_ObjectCalls.push_back("clone with parent");
    return s_NextClone;
}

// Exists to supply a real script enumerator. OneStep is a coroutine that yields a single null and
// then ends.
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
    // Each test gets a domain of its own, but the recorders are globals shared by all tests, so
    // they are emptied here. Internal calls beyond the ScriptableObject one are added by the test
    // that needs them.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Engine object script tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObject", &BindNewScriptableObject);
        s_Logged.clear();
        s_StartedWith.clear();
        s_ObjectCalls.clear();
    }
    void TearDown() override
    {
        // The global reference has to be dropped while the runtime is still up; otherwise it would
        // outlive the domain its object belongs to.
        s_NextClone = nullptr;
        ScriptRuntime::Shutdown();
    }
};

// The severity travels as a number: 3 for Log, 2 for LogWarning and 0 for LogError. The size is
// checked with ASSERT so that a lost message ends the test before s_Logged is indexed past its
// end.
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
    EXPECT_EQ("Null", s_Logged[2].text) << "the logger's text for a null message";
}

// Internal_Log is deliberately not added here. The test also relies on a binding added by an
// earlier test in the same process not surviving into the new domain, since RecordLog would then
// answer and nothing would be raised.
TEST_F(EngineObjectScriptTest, WithoutTheEngineALogCallRaisesAMissingMethod)
{
    EXPECT_THROW(NuvroEngine::Debug::Log(System::String::New("nobody listens")), ScriptRuntime::ScriptException);
}

TEST_F(EngineObjectScriptTest, StartCoroutineHandsTheBehaviourAndTheEnumeratorToTheEngine)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::StartCoroutineManaged2", &StartFromEnumerator);
    ScriptRuntime::AddInternalCall("NuvroEngine.NovaBehaviour::IsObjectNovaBehaviour", &IsAnyObjectABehaviour);
    auto behaviour = ScriptRuntime::New<NuvroEngine::NovaBehaviour>();
    // Any address other than null serves as the native object, because the engine calls bound in
    // these tests only compare the pointer with null.
    int native = 0;
    behaviour->m_CachedPtr = &native;
    ScriptRuntime::IEnumerator routine = ScriptRuntime::New<Routines>()->OneStep();
    ScriptRuntime::Ref<NuvroEngine::Coroutine> started = behaviour->StartCoroutine(routine);
    EXPECT_NE(nullptr, started.Get());
    // Compares raw pointers, so the engine must receive these very objects, with the behaviour
    // first and the routine second.
    EXPECT_EQ((std::vector<ScriptRuntime::Object*>{behaviour.Get(), routine.Get()}), s_StartedWith);
    EXPECT_THROW(behaviour->StartCoroutine(ScriptRuntime::IEnumerator()), ScriptRuntime::ScriptException) << "a null routine";
}

TEST_F(EngineObjectScriptTest, AWrapperWithoutItsNativeObjectIsNullButStillTheSameObject)
{
    auto object = ScriptRuntime::New<NuvroEngine::ScriptableObject>();
    int native = 0;
    object->m_CachedPtr = &native;
    // Comparing the reference itself with null asks about the native object, while Get() further
    // down yields the plain pointer, which stays set. Code that must know whether a wrapper exists
    // at all needs the second form.
    EXPECT_TRUE(object != nullptr);
    object->m_CachedPtr = nullptr;
    EXPECT_TRUE(object == nullptr) << "compares equal to null once the native object is gone";
    EXPECT_NE(nullptr, object.Get());
    EXPECT_TRUE(ScriptRuntime::IsSubclassOf(ScriptRuntime::ClassOf<NuvroEngine::NovaBehaviour>(), ScriptRuntime::ClassOf<NuvroEngine::Component>()));
}

// The type passed in is a null reference, and the lookups still answer with false, 0 or null
// instead of raising.
TEST_F(EngineObjectScriptTest, WithoutAttributesEveryClassHasTheDefaultAnswers)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> type;
    EXPECT_FALSE(NuvroEngine::AttributeHelperEngine::CheckIsEditorScript(type));
    EXPECT_EQ(0, NuvroEngine::AttributeHelperEngine::GetDefaultExecutionOrderFor(type));
    EXPECT_EQ(nullptr, NuvroEngine::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type).Get());
    EXPECT_EQ(nullptr, NuvroEngine::AttributeHelperEngine::GetRequiredComponents(type).Get());
}
// Runs the body and gives the full class name of the script exception it raised, so a test can
// compare kinds of failure as text. Other C++ exceptions are not caught and reach the test
// framework.
std::string RaisedBy(const std::function<void()>& body)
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

TEST_F(EngineObjectScriptTest, ADestroyedObjectEqualsNullButNoOtherHandle)
{
    using NuvroEngine::Object;
    int native = 0;
    auto live = ScriptRuntime::New<NuvroEngine::TextAsset>();
    live->m_CachedPtr = &native;
    // A new wrapper that was never given a native pointer stands for a destroyed one: both hold
    // null in m_CachedPtr.
    auto destroyed = ScriptRuntime::New<NuvroEngine::TextAsset>();
    auto alsoDestroyed = ScriptRuntime::New<NuvroEngine::TextAsset>();
    auto text = System::String::New("x");

    EXPECT_TRUE(Object::op_Equality(destroyed.Get(), nullptr));
    EXPECT_FALSE(destroyed.Get() == nullptr) << "a reference comparison still sees the object";
    EXPECT_TRUE(destroyed->Equals(nullptr));
    EXPECT_FALSE(destroyed->Equals(text.Get())) << "not an engine object";
    EXPECT_FALSE(live->Equals(text.Get()));
    EXPECT_FALSE(Object::op_Equality(destroyed.Get(), alsoDestroyed.Get())) << "two handles are never equal";
    EXPECT_TRUE(Object::op_Equality(alsoDestroyed.Get(), nullptr));
    // Identity still counts without a native object: the same handle equals itself, though two
    // different destroyed handles do not equal each other.
    EXPECT_TRUE(destroyed->Equals(destroyed.Get()));
    EXPECT_FALSE(Object::op_Equality(live.Get(), nullptr));
    EXPECT_TRUE(Object::op_Implicit(live.Get()));
    EXPECT_FALSE(Object::op_Implicit(destroyed.Get()));
    EXPECT_FALSE(Object::op_Implicit(nullptr));
    EXPECT_TRUE(Object::op_Equality(nullptr, nullptr));
    // HasNativeObject needs a real reference and raises on null, unlike op_Implicit above, which
    // simply answers false.
    EXPECT_EQ("System.NullReferenceException", RaisedBy([] { Object::HasNativeObject(nullptr); }));
    // The pointer refers to a local variable, so it is cleared before that variable goes out of
    // scope and the wrapper is left with a stale address.
    live->m_CachedPtr = nullptr;
}

TEST_F(EngineObjectScriptTest, TheInstanceIDComesFromTheNativeObjectAndTheOffsetIsAskedOnce)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &OffsetQuery);
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::GetInstanceIDOfNative", &InstanceIDOf);
    s_OffsetQueries = 0;
    s_InstanceIDs = 4242;
    int native = 0;
    auto object = ScriptRuntime::New<NuvroEngine::TextAsset>();
    EXPECT_EQ(0, object->GetInstanceID()) << "no native object";
    object->m_CachedPtr = &native;
    EXPECT_EQ(4242, object->GetInstanceID());
    EXPECT_EQ(4242, object->GetInstanceID());
    // The offset is kept in a static, so an earlier use in the same process may already have
    // filled it. Both 0 and 1 queries are therefore right, while 2 would mean that the second
    // lookup asked again.
    EXPECT_LE(s_OffsetQueries, 1) << "once per process";
    EXPECT_EQ(8, NuvroEngine::Object::s_InstanceIDOffset);
    object->m_CachedPtr = nullptr;
    EXPECT_EQ(0, object->GetInstanceID());
}

TEST_F(EngineObjectScriptTest, InstantiateChecksItsSourceParentAndClone)
{
    using NuvroEngine::Object;
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::Internal_CloneSingle", &CloneSingle);
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::Internal_CloneSingleWithParent", &CloneWithParent);
    int native = 0;
    auto source = ScriptRuntime::New<NuvroEngine::TextAsset>();
    source->m_CachedPtr = &native;
    auto clone = ScriptRuntime::New<NuvroEngine::TextAsset>();
    // The clone needs a native pointer too, since a wrapper without one reads as null and a null
    // clone is an error, as the last check shows.
    clone->m_CachedPtr = &native;
    s_NextClone = clone;
    auto liveParent = ScriptRuntime::New<NuvroEngine::Transform>();
    liveParent->m_CachedPtr = &native;
    auto destroyedParent = ScriptRuntime::New<NuvroEngine::Transform>();

    EXPECT_EQ(clone.Get(), Object::Instantiate(source.Get(), nullptr, false).Get());
    EXPECT_EQ(clone.Get(), Object::Instantiate(source.Get(), destroyedParent.Get(), true).Get());
    EXPECT_EQ(clone.Get(), Object::Instantiate(source.Get(), liveParent.Get(), true).Get());
    // The three calls above passed no parent, a destroyed one and a live one, so only the third
    // may reach the call with a parent. This is checked before the failing cases because the one
    // without a clone records another "clone".
    EXPECT_EQ((std::vector<std::string>{"clone", "clone", "clone with parent"}), s_ObjectCalls)
        << "a null or destroyed parent acts as no parent";

    EXPECT_EQ("System.ArgumentException", RaisedBy([] { Object::Instantiate(nullptr); }));
    auto gone = ScriptRuntime::New<NuvroEngine::TextAsset>();
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { Object::Instantiate(gone.Get()); })) << "passes the reference test, the engine refuses";
    auto asset = ScriptRuntime::New<NuvroEngine::ScriptableObject>();
    asset->m_CachedPtr = &native;
    // The source is live here, so the refusal comes from the kind of object: a ScriptableObject
    // cannot be instantiated with a position and rotation.
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] { Object::Instantiate(asset.Get(), NuvroEngine::Vector3{}, NuvroEngine::Quaternion{0, 0, 0, 1}); }));
    // From here CloneSingle succeeds but returns null, which Instantiate must report as an error
    // of its own instead of passing the null on.
    s_NextClone = nullptr;
    EXPECT_EQ("NuvroEngine.NuvroException", RaisedBy([&] { Object::Instantiate(source.Get()); })) << "no clone";

    for (auto* bound : {source.Get(), clone.Get()})
        static_cast<NuvroEngine::Object*>(bound)->m_CachedPtr = nullptr;
    liveParent->m_CachedPtr = nullptr;
    asset->m_CachedPtr = nullptr;
}

TEST_F(EngineObjectScriptTest, EveryCallOfAMissingEngineFunctionRaisesItsSignature)
{
    auto object = ScriptRuntime::New<NuvroEngine::TextAsset>();
    // The second round shows that a failed lookup is not remembered as a success: the call must
    // raise the same exception with the same message again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            object->ToString();
            ADD_FAILURE() << "no exception";
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            EXPECT_EQ("System.MissingMethodException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
            // The message spells out the full signature with its parameter type, which tells
            // overloads of one name apart.
            EXPECT_EQ("NuvroEngine.Object::ToString(NuvroEngine.Object)", static_cast<const System::Exception*>(exception.GetException())->m_Message->ToUtf8());
        }
    }
}
} // namespace
