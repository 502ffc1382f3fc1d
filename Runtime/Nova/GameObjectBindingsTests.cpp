// The game object, component and behaviour calls as scripts reach them: creation,
// links, layers, tags, finding by path, the fast component path and adding components
// by script type.

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/StructureChangeCount.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"

namespace GameObjectBindingsTestClasses
{
// The engine's game object as scripts see it.
class GameObjectScript : public NovaTestClasses::EngineObject
{
};
// The class the searches look for. Marker and Other add no members, so a search can tell them
// apart only by the class they are registered under.
class Marker : public NovaTestClasses::NovaBehaviourScript
{
};
// Other also fills result slots and lists before a call, so a slot the call never wrote still
// holds an object of the wrong class.
class Other : public NovaTestClasses::NovaBehaviourScript
{
};
// Behaviours the required-component test makes require others.
class Needy : public NovaTestClasses::NovaBehaviourScript
{
};
// The requirement table of the test makes Chained require Needy, which has requirements itself, so
// adding one class has to follow two levels.
class Chained : public NovaTestClasses::NovaBehaviourScript
{
};
// Ping and Pong require each other in that table, a cycle that adding Ping has to get out of.
class Ping : public NovaTestClasses::NovaBehaviourScript
{
};
class Pong : public NovaTestClasses::NovaBehaviourScript
{
};
// Faulty requires Marker, which can be added, and then LooseThing, which is refused, so the test
// sees what stays behind after a refusal halfway.
class Faulty : public NovaTestClasses::NovaBehaviourScript
{
};
// The engine's exception class as the script module declares it.
class EngineException : public System::Exception
{
};
// A game class that shares the short name of an engine type without being its class.
class SameNamedTransform : public NovaTestClasses::EngineObject
{
};

using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
using ObjectPtr = ScriptRuntime::Object*;

// Runs the body and answers the full name of the script exception class it raised, or an empty
// string when it returned normally. The message is written only when a script exception was
// caught, so a string reused over several calls keeps the earlier text after a call that raises
// nothing. A C++ exception of another type passes through to the test.
std::string RaisedBy(const std::function<void()>& body, std::string* message = nullptr)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const System::Exception* thrown = static_cast<const System::Exception*>(exception.GetException());
        // An exception without a message reads as an empty string, so a test that expects an empty
        // message also accepts one that was never set.
        if (message != nullptr)
            *message = thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "";
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}
} // namespace GameObjectBindingsTestClasses

using namespace GameObjectBindingsTestClasses;

NUVRO_SCRIPT_CLASS(GameObjectScript, NovaTestClasses::EngineObject, NovaTestClasses::kCoreImage, "NuvroEngine", "GameObject") {}
// Full names are built from the namespace and the class name given here, so RaisedBy answers
// NuvroEngine.NuvroException for this class and not the C++ name.
NUVRO_SCRIPT_CLASS(EngineException, System::Exception, NovaTestClasses::kCoreImage, "NuvroEngine", "NuvroException") {}
NUVRO_SCRIPT_CLASS(Marker, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Marker") {}
NUVRO_SCRIPT_CLASS(Other, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Other") {}
NUVRO_SCRIPT_CLASS(Needy, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Needy") {}
NUVRO_SCRIPT_CLASS(Chained, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Chained") {}
NUVRO_SCRIPT_CLASS(Ping, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Ping") {}
NUVRO_SCRIPT_CLASS(Pong, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Pong") {}
NUVRO_SCRIPT_CLASS(Faulty, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Faulty") {}
NUVRO_SCRIPT_CLASS(SameNamedTransform, NovaTestClasses::EngineObject, NovaTestClasses::kGameImage, "Game", "Transform") {}

namespace
{
using ScriptRuntime::InternalCall;

// Registers the calls under test and lets them reach native objects made by the tests. Handles
// made by HandleOf are kept here until TearDown, which has to undo their links before the base
// fixture takes its own state down.
class GameObjectBindingsTest : public NovaBehaviourTest
{
protected:
    void SetUp() override
    {
        NovaBehaviourTest::SetUp();
        RegisterNovaInternalCalls();
        RegisterGameObjectInternalCalls();
    }
    // Breaks the links between handles and native objects in both directions while the natives
    // that are left still exist, so that neither side points at the other when the base tears
    // down.
    void TearDown() override
    {
        for (size_t i = 0; i < m_Handles.size(); ++i)
        {
            // A null cached pointer means that the native object was destroyed during the test and
            // cleared its handle, so there is nothing left to call. An object that already had a
            // wrapper keeps it, since only linked handles were set as wrappers.
            if (m_Linked[i] && m_Handles[i]->m_CachedPtr != nullptr)
                static_cast<Object*>(m_Handles[i]->m_CachedPtr)->SetScriptWrapper(nullptr);
            m_Handles[i]->m_CachedPtr = nullptr;
        }
        m_Handles.clear();
        m_Linked.clear();
        // The requirement table is static and would otherwise carry the requirements of one test
        // into the next.
        NovaTestClasses::AttributeHelperEngine::s_Requirements.clear();
        NovaBehaviourTest::TearDown();
    }
    // A script handle of a native object the test made itself.
    ObjectPtr HandleOf(Object* native)
    {
        auto handle = ScriptRuntime::New<NovaTestClasses::EngineObject>();
        handle->m_CachedPtr = native;
        // An object without a wrapper takes this one, so that destroying it clears the handle.
        const bool linked = !native->GetScriptObjectHandle().HasTarget();
        if (linked)
            native->SetScriptWrapper(handle.Get());
        // The stored reference keeps the script object alive, which makes the raw pointer answered
        // below usable until TearDown. Both lists grow together, so an index means the same handle
        // in each.
        m_Handles.push_back(handle);
        m_Linked.push_back(linked);
        return handle.Get();
    }
    static ObjectPtr TypeOf(ScriptingClassPtr klass) { return Scripting::GetClassTypeObject(klass); }
    // Follows a wrapper to its native object. A null wrapper gives null, so a call that found
    // nothing can be compared with nullptr directly.
    static Object* NativeOf(const ObjectRef& wrapper)
    {
        return wrapper.Get() != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(wrapper.Get())) : nullptr;
    }
    // Enters a game object made by a script call into the lists of the base fixture, the pointer
    // and the instance ID together. A handle without a native object gives null and adds nothing,
    // which lets the test assert on the answer.
    GameObject* Created(const ObjectRef& handle)
    {
        GameObject* gameObject = static_cast<GameObject*>(NativeOf(handle));
        if (gameObject != nullptr)
        {
            m_Created.push_back(gameObject);
            m_CreatedIDs.push_back(gameObject->GetInstanceID());
        }
        return gameObject;
    }

    InternalCall<void(ObjectPtr, ObjectPtr)> m_Create{"NuvroEngine.GameObject::Internal_CreateGameObject(NuvroEngine.GameObject,System.String)"};
    InternalCall<ObjectRef(ObjectPtr, ObjectPtr)> m_AddComponent{"NuvroEngine.GameObject::Internal_AddComponentWithType(System.Type)"};
    InternalCall<ObjectRef(ObjectPtr)> m_Find{"NuvroEngine.GameObject::Find(System.String)"};
    std::vector<ScriptRuntime::Ref<NovaTestClasses::EngineObject>> m_Handles;
    // Parallel to m_Handles: true where HandleOf made the handle the native object's wrapper, so
    // TearDown knows which wrappers to take away.
    std::vector<bool> m_Linked;
};

TEST_F(GameObjectBindingsTest, ANullNameGivesTheDefaultNameAndAnEmptyNameIsKept)
{
    InternalCall<ObjectRef(ObjectPtr)> transform("NuvroEngine.GameObject::get_transform()");
    InternalCall<int32_t(ObjectPtr)> layer("NuvroEngine.GameObject::get_layer()");
    InternalCall<bool(ObjectPtr)> activeSelf("NuvroEngine.GameObject::get_activeSelf()");
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        ObjectRef handle(ScriptRuntime::New<GameObjectScript>());
        // A null reference and an empty script string are different arguments: the first asks for
        // the default name, the second is itself a name.
        ObjectRef text = name != nullptr ? ObjectRef(System::String::New(name)) : ObjectRef();
        m_Create(handle.Get(), text.Get());
        GameObject* gameObject = Created(handle);
        ASSERT_NE(nullptr, gameObject);
        EXPECT_EQ(name != nullptr ? std::string(name) : "New Game Object", gameObject->GetName());
        EXPECT_EQ(handle.Get(), Scripting::GetScriptingWrapper(gameObject)) << "the creating handle is the wrapper";
        EXPECT_TRUE(activeSelf(handle.Get()));
        EXPECT_TRUE(gameObject->IsActiveInHierarchy());
        EXPECT_EQ(0, layer(handle.Get()));
        EXPECT_EQ(0, gameObject->GetTag());
        // The transform is the component at index 0 and the only one, so a new game object arrives
        // with exactly a Transform.
        EXPECT_EQ(gameObject->GetComponentAt(0), NativeOf(transform(handle.Get())));
        EXPECT_EQ(1u, gameObject->GetComponentCount());
    }
}

TEST_F(GameObjectBindingsTest, ADetachedComponentHasNoTransformNoGameObjectAndClearsTheFastPathResult)
{
    InternalCall<ObjectRef(ObjectPtr)> transform("NuvroEngine.Component::get_transform()");
    InternalCall<ObjectRef(ObjectPtr)> gameObject("NuvroEngine.Component::get_gameObject()");
    InternalCall<void(ObjectPtr, ObjectPtr, ObjectRef*)> fastPath("NuvroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    Transform* detached = NewObject<Transform>();
    // Bound as the engine binds a wrapper, so that destroying the transform clears it.
    ObjectRef bound(ScriptRuntime::New<NovaTestClasses::EngineObject>());
    Scripting::ConnectScriptingWrapper(bound.Get(), detached);
    ObjectPtr handle = bound.Get();
    std::string message;
    EXPECT_EQ("NuvroEngine.NuvroException", RaisedBy([&] { transform(handle); }, &message));
    EXPECT_EQ("The component is not attached to any game object!", message);
    EXPECT_EQ(nullptr, gameObject(handle).Get());
    // The slot starts with an object in it, so finding null afterwards proves that the call wrote
    // it before raising.
    ObjectRef result(ScriptRuntime::New<Other>());
    // The string still holds the text of the earlier exception, so the empty message expected next
    // shows that this one replaced it.
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { fastPath(handle, TypeOf(ScriptRuntime::ClassOf<Marker>()), &result); }, &message));
    EXPECT_EQ("", message);
    EXPECT_EQ(nullptr, result.Get()) << "the result slot is written before the exception";
    Object::DestroyPersistentAware(detached);
    // Destroying the transform cleared the cached pointer of its wrapper, so the getter that
    // answered null for a detached component now raises.
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { gameObject(handle); })) << "a destroyed component";
}

TEST_F(GameObjectBindingsTest, TheFastPathsWriteTheFoundComponentIntoTheTypedResult)
{
    InternalCall<void(ObjectPtr, ObjectPtr, ObjectRef*)> fromGameObject("NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
    InternalCall<void(ObjectPtr, ObjectPtr, ObjectRef*)> fromComponent("NuvroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    GameObject* owner = MakeActiveGameObject("owner");
    NovaBehaviour* marker = AddScript<Marker>(owner);
    ObjectRef found(ScriptRuntime::New<Other>());
    fromGameObject(HandleOf(owner), TypeOf(ScriptRuntime::ClassOf<Marker>()), &found);
    EXPECT_EQ(marker->GetInstance(), found.Get());
    // The slot still holds the marker from the call before and the owner has no Other, so a null
    // here can only come from this call.
    fromComponent(marker->GetInstance(), TypeOf(ScriptRuntime::ClassOf<Other>()), &found);
    EXPECT_EQ(nullptr, found.Get()) << "nothing found writes null";
}

TEST_F(GameObjectBindingsTest, FillingAListReplacesItsContentsAndKeepsItsStorage)
{
    using ComponentList = System::Collections::Generic::List<ObjectRef>;
    InternalCall<void(ObjectPtr, ObjectPtr, ObjectPtr)> fill("NuvroEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
    GameObject* owner = MakeActiveGameObject("owner");
    NovaBehaviour* first = AddScript<Marker>(owner);
    AddScript<Other>(owner);
    NovaBehaviour* second = AddScript<Marker>(owner);
    ScriptRuntime::Ref<ComponentList> list = ScriptRuntime::New<ComponentList>();
    // Five entries against two matches make the list shrink, so leftovers from the old contents
    // would show in the count.
    for (int i = 0; i < 5; ++i)
        list->Add(ObjectRef(ScriptRuntime::New<Other>()));
    const int32_t capacity = list->Capacity();
    // The call goes through one component but gathers from its whole game object: the second
    // Marker is found as well, the Other between them is skipped, and the order is that of the
    // components.
    fill(first->GetInstance(), TypeOf(ScriptRuntime::ClassOf<Marker>()), list.Get());
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(capacity, list->Capacity()) << "the storage array is reused";
    EXPECT_EQ(first->GetInstance(), (*list)[0].Get());
    EXPECT_EQ(second->GetInstance(), (*list)[1].Get());
    std::string message;
    // A null type raises an exception here, whereas adding a component with a null type only logs
    // a warning and answers null.
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] { fill(first->GetInstance(), nullptr, list.Get()); }, &message));
    EXPECT_EQ("Type cannot be null.", message);
}

TEST_F(GameObjectBindingsTest, TheEnabledSwitchAndActiveAndEnabledFollowTheGameObject)
{
    InternalCall<bool(ObjectPtr)> enabled("NuvroEngine.Behaviour::get_enabled()");
    InternalCall<void(ObjectPtr, bool)> setEnabled("NuvroEngine.Behaviour::set_enabled(System.Boolean)");
    InternalCall<bool(ObjectPtr)> activeAndEnabled("NuvroEngine.Behaviour::get_isActiveAndEnabled()");
    GameObject* owner = MakeActiveGameObject("owner");
    NovaBehaviour* behaviour = AddScript<Marker>(owner);
    ObjectPtr handle = behaviour->GetInstance();
    EXPECT_TRUE(enabled(handle));
    EXPECT_TRUE(activeAndEnabled(handle));
    setEnabled(handle, true);
    EXPECT_TRUE(behaviour->IsRegistered()) << "setting the current value keeps the registration";
    setEnabled(handle, false);
    EXPECT_FALSE(enabled(handle));
    EXPECT_FALSE(activeAndEnabled(handle));
    setEnabled(handle, true);
    owner->SetActive(false);
    EXPECT_TRUE(enabled(handle));
    EXPECT_FALSE(activeAndEnabled(handle)) << "enabled under an inactive game object";
}

TEST_F(GameObjectBindingsTest, TheStructureChangeCountIsTheEnginesOwn)
{
    InternalCall<uint64_t()> count("NuvroEngine.GameObject::Internal_GetStructureChangeCount()");
    InternalCall<void(ObjectPtr, bool)> setEnabled("NuvroEngine.Behaviour::set_enabled(System.Boolean)");
    GameObject* owner = MakeActiveGameObject("owner");
    NovaBehaviour* behaviour = AddScript<Marker>(owner);
    const uint64_t before = count();
    EXPECT_EQ(GetStructureChangeCount(), before);
    // Disabling a behaviour counts as a structure change. The test asks only that the number
    // differs, not by how much or in which direction.
    setEnabled(behaviour->GetInstance(), false);
    EXPECT_NE(before, count());
    EXPECT_EQ(GetStructureChangeCount(), count());
}

TEST_F(GameObjectBindingsTest, ALayerOutsideTheRangeIsRefusedAndLeavesTheLayer)
{
    InternalCall<void(ObjectPtr, int32_t)> setLayer("NuvroEngine.GameObject::set_layer(System.Int32)");
    InternalCall<int32_t(ObjectPtr)> layer("NuvroEngine.GameObject::get_layer()");
    GameObject* gameObject = MakeActiveGameObject("layered");
    ObjectPtr handle = HandleOf(gameObject);
    // 31 is the highest layer allowed and not the default 0, so a refused value that reset the
    // layer to 0 would be noticed.
    setLayer(handle, 31);
    for (int32_t bad : {32, -1})
    {
        LogCapture log;
        setLayer(handle, bad);
        EXPECT_EQ(1, log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]")) << bad;
        EXPECT_EQ(31, layer(handle)) << bad;
    }
}

TEST_F(GameObjectBindingsTest, AnEmptyTagNameIsLoggedByTheComparisonAndRaisedByTheSearch)
{
    InternalCall<bool(ObjectPtr, ObjectPtr)> compareTag("NuvroEngine.GameObject::CompareTag(System.String)");
    InternalCall<ObjectRef(ObjectPtr)> findWithTag("NuvroEngine.GameObject::FindGameObjectWithTag(System.String)");
    ObjectPtr handle = HandleOf(MakeActiveGameObject("tagged"));
    ObjectRef empty(System::String::New(""));
    {
        // The comparison reports an empty name in the log and answers false, so the capture lives
        // in a block of its own and ends before the raising calls.
        LogCapture log;
        EXPECT_FALSE(compareTag(handle, empty.Get()));
        EXPECT_EQ(1, log.Count("Tag: tag name is null or empty."));
    }
    std::string message;
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] { findWithTag(empty.Get()); }, &message));
    EXPECT_EQ("Tag: tag name is null or empty.", message);
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] { findWithTag(nullptr); })) << "a null name is an empty one";
    ObjectRef unknown(System::String::New("Nowhere"));
    EXPECT_EQ("NuvroEngine.NuvroException", RaisedBy([&] { findWithTag(unknown.Get()); }, &message));
    EXPECT_EQ("Tag: Nowhere is not defined.", message);
}

TEST_F(GameObjectBindingsTest, FindWalksActiveObjectsByPath)
{
    // a ─ b ─ c ; a ─ off (inactive) ─ d ; x ─ a (not a root)
    GameObject* a = MakeActiveGameObject("a");
    GameObject* b = MakeGameObject("b", GetGameObjectTransform(*a));
    b->SetActive(true);
    GameObject* c = MakeGameObject("c", GetGameObjectTransform(*b));
    c->SetActive(true);
    // Left out of the SetActive calls, off stays inactive, and d below it is switched on itself
    // without being active in the hierarchy.
    GameObject* off = MakeGameObject("off", GetGameObjectTransform(*a));
    GameObject* d = MakeGameObject("d", GetGameObjectTransform(*off));
    d->SetActive(true);
    // The paths use the object names, not the variable names: x is called xx and nestedA is called
    // nested.
    GameObject* x = MakeActiveGameObject("xx");
    GameObject* nestedA = MakeGameObject("nested", GetGameObjectTransform(*x));
    nestedA->SetActive(true);
    // Each "/b/.." goes down to b and back up, so 1001 repeats make 2002 steps after the first
    // element. The last row of the table cuts 900 characters out of this path, 180 repeats of five
    // characters, which stays within the limit and ends at a again.
    std::string deep = "a";
    for (int i = 0; i < 1001; ++i)
        deep += "/b/..";
    const struct
    {
        std::string path;
        GameObject* expected;
    } cases[] = {
        {"a", a},
        {"/a", a},
        {"a/", a},
        {"a/b/c", c},
        {"b", b},
        {"/b", nullptr},  // not a root
        {"nested", nestedA},
        {"/nested", nullptr},
        {"", nullptr},
        {"/", nullptr},
        {"ab", nullptr},  // whole names only
        {"off", nullptr},  // inactive objects are never candidates
        {"a/off/d", nullptr},  // the first element below is limited to active children
        {"a/b/../off/d", d},  // after ".." every child counts
        {"a/b/..", a},
        {"a/..", nullptr},
        {"a/b//xx", x},  // an element starting with "/" restarts at the roots
        {"a/b//b", nullptr},
        {"a/b/c/d", nullptr},
        {"a/b/../b/c", c},
        {deep, nullptr},  // more than 2000 nested resolutions
        {"a" + deep.substr(1, 900), a},
    };
    for (const auto& entry : cases)
    {
        ObjectRef path(System::String::New(entry.path));
        ObjectRef found = m_Find(path.Get());
        EXPECT_EQ(entry.expected, NativeOf(found)) << entry.path;
    }
}

TEST_F(GameObjectBindingsTest, AddingAScriptClassMakesItsScriptAssetOnceAndKeepsItWhenRefused)
{
    GameObject* owner = MakeActiveGameObject("owner");
    ObjectPtr handle = HandleOf(owner);
    ScriptingClassPtr marker = ScriptRuntime::ClassOf<Marker>();
    // The class must start without a script asset, or the asset found after the add could be one
    // that was there before.
    ASSERT_EQ(nullptr, FindNovaScriptForClass(m_Manager->GetScripts(), marker));
    ObjectRef added = m_AddComponent(handle, TypeOf(marker));
    ASSERT_NE(nullptr, added.Get());
    EXPECT_EQ(marker, ScriptRuntime::GetObjectClass(added.Get())) << "the component's wrapper is the script instance";
    NovaScript* script = FindNovaScriptForClass(m_Manager->GetScripts(), marker);
    ASSERT_NE(nullptr, script);
    // Taken after the first add, so an equal count after the second add means that no further
    // asset was made for the class.
    const size_t scripts = m_Manager->GetScripts().size();
    ObjectRef second = m_AddComponent(handle, TypeOf(marker));
    EXPECT_NE(nullptr, second.Get());
    EXPECT_EQ(scripts, m_Manager->GetScripts().size()) << "the asset is reused";
    EXPECT_EQ(3u, owner->GetComponentCount());

    // From here on the game object refuses new components, but the class Other still gets its
    // asset, because the asset is made before the add is tried.
    owner->MarkBeingDestroyed();
    LogCapture log;
    ScriptingClassPtr other = ScriptRuntime::ClassOf<Other>();
    EXPECT_EQ(nullptr, m_AddComponent(handle, TypeOf(other)).Get());
    EXPECT_EQ(1, log.Count("Can't add component to object that is being destroyed."));
    EXPECT_NE(nullptr, FindNovaScriptForClass(m_Manager->GetScripts(), other)) << "the asset stays registered";
    EXPECT_EQ(3u, owner->GetComponentCount());
}

TEST_F(GameObjectBindingsTest, RefusedTypesAreLoggedAndGiveNull)
{
    GameObject* owner = MakeActiveGameObject("owner");
    ObjectPtr handle = HandleOf(owner);
    const struct
    {
        ScriptingClassPtr klass;
        const char* message;
        LogType type;
    } cases[] = {
        {nullptr, "AddComponent asking for invalid type", kLogTypeWarning},
        {ScriptRuntime::ClassOf<NovaTestClasses::NovaBehaviourScript>(),
         "AddComponent with NovaBehaviour is not allowed. Create a class that derives from NovaBehaviour and add it instead.", kLogTypeError},
        {ScriptRuntime::ClassOf<NovaTestClasses::LooseThing>(), "AddComponent asking for \"LooseThing\" which is not a Nuvro engine type.", kLogTypeWarning},
        // Only the engine type's own script class stands for it, whatever the short name.
        {ScriptRuntime::ClassOf<SameNamedTransform>(), "AddComponent asking for \"Transform\" which is not a Nuvro engine type.",
         kLogTypeWarning},
    };
    for (const auto& entry : cases)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, m_AddComponent(handle, entry.klass != nullptr ? TypeOf(entry.klass) : nullptr).Get()) << entry.message;
        // Exactly one record, so a refusal neither passes silently nor reports twice; the record
        // also carries the game object's ID as its context.
        ASSERT_EQ(1u, log.Records().size()) << entry.message;
        EXPECT_EQ(entry.message, log.Records()[0].message);
        EXPECT_EQ(entry.type, log.Records()[0].type) << entry.message;
        EXPECT_EQ(owner->GetInstanceID(), log.Records()[0].instanceID) << entry.message;
        EXPECT_EQ(1u, owner->GetComponentCount()) << entry.message;
    }
}

// The components of the game object in order: a behaviour by its script class's name, an
// engine component by its type's.
std::vector<std::string> ComponentNames(const GameObject& gameObject)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Nuvro::Component* component = gameObject.GetComponentAt(i);
        // Behaviours all share one engine type, so its name could not tell Marker from Other; the
        // script class name does.
        if (component->Is<NovaBehaviour>())
            names.push_back(Scripting::GetClassName(static_cast<const NovaBehaviour*>(component)->GetClass()));
        else
            names.push_back(component->GetType()->GetName());
    }
    return names;
}

TEST_F(GameObjectBindingsTest, AScriptClassBringsTheComponentsItRequiresFirst)
{
    using Names = std::vector<std::string>;
    ScriptingClassPtr transform = m_Manager->GetClassForNativeType(Transform::GetTypeStatic());
    ASSERT_NE(nullptr, transform);
    ScriptingClassPtr marker = ScriptRuntime::ClassOf<Marker>();
    ScriptingClassPtr needy = ScriptRuntime::ClassOf<Needy>();
    ScriptingClassPtr ping = ScriptRuntime::ClassOf<Ping>();
    ScriptingClassPtr pong = ScriptRuntime::ClassOf<Pong>();
    auto& requirements = NovaTestClasses::AttributeHelperEngine::s_Requirements;
    // Each row names a class and what it requires, in the order to add. Chained leads to Needy,
    // and Needy to Marker, Transform and Other; with the Transform already there, the order
    // becomes Marker, Other, Needy, Chained.
    requirements = {
        {needy, {marker, transform, ScriptRuntime::ClassOf<Other>()}},
        {ScriptRuntime::ClassOf<Chained>(), {needy}},
        {ping, {pong}},
        {pong, {ping}},
        {ScriptRuntime::ClassOf<Faulty>(), {marker, ScriptRuntime::ClassOf<NovaTestClasses::LooseThing>()}},
    };
    const struct
    {
        ScriptingClassPtr added;
        ScriptingClassPtr present;  // a component the object has before the add, or null
        Names components;
        const char* logged;  // the one message the add logs, or null
    } cases[] = {
        // Requirements of requirements, the present Transform not added again.
        {ScriptRuntime::ClassOf<Chained>(), nullptr, {"Transform", "Marker", "Other", "Needy", "Chained"}, nullptr},
        {needy, marker, {"Transform", "Marker", "Other", "Needy"}, nullptr},
        // Classes requiring each other are each added once.
        {ping, nullptr, {"Transform", "Pong", "Ping"}, nullptr},
        // A refused requirement refuses the class; what was added before it stays.
        {ScriptRuntime::ClassOf<Faulty>(), nullptr, {"Transform", "Marker"}, "AddComponent asking for \"LooseThing\" which is not a Nuvro engine type."},
    };
    for (const auto& entry : cases)
    {
        const std::string name = Scripting::GetClassName(entry.added);
        GameObject* owner = MakeActiveGameObject("owner");
        ObjectPtr handle = HandleOf(owner);
        // Only the second row adds a component beforehand; its Marker must be found and not added
        // again.
        if (entry.present != nullptr)
        {
            ASSERT_NE(nullptr, m_AddComponent(handle, TypeOf(entry.present)).Get()) << name;
        }
        // Starts after the component added beforehand, so the record count covers the tested add
        // alone.
        LogCapture log;
        ObjectRef added = m_AddComponent(handle, TypeOf(entry.added));
        EXPECT_EQ(entry.logged == nullptr, added.Get() != nullptr) << name;
        EXPECT_EQ(entry.components, ComponentNames(*owner)) << name;
        ASSERT_EQ(entry.logged != nullptr ? 1u : 0u, log.Records().size()) << name;
        if (entry.logged != nullptr)
        {
            EXPECT_EQ(entry.logged, log.Records()[0].message) << name;
        }
    }
}
} // namespace
