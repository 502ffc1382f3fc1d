// The script terrain and terrain data over the engine's terrain calls: data made from
// script, the class's limits, and neighbours set and cleared.

#include "ScriptApi/TerrainModule/Terrain.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Terrain/Bindings/TerrainBindings.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

class TerrainScriptTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Terrain script tests");
        RegisterTerrainInternalCalls();
    }
    void TearDown() override
    {
        // The references are dropped before Shutdown, while the runtime that owns the objects
        // still runs; the remaining steps undo SetUp in reverse.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TerrainTest::TearDown();
    }
    // Makes a script object and ties it to an existing native one. The raw pointer it returns
    // stays valid until TearDown because m_Wrappers holds a reference.
    template<typename Wrapper>
    Wrapper* ScriptOf(::Object* native)
    {
        Ref<Wrapper> wrapper = ScriptRuntime::New<Wrapper>();
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }
    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
};

TEST_F(TerrainScriptTest, DataMadeFromScriptHasTheDefaultHeightmapAndTheClassReadsTheEnginesLimits)
{
    Ref<Script::TerrainData> data = ScriptRuntime::New<Script::TerrainData>();
    m_Wrappers.push_back(Ref<ScriptRuntime::Object>(data.Get()));
    // New runs ctor, which creates the native asset, so the pointer is set without a wrapper being
    // connected by hand.
    auto* native = static_cast<TerrainData*>(data->GetCachedPointer());
    ASSERT_NE(native, nullptr);
    Keep(native);
    const Vector3f expected = native->GetHeightmap().GetSize();
    const Script::Vector3 size = data->size();
    EXPECT_EQ(size.x, expected.x);
    EXPECT_EQ(size.y, expected.y);
    EXPECT_EQ(size.z, expected.z);
    EXPECT_GT(size.x, 0.0f);

    // Listed in the order of BoundaryValueType: index 0 is MaxHeightmapRes with 34816, index 5 is
    // MaxAlphamapRes with 2048.
    const int32_t limits[] = {34816, 8, 1000, 10000, 16, 2048, 16, 2048};
    for (int32_t i = 0; i < Script::TerrainData::kBoundaryValueCount; ++i)
        EXPECT_EQ(Script::TerrainData::BoundaryLimits()[i], limits[i]) << i;
    // 8 is one past the last enumerator and -1 one before the first; the engine answers 0 for
    // both.
    EXPECT_EQ(Script::TerrainData::GetBoundaryValue(Script::TerrainData::BoundaryValueType(8)), 0);
    EXPECT_EQ(Script::TerrainData::GetBoundaryValue(Script::TerrainData::BoundaryValueType(-1)), 0);

    // Set on the native side and read through the script, so the value must survive the trip
    // through float unchanged.
    native->GetSplatDatabase().SetAlphamapResolution(512);
    EXPECT_EQ(data->alphamapResolution(), 512);
}

TEST_F(TerrainScriptTest, NeighboursSetFromScriptAndFourNullsClearThemAll)
{
    TerrainData* data = MakeTerrainData();
    Terrain* center = MakeTerrain(data);
    Terrain* left = MakeTerrain(data);
    Terrain* right = MakeTerrain(data);
    center->SetGroupingID(4);
    Script::Terrain* script = ScriptOf<Script::Terrain>(center);
    Script::TerrainData* dataScript = ScriptOf<Script::TerrainData>(data);
    EXPECT_EQ(script->groupingID(), 4);
    // Comparing pointers shows that the native data leads back to the wrapper already tied to it,
    // not to a new one.
    EXPECT_EQ(script->terrainData().Get(), dataScript);

    script->SetNeighbors(ScriptOf<Script::Terrain>(left), nullptr, ScriptOf<Script::Terrain>(right), nullptr);
    EXPECT_EQ(center->GetLeftNeighbor(), left);
    EXPECT_EQ(center->GetRightNeighbor(), right);
    // Only left and right were set before, so those two checks show the clearing; top and bottom
    // must merely still be null.
    script->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(center->GetLeftNeighbor(), nullptr);
    EXPECT_EQ(center->GetRightNeighbor(), nullptr);
    EXPECT_EQ(center->GetTopNeighbor(), nullptr);
    EXPECT_EQ(center->GetBottomNeighbor(), nullptr);
}
} // namespace
