/*
 * Checks the run-on-load record from its bytes to the calls it makes. The fixture fills a manager
 * with two classes and four methods and installs an invoker that records each call as text, so
 * tests compare whole call sequences. The manager is not placed in its global slot by the set-up;
 * tests that go through the scene callback do that themselves. The recorded calls and the invoker
 * are static state, reset around each test.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// The invoker is a plain function pointer with no context argument, so its results have to be
// collected in a static.
std::vector<std::string> s_LoadMethodCalls;

// An empty namespace leaves nothing between the colon and the dot, as in
// "Game.dll:.Startup::Finish".
void RecordCall(const char* assembly, const char* nameSpace, const char* className, const char* method)
{
    s_LoadMethodCalls.push_back(std::string(assembly) + ":" + nameSpace + "." + className + "::" + method);
}

dynamic_array<int32_t> Indices(std::initializer_list<int32_t> values)
{
    dynamic_array<int32_t> list;
    for (int32_t value : values)
        list.push_back(value);
    return list;
}

// The tables built in SetUp are shared by the tests below, which refer to entries by position:
// adding a class or method there shifts the indices they expect.
class RunOnLoadTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterRuntimeInitializeOnLoadManagerClass(); }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_LoadMethodCalls.clear();
        SetRunOnLoadMethodInvoker(&RecordCall);
        m_Manager = NewObject<RuntimeInitializeOnLoadManager>();
        // Two assemblies; the engine's class has methods 0 and 1, the game's 2 and 3.
        m_Manager->m_AssemblyNames.push_back(core::string("NuvroEngine.dll"));
        m_Manager->m_AssemblyNames.push_back(core::string("Game.dll"));
        m_Manager->m_NamespaceNames.push_back(core::string("Engine"));
        m_Manager->m_NamespaceNames.push_back(core::string(""));
        AddClass(0, 0, "Boot", true);
        AddClass(1, 1, "Startup", false);
        AddMethod(0, "First");
        AddMethod(0, "Late");
        AddMethod(1, "Prepare");
        AddMethod(1, "Finish");
    }
    void TearDown() override
    {
        // The slot is cleared before the manager is destroyed, so it never points at a dead
        // object; a slot holding something else is left alone.
        if (GetManagerFromContext(kRuntimeInitializeOnLoadManager) == m_Manager)
            SetManagerInContext(kRuntimeInitializeOnLoadManager, nullptr);
        Object::DestroyPersistentAware(m_Manager);
        // The invoker outlives the fixture, so it is taken out again for whatever runs next.
        SetRunOnLoadMethodInvoker(nullptr);
        GameObjectTest::TearDown();
    }
    // A class's index is its position in the table, so the order of the AddClass calls decides
    // what AddMethod must pass. The method count and first method index keep their default of 0.
    void AddClass(int32_t assembly, int32_t nameSpace, const char* name, bool engine)
    {
        RuntimeInitializeClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        info.m_IsNuvroClass = engine;
        m_Manager->m_ClassInfos.push_back(info);
    }
    void AddMethod(int32_t klass, const char* name)
    {
        RuntimeInitializeClassMethodInfo info;
        info.m_ClassIndex = klass;
        info.m_MethodName = name;
        // Ten times the position: the four methods of the set-up get 0, 10, 20 and 30, which the
        // layout test writes as i * 10.
        info.m_OrderNumber = static_cast<int32_t>(m_Manager->m_ClassMethodInfos.size()) * 10;
        m_Manager->m_ClassMethodInfos.push_back(info);
    }

    RuntimeInitializeOnLoadManager* m_Manager = nullptr;
};

// Builds the expected bytes by hand, field by field, so that a change in the order or padding of
// TransferFields shows up even if reading and writing still agree with each other.
TEST_F(RunOnLoadTest, StreamLayoutPadsEveryIntegerAndTheClassBool)
{
    m_Manager->m_BeforeMethodExecutionOrders = Indices({2});
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Manager, bytes, 0);

    StreamWriteTransfer w;
    w.Write<int32_t>(2);
    w.WriteString(std::string("NuvroEngine.dll"));
    w.WriteString(std::string("Game.dll"));
    w.Write<int32_t>(2);
    w.WriteString(std::string("Engine"));
    w.WriteString(std::string());
    w.Write<int32_t>(2);
    const struct { int32_t assembly, nameSpace; const char* name; uint8_t engine; } classes[] = {{0, 0, "Boot", 1}, {1, 1, "Startup", 0}};
    for (const auto& c : classes)
    {
        w.Write<int32_t>(c.assembly);
        w.Write<int32_t>(c.nameSpace);
        w.WriteString(std::string(c.name));
        // These two zeros are m_NumOfMethods and m_MethodIndex, which AddClass does not set.
        w.Write<int32_t>(0);
        w.Write<int32_t>(0);
        // The bool takes one byte and three zero bytes follow it, written as one block of four.
        const uint8_t boolAndPadding[4] = {c.engine, 0, 0, 0};
        w.WriteDirect(boolAndPadding, 4);
    }
    w.Write<int32_t>(4);
    const struct { int32_t klass; const char* name; } methods[] = {{0, "First"}, {0, "Late"}, {1, "Prepare"}, {1, "Finish"}};
    for (int i = 0; i < 4; ++i)
    {
        w.Write<int32_t>(methods[i].klass);
        w.WriteString(std::string(methods[i].name));
        w.Write<int32_t>(i * 10);
    }
    for (int list = 0; list < 4; ++list)
    {
        // List 2 is m_BeforeMethodExecutionOrders, the only one filled: length 1, then the index
        // 2. The other three are just a zero length.
        w.Write<int32_t>(list == 2 ? 1 : 0);
        if (list == 2)
            w.Write<int32_t>(2);
    }
    EXPECT_EQ(bytes, dynamic_array<uint8_t>(w.GetData().begin(), w.GetData().end()));

    TypeTree tree;
    BuildTypeTreeForObject(*m_Manager, tree, 0);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ClassInfos.Array.data").GetTypeName(), "ClassInfo");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ClassMethodInfos.Array.data.m_MethodName").GetTypeName(), "string");
    // The same bytes are read once directly and once checked against the type tree; each result
    // must write back to identical bytes.
    for (bool checkedRead : {false, true})
    {
        RuntimeInitializeOnLoadManager* back = NewObject<RuntimeInitializeOnLoadManager>();
        if (checkedRead)
            EXPECT_TRUE(ReadObjectChecked(*back, tree, bytes));
        else
            ReadObjectFromBytes(*back, bytes, 0);
        dynamic_array<uint8_t> again;
        WriteObjectToBytes(*back, again, 0);
        EXPECT_EQ(again, bytes) << checkedRead;
        EXPECT_TRUE(back->m_ClassInfos[0].m_IsNuvroClass);
        Object::DestroyPersistentAware(back);
    }
}

TEST_F(RunOnLoadTest, EngineListsRunBeforeGameListsInEachPhase)
{
    // Index 3 is put before 2 so that the result shows the list's order being followed and not the
    // method table's.
    m_Manager->m_BeforeMethodExecutionOrders = Indices({3, 2});
    m_Manager->m_BeforeNuvroMethodExecutionOrders = Indices({0});
    m_Manager->m_AfterMethodExecutionOrders = Indices({2});
    m_Manager->m_AfterNuvroMethodExecutionOrders = Indices({1, 0});

    RunRuntimeInitializeOnLoadMethods(*m_Manager, kRunOnLoadBeforeSceneLoad);
    EXPECT_EQ(s_LoadMethodCalls, (std::vector<std::string>{"NuvroEngine.dll:Engine.Boot::First", "Game.dll:.Startup::Finish", "Game.dll:.Startup::Prepare"}));
    s_LoadMethodCalls.clear();
    RunRuntimeInitializeOnLoadMethods(*m_Manager, kRunOnLoadAfterSceneLoad);
    EXPECT_EQ(s_LoadMethodCalls, (std::vector<std::string>{"NuvroEngine.dll:Engine.Boot::Late", "NuvroEngine.dll:Engine.Boot::First", "Game.dll:.Startup::Prepare"}));
}

TEST_F(RunOnLoadTest, IndicesOutsideTheirTablesAreSkippedWithOneErrorEach)
{
    AddMethod(7, "NoClass");        // 4: class index out of range
    AddClass(5, 0, "NoAssembly", false);
    // Class index 2 is the class added just above, whose own assembly index of 5 has only two
    // names to choose from.
    AddMethod(2, "Orphan");         // 5: assembly index out of range
    AddClass(0, -1, "NoNamespace", false);
    AddMethod(3, "Lost");           // 6: namespace index out of range
    LogCapture log;
    // 99 and -1 miss the method table, and 4, 5 and 6 fail at the class, assembly and namespace:
    // five errors. Only 0 and 3 are called, and 3 comes last to show that the walk goes on after
    // failures.
    InvokeRuntimeInitializeOnLoadMethodList(*m_Manager, Indices({99, 0, -1, 4, 5, 6, 3}));
    EXPECT_EQ(s_LoadMethodCalls, (std::vector<std::string>{"NuvroEngine.dll:Engine.Boot::First", "Game.dll:.Startup::Finish"}));
    EXPECT_EQ(log.CountOfType(kLogTypeError), 5);
    EXPECT_EQ(log.Count("refers outside its tables"), 5);
}

TEST_F(RunOnLoadTest, BeforeMethodsRunOnlyForLoadModesTwoAndFourThroughTheSceneCallback)
{
    // The class's initialise callback, run by the fixture, subscribed the callback.
    m_Manager->m_BeforeNuvroMethodExecutionOrders = Indices({0});
    // The manager exists and has a method listed, but the lookup goes by slot and finds none.
    RunBeforeSceneLoadMethods(1, nullptr, 0, 2); // no manager in slot 16: nothing
    EXPECT_TRUE(s_LoadMethodCalls.empty());
    SetManagerInContext(kRuntimeInitializeOnLoadManager, m_Manager);
    // Covers the values on both sides of 2 and 4, so a range test in place of the two exact values
    // would fail here.
    for (int mode = 0; mode <= 6; ++mode)
    {
        s_LoadMethodCalls.clear();
        GetGlobalCallbacks().didLoadSceneObjects.Invoke(1, nullptr, 0, mode);
        EXPECT_EQ(s_LoadMethodCalls.size(), mode == 2 || mode == 4 ? 1u : 0u) << mode;
    }
    // After the clean-up the same load mode that worked above must call nothing.
    CleanupRuntimeInitializeOnLoadManagerClass();
    s_LoadMethodCalls.clear();
    GetGlobalCallbacks().didLoadSceneObjects.Invoke(1, nullptr, 0, 2);
    EXPECT_TRUE(s_LoadMethodCalls.empty());
    InitializeRuntimeInitializeOnLoadManagerClass(); // as the fixture's clean-up expects
}

TEST_F(RunOnLoadTest, LoadedTransformsGetTheirHierarchyOnlyWhenTheGameHasBeforeMethods)
{
    SetManagerInContext(kRuntimeInitializeOnLoadManager, m_Manager);
    Transform* loaded = NewObject<Transform>();
    loaded->ResetToDefaults();
    // The last two IDs belong to nothing this test creates; the walk has to get past them.
    const int32_t ids[] = {loaded->GetInstanceID(), 123456, 0};

    // With only an engine method listed the method runs, yet the transform gets no hierarchy.
    m_Manager->m_BeforeNuvroMethodExecutionOrders = Indices({0});
    RunBeforeSceneLoadMethods(1, ids, 3, 2);
    EXPECT_EQ(loaded->GetHierarchyUnsynced(), nullptr);
    EXPECT_EQ(s_LoadMethodCalls.size(), 1u);

    m_Manager->m_BeforeMethodExecutionOrders = Indices({2});
    RunBeforeSceneLoadMethods(1, ids, 3, 4);
    EXPECT_NE(loaded->GetHierarchyUnsynced(), nullptr);
    // The calls add up, as the record is not cleared in between: one from the first run, then the
    // engine's and the game's method from the second.
    EXPECT_EQ(s_LoadMethodCalls.size(), 3u);
    Object::DestroyPersistentAware(loaded);
}

TEST_F(RunOnLoadTest, AnEmptyManagerCallsNothing)
{
    RuntimeInitializeOnLoadManager* empty = NewObject<RuntimeInitializeOnLoadManager>();
    SetManagerInContext(kRuntimeInitializeOnLoadManager, empty);
    RunBeforeSceneLoadMethods(1, nullptr, 0, 2);
    RunRuntimeInitializeOnLoadMethods(*empty, kRunOnLoadAfterSceneLoad);
    EXPECT_TRUE(s_LoadMethodCalls.empty());
    // TearDown clears the slot only when it holds m_Manager, so this test has to take its own
    // manager out before destroying it.
    SetManagerInContext(kRuntimeInitializeOnLoadManager, nullptr);
    Object::DestroyPersistentAware(empty);
}
} // namespace
