/*
 * Runs the script hooks against a real script runtime with small registered script classes, and
 * checks what the engine side sees. The fixture installs the runtime hooks and starts a domain for
 * each test, and takes both down again afterwards. Asset tests build a graph of native objects and
 * wrappers, run the collection, and look objects up by instance ID. Message tests use a recording
 * sender in place of a script host, and the operation tests count completion calls in a static.
 * Tests that remove the engine hooks or shut the runtime down restore them before they end,
 * because the fixture's teardown follows.
 */
#include "Runtime/Scripting/ScriptingEngineHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/NativeMessages.h"
#include "Runtime/GameCode/GameObjectHierarchyFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Utilities/VelkorCompilerService.h"

using ScriptRuntime::Ref;

namespace EngineHookScripts
{
// The script side of an engine object: the native pointer is the first field.
class EngineThing : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};

// A script behaviour's script object, with a field referring to an asset's wrapper.
class ScriptState : public EngineThing
{
public:
    // Links one script object to another, so an asset can be reached through the behaviour's
    // script object alone.
    Ref<EngineThing> m_Asset;
    // A static field is a root of the walk. It outlives each test, so TearDown has to clear it.
    static inline Ref<EngineThing> s_Held;
};

// The script side of an operation: its completion event counts the calls.
class OperationScript : public ScriptRuntime::Object
{
public:
    void InvokeCompletionEvent() { ++s_Completions; }
    static inline int s_Completions = 0;
};
}

using namespace EngineHookScripts;

NUVRO_SCRIPT_CLASS(EngineThing, ScriptRuntime::Object, "EngineHooks.Tests.dll", "Tests", "EngineThing")
{
    // Without this kind the walk would pass over EngineThing objects and never report their native
    // pointers.
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
    c.Field("m_CachedPtr", &EngineThing::m_CachedPtr);
}
NUVRO_SCRIPT_CLASS(OperationScript, ScriptRuntime::Object, "EngineHooks.Tests.dll", "Tests", "OperationScript")
{
    c.Method("InvokeCompletionEvent", &OperationScript::InvokeCompletionEvent);
}
NUVRO_SCRIPT_CLASS(ScriptState, EngineThing, "EngineHooks.Tests.dll", "Tests", "ScriptState")
{
    c.Field("m_Asset", &ScriptState::m_Asset);
    c.StaticField("s_Held", &ScriptState::s_Held);
}

namespace
{
class HookTestAsset : public EditorExtension
{
public:
    HookTestAsset(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// The script behaviour class as the collector knows it by name; its generic reference
// walk reaches one asset.
class HookTestScriptBehaviour : public Behaviour
{
public:
    HookTestScriptBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The only native reference of the behaviour. Whether the collection follows it depends on
    // whether the script hooks are installed, which one test checks both ways.
    void RemapReferences(RemapTransfer& transfer) override { transfer.TransferPPtr(reference, "m_Reference", 0); }
    int32_t reference = 0;
};

// Method and text are copied, so they can be compared after the message has been processed. The
// target is kept only to compare its address.
struct SentMessage
{
    GameObject* target;
    std::string method;
    std::string text;
};
std::vector<SentMessage> s_Sent;

// Records each call, but claims a receiver only for "OnOpenWithUrl". Any other method name
// therefore takes the path of a message nobody received.
bool RecordingSender(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    s_Sent.push_back({&gameObject, methodName, ScriptStrings::ToCoreString(argument).c_str()});
    return std::string(methodName) == "OnOpenWithUrl";
}

// Never called; the registry test needs just its address.
void NativeJob() {}

class ScriptingEngineHooksTest : public GameObjectHierarchyTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&HookTestAsset::s_Type, EditorExtension::GetTypeStatic(), "HookTestAsset", "", "Core", 90201, sizeof(HookTestAsset),
                             &ProduceObjectOfType<HookTestAsset>});
        // Registered under the name "NovaBehaviour" rather than its C++ name, because the
        // collector recognises script behaviours by that name.
        RegisterObjectClass({&HookTestScriptBehaviour::s_Type, Behaviour::GetTypeStatic(), "NovaBehaviour", "", "Core", 114,
                             sizeof(HookTestScriptBehaviour), &ProduceObjectOfType<HookTestScriptBehaviour>});
    }
    // The hooks are installed before the domain starts, so they are in place for everything the
    // runtime does from then on.
    void SetUp() override
    {
        GameObjectHierarchyTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("EngineHooks Tests");
        s_Sent.clear();
    }
    void TearDown() override
    {
        // Dropped while the runtime still runs; after the shutdown the static would refer to a
        // script object that is gone.
        ScriptState::s_Held = nullptr;
        ClearNativeMessageQueue();
        Scripting::SetScriptingMessageSender(nullptr);
        // The base fixture is torn down before the runtime stops, and the hooks go last, so they
        // still cover the shutdown.
        GameObjectHierarchyTest::TearDown();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }

    // Sets the object persistent so that it counts as an asset for the collection. Nothing refers
    // to it until the test adds a reference.
    static HookTestAsset* MakeAsset()
    {
        HookTestAsset* asset = NewObject<HookTestAsset>();
        asset->SetPersistent(true);
        return asset;
    }
    // Links in one direction only: the wrapper knows the native object, but the native object does
    // not know the wrapper. A test that needs the way back also calls SetScriptWrapper.
    static ScriptingObjectPtr WrapperOf(::Object* native, const char* className = "EngineThing")
    {
        ScriptingObjectPtr wrapper = Scripting::NewObject(Scripting::ClassFromName(ScriptRuntime::FindImage("EngineHooks.Tests.dll"), "Tests", className));
        Scripting::SetCachedPtr(wrapper, native);
        return wrapper;
    }
    // Looks the object up by ID, so the question can be asked about a destroyed object without
    // touching its memory.
    static bool Alive(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
};
} // namespace

TEST_F(ScriptingEngineHooksTest, AnAssetReferencedOnlyFromAScriptStaticSurvivesUntilTheFieldLetsGo)
{
    HookTestAsset* held = MakeAsset();
    HookTestAsset* orphan = MakeAsset();
    ScriptState::s_Held = static_cast<EngineThing*>(WrapperOf(held));
    // This wrapper holds the orphan's address, but no static and no other object refers to the
    // wrapper, so the walk never reports it.
    WrapperOf(orphan);
    // The IDs are read up front because the collection may destroy the objects behind these
    // pointers.
    const int32_t heldID = held->GetInstanceID();
    const int32_t orphanID = orphan->GetInstanceID();

    LogCapture capture;
    EXPECT_EQ(1, CollectUnusedAssets(true, false));
    EXPECT_TRUE(Alive(heldID));
    EXPECT_FALSE(Alive(orphanID));

    // The wrapper outlives its engine object and still holds the old address.
    HookTestAsset* other = MakeAsset();
    const int32_t otherID = other->GetInstanceID();
    // The other asset was created while this one was alive, so it cannot sit at the same address.
    // A mark through the stale pointer therefore could not save it by accident.
    Object::DestroyPersistentAware(held);
    // Puts the old address into the wrapper explicitly, so the walk is certain to report a pointer
    // with no live object behind it.
    Scripting::SetCachedPtr(ScriptState::s_Held.Get(), held);
    EXPECT_EQ(1, CollectUnusedAssets(true, false)) << "a stale address marks nothing";
    EXPECT_FALSE(Alive(otherID));
}

TEST_F(ScriptingEngineHooksTest, DestroyingAnObjectClearsTheNativePointerOfItsWrapper)
{
    HookTestAsset* asset = MakeAsset();
    ScriptingObjectPtr wrapper = WrapperOf(asset);
    // This link back to the wrapper is what lets the destruction find the wrapper and clear its
    // pointer.
    asset->SetScriptWrapper(wrapper);
    // Keeps the wrapper reachable, so it can still be read after the asset is gone.
    ScriptState::s_Held = static_cast<EngineThing*>(wrapper);

    Object::DestroyPersistentAware(asset);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtr(ScriptState::s_Held.Get()));
}

// Two assets hang on one behaviour, one through a script field and one through a native reference.
// With the hooks installed only the script path counts; without them only the native path does.
TEST_F(ScriptingEngineHooksTest, AScriptBehaviourReachesWhatItsScriptObjectReachesAndNothingElse)
{
    HookTestAsset* fromScriptField = MakeAsset();
    HookTestAsset* fromNativeField = MakeAsset();
    GameObject* gameObject = Make("Scripted");
    HookTestScriptBehaviour* behaviour = NewObject<HookTestScriptBehaviour>();
    behaviour->reference = fromNativeField->GetInstanceID();
    gameObject->AppendComponent(behaviour);
    ScriptingObjectPtr state = WrapperOf(behaviour, "ScriptState");
    static_cast<ScriptState*>(state)->m_Asset = static_cast<EngineThing*>(WrapperOf(fromScriptField));
    behaviour->SetScriptWrapper(state);
    const int32_t scriptFieldID = fromScriptField->GetInstanceID();
    const int32_t nativeFieldID = fromNativeField->GetInstanceID();

    LogCapture capture;
    // The one object collected is the asset behind the native reference, since the behaviour has a
    // script object to walk from.
    EXPECT_EQ(1, CollectUnusedAssets(true, false));
    EXPECT_TRUE(Alive(scriptFieldID));
    EXPECT_FALSE(Alive(nativeFieldID));
    EXPECT_TRUE(Alive(behaviour->GetInstanceID()));

    // Without the script runtime the behaviour's own reference walk is followed instead.
    Scripting::RemoveEngineHooks();
    HookTestAsset* again = MakeAsset();
    behaviour->reference = again->GetInstanceID();
    // Now the new asset is held through the native reference, and the asset behind the script
    // field is the one collected.
    EXPECT_EQ(1, CollectUnusedAssets(true, false));
    EXPECT_TRUE(Alive(again->GetInstanceID()));
    EXPECT_FALSE(Alive(scriptFieldID));
    // Restores the state SetUp left, which TearDown expects.
    Scripting::InstallEngineHooks();
}

TEST_F(ScriptingEngineHooksTest, MessageValuesBecomeBoxedValuesStringsAndObjectArrays)
{
    MessageValue integer;
    integer.type = MessageValue::kInteger;
    integer.integer = -7;
    MessageValue real;
    real.type = MessageValue::kFloat;
    real.floatValue = 2.5f;
    MessageValue text;
    text.type = MessageValue::kText;
    // The last character takes two bytes in UTF-8, so a conversion that treated each byte as a
    // character would show up in the comparison.
    text.text = "caf\xc3\xa9";
    MessageValue empty;
    empty.type = MessageValue::kText;
    MessageValue unknown;
    // A kind for which the converter has no case, so it must end as null.
    unknown.type = 6;
    MessageValue array;
    array.type = MessageValue::kArray;
    array.array = {integer, text, unknown};

    ScriptingObjectPtr boxed = Scripting::ConvertMessageValue(integer);
    ASSERT_NE(nullptr, boxed);
    EXPECT_STREQ("Int32", Scripting::GetClassName(Scripting::GetObjectClass(boxed)));
    EXPECT_EQ(-7, *static_cast<int32_t*>(Scripting::UnboxObject(boxed)));
    ScriptingObjectPtr single = Scripting::ConvertMessageValue(real);
    ASSERT_NE(nullptr, single);
    EXPECT_STREQ("Single", Scripting::GetClassName(Scripting::GetObjectClass(single)));
    EXPECT_EQ(2.5f, *static_cast<float*>(Scripting::UnboxObject(single)));
    EXPECT_EQ("caf\xc3\xa9", std::string(ScriptStrings::ToCoreString(Scripting::ConvertMessageValue(text)).c_str()));
    ScriptingObjectPtr emptyString = Scripting::ConvertMessageValue(empty);
    ASSERT_NE(nullptr, emptyString);
    // Empty text becomes an empty string and not null, so a script can tell it from a missing
    // argument.
    EXPECT_EQ(0, Scripting::GetStringLength(emptyString));
    EXPECT_EQ(nullptr, Scripting::ConvertMessageValue(unknown));
    EXPECT_EQ(nullptr, Scripting::ConvertMessageValue(MessageValue()));

    ScriptingArrayPtr converted = Scripting::ConvertMessageValue(array);
    ASSERT_EQ(3, Scripting::GetArrayLength(converted));
    EXPECT_EQ(-7, *static_cast<int32_t*>(Scripting::UnboxObject(Scripting::GetArrayElementPointer(converted, 0))));
    EXPECT_EQ("caf\xc3\xa9", std::string(ScriptStrings::ToCoreString(Scripting::GetArrayElementPointer(converted, 1)).c_str()));
    // The unknown element leaves null in its own slot, and the array still has three elements.
    EXPECT_EQ(nullptr, Scripting::GetArrayElementPointer(converted, 2));
}

TEST_F(ScriptingEngineHooksTest, NestingBeyondTenLevelsBecomesNull)
{
    struct Case
    {
        int levels;  // arrays around the integer
        bool integerArrives;
    };
    // Both sides of the limit: with nine arrays the integer is at depth 10 and is kept, with ten
    // it is at depth 11 and is dropped.
    const Case cases[] = {{9, true}, {10, false}};
    for (const Case& c : cases)
    {
        MessageValue value;
        value.type = MessageValue::kInteger;
        value.integer = 1;
        // Each pass puts the value so far into a new array of one element, so the integer ends up
        // under as many arrays as the case asks for.
        for (int i = 0; i < c.levels; ++i)
        {
            MessageValue outer;
            outer.type = MessageValue::kArray;
            outer.array.push_back(value);
            value = outer;
        }
        ScriptingObjectPtr current = Scripting::ConvertMessageValue(value);
        // Goes down one array per pass. Even with ten levels every array is there, as the
        // innermost is at depth 10; only its element is null.
        for (int i = 0; i < c.levels; ++i)
        {
            ASSERT_EQ(1, Scripting::GetArrayLength(current)) << c.levels << " levels, depth " << i;
            current = Scripting::GetArrayElementPointer(current, 0);
        }
        EXPECT_EQ(c.integerArrives, current != nullptr) << c.levels;
    }
}

TEST_F(ScriptingEngineHooksTest, NativeMessagesReachTheScriptSenderAsStrings)
{
    GameObject* handler = Make("!URLSchemeHandler");
    Scripting::SetScriptingMessageSender(&RecordingSender);
    // Sending only queues the message. The sender is called from ProcessNativeMessages, which is
    // why the checks come after it.
    NuvroSendMessage("!URLSchemeHandler", "OnOpenWithUrl", "app://battle?id=3");
    NuvroSendMessage("!URLSchemeHandler", "Unknown", "x");
    LogCapture capture;
    ProcessNativeMessages();
    // The refused message is recorded as well: it reached the sender, and the false result led to
    // the log line below.
    ASSERT_EQ(2u, s_Sent.size());
    EXPECT_EQ(handler, s_Sent[0].target);
    EXPECT_EQ("OnOpenWithUrl", s_Sent[0].method);
    EXPECT_EQ("app://battle?id=3", s_Sent[0].text);
    EXPECT_EQ("SendMessage: object !URLSchemeHandler does not have receiver for function Unknown!\n", capture.ConsoleText());

    // Without a script host nothing receives.
    Scripting::SetScriptingMessageSender(nullptr);
    // The same method that was received before now gives the "does not have receiver" line, so a
    // missing sender looks like a missing method.
    NuvroSendMessage("!URLSchemeHandler", "OnOpenWithUrl", "y");
    LogCapture second;
    ProcessNativeMessages();
    EXPECT_EQ("SendMessage: object !URLSchemeHandler does not have receiver for function OnOpenWithUrl!\n", second.ConsoleText());
}

TEST_F(ScriptingEngineHooksTest, InternalCallsAreFiledWithTheJobCompilerRegistry)
{
    ScriptRuntime::AddInternalCall("Tests.Jobs::NativeJob", &NativeJob);
    EXPECT_EQ(reinterpret_cast<void*>(&NativeJob), LookupVelkorNativeFunction("Tests.Jobs::NativeJob"));
}

namespace
{
class HookTestOperation : public AsyncOperation
{
public:
    explicit HookTestOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
};
} // namespace

// The script host's completion raises the wrapper's event once, however often the
// operation is completed; without the host the wrapper is let go and no script runs.
TEST_F(ScriptingEngineHooksTest, AnOperationCompletesItsScriptWrapperOnceThroughTheScriptHost)
{
    const ScriptingClassPtr operationClass = Scripting::ClassFromName(ScriptRuntime::FindImage("EngineHooks.Tests.dll"), "Tests", "OperationScript");
    OperationScript::s_Completions = 0;
    HookTestOperation* operation = NewAsyncOperation<HookTestOperation>(kMemBaseObject);
    operation->BindScriptWrapper(Scripting::NewObject(operationClass));
    operation->InvokeCompletionEvent();
    operation->InvokeCompletionEvent();
    // Two completions, one event: the second call finds nothing left to raise.
    EXPECT_EQ(1, OperationScript::s_Completions);
    operation->Release();

    Scripting::RemoveEngineHooks();
    HookTestOperation* unhosted = NewAsyncOperation<HookTestOperation>(kMemBaseObject);
    unhosted->BindScriptWrapper(Scripting::NewObject(operationClass));
    unhosted->InvokeCompletionEvent();
    // Still 1 from the first half, so the completion without hooks ran no script.
    EXPECT_EQ(1, OperationScript::s_Completions);
    unhosted->Release();
    Scripting::InstallEngineHooks();
}

TEST_F(ScriptingEngineHooksTest, AnObjectOutlivingTheRuntimeForgetsItsWrapperBeforeTheWrapperIsFreed)
{
    HookTestAsset* asset = MakeAsset();
    asset->SetScriptWrapper(WrapperOf(asset));
    // Makes sure the link exists first; otherwise the check after the shutdown would pass without
    // proving anything.
    ASSERT_TRUE(asset->GetScriptObjectHandle().HasTarget());

    ScriptRuntime::Shutdown();
    EXPECT_FALSE(asset->GetScriptObjectHandle().HasTarget());
    // Destroying it now writes into no freed wrapper (the sanitizer build checks it).
    Object::DestroyPersistentAware(asset);
    // Starts a domain again, so that TearDown finds a running runtime to shut down.
    ScriptRuntime::InitializeDomain("EngineHooks Tests");
}
