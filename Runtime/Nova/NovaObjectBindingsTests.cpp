// The internal calls of script objects and behaviours as scripts reach them: hide
// flags, names and text forms, cloning, the instance ID, and the behaviour calls that
// take a method name.

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Nova/NovaCoroutine.h"
#include "Runtime/Nova/NovaObjectServices.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"

namespace NovaObjectBindingsTestClasses
{
using NovaBehaviourTestClasses::Note;

class Named : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Ping() { Note("Ping"); }
    ScriptRuntime::IEnumerator CountTo(int32_t count)
    {
        Note("CountTo " + std::to_string(count));
        co_yield nullptr;
    }
    ScriptRuntime::IEnumerator Outer()
    {
        co_yield Inner();
        Note("outer resumed");
    }
    ScriptRuntime::IEnumerator Inner()
    {
        co_yield nullptr;
        co_yield nullptr;
    }
    ScriptRuntime::IEnumerator Waits()
    {
        Note("Waits starts");
        co_yield nullptr;
        Note("Waits resumed");
    }
};

using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
using ObjectPtr = ScriptRuntime::Object*;

std::string RaisedClassOf(const std::function<void()>& body)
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

std::string TextOf(const ObjectRef& text)
{
    return text.Get() != nullptr ? static_cast<System::String*>(text.Get())->ToUtf8() : "(null)";
}
} // namespace NovaObjectBindingsTestClasses

using namespace NovaObjectBindingsTestClasses;

NUVRO_SCRIPT_CLASS(Named, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Named")
{
    c.Method("Ping", &Named::Ping);
    c.Method("Waits", &Named::Waits);
    c.Method("CountTo", &Named::CountTo);
    c.Method("Outer", &Named::Outer);
    c.Method("Inner", &Named::Inner);
}

namespace
{
class NovaObjectBindingsTest : public NovaBehaviourTest
{
protected:
    void SetUp() override
    {
        NovaBehaviourTest::SetUp();
        RegisterNovaInternalCalls();
    }
    // A script handle of the native object that the engine did not bind (the test
    // domain has no class for it).
    ScriptRuntime::Ref<NovaTestClasses::EngineObject> HandleOf(Object* native)
    {
        auto handle = ScriptRuntime::New<NovaTestClasses::EngineObject>();
        handle->m_CachedPtr = native;
        m_Handles.push_back(handle);
        return handle;
    }
    void TearDown() override
    {
        for (auto& handle : m_Handles)
            handle->m_CachedPtr = nullptr;
        m_Handles.clear();
        NovaBehaviourTest::TearDown();
    }
    std::vector<ScriptRuntime::Ref<NovaTestClasses::EngineObject>> m_Handles;
};

TEST_F(NovaObjectBindingsTest, HideFlagsKeepSevenBitsAndTheInstanceIDSitsAtEight)
{
    ScriptRuntime::InternalCall<int32_t(ObjectPtr)> getHideFlags("NuvroEngine.Object::get_hideFlags()");
    ScriptRuntime::InternalCall<void(ObjectPtr, int32_t)> setHideFlags("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)");
    ScriptRuntime::InternalCall<int32_t()> offset("NuvroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
    ScriptRuntime::InternalCall<int32_t(ObjectPtr)> instanceID("NuvroEngine.Object::GetInstanceIDOfNative(NuvroEngine.Object)");

    GameObject* gameObject = MakeActiveGameObject("flagged");
    auto handle = HandleOf(gameObject);
    setHideFlags(handle.Get(), 200);
    EXPECT_EQ(72, getHideFlags(handle.Get()));

    EXPECT_EQ(8, offset());
    int32_t stored = 0;
    std::memcpy(&stored, reinterpret_cast<const char*>(gameObject) + offset(), sizeof(stored));
    EXPECT_EQ(gameObject->GetInstanceID(), stored) << "the offset the engine reports is where the ID lives";
    EXPECT_EQ(gameObject->GetInstanceID(), instanceID(handle.Get()));

    auto gone = HandleOf(nullptr);
    EXPECT_EQ(0, instanceID(gone.Get()));
    EXPECT_EQ("System.NullReferenceException", RaisedClassOf([&] { getHideFlags(gone.Get()); }));
}

TEST_F(NovaObjectBindingsTest, NamesAndTextFormsOfLiveAndGoneObjects)
{
    ScriptRuntime::InternalCall<ObjectRef(ObjectPtr)> toString("NuvroEngine.Object::ToString(NuvroEngine.Object)");
    ScriptRuntime::InternalCall<ObjectRef(ObjectPtr)> getName("NuvroEngine.Object::GetName(NuvroEngine.Object)");
    ScriptRuntime::InternalCall<void(ObjectPtr, ObjectPtr)> setName("NuvroEngine.Object::SetName(NuvroEngine.Object,System.String)");

    GameObject* gameObject = MakeActiveGameObject("hero");
    NovaBehaviour* behaviour = AddScript<Named>(gameObject);
    auto handle = HandleOf(gameObject);
    EXPECT_EQ("hero (NuvroEngine.GameObject)", TextOf(toString(handle.Get())));
    EXPECT_EQ("hero (Game.Named)", TextOf(toString(behaviour->GetInstance()))) << "a script behaviour shows its script class";
    setName(handle.Get(), Scripting::NewString("renamed"));
    EXPECT_EQ("renamed", TextOf(getName(handle.Get())));
    setName(handle.Get(), nullptr);
    EXPECT_EQ("", TextOf(getName(handle.Get()))) << "a null name sets the empty name";

    auto gone = HandleOf(nullptr);
    EXPECT_EQ("null", TextOf(toString(gone.Get())));
    EXPECT_EQ("null", TextOf(toString(nullptr)));
    EXPECT_EQ("System.NullReferenceException", RaisedClassOf([&] { getName(gone.Get()); }));
}

TEST_F(NovaObjectBindingsTest, CloningAComponentClonesItsGameObjectUnderTheCloneName)
{
    ScriptRuntime::InternalCall<ObjectRef(ObjectPtr)> clone("NuvroEngine.Object::Internal_CloneSingle(NuvroEngine.Object)");
    GameObject* gameObject = MakeActiveGameObject("hero");
    MakeGameObject("child", TransformOf(gameObject));
    // The test domain has no script class for transforms, so the clone comes back
    // without a wrapper; the engine side is looked at directly.
    clone(HandleOf(TransformOf(gameObject)).Get());
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindAllDerivedObjects(GameObject::GetTypeStatic(), gameObjects, true);
    GameObject* cloned = nullptr;
    for (Object* candidate : gameObjects)
        if (std::string(candidate->GetName()) == "hero(Clone)")
            cloned = static_cast<GameObject*>(candidate);
    ASSERT_NE(nullptr, cloned);
    ASSERT_NE(nullptr, TransformOf(cloned));
    EXPECT_NE(TransformOf(gameObject), TransformOf(cloned));
    EXPECT_EQ(1u, TransformOf(cloned)->GetChildrenInternal().size()) << "the hierarchy below is cloned with it";
    DestroyObjectImmediate(cloned);

    EXPECT_EQ("System.NullReferenceException", RaisedClassOf([&] { clone(HandleOf(nullptr).Get()); })) << "a source whose native object is gone";
}

TEST_F(NovaObjectBindingsTest, NullMethodNamesAreRefusedAndNeverQueued)
{
    ScriptRuntime::InternalCall<void(ObjectPtr, ObjectPtr, float, float)> invoke("NuvroEngine.NovaBehaviour::InvokeDelayed");
    ScriptRuntime::InternalCall<void(ObjectPtr, ObjectPtr)> cancel("NuvroEngine.NovaBehaviour::CancelInvoke");
    ScriptRuntime::InternalCall<bool(ObjectPtr, ObjectPtr)> isInvoking("NuvroEngine.NovaBehaviour::IsInvoking");
    ScriptRuntime::InternalCall<bool(ObjectPtr)> isInvokingAll("NuvroEngine.NovaBehaviour::Internal_IsInvokingAll");
    ScriptRuntime::InternalCall<void(ObjectPtr, ObjectPtr)> stop("NuvroEngine.NovaBehaviour::StopCoroutine");

    NovaBehaviour* behaviour = AddScript<Named>(MakeActiveGameObject("invoker"));
    Frame();
    ObjectPtr instance = behaviour->GetInstance();
    const std::function<void()> calls[] = {
        [&] { invoke(instance, nullptr, 0.0f, 0.0f); },
        [&] { invoke(instance, nullptr, 1.0f, 0.5f); },
        [&] { cancel(instance, nullptr); },
        [&] { isInvoking(instance, nullptr); },
        [&] { stop(instance, nullptr); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.NullReferenceException", RaisedClassOf(call));
    EXPECT_FALSE(isInvokingAll(instance)) << "nothing was queued";
    invoke(instance, Scripting::NewString("Ping"), 0.0f, 0.0f);
    EXPECT_TRUE(isInvoking(instance, Scripting::NewString("Ping")));
    EXPECT_EQ((std::vector<std::string>{"Ping"}), Frame());
}

TEST_F(NovaObjectBindingsTest, StoppingByNameLeavesNoCoroutineOfThatNameBehind)
{
    NovaBehaviour* behaviour = AddScript<Named>(MakeActiveGameObject("waiter"));
    Frame();
    Coroutine* first = behaviour->StartCoroutineByName("Waits", nullptr);
    Coroutine* second = behaviour->StartCoroutineByName("Waits", nullptr);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // A script Coroutine object holds the second record.
    ObjectRef held(Coroutine::WrapCoroutine(second));
    TakeCalls();
    behaviour->StopCoroutineByName("Waits");
    EXPECT_EQ(0u, behaviour->GetCoroutineCount()) << "both are stopped, not only the earliest";
    EXPECT_EQ((std::vector<std::string>{}), Frame()) << "none resumes";
}

TEST_F(NovaObjectBindingsTest, StoppingByNameStopsOnlyTheEarliestOfThoseWithoutAContinuation)
{
    NovaBehaviour* behaviour = AddScript<Named>(MakeActiveGameObject("nester"));
    Frame();
    // Each waits for its nested coroutine: neither has a continuation of its own.
    ASSERT_NE(nullptr, behaviour->StartCoroutineByName("Outer", nullptr));
    ASSERT_NE(nullptr, behaviour->StartCoroutineByName("Outer", nullptr));
    TakeCalls();
    behaviour->StopCoroutineByName("Outer");
    int resumed = 0;
    for (int frame = 0; frame < 4; ++frame)
        for (const std::string& call : Frame())
            resumed += call == "outer resumed" ? 1 : 0;
    EXPECT_EQ(1, resumed) << "the later one runs on";
}

TEST_F(NovaObjectBindingsTest, ARefusedDestroyLeavesTheBehavioursEnabled)
{
    GameObject* gameObject = MakeActiveGameObject("kept");
    NovaBehaviour* behaviour = AddScript<Named>(gameObject);
    Frame();
    gameObject->SetHideFlags(64);
    LogCapture log;
    Scripting::DestroyObjectFromScripting(gameObject->GetInstanceID(), 0.0f);
    EXPECT_EQ(1, log.Count("Destroying object \"kept\" is not allowed at this time."));
    EXPECT_TRUE(behaviour->GetEnabled()) << "the refusal changed nothing";
    Scripting::DestroyObjectFromScripting(behaviour->GetInstanceID(), 0.0f);
    EXPECT_TRUE(behaviour->GetEnabled());
    gameObject->SetHideFlags(0);
}
TEST_F(NovaObjectBindingsTest, FoundObjectsComeInAscendingInstanceIDOrder)
{
    ScriptRuntime::InternalCall<ObjectRef(ObjectPtr)> find("NuvroEngine.Object::FindObjectsOfType(System.Type)");
    std::vector<NovaBehaviour*> behaviours;
    for (const char* name : {"c", "a", "b", "d"})
        behaviours.push_back(AddScript<Named>(MakeActiveGameObject(name)));
    AddScript<Named>(MakeGameObject("sleeping"));
    ObjectRef found = find(Scripting::GetClassTypeObject(ScriptRuntime::ClassOf<Named>()));
    ASSERT_EQ(4, Scripting::GetArrayLength(found.Get())) << "the inactive one is left out";
    int32_t previous = 0;
    for (int i = 0; i < 4; ++i)
    {
        auto* script = static_cast<NovaTestClasses::EngineObject*>(Scripting::GetArrayElementPointer(found.Get(), i));
        const int32_t id = static_cast<Object*>(script->m_CachedPtr)->GetInstanceID();
        if (i > 0)
        {
            EXPECT_LT(previous, id) << "signed order";
        }
        previous = id;
    }
}

TEST_F(NovaObjectBindingsTest, ACoroutinesIntParameterTakesAFloatTruncated)
{
    ScriptRuntime::InternalCall<ObjectRef(ObjectPtr, ObjectPtr, ObjectPtr)> start("NuvroEngine.NovaBehaviour::StartCoroutineManaged");
    NovaBehaviour* behaviour = AddScript<Named>(MakeActiveGameObject("counter"));
    Frame();
    const float almostThree = 2.9f;
    ObjectRef boxed(ScriptRuntime::Box(ScriptRuntime::ClassOf<float>(), &almostThree));
    ObjectRef coroutine = start(behaviour->GetInstance(), Scripting::NewString("CountTo"), boxed.Get());
    EXPECT_EQ((std::vector<std::string>{"CountTo 2"}), TakeCalls());

}
} // namespace
