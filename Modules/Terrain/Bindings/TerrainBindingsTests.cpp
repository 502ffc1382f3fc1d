#include "Modules/Terrain/Bindings/TerrainBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Terrain/TerrainTestFixture.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace TerrainBindingsTestClasses
{
// The engine object wrappers of the script side: the native pointer comes first.
class TerrainWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
class TerrainDataWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace TerrainBindingsTestClasses

using TerrainBindingsTestClasses::TerrainDataWrapper;
using TerrainBindingsTestClasses::TerrainWrapper;

NUVRO_SCRIPT_CLASS(TerrainWrapper, ScriptRuntime::Object, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "Terrain")
{
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(TerrainDataWrapper, ScriptRuntime::Object, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "TerrainData")
{
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}

namespace
{
template<typename F>
F* TerrainCall(const char* name)
{
    F* call = reinterpret_cast<F*>(const_cast<void*>(ScriptRuntime::FindInternalCall(name, ScriptRuntime::InternalCallSignature<F>())));
    EXPECT_NE(call, nullptr) << name;
    return call;
}

// The full class name of the script exception the call raises, or "" when it returns.
template<typename Call>
std::string ExceptionOf(Call&& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

class TerrainBindingsTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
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
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TerrainTest::TearDown();
    }
    // A wrapper of the class bound to the object (none for null).
    template<typename Wrapper>
    ScriptingObjectPtr WrapperOf(::Object* native)
    {
        ScriptRuntime::Ref<Wrapper> wrapper = ScriptRuntime::New<Wrapper>();
        if (native != nullptr)
            Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }

    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Wrappers;
};

typedef void CreateCall(ScriptingObjectPtr);
typedef int32_t BoundaryCall(int32_t);
typedef void SizeCall(ScriptingObjectPtr, Vector3f*);
typedef float ResolutionCall(ScriptingObjectPtr);
typedef ScriptingObjectPtr DataCall(ScriptingObjectPtr);
typedef bool FlagCall(ScriptingObjectPtr);
typedef int32_t GroupCall(ScriptingObjectPtr);
typedef void NeighborsCall(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr);
} // namespace

TEST_F(TerrainBindingsTest, ScriptsMakeTerrainDataAndReadItsLimitsAndSizes)
{
    ScriptingObjectPtr made = WrapperOf<TerrainDataWrapper>(nullptr);
    TerrainCall<CreateCall>("NuvroEngine.TerrainData::Internal_Create")(made);
    TerrainData* data = static_cast<TerrainData*>(Scripting::GetCachedPtr(made));
    ASSERT_NE(data, nullptr);
    Keep(data);
    EXPECT_EQ(data->GetHeightmap().GetWidth(), 33) << "the smallest heightmap";

    const int32_t expected[] = {34816, 8, 1000, 10000, 16, 2048, 16, 2048};
    BoundaryCall* boundary = TerrainCall<BoundaryCall>("NuvroEngine.TerrainData::GetBoundaryValue");
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(boundary(i), expected[i]) << i;
    EXPECT_EQ(boundary(-1), 0);
    EXPECT_EQ(boundary(8), 0);

    data->GetHeightmap().SetScale(Vector3f(2, 50, 3));
    data->GetSplatDatabase().SetAlphamapResolution(256);
    Vector3f size;
    TerrainCall<SizeCall>("NuvroEngine.TerrainData::get_size_Injected")(made, &size);
    EXPECT_EQ(size, Vector3f(64, 50, 96));
    EXPECT_EQ(TerrainCall<ResolutionCall>("NuvroEngine.TerrainData::GetAlphamapResolutionInternal")(made), 256.0f);

    // A wrapper whose data is gone raises the null reference.
    ScriptingObjectPtr empty = WrapperOf<TerrainDataWrapper>(nullptr);
    EXPECT_EQ(ExceptionOf([&] { TerrainCall<SizeCall>("NuvroEngine.TerrainData::get_size_Injected")(empty, &size); }),
              "System.NullReferenceException");
    EXPECT_EQ(ExceptionOf([&] { TerrainCall<ResolutionCall>("NuvroEngine.TerrainData::GetAlphamapResolutionInternal")(empty); }),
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
    ScriptingObjectPtr dataWrapper = WrapperOf<TerrainDataWrapper>(data);

    EXPECT_EQ(TerrainCall<DataCall>("NuvroEngine.Terrain::get_terrainData")(self), dataWrapper);
    EXPECT_TRUE(TerrainCall<FlagCall>("NuvroEngine.Terrain::get_allowAutoConnect")(self));
    EXPECT_EQ(TerrainCall<GroupCall>("NuvroEngine.Terrain::get_groupingID")(self), 3);
    TerrainCall<NeighborsCall>("NuvroEngine.Terrain::SetNeighbors")(self, WrapperOf<TerrainWrapper>(left), nullptr, nullptr,
                                                                     WrapperOf<TerrainWrapper>(bottom));
    EXPECT_EQ(center->GetLeftNeighbor(), left);
    EXPECT_EQ(center->GetBottomNeighbor(), bottom);
    EXPECT_EQ(center->GetTopNeighbor(), nullptr);

    Terrain* bare = MakeTerrain(nullptr);
    EXPECT_EQ(TerrainCall<DataCall>("NuvroEngine.Terrain::get_terrainData")(WrapperOf<TerrainWrapper>(bare)), nullptr);
    EXPECT_EQ(ExceptionOf([&] { TerrainCall<GroupCall>("NuvroEngine.Terrain::get_groupingID")(WrapperOf<TerrainWrapper>(nullptr)); }),
              "System.NullReferenceException");
}
