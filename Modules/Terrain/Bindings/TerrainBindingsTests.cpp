/*
 * Calls the terrain bindings as scripts do, looking each one up by its full script name and
 * running it against native terrains. The fixture starts a script domain with small wrapper
 * classes, registers the calls and holds the wrappers in a shared list. One test covers making
 * terrain data and reading it, one a single terrain's properties and neighbours, and one the list
 * of active terrains, which also needs the class tables. Teardown has to cut natives from their
 * wrappers before the runtime stops.
 */
#include "Modules/Terrain/Bindings/TerrainBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Terrain/TerrainTestFixture.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace TerrainBindingsTestClasses
{
// The engine object wrappers of the script side: the native pointer comes first.
class ObjectWrapper : public ScriptRuntime::Object
{
public:
    // Stays null until a native object is connected; the calls treat such a wrapper as one whose
    // object is gone.
    void* m_CachedPtr;
};
// Adds no fields. It exists to have a class of its own, which the element checks on the active
// terrain array compare against.
class TerrainWrapper : public ObjectWrapper
{
};
class TerrainDataWrapper : public ObjectWrapper
{
};
} // namespace TerrainBindingsTestClasses

using TerrainBindingsTestClasses::ObjectWrapper;
using TerrainBindingsTestClasses::TerrainDataWrapper;
using TerrainBindingsTestClasses::TerrainWrapper;

// The assembly names in these three registrations are the ones LoadClassTables opens, so the
// native types can find their script classes by name.
NUVRO_SCRIPT_CLASS(ObjectWrapper, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "Object")
{
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(TerrainWrapper, ObjectWrapper, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "Terrain") {}
NUVRO_SCRIPT_CLASS(TerrainDataWrapper, ObjectWrapper, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "TerrainData") {}

namespace
{
// Runs each test in its own script domain. Wrappers are garbage collected objects on the script
// side, so the fixture holds references to those it hands out as raw pointers.
class TerrainBindingsTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base fixture's classes stay registered; NovaManager is added because LoadClassTables
        // creates one.
        TerrainTest::RegisterMoreTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        // Hooks come first, then the domain, then the calls. TearDown undoes this in reverse, with
        // the base fixture last.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Terrain Binding Tests");
        RegisterTerrainInternalCalls();
    }
    void TearDown() override
    {
        // The objects outlive the script runtime here: they let go of their wrappers first.
        for (ScriptRuntime::Ref<ScriptRuntime::Object>& wrapper : m_Wrappers)
            if (::Object* native = static_cast<::Object*>(Scripting::GetCachedPtr(wrapper.Get())))
                native->SetScriptWrapper(nullptr);
        // The references are let go while the runtime they belong to is still running.
        m_Wrappers.clear();
        // Only tests that called LoadClassTables have a manager to destroy.
        if (m_Manager != nullptr)
            ::Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TerrainTest::TearDown();
    }
    // A wrapper of the class bound to the object (none for null).
    template<typename Wrapper>
    ScriptingObjectPtr WrapperOf(::Object* native)
    {
        ScriptRuntime::Ref<Wrapper> wrapper = ScriptRuntime::New<Wrapper>();
        // A null native leaves the wrapper unbound: Internal_Create needs one like that to fill,
        // and the exception checks use it as a dead object.
        if (native != nullptr)
            Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        // The list's reference keeps the wrapper alive after the local one ends; without it the
        // returned raw pointer would have no owner.
        m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }

    // A script manager with the terrain module's assembly open and its classes tied to
    // the native types, as after the domain start: natives get wrappers on request.
    void LoadClassTables()
    {
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("NuvroEngine.dll", kMemString));
        assemblies.push_back(core::string("NuvroEngine.TerrainModule.dll", kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        // One flag for each assembly, in the same order as the names.
        flags.push_back(0);
        flags.push_back(2);
        m_Manager->SetAssemblies(assemblies, flags);
        // The names must be set before the assemblies are opened, and the assemblies must be open
        // before the tables can look up their classes.
        m_Manager->OpenAssemblies();
        m_Manager->BuildNativeTypeClassTables();
    }

    // Strong references; TearDown walks them to find the natives that still point at a wrapper.
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Wrappers;
    NovaManager* m_Manager = nullptr;
};

// These are function types, not pointers, and must match the native signatures exactly. Instance
// calls take the script object as an explicit first argument; the boundary and active terrain
// calls are static and have none.
typedef void CreateCall(ScriptingObjectPtr);
typedef int32_t BoundaryCall(int32_t);
typedef void SizeCall(ScriptingObjectPtr, Vector3f*);
typedef float ResolutionCall(ScriptingObjectPtr);
typedef ScriptingObjectPtr DataCall(ScriptingObjectPtr);
typedef bool FlagCall(ScriptingObjectPtr);
typedef int32_t GroupCall(ScriptingObjectPtr);
typedef void NeighborsCall(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr);
typedef ScriptingArrayPtr TerrainsCall();
} // namespace

TEST_F(TerrainBindingsTest, ScriptsMakeTerrainDataAndReadItsLimitsAndSizes)
{
    // Starts unbound, as a script object is before its constructor has called into native code.
    ScriptingObjectPtr made = WrapperOf<TerrainDataWrapper>(nullptr);
    ScriptRuntime::ExpectInternalCall<CreateCall>("NuvroEngine.TerrainData::Internal_Create")(made);
    TerrainData* data = static_cast<TerrainData*>(Scripting::GetCachedPtr(made));
    ASSERT_NE(data, nullptr);
    Keep(data);
    EXPECT_EQ(data->GetHeightmap().GetWidth(), 33) << "the smallest heightmap";

    // Written out again rather than shared with the bindings, so a change to the table there fails
    // here.
    const int32_t expected[] = {34816, 8, 1000, 10000, 16, 2048, 16, 2048};
    BoundaryCall* boundary = ScriptRuntime::ExpectInternalCall<BoundaryCall>("NuvroEngine.TerrainData::GetBoundaryValue");
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(boundary(i), expected[i]) << i;
    // Just outside the table on both sides: -1 and 8 around the valid 0 to 7.
    EXPECT_EQ(boundary(-1), 0);
    EXPECT_EQ(boundary(8), 0);

    data->GetHeightmap().SetScale(Vector3f(2, 50, 3));
    data->GetSplatDatabase().SetAlphamapResolution(256);
    Vector3f size;
    ScriptRuntime::ExpectInternalCall<SizeCall>("NuvroEngine.TerrainData::get_size_Injected")(made, &size);
    // 33 samples span 32 intervals, so the size is 32 * 2 = 64 by 32 * 3 = 96, and the height is
    // the scale's 50.
    EXPECT_EQ(size, Vector3f(64, 50, 96));
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<ResolutionCall>("NuvroEngine.TerrainData::GetAlphamapResolutionInternal")(made), 256.0f);

    // A wrapper whose data is gone raises the null reference.
    ScriptingObjectPtr empty = WrapperOf<TerrainDataWrapper>(nullptr);
    // The result pointer is valid here, so the exception comes from the unbound wrapper alone.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ScriptRuntime::ExpectInternalCall<SizeCall>("NuvroEngine.TerrainData::get_size_Injected")(empty, &size); }),
              "System.NullReferenceException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ScriptRuntime::ExpectInternalCall<ResolutionCall>("NuvroEngine.TerrainData::GetAlphamapResolutionInternal")(empty); }),
              "System.NullReferenceException");
}

TEST_F(TerrainBindingsTest, ScriptsReadATerrainsDataAndGroupingAndSetItsNeighbours)
{
    TerrainData* data = MakeTerrainData();
    Terrain* center = MakeTerrain(data);
    Terrain* left = MakeTerrain(data);
    Terrain* bottom = MakeTerrain(data);
    center->SetGroupingID(3);
    center->SetAllowAutoConnect(true);
    ScriptingObjectPtr self = WrapperOf<TerrainWrapper>(center);
    // Made before the call, so the getter has to return this very wrapper. No class tables are
    // loaded in this test to make one on request.
    ScriptingObjectPtr dataWrapper = WrapperOf<TerrainDataWrapper>(data);

    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<DataCall>("NuvroEngine.Terrain::get_terrainData")(self), dataWrapper);
    EXPECT_TRUE(ScriptRuntime::ExpectInternalCall<FlagCall>("NuvroEngine.Terrain::get_allowAutoConnect")(self));
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<GroupCall>("NuvroEngine.Terrain::get_groupingID")(self), 3);
    // Left and bottom are given, top and right are null, so a mix-up in the argument order would
    // show in the checks below.
    ScriptRuntime::ExpectInternalCall<NeighborsCall>("NuvroEngine.Terrain::SetNeighbors")(self, WrapperOf<TerrainWrapper>(left), nullptr, nullptr,
                                                                     WrapperOf<TerrainWrapper>(bottom));
    EXPECT_EQ(center->GetLeftNeighbor(), left);
    EXPECT_EQ(center->GetBottomNeighbor(), bottom);
    EXPECT_EQ(center->GetTopNeighbor(), nullptr);

    Terrain* bare = MakeTerrain(nullptr);
    // Missing data is an ordinary null answer, while a missing terrain, checked next, raises.
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<DataCall>("NuvroEngine.Terrain::get_terrainData")(WrapperOf<TerrainWrapper>(bare)), nullptr);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ScriptRuntime::ExpectInternalCall<GroupCall>("NuvroEngine.Terrain::get_groupingID")(WrapperOf<TerrainWrapper>(nullptr)); }),
              "System.NullReferenceException");
}

TEST_F(TerrainBindingsTest, ActiveTerrainsAreAnArrayOfTheirWrappersInTheOrderTheyWereEnabled)
{
    // Without the class tables the call finds no script class for terrains and answers null
    // instead of an array.
    LoadClassTables();
    TerrainsCall* activeTerrains = ScriptRuntime::ExpectInternalCall<TerrainsCall>("NuvroEngine.Terrain::get_activeTerrains");
    const ScriptingClassPtr arrayClass = Scripting::GetArrayClass(ScriptRuntime::ClassOf<TerrainWrapper>(), 1);
    // The elements of one answer: the native terrain behind each wrapper, in order.
    auto answer = [&]() {
        // The reference holds the array while its elements are read, since the call returns only a
        // raw pointer.
        ScriptRuntime::Ref<ScriptRuntime::Object> array(static_cast<ScriptRuntime::Object*>(activeTerrains()));
        std::vector<::Object*> natives;
        EXPECT_NE(array.Get(), nullptr) << "no terrain is an empty array, never null";
        if (array.Get() == nullptr)
            return natives;
        EXPECT_EQ(Scripting::GetObjectClass(array.Get()), arrayClass);
        for (int i = 0; i < Scripting::GetArrayLength(array.Get()); ++i)
        {
            ScriptingObjectPtr element = Scripting::GetArrayElementPointer(array.Get(), i);
            EXPECT_NE(element, nullptr) << i;
            // Skipping a null element lets the loop go on to check the others after the failure is
            // reported.
            if (element == nullptr)
                continue;
            EXPECT_EQ(Scripting::GetObjectClass(element), ScriptRuntime::ClassOf<TerrainWrapper>()) << i;
            // Wrappers made by the call itself are not yet in the list; adding them lets TearDown
            // detach their natives too.
            m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(element));
            natives.push_back(static_cast<::Object*>(Scripting::GetCachedPtr(element)));
        }
        return natives;
    };
    EXPECT_TRUE(answer().empty());

    TerrainData* data = MakeTerrainData();
    Terrain* first = MakeTerrain(data);
    Terrain* second = MakeTerrain(data);
    Terrain* bare = MakeTerrain(nullptr);
    MakeTerrain(data, false);  // on an inactive game object: not listed
    // Only the second terrain has a wrapper beforehand, so the answers cover both reusing one and
    // making one.
    ScriptingObjectPtr secondWrapper = WrapperOf<TerrainWrapper>(second);
    EXPECT_EQ(answer(), (std::vector<::Object*>{first, second, bare}));
    // A terrain with a wrapper is answered by that wrapper; the others got theirs made
    // on the first answer and keep them.
    ScriptRuntime::Ref<ScriptRuntime::Object> array(static_cast<ScriptRuntime::Object*>(activeTerrains()));
    // Asserted rather than expected, because the lines below index into the array.
    ASSERT_EQ(Scripting::GetArrayLength(array.Get()), 3);
    EXPECT_EQ(Scripting::GetArrayElementPointer(array.Get(), 1), secondWrapper);
    EXPECT_EQ(Scripting::GetArrayElementPointer(array.Get(), 0), Scripting::GetScriptingWrapper(first));

    // Disabled terrains leave the list; enabled again, they come last.
    first->SetEnabled(false);
    EXPECT_EQ(answer(), (std::vector<::Object*>{second, bare}));
    first->SetEnabled(true);
    bare->SetEnabled(false);
    // Enabling first again gives second, bare, first; disabling bare then leaves second, first.
    EXPECT_EQ(answer(), (std::vector<::Object*>{second, first}));
}
