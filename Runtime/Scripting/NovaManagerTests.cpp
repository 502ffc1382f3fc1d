/*
 * Exercises the script manager through its observable effects: the order of its domain start and
 * release, the mapping between native types and script classes, and its stream and type-tree
 * forms. Small script and native classes are registered under chosen names, and their static
 * methods and the callbacks append text to one shared step list, which tests compare with the
 * expected sequence. The fixture prepares and restores the global hooks around each of its tests,
 * and a manager's start runs inside LoadedManager, so hooks must be set before that call. The
 * proxy registry and the internal calls are covered at the end without the fixture.
 */
#include "Runtime/Scripting/NovaManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingProxyRegistry.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

using ScriptRuntime::Ref;

namespace NovaManagerTestClasses
{
// Script methods and plain callbacks write to the same list, so the order between the different
// kinds of step can be compared, not only the order within one kind.
std::vector<std::string> s_Steps;

// Root of the script classes that count as engine objects here. HostThing derives from it and
// HostUnrelated does not, which is the difference the type mapping turns on.
class EngineObject : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
// Registered below under the script name NativeHostThing, the name the native type of the same
// role is registered with. The C++ name plays no part in the match, so the two strings must stay
// equal.
class HostThing : public EngineObject
{
};
// No native type is registered under this name, so a lookup from class to native type has only its
// base to offer, and must not offer it.
class HostThingScriptChild : public HostThing
{
};
// Shares its script name with the native type NativeHostUnrelated but derives directly from
// ScriptRuntime::Object. Giving it EngineObject as a base would remove the case it stands for.
class HostUnrelated : public ScriptRuntime::Object
{
};
class SynchronizationContext : public ScriptRuntime::Object
{
public:
    static void InitializeSynchronizationContext() { s_Steps.push_back("synchronization context"); }
};
class ExceptionHandler : public ScriptRuntime::Object
{
public:
    static void RegisterUECatcher() { s_Steps.push_back("exception catcher"); }
};
class ProjectFolder : public ScriptRuntime::Object
{
public:
    // The argument becomes part of the step, so a comparison also covers the exact folder text,
    // including a trailing slash.
    static void SetProjectFolder(Ref<System::String> folder) { s_Steps.push_back("project folder " + folder->ToUtf8()); }
};

// Native types the tests register.
class NativeHostThing : public EditorExtension
{
public:
    NativeHostThing(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    // Each native class declares its own record. Without one, a derived class would name its
    // base's record, and both would be registered and looked up as the same type.
    static inline TypeRecord s_Type;
};
// Has no script class of its own name, so its mapping has to climb one level, to NativeHostThing.
class NativeHostThingChild : public NativeHostThing
{
public:
    using NativeHostThing::NativeHostThing;
    static inline TypeRecord s_Type;
};
// Neither its name nor a base below Object has a script class among those registered here, so its
// mapping climbs all the way to Object's class.
class NativeLonely : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    static inline TypeRecord s_Type;
};
class NativeHostUnrelated : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    static inline TypeRecord s_Type;
};
}

using namespace NovaManagerTestClasses;

NUVRO_SCRIPT_CLASS(EngineObject, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(HostThing, EngineObject, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NativeHostThing") {}
NUVRO_SCRIPT_CLASS(HostThingScriptChild, HostThing, "NuvroEngine.CoreModule.dll", "NuvroEngine", "HostThingScriptChild") {}
NUVRO_SCRIPT_CLASS(HostUnrelated, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Audio", "NativeHostUnrelated") {}
NUVRO_SCRIPT_CLASS(SynchronizationContext, ScriptRuntime::Object, "Manager.Tests.dll", "Tests", "SynchronizationContext")
{
    // TestEntries finds the method by this string, so the two spellings must agree.
    c.Method("InitializeSynchronizationContext", &SynchronizationContext::InitializeSynchronizationContext);
}
// Unlike the other two start methods, this one is not handed over in TestEntries, yet its step is
// still expected between the synchronization context and the class caches.
NUVRO_SCRIPT_CLASS(ExceptionHandler, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "UnhandledExceptionHandler")
{
    c.Method("RegisterUECatcher", &ExceptionHandler::RegisterUECatcher);
}
NUVRO_SCRIPT_CLASS(ProjectFolder, ScriptRuntime::Object, "Manager.Tests.dll", "Tests", "ProjectFolder")
{
    c.Method("SetProjectFolder", &ProjectFolder::SetProjectFolder);
}

namespace
{
// Looks the methods up anew at each call, when the script classes are already registered. The
// lookup ignores parameters, which lets the same helper find SetProjectFolder with its one string
// and InitializeSynchronizationContext with none.
CoreModuleHostEntries TestEntries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<EngineObject>();
    entries.initializeSynchronizationContext =
        Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<SynchronizationContext>(), "InitializeSynchronizationContext");
    entries.setProjectFolder = Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<ProjectFolder>(), "SetProjectFolder");
    return entries;
}

void BuildCache()
{
    s_Steps.push_back("class caches");
}
void ReleaseCache()
{
    s_Steps.push_back("class caches released");
}
void ProxyInit(void*)
{
    s_Steps.push_back("proxies");
}
void ProxyCleanup(void*)
{
    s_Steps.push_back("proxies released");
}
void DomainLoaded()
{
    s_Steps.push_back("domain loaded");
}
void RegisterTestTransferHandlers()
{
    s_Steps.push_back("transfer handlers");
}
void TransferHandlersRegistered()
{
    s_Steps.push_back("module transfer kinds");
}

class NovaManagerTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The list outlives a test, and several tests compare it whole or count in it, so steps
        // left by an earlier one would make them fail.
        s_Steps.clear();
        ScriptHostTest::SetUp();
        SetCoreModuleHostEntriesGetter(&TestEntries);
        // The registrar is a single global slot. It is kept for TearDown and emptied, so that
        // transfer handlers appear as a step only where a test sets its own registrar.
        m_SavedTransferRegistrar = GetScriptTransferHandlersRegistrar();
        SetScriptTransferHandlersRegistrar(nullptr);
    }
    void TearDown() override
    {
        // The manager goes first, while the cache and proxy callbacks are still registered,
        // because its destruction runs their release functions. Tests that already destroyed it
        // come through here too.
        DestroyManager();
        // This and the next three calls run after every test of the fixture, including those that
        // registered nothing, so unregistering an absent entry has to be harmless.
        UnregisterScriptingClassCacheCallbacks(&BuildCache, &ReleaseCache);
        ScriptingProxyRegistry::Unregister(GetScriptingProxyRegistry(), "::Scripting::Tests::StepProxy");
        GetGlobalCallbacks().didLoadScripts.Unregister(&DomainLoaded);
        GetScriptTransferHandlersRegisteredCallbacks().Unregister(&TransferHandlersRegistered);
        SetScriptTransferHandlersRegistrar(m_SavedTransferRegistrar);
        // The current directory is global state that two of the tests change.
        ResetCurrentDirectory();
        ScriptHostTest::TearDown();
    }
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        // A base is registered before the types that name its record as their parent, so
        // NativeHostThing has to precede NativeHostThingChild. The four IDs, 90001 to 90004, must
        // stay distinct.
        RegisterObjectClass({&NativeHostThing::s_Type, EditorExtension::GetTypeStatic(), "NativeHostThing", "", "Core", 90001, sizeof(NativeHostThing),
                             nullptr});
        RegisterObjectClass({&NativeHostThingChild::s_Type, &NativeHostThing::s_Type, "NativeHostThingChild", "", "Core", 90002,
                             sizeof(NativeHostThingChild), nullptr});
        RegisterObjectClass({&NativeLonely::s_Type, EditorExtension::GetTypeStatic(), "NativeLonely", "", "Core", 90003, sizeof(NativeLonely), nullptr});
        RegisterObjectClass({&NativeHostUnrelated::s_Type, EditorExtension::GetTypeStatic(), "NativeHostUnrelated", "", "Core", 90004,
                             sizeof(NativeHostUnrelated), nullptr});
    }
    // Makes a manager whose assembly names cover the ones the script classes above are registered
    // in, then runs the domain start through OnLoaded. The names and the flags are parallel lists,
    // so an added name needs a flag at the same position.
    NovaManager& LoadedManager()
    {
        NovaManager& manager = MakeManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "Manager.Tests.dll"}, {0, 2, 0});
        manager.OnLoaded(kDefaultAwakeFromLoad);
        return manager;
    }

    ScriptTransferHandlersRegistrar m_SavedTransferRegistrar = nullptr;
};

TEST_F(NovaManagerTest, IsTheGlobalManagerOfSlotFiveWithItsOwnType)
{
    EXPECT_EQ(nullptr, GetNovaManagerPtr());
    NovaManager& manager = MakeManager({});
    EXPECT_EQ(&manager, GetNovaManagerPtr());
    EXPECT_EQ(&manager, GetScriptingManager());
    EXPECT_EQ(116, NovaManager::GetTypeStatic()->persistentTypeID);
    EXPECT_STREQ("NovaManager", manager.GetTypeInfo()->className);
    EXPECT_TRUE(manager.Is<GlobalGameManager>());
    EXPECT_FALSE(manager.GetReservedQuery());
    DestroyManager();
    EXPECT_EQ(nullptr, GetNovaManagerPtr());
}

TEST_F(NovaManagerTest, TheDomainStartRunsItsStepsInOrder)
{
    RegisterScriptingClassCacheCallbacks(&BuildCache, &ReleaseCache);
    ScriptingProxyRegistry::Register(GetScriptingProxyRegistry(), "::Scripting::Tests::StepProxy", &ProxyInit, &ProxyCleanup);
    GetGlobalCallbacks().didLoadScripts.Register(&DomainLoaded);
    GetScriptTransferHandlersRegisteredCallbacks().Register(&TransferHandlersRegistered);
    // Like the registrations above, this has to come before LoadedManager, since the start runs
    // inside that call and a later hook would miss its step.
    SetScriptTransferHandlersRegistrar(&RegisterTestTransferHandlers);
    // Given without a trailing slash; the expected step has one, so the start adds it.
    SetCurrentDirectory("/projects/game");

    NovaManager& manager = LoadedManager();
    const std::vector<std::string> expected = {"synchronization context", "exception catcher", "class caches", "proxies",
                                               "project folder /projects/game/", "transfer handlers", "module transfer kinds",
                                               "domain loaded"};
    EXPECT_EQ(expected, s_Steps);
    EXPECT_EQ(Scripting::GetClassImage(ScriptRuntime::ClassOf<EngineObject>()), manager.GetCoreScriptingClasses().engineCoreModuleImage);
    EXPECT_NE(nullptr, manager.GetCoreScriptingClasses().string);
    // Compares addresses: the free function answers the manager's own structure, not a copy of it.
    EXPECT_EQ(&manager.GetCoreScriptingClasses(), &GetCoreScriptingClasses());

    // Drops the start's steps so that the list afterwards holds only what the destruction does.
    s_Steps.clear();
    DestroyManager();
    const std::vector<std::string> released = {"proxies released", "class caches released"};
    EXPECT_EQ(released, s_Steps) << "proxies first, then the caches";
    // The free function still answers a structure once the manager is gone, with its classes null.
    EXPECT_EQ(nullptr, GetCoreScriptingClasses().string);
}

TEST_F(NovaManagerTest, CacheCallbacksAreListedOnce)
{
    // Other code may have registered pairs already, so the count is compared with its value before
    // rather than with a fixed number.
    const int before = GetScriptingClassCacheCallbackCount();
    RegisterScriptingClassCacheCallbacks(&BuildCache, &ReleaseCache);
    RegisterScriptingClassCacheCallbacks(&BuildCache, &ReleaseCache);
    EXPECT_EQ(before + 1, GetScriptingClassCacheCallbackCount());
    LoadedManager();
    // BuildCache adds one step per run, so a pair listed twice would give 2 here.
    EXPECT_EQ(1, std::count(s_Steps.begin(), s_Steps.end(), "class caches"));
}

TEST_F(NovaManagerTest, AnEmptyProjectFolderIsPassedWithoutASlash)
{
    SetCurrentDirectory("");
    LoadedManager();
    // The step text ends in a space followed by the empty folder. Adding the usual slash would
    // have turned no folder into the root directory, and the step into "project folder /".
    EXPECT_NE(s_Steps.end(), std::find(s_Steps.begin(), s_Steps.end(), "project folder "));
}

TEST_F(NovaManagerTest, NativeTypesMapToTheNearestScriptClass)
{
    NovaManager& manager = LoadedManager();
    ScriptingClassPtr engineObject = ScriptRuntime::ClassOf<EngineObject>();
    ScriptingClassPtr hostThing = ScriptRuntime::ClassOf<HostThing>();
    EXPECT_EQ(hostThing, manager.GetClassForNativeType(&NativeHostThing::s_Type));
    EXPECT_EQ(hostThing, manager.GetClassForNativeType(&NativeHostThingChild::s_Type)) << "the nearest base with a class";
    EXPECT_EQ(engineObject, manager.GetClassForNativeType(&NativeLonely::s_Type)) << "Object's own class at the end";
    EXPECT_EQ(engineObject, manager.GetClassForNativeType(Object::GetTypeStatic()));
    EXPECT_EQ(engineObject, manager.GetClassForNativeType(&NativeHostUnrelated::s_Type)) << "a class not derived from Object does not count";
    EXPECT_EQ(nullptr, manager.GetClassForNativeType(nullptr));

    EXPECT_EQ(&NativeHostThing::s_Type, manager.GetNativeTypeFromClass(hostThing));
    EXPECT_EQ(Object::GetTypeStatic(), manager.GetNativeTypeFromClass(engineObject));
    // This direction does not climb. HostThingScriptChild derives from HostThing, so a climbing
    // lookup would answer NativeHostThing instead of null.
    EXPECT_EQ(nullptr, manager.GetNativeTypeFromClass(ScriptRuntime::ClassOf<HostThingScriptChild>())) << "exact classes only";
    EXPECT_EQ(nullptr, manager.GetNativeTypeFromClass(nullptr));
    EXPECT_EQ(FindTypeByName("int"), manager.GetNativeTypeFromClass(manager.GetCoreScriptingClasses().int32));
    EXPECT_EQ(FindTypeByName("bool"), manager.GetNativeTypeFromClass(manager.GetCoreScriptingClasses().boolean));

    ScriptingObjectPtr object = manager.NewObjectOfClass(hostThing);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(hostThing, Scripting::GetObjectClass(object));
    EXPECT_EQ(nullptr, manager.NewObjectOfClass(nullptr));
}

TEST_F(NovaManagerTest, ExceptionsOfTheDomainStartAreLoggedAndTheStartGoesOn)
{
    // Replaces the getter set in SetUp. The synchronization entry now points to a method that
    // wants one string, and the start calls that entry without arguments, which raises the
    // exception.
    SetCoreModuleHostEntriesGetter([] {
        CoreModuleHostEntries entries = TestEntries();
        entries.initializeSynchronizationContext = Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<ProjectFolder>(), "SetProjectFolder");
        return entries;
    });
    LogCapture log;
    GetGlobalCallbacks().didLoadScripts.Register(&DomainLoaded);
    LoadedManager();
    EXPECT_EQ(1, log.CountOfType(kLogTypeException)) << "called without its argument";
    // This is the last step of the start, so finding it at the end shows that the steps after the
    // failed one still ran.
    EXPECT_EQ("domain loaded", s_Steps.back());
}

TEST_F(NovaManagerTest, TheStreamFormRoundTrips)
{
    NovaManager& source = MakeManager({"NuvroEngine.dll", "", "Folder/Game.dll"}, {0, 6, 2});
    StreamWriteTransfer writer;
    source.WriteToStream(writer);
    // Both non-empty names have 15 characters and are padded to 16 after a 4-byte length, while
    // the empty name is a length alone. That gives 4 + 4 + 20 + 4 + 20 + 4 + 12 = 68 bytes.
    const std::vector<unsigned char> bytes = writer.GetData();
    // Scripts (count 0), three names, three flag words.
    EXPECT_EQ(4u + 4 + (4 + 16) + 4 + (4 + 16) + 4 + 4 * 3, bytes.size());

    NovaManager& target = MakeManager({});
    StreamReadTransfer reader(bytes.data(), bytes.size());
    target.ReadFromStream(reader);
    ASSERT_EQ(3, target.GetAssemblyCount());
    EXPECT_STREQ("Folder/Game.dll", target.GetAssemblyNames()[2].c_str());
    EXPECT_STREQ("", target.GetAssemblyNames()[1].c_str());
    EXPECT_EQ(6, target.GetAssemblyTypes()[1]);

    LogCapture log;
    NovaManager& damaged = MakeManager({"Kept.dll"});
    // Keeps 62 of the 68 bytes. The names end at byte 52 and the flag words start at 56, so the
    // cut falls inside the second flag word. All the names are readable by then, and still the old
    // list has to stay: the lists are taken together or not at all.
    StreamReadTransfer truncated(bytes.data(), bytes.size() - 6);
    damaged.ReadFromStream(truncated);
    EXPECT_EQ(1, log.Count("truncated or corrupted"));
    ASSERT_EQ(1, damaged.GetAssemblyCount());
    EXPECT_STREQ("Kept.dll", damaged.GetAssemblyNames()[0].c_str());
}

TEST_F(NovaManagerTest, TheTypeTreeDescribesTheStreamFormAndReadsItBack)
{
    NovaManager& source = MakeManager({"NuvroEngine.dll", "Folder/Game.dll"}, {0, 6});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(source, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(source, tree, 0);
    std::vector<std::string> fields;
    // Walks only the direct children of the root, in tree order, so the comparison fixes the order
    // of the fields as well as their names and types.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.push_back(std::string(child.GetName()) + ":" + child.GetTypeName());
    EXPECT_EQ((std::vector<std::string>{"m_Scripts:set", "m_AssemblyNames:vector", "m_AssemblyTypes:vector"}), fields);
    // The element type is described by the tree even though the source was made from names and
    // flags alone, without scripts.
    EXPECT_STREQ("PPtr<NovaScript>", tree.Root().FindChildByPath("m_Scripts.Array.data").GetTypeName());
    EXPECT_STREQ("string", tree.Root().FindChildByPath("m_AssemblyNames.Array.data").GetTypeName());
    EXPECT_STREQ("int", tree.Root().FindChildByPath("m_AssemblyTypes.Array.data").GetTypeName());

    NovaManager& target = MakeManager({});
    ASSERT_TRUE(ReadObjectChecked(target, tree, bytes));
    // An assertion rather than an expectation, since the lines below index the list.
    ASSERT_EQ(2, target.GetAssemblyCount());
    EXPECT_STREQ("Folder/Game.dll", target.GetAssemblyNames()[1].c_str());
    EXPECT_EQ(6, target.GetAssemblyTypes()[1]);
}

TEST(ScriptingProxyRegistry, RunsInitsAndCleanupsInRegistrationOrderAndSeesLateEntries)
{
    // The callbacks are plain function pointers, so the lambdas cannot capture; statics are
    // reachable from them without it. Being static, both keep their contents between runs and are
    // cleared first.
    static std::vector<std::string> s_Order;
    static ScriptingProxyRegistry s_Registry;
    s_Order.clear();
    s_Registry.Clear();
    auto record = [](void* name) { s_Order.push_back(static_cast<const char*>(name)); };
    // Registers an entry while InitializeAll is walking the registry, so the walk has to cope with
    // a list that grows under it.
    auto enrolLate = [](void*) {
        s_Order.push_back("first");
        ScriptingProxyRegistry::Register(s_Registry, "late", [](void*) { s_Order.push_back("late"); }, nullptr);
    };
    ScriptingProxyRegistry::Register(s_Registry, "first", enrolLate, record, const_cast<char*>("first cleanup"));
    ScriptingProxyRegistry::Register(s_Registry, "empty", nullptr, nullptr);
    ScriptingProxyRegistry::Register(s_Registry, "second", record, record, const_cast<char*>("second"));
    // The pass runs first, which enrols late at the end, skips empty because its init is null,
    // then runs second and finally late.
    ScriptingProxyRegistry::InitializeAll(s_Registry);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "late"}), s_Order) << "the late entry runs in the same pass";
    s_Order.clear();
    // The late entry has no cleanup and the empty one neither, so only two names are recorded. The
    // data pointer given at registration is what each cleanup receives.
    ScriptingProxyRegistry::CleanupAll(s_Registry);
    EXPECT_EQ((std::vector<std::string>{"first cleanup", "second"}), s_Order) << "not reversed";
    s_Registry.Clear();
}

std::vector<std::string> s_Observed;
// This and the next variable start with values opposite to the expected ones, so a registrar that
// never ran is noticed too.
bool s_RuntimeUpWhileRegistering = true;
std::string s_FoldersWhileRegistering = "unset";
void FirstObserver(const char* name, const void*)
{
    s_Observed.push_back(std::string("first ") + name);
}
void SecondObserver(const char* name, const void*)
{
    s_Observed.push_back(std::string("second ") + name);
}
int32_t Answer()
{
    return 42;
}
// Returns a different value from Answer, so the two bodies differ and a linker that merges
// identical functions cannot give them one address. The replacement of a registration is told by
// address.
int32_t LaterAnswer()
{
    return 43;
}
void RegisterTestCalls()
{
    s_RuntimeUpWhileRegistering = ScriptRuntime::IsInitialized();
    // Joined into one string, which is empty only if all three settings are.
    s_FoldersWhileRegistering = std::string(ScriptRuntime::GetConfigurationFolder()) + ScriptRuntime::GetDataFolder() + ScriptRuntime::GetConfigurationName();
    const InternalCallEntry entries[] = {NUVRO_INTERNAL_CALL("Tests.Host::Answer", Answer)};
    RegisterInternalCalls(entries, 1);
}

TEST(ScriptingInternalCalls, ObserversHearRegistrationsInOrderFromWhenTheyAreAdded)
{
    s_Observed.clear();
    AddInternalCallObserver(&FirstObserver);
    RegisterInternalCall("Tests.Host::One", &Answer);
    AddInternalCallObserver(&SecondObserver);
    RegisterInternalCall("Tests.Host::Two", &Answer);
    RegisterInternalCall("Tests.Host::Two", &LaterAnswer);
    // Observers are global, so they are removed before the test ends. By then One was heard by the
    // first observer alone, and each of the two registrations of Two by both, which makes five
    // entries.
    ClearInternalCallObservers();
    EXPECT_EQ((std::vector<std::string>{"first Tests.Host::One", "first Tests.Host::Two", "second Tests.Host::Two", "first Tests.Host::Two",
                                        "second Tests.Host::Two"}),
              s_Observed);
    EXPECT_EQ(reinterpret_cast<const void*>(&LaterAnswer), ScriptRuntime::FindInternalCall("Tests.Host::Two", ScriptRuntime::InternalCallSignature<int32_t()>()))
        << "the second registration of a name replaces the first";
}

TEST(ScriptingInternalCalls, TheRuntimeStartRegistersEveryCallBeforeItStarts)
{
    // The hooks go in before the runtime starts and come out after it has been cleaned up.
    Scripting::InstallRuntimeHooks();
    AddInternalCallRegistrar(&RegisterTestCalls);
    AddInternalCallRegistrar(&RegisterTestCalls);
    const char* arguments[] = {"player", "-deepprofiling"};
    EXPECT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 2, arguments));
    EXPECT_FALSE(s_RuntimeUpWhileRegistering);
    EXPECT_EQ("", s_FoldersWhileRegistering) << "no option is set while the calls register";
    EXPECT_TRUE(ScriptRuntime::IsInitialized());
    EXPECT_STREQ("Data/Managed", ScriptRuntime::GetConfigurationFolder());
    EXPECT_STREQ("Data/Managed", ScriptRuntime::GetDataFolder());
    EXPECT_STREQ("unused_application_configuration", ScriptRuntime::GetConfigurationName());
    ScriptRuntime::InternalCall<int32_t()> answer("Tests.Host::Answer");
    // The 42 comes from Answer, so a call registered before the start is found by name and can be
    // called once the runtime is up.
    EXPECT_EQ(42, answer());
    CleanupScriptingRuntime();
    EXPECT_FALSE(ScriptRuntime::IsInitialized());
    RemoveInternalCallRegistrar(&RegisterTestCalls);
    Scripting::RemoveRuntimeHooks();
}
} // namespace
