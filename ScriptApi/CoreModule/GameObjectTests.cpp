// The game object's script members: what the constructors, the type list, the
// generic look-up and the component's forwarding members hand the engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace GameObjectScriptTests
{
using ObjectPtr = ScriptRuntime::Object*;
using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// The test calls below append to this in the order they run, so comparing the whole vector checks
// order and number of calls as well as arguments.
std::vector<std::string> s_Calls;
int s_NativeGameObject = 0;

void CreateGameObject(ObjectPtr self, ObjectPtr name)
{
    // Binds the handle as the engine would. Only the address matters, as a value that is not null;
    // the integer itself is never read.
    static_cast<NuvroEngine::Object*>(self)->m_CachedPtr = &s_NativeGameObject;
    s_Calls.push_back(name != nullptr ? "create " + static_cast<System::String*>(name)->ToUtf8() : "create (null)");
}

ObjectRef AddComponent(ObjectPtr, ObjectPtr type)
{
    // A null type is logged by itself because there is no class to take a name from. The empty
    // result returned below plays the engine's refusal, which lets the test show that the list
    // continues.
    s_Calls.push_back(type != nullptr ? "add " + ScriptRuntime::ClassFromTypeObject(type)->name : "add (null)");
    return ObjectRef();
}

// What the next fast path look-up writes into the caller's result; empty means that nothing was
// found.
ObjectRef s_Found;
void FastPath(ObjectPtr, ObjectPtr type, ObjectRef* result)
{
    s_Calls.push_back("fast path " + ScriptRuntime::ClassFromTypeObject(type)->name);
    *result = s_Found;
}

// Answers every component with no game object, which drives the forwarding members into their null
// case.
ObjectRef NoGameObject(ObjectPtr)
{
    return ObjectRef();
}

// Gives the full class name of the raised script exception, or an empty string when the body
// returns normally. Other C++ exceptions pass through to the test framework.
std::string RaisedName(const std::function<void()>& body)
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
} // namespace GameObjectScriptTests

using namespace GameObjectScriptTests;

namespace
{
class GameObjectScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Game object script tests");
        // The log is static and outlives a test, so each test has to start by emptying it.
        s_Calls.clear();
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::Internal_CreateGameObject", &CreateGameObject);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::Internal_AddComponentWithType", &AddComponent);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::GetComponentFastPath", &FastPath);
        ScriptRuntime::AddInternalCall("NuvroEngine.Component::get_gameObject", &NoGameObject);
    }
    void TearDown() override
    {
        // Released before Shutdown because this static reference would otherwise outlast the
        // runtime that owns the object.
        s_Found = nullptr;
        ScriptRuntime::Shutdown();
    }
};

TEST_F(GameObjectScriptTest, TheTypeListIsAddedInOrderAndANullListRaisesAfterTheObjectExists)
{
    using Types = ScriptRuntime::Array<ScriptRuntime::Ref<System::Type>>;
    // Three slots with only the first and last filled, so the middle entry stays null and shows
    // that a null type is passed on.
    ScriptRuntime::Ref<Types> types = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::Type>>(3);
    (*types)[0] = NuvroEngine::TypeObjectOf<NuvroEngine::Transform>();
    (*types)[2] = NuvroEngine::TypeObjectOf<NuvroEngine::NovaBehaviour>();
    auto made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Hero"), types);
    EXPECT_EQ((std::vector<std::string>{"create Hero", "add Transform", "add (null)", "add NovaBehaviour"}), s_Calls) << "a refused type goes on";
    s_Calls.clear();
    EXPECT_EQ("System.NullReferenceException",
              RaisedName([] { ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Bare"), ScriptRuntime::Ref<Types>()); }));
    EXPECT_EQ((std::vector<std::string>{"create Bare"}), s_Calls) << "the object was made first";
    s_Calls.clear();
    ScriptRuntime::New<NuvroEngine::GameObject>();
    EXPECT_EQ((std::vector<std::string>{"create (null)"}), s_Calls) << "no name: the engine names it";
}

TEST_F(GameObjectScriptTest, TheGenericLookUpTakesTheFastPathsTypedResult)
{
    auto gameObject = ScriptRuntime::New<NuvroEngine::GameObject>();
    auto transform = ScriptRuntime::New<NuvroEngine::Transform>();
    s_Found = transform;
    // Creating the game object has already logged "create (null)". Clearing it leaves only the
    // look-up to compare.
    s_Calls.clear();
    ScriptRuntime::Ref<NuvroEngine::Transform> found = gameObject->GetComponent<NuvroEngine::Transform>();
    EXPECT_EQ(transform.Get(), found.Get());
    EXPECT_EQ((std::vector<std::string>{"fast path Transform"}), s_Calls);
    // gameObject() on a game object wraps the same handle, with no engine call involved.
    EXPECT_EQ(gameObject.Get(), gameObject->gameObject().Get());
}

TEST_F(GameObjectScriptTest, AComponentWithoutAGameObjectRaisesInItsForwardingMembers)
{
    // The handle is made directly and belongs to no game object. GetComponent and tag both go
    // through gameObject(), so each raises at the `->` before its own request is made.
    auto component = ScriptRuntime::New<NuvroEngine::Transform>();
    EXPECT_EQ("System.NullReferenceException", RaisedName([&] { component->GetComponent(NuvroEngine::TypeObjectOf<NuvroEngine::Transform>()); }));
    EXPECT_EQ("System.NullReferenceException", RaisedName([&] { component->tag(); }));
}
} // namespace
