// Script tiles as the native tilemap calls them: a new tile's data, the base's answers
// that leave the engine's pre-filled records alone, the records made by value, and the
// shared tilemap wrapper's refresh.

#include "ScriptApi/TilemapModule/Tiles.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Sprite.h"

namespace
{
using namespace NuvroEngine::Tilemaps;
using NuvroEngine::Color;
using NuvroEngine::Matrix4x4;
using NuvroEngine::Vector3Int;
using ScriptRuntime::Ref;

// The fake is added under this full name and signature, so the text has to match the name by which
// the RefreshTile call is looked up.
constexpr const char* kRefresh = "NuvroEngine.Tilemaps.Tilemap::RefreshTile_Injected(NuvroEngine.Vector3Int&)";

// Compares exactly, without a tolerance. That is enough here because the matrices are copied or
// zeroed, never computed.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.e[i] != b.e[i])
            return false;
    return true;
}

// Each test gets its own script domain, its own fakes and an empty list of refreshed cells, so the
// shared wrapper slot and the recorded calls start afresh.
class TilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Tile tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeScriptableObjectCalls(*m_Fakes);
        // Stores a copy of the cell, because the pointer refers to a parameter of
        // Tilemap::RefreshTile that is gone once the call returns.
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3Int*)>(kRefresh, [this](ScriptRuntime::Object*, const Vector3Int* cell) { m_Refreshed.push_back(*cell); });
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the fakes go while the domain they were made in still
        // exists.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    // The engine's pre-filled record: white, identity, flags and collider type 0.
    static TileData EnginePrefill()
    {
        // Starting from zero leaves the flags and collider type at 0, which differs from the 1
        // that Tile::ctor gives both.
        TileData data{};
        data.m_Color = Color::white();
        data.m_Transform = Matrix4x4::identity();
        return data;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<Vector3Int> m_Refreshed;
};
} // namespace

TEST_F(TilesTest, ANewTileIsWhiteUntransformedWithFlagsAndColliderOne)
{
    Ref<Tile> tile = NuvroEngine::NewFakeEngineObject<Tile>();
    tile->ctor();
    TileData data{};
    // The null wrapper is fine because Tile::GetTileData never reads it. The record starts zeroed,
    // so the white and the ones checked below must come from the tile.
    tile->GetTileData(Vector3Int{0, 0, 0}, nullptr, &data);
    EXPECT_EQ(1.0f, data.m_Color.r);
    EXPECT_EQ(1.0f, data.m_Color.a);
    EXPECT_TRUE(SameMatrix(Matrix4x4::identity(), data.m_Transform));
    EXPECT_EQ(1, data.m_Flags);
    EXPECT_EQ(1, data.m_ColliderType);
    EXPECT_EQ(nullptr, data.m_Sprite.Get());
    EXPECT_EQ(nullptr, data.m_GameObject.Get());

    Ref<NuvroEngine::Sprite> sprite = NuvroEngine::NewFakeEngineObject<NuvroEngine::Sprite>();
    tile->set_sprite(sprite);
    // The values 3 and 2 differ from each other and from the constructor's 1, so a lost or swapped
    // setter would show.
    tile->set_flags(3);
    tile->set_colliderType(2);
    tile->set_color(Color{0.5f, 0.25f, 0.0f, 1.0f});
    // Goes through the by-value path, which also proves that the virtual call reaches Tile's
    // override and not the empty base method.
    data = tile->GetTileDataByValue(Vector3Int{1, 2, 0}, nullptr);
    EXPECT_EQ(sprite.Get(), data.m_Sprite.Get());
    EXPECT_EQ(3, data.m_Flags);
    EXPECT_EQ(2, data.m_ColliderType);
    EXPECT_EQ(0.25f, data.m_Color.g);
}

TEST_F(TilesTest, ATileThatOverridesNothingLeavesTheEnginesRecordsAlone)
{
    Ref<TileBase> tile = NuvroEngine::NewFakeEngineObject<TileBase>();
    TileData data = EnginePrefill();
    tile->GetTileData(Vector3Int{0, 0, 0}, nullptr, &data);
    EXPECT_EQ(1.0f, data.m_Color.b);
    EXPECT_TRUE(SameMatrix(Matrix4x4::identity(), data.m_Transform));
    // The speed of 1 is a marker: it would change if the base method wrote to the record or
    // cleared it.
    TileAnimationData animation{nullptr, 1.0f, 0.0f};
    EXPECT_FALSE(tile->GetTileAnimationData(Vector3Int{0, 0, 0}, nullptr, &animation));
    EXPECT_EQ(1.0f, animation.m_AnimationSpeed);
    EXPECT_FALSE(tile->StartUp(Vector3Int{0, 0, 0}, nullptr, nullptr));

    // By value the record starts zeroed, not white.
    const TileData byValue = tile->GetTileDataByValue(Vector3Int{0, 0, 0}, nullptr);
    // The same base method as above now yields 0 where the pre-filled record kept 1, so the
    // difference comes purely from the starting record.
    EXPECT_EQ(0.0f, byValue.m_Color.r);
    EXPECT_EQ(0.0f, byValue.m_Color.a);
    EXPECT_TRUE(SameMatrix(Matrix4x4::zero(), byValue.m_Transform));
    const TileAnimationData animationByValue = tile->GetTileAnimationDataByValue(Vector3Int{0, 0, 0}, nullptr);
    EXPECT_EQ(0.0f, animationByValue.m_AnimationSpeed);
}

TEST_F(TilesTest, TheSharedWrapperRefreshesTheTilemapItIsPointedAt)
{
    Ref<ITilemap> first = ITilemap::CreateInstance();
    Ref<ITilemap> second = ITilemap::CreateInstance();
    // Both references are still held, so the two objects are alive together and cannot share an
    // address.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(second.Get(), ITilemap::instance().Get());
    // The second wrapper has no tilemap yet, so the call throws before it reaches the native fake.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { second->RefreshTile(Vector3Int{1, 1, 0}); }));

    second->m_Tilemap = NuvroEngine::NewFakeEngineObject<Tilemap>();
    Ref<TileBase> tile = NuvroEngine::NewFakeEngineObject<TileBase>();
    // Runs the whole chain: tile, wrapper, tilemap handle, native fake.
    tile->RefreshTile(Vector3Int{4, -2, 0}, second);
    // Asserts instead of expecting, so the test stops before it indexes an empty list. A count of
    // one also shows that the refresh that threw recorded nothing.
    ASSERT_EQ(1u, m_Refreshed.size());
    EXPECT_EQ(4, m_Refreshed[0].x);
    EXPECT_EQ(-2, m_Refreshed[0].y);
}
