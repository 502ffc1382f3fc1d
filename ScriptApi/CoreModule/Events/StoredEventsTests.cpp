// Events read from stored data by the engine's script-field serialization: a listener
// stored in the older layout, under the former names of the group, the listener's fields
// and its argument set, is read into the current classes and runs when the event is
// invoked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace StoredEventTests
{
using ScriptRuntime::Ref;
template<typename T>
using StoredList = System::Collections::Generic::List<T>;

// The receiver's methods append here, so the order of the entries is the order of the calls. It is
// shared by every test in the process, which is why the fixture clears it both before and after
// each one.
std::vector<std::string> s_StoredEventHeard;

// One method for each argument form the test stores: an int, a string and none. Each writes its
// own name with the value it got, so a listener run with the wrong mode shows up in the text.
class HitReceiver : public NuvroEngine::NovaBehaviour
{
public:
    void Hit(int32_t value) { s_StoredEventHeard.push_back("Hit " + std::to_string(value)); }
    void Named(Ref<System::String> text) { s_StoredEventHeard.push_back("Named " + text->ToUtf8()); }
    void Ping() { s_StoredEventHeard.push_back("Ping"); }
};

// The older layout of the event classes, field for field under the former names.
class OldArguments : public ScriptRuntime::Object
{
public:
    // The current ListenerArguments holds these values as m_ObjectValue, m_ObjectTypeName,
    // m_IntValue, m_FloatValue and m_StringValue. Only m_BoolValue has the same name in both
    // layouts.
    Ref<NuvroEngine::Object> objectArgument;
    Ref<System::String> objectArgumentAssemblyTypeName;
    int32_t intArgument;
    float floatArgument;
    Ref<System::String> stringArgument;
    bool m_BoolValue;
};
class OldListener : public ScriptRuntime::Object
{
public:
    // Read into PersistentListener these become m_TargetObject, m_MethodName, m_ArgumentMode,
    // m_ArgumentValues and m_State. Mode and enabled are plain int32_t here, the underlying type
    // of the two enums that now hold them.
    Ref<NuvroEngine::Object> instance;
    Ref<System::String> methodName;
    int32_t mode;
    Ref<OldArguments> arguments;
    int32_t enabled;
};
class OldGroup : public ScriptRuntime::Object
{
public:
    // The current group calls this list m_Entries.
    Ref<StoredList<Ref<OldListener>>> m_Listeners;
};
class OldEvent : public ScriptRuntime::Object
{
public:
    Ref<OldGroup> m_PersistentListeners;
};
class OldHolder : public ScriptRuntime::Object
{
public:
    // The same field name as in CurrentHolder, so the outermost step of the read needs no
    // renaming; the former names begin below it.
    Ref<OldEvent> m_OnHit;
};
class CurrentHolder : public ScriptRuntime::Object
{
public:
    Ref<NuvroEngine::Events::NuvroEvent<>> m_OnHit;
};
} // namespace StoredEventTests

using namespace StoredEventTests;

#define NUVRO_STORED_EVENT_CLASS(Type, Parent, name) NUVRO_SCRIPT_CLASS(Type, Parent, "ScriptLoop.Tests.dll", "StoredEvents", name)

NUVRO_STORED_EVENT_CLASS(HitReceiver, NuvroEngine::NovaBehaviour, "HitReceiver")
{
    // A stored listener finds its method by name, so these strings must match the ones the test
    // puts into methodName.
    c.Method("Hit", &HitReceiver::Hit);
    c.Method("Named", &HitReceiver::Named);
    c.Method("Ping", &HitReceiver::Ping);
}
NUVRO_STORED_EVENT_CLASS(OldArguments, ScriptRuntime::Object, "OldArguments")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The registered strings spell out the former names. Bringing them in line with the current
    // classes would leave the test passing without covering the older layout.
    c.Field("objectArgument", &OldArguments::objectArgument);
    c.Field("objectArgumentAssemblyTypeName", &OldArguments::objectArgumentAssemblyTypeName);
    c.Field("intArgument", &OldArguments::intArgument);
    c.Field("floatArgument", &OldArguments::floatArgument);
    c.Field("stringArgument", &OldArguments::stringArgument);
    c.Field("m_BoolValue", &OldArguments::m_BoolValue);
}
NUVRO_STORED_EVENT_CLASS(OldListener, ScriptRuntime::Object, "OldListener")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("instance", &OldListener::instance);
    c.Field("methodName", &OldListener::methodName);
    c.Field("mode", &OldListener::mode);
    c.Field("arguments", &OldListener::arguments);
    c.Field("enabled", &OldListener::enabled);
}
NUVRO_STORED_EVENT_CLASS(OldGroup, ScriptRuntime::Object, "OldGroup")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Listeners", &OldGroup::m_Listeners);
}
NUVRO_STORED_EVENT_CLASS(OldEvent, ScriptRuntime::Object, "OldEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_PersistentListeners", &OldEvent::m_PersistentListeners);
}
NUVRO_STORED_EVENT_CLASS(OldHolder, ScriptRuntime::Object, "OldHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_OnHit", &OldHolder::m_OnHit);
}
NUVRO_STORED_EVENT_CLASS(CurrentHolder, ScriptRuntime::Object, "CurrentHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_OnHit", &CurrentHolder::m_OnHit);
}

namespace
{
class StoredEventTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Registered before a test body runs, since Store and Read both go through
        // TransferScriptInstance.
        RegisterScriptTransferHandlers();
        s_StoredEventHeard.clear();
    }
    void TearDown() override
    {
        s_StoredEventHeard.clear();
        ScriptLoopTest::TearDown();
    }

    // The layout and the values of one stored object. They belong together: the bytes carry no
    // names, so Read needs the tree made from the same class to make sense of them.
    struct Stored
    {
        TypeTree tree;
        dynamic_array<uint8_t> bytes{kMemTempAlloc};
    };
    // Walks the same instance twice, first to describe its fields in the tree, then to write their
    // values. Both passes use the class of T, so the tree fits the bytes that follow. The bytes
    // are copied out because the writer ends with this function.
    template<typename T>
    static void Store(Stored& stored, const Ref<T>& instance)
    {
        TypeTreeTransfer describe(stored.tree, 0);
        describe.BeginField("Base", "Holder", nullptr, 0);
        TransferScriptInstance(kScriptTransferTypeTree, &describe, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        describe.EndField();
        StreamWriteTransfer writer;
        TransferScriptInstance(kScriptTransferStreamWrite, &writer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        stored.bytes.assign(writer.GetData().begin(), writer.GetData().end());
    }
    // Fills an instance the caller has already made, matching the stored tree against the class of
    // T, which may differ from the class that was stored. False means only that the reader ran
    // past the bytes; a field that found no match is not reported, so callers check the values
    // too.
    template<typename T>
    static bool Read(const Stored& stored, const Ref<T>& instance)
    {
        MemoryCacheReader provider(stored.bytes);
        CheckedReadTransfer transfer;
        // Within one process: references are stored as the objects' instance IDs.
        transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
        transfer.BeginField("Base", "Holder", nullptr, false);
        TransferScriptInstance(kScriptTransferCheckedRead, &transfer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        transfer.EndField();
        // Taken before End() finishes with the reader.
        const bool failed = transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return !failed;
    }
    // Each listener carries both 42 and "stored text", whatever its mode, so the mode alone
    // decides what the method receives: 3 passes the int, 5 the string and 0 the event's own
    // arguments. An enabled value of 2 is ListenerState::On.
    static Ref<OldListener> OldStoredListener(Ref<NuvroEngine::Object> target, const char* method, int32_t mode)
    {
        Ref<OldListener> listener = ScriptRuntime::New<OldListener>();
        listener->instance = std::move(target);
        listener->methodName = System::String::New(method);
        listener->mode = mode;
        listener->enabled = 2;
        listener->arguments = ScriptRuntime::New<OldArguments>();
        listener->arguments->intArgument = 42;
        listener->arguments->stringArgument = System::String::New("stored text");
        return listener;
    }
};

TEST_F(StoredEventTest, ListenersStoredUnderTheFormerNamesAreReadAndRun)
{
    NovaBehaviour* behaviour = AddScript<HitReceiver>("receiver");
    // The listener must point at the script object, not at the native behaviour that AddScript
    // returns.
    Ref<NuvroEngine::Object> receiver(static_cast<NuvroEngine::Object*>(behaviour->GetInstance()));

    Ref<OldHolder> old = ScriptRuntime::New<OldHolder>();
    old->m_OnHit = ScriptRuntime::New<OldEvent>();
    old->m_OnHit->m_PersistentListeners = ScriptRuntime::New<OldGroup>();
    old->m_OnHit->m_PersistentListeners->m_Listeners = ScriptRuntime::New<StoredList<Ref<OldListener>>>();
    old->m_OnHit->m_PersistentListeners->m_Listeners->Add(OldStoredListener(receiver, "Hit", 3));
    old->m_OnHit->m_PersistentListeners->m_Listeners->Add(OldStoredListener(receiver, "Named", 5));
    // Mode 0 passes the event's own arguments; NuvroEvent<> has none, so Ping takes none either.
    old->m_OnHit->m_PersistentListeners->m_Listeners->Add(OldStoredListener(receiver, "Ping", 0));
    Ref<OldListener> off = OldStoredListener(receiver, "Hit", 3);
    // Same method and value as the first listener, so if it ran by mistake a second "Hit 42" would
    // follow "Ping".
    off->enabled = 0;
    old->m_OnHit->m_PersistentListeners->m_Listeners->Add(off);
    Stored stored;
    Store(stored, old);

    Ref<CurrentHolder> current = ScriptRuntime::New<CurrentHolder>();
    ASSERT_TRUE(Read(stored, current));
    ASSERT_NE(nullptr, current->m_OnHit.Get());
    // The listener that is off is still read and kept, hence 4 entries but three calls. It drops
    // out later, when BuildCall gives null for it.
    EXPECT_EQ(4, current->m_OnHit->PersistentListeners().m_Entries->Count());
    current->m_OnHit->Invoke();
    EXPECT_EQ((std::vector<std::string>{"Hit 42", "Named stored text", "Ping"}), s_StoredEventHeard)
        << "the stored int and string, then the event's own form; the listener that is off is not called";

    // Written again, the current names read back the same.
    Stored again;
    // Stored from CurrentHolder this time, so the tree holds the current names and the second read
    // takes no renaming.
    Store(again, current);
    Ref<CurrentHolder> reread = ScriptRuntime::New<CurrentHolder>();
    ASSERT_TRUE(Read(again, reread));
    // Without this the three entries of the first invocation would stay in front and the
    // comparison would see six.
    s_StoredEventHeard.clear();
    reread->m_OnHit->Invoke();
    EXPECT_EQ((std::vector<std::string>{"Hit 42", "Named stored text", "Ping"}), s_StoredEventHeard);
}
} // namespace
