// Script tile assets as the native tilemap calls them: which override is found, the
// records before and after the call, the shared tilemap wrapper, exceptions with their
// prefixes, and the scripts' refresh of one cell.

#include "Modules/Tilemap/Bindings/TilemapScripting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Bindings/TilemapBindings.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/TilemapModule/Tiles.h"

namespace TilemapScriptingTestClasses
{
using NuvroEngine::Tilemaps::ITilemap;
using NuvroEngine::Tilemaps::TileAnimationData;
using NuvroEngine::Tilemaps::TileBase;
using NuvroEngine::Tilemaps::TileData;
using ScriptRuntime::Ref;

// What the test tiles were called with.
struct Seen
{
    // Entry n of calls, positions, iTilemaps and tilemapsPointedAt all belong to the same call,
    // because Note adds to the four together. startUpObjects grows only in StartUp, so its indexes
    // do not line up with the others.
    std::vector<std::string> calls;
    std::vector<ScriptRuntime::Object*> iTilemaps;
    std::vector<ScriptRuntime::Object*> tilemapsPointedAt;
    std::vector<NuvroEngine::Vector3Int> positions;
    std::vector<ScriptRuntime::Object*> startUpObjects;
};
// One record shared by all test tiles. SetUp and TearDown both replace it, so that calls from one
// test cannot be counted in another.
inline Seen s_Seen;

// The test tiles report here before doing anything else. A tile that adds an override should do
// the same, or the call lists will miss it.
inline void Note(const char* call, NuvroEngine::Vector3Int position, const Ref<ITilemap>& tilemap)
{
    s_Seen.calls.push_back(call);
    s_Seen.positions.push_back(position);
    s_Seen.iTilemaps.push_back(tilemap.Get());
    // The target is read during the call, not afterwards. The wrapper is shared and repointed by
    // later calls, so a later read through the pointer in iTilemaps would give the last caller
    // instead of this one.
    s_Seen.tilemapsPointedAt.push_back(tilemap.Get() != nullptr ? tilemap->m_Tilemap.Get() : nullptr);
}

// Overrides nothing: TileBase's answers are never called.
class PlainTile : public TileBase
{
};

// Leaves the record as the engine filled it.
class UntouchedTile : public TileBase
{
public:
    void GetTileData(NuvroEngine::Vector3Int position, Ref<ITilemap> tilemap, TileData*) override { Note("GetTileData", position, tilemap); }
};

// Inherits its override from the class between it and TileBase.
class DerivedTile : public UntouchedTile
{
};

// Fills every field; animated with the frames it holds, which may be null.
class FullTile : public TileBase
{
public:
    // The sprite is the one field left alone here, so the converted record must show it as 0
    // beside the filled fields.
    void GetTileData(NuvroEngine::Vector3Int position, Ref<ITilemap> tilemap, TileData* data) override
    {
        Note("GetTileData", position, tilemap);
        // The three colour channels differ from each other and from the default 1, so a swapped or
        // skipped channel would be visible.
        data->m_Color = NuvroEngine::Color{0.25f, 0.5f, 0.75f, 1.0f};
        data->m_Transform = NuvroEngine::Matrix4x4::identity();
        // Element 12 is 0 in an identity matrix. Finding 3 at index 12 of the native matrix shows
        // that the elements were copied in the same order.
        data->m_Transform.e[12] = 3.0f;
        data->m_GameObject = m_Object;
        data->m_Flags = 3;
        data->m_ColliderType = 2;
    }
    bool GetTileAnimationData(NuvroEngine::Vector3Int position, Ref<ITilemap> tilemap, TileAnimationData* data) override
    {
        // The record is filled whatever m_Animated says. With false returned, an unchanged native
        // answer therefore proves that the returned flag decides, not the contents of the record.
        Note("GetTileAnimationData", position, tilemap);
        data->m_AnimatedSprites = m_Frames;
        data->m_AnimationSpeed = 2.0f;
        data->m_AnimationStartTime = 0.5f;
        return m_Animated;
    }
    bool StartUp(NuvroEngine::Vector3Int position, Ref<ITilemap> tilemap, Ref<NuvroEngine::GameObject> go) override
    {
        Note("StartUp", position, tilemap);
        // Keeps the wrapper pointer for an identity check only. It can be null, as StartUp may be
        // called with no object.
        s_Seen.startUpObjects.push_back(go.Get());
        return true;
    }

    // Set by the tests through ScriptOf. The object and the frames are script references, and the
    // class registration below lists them as fields by name.
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Sprite>>> m_Frames;
    bool m_Animated;
};

// Raises in each of the three calls.
class ThrowingTile : public TileBase
{
public:
    void GetTileData(NuvroEngine::Vector3Int, Ref<ITilemap>, TileData*) override { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no data"); }
    // Raising leaves the function, so no value is returned and the record stays as it was passed
    // in.
    bool GetTileAnimationData(NuvroEngine::Vector3Int, Ref<ITilemap>, TileAnimationData*) override
    {
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no animation");
    }
    bool StartUp(NuvroEngine::Vector3Int, Ref<ITilemap>, Ref<NuvroEngine::GameObject>) override
    {
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no start");
    }
};
} // namespace TilemapScriptingTestClasses

namespace
{
// The image all test tiles are registered in. It is separate from the tilemap module's image, as a
// game's own tile classes would be.
constexpr const char* kTestImage = "ScriptLoop.Tests.dll";
}

// Registers no methods at all, so a search for any of the three calls reaches TileBase without
// finding an override.
NUVRO_SCRIPT_CLASS(TilemapScriptingTestClasses::PlainTile, NuvroEngine::Tilemaps::TileBase, kTestImage, "Game", "PlainTile") {}
NUVRO_SCRIPT_CLASS(TilemapScriptingTestClasses::UntouchedTile, NuvroEngine::Tilemaps::TileBase, kTestImage, "Game", "UntouchedTile")
{
    // The bridge looks a method up by name in the registered class, so a C++ override has no
    // effect on that search until it is listed here.
    c.Method("GetTileData", &TilemapScriptingTestClasses::UntouchedTile::GetTileData).Virtual();
}
// Its registered parent is UntouchedTile, not TileBase. The search finds nothing in this class and
// has to climb one step to reach "GetTileData".
NUVRO_SCRIPT_CLASS(TilemapScriptingTestClasses::DerivedTile, TilemapScriptingTestClasses::UntouchedTile, kTestImage, "Game", "DerivedTile") {}
NUVRO_SCRIPT_CLASS(TilemapScriptingTestClasses::FullTile, NuvroEngine::Tilemaps::TileBase, kTestImage, "Game", "FullTile")
{
    c.Field("m_Object", &TilemapScriptingTestClasses::FullTile::m_Object);
    c.Field("m_Frames", &TilemapScriptingTestClasses::FullTile::m_Frames);
    c.Field("m_Animated", &TilemapScriptingTestClasses::FullTile::m_Animated);
    c.Method("GetTileData", &TilemapScriptingTestClasses::FullTile::GetTileData).Virtual();
    c.Method("GetTileAnimationData", &TilemapScriptingTestClasses::FullTile::GetTileAnimationData).Virtual();
    c.Method("StartUp", &TilemapScriptingTestClasses::FullTile::StartUp).Virtual();
}
// Registers all three calls, so each one is found and run and the failure comes from the
// exception, not from a missing override.
NUVRO_SCRIPT_CLASS(TilemapScriptingTestClasses::ThrowingTile, NuvroEngine::Tilemaps::TileBase, kTestImage, "Game", "ThrowingTile")
{
    c.Method("GetTileData", &TilemapScriptingTestClasses::ThrowingTile::GetTileData).Virtual();
    c.Method("GetTileAnimationData", &TilemapScriptingTestClasses::ThrowingTile::GetTileAnimationData).Virtual();
    c.Method("StartUp", &TilemapScriptingTestClasses::ThrowingTile::StartUp).Virtual();
}

namespace
{
using namespace TilemapScriptingTestClasses;

// Fixture with two tilemaps, each on its own game object, and the means to make script tile
// assets. Tests either call the bridge functions directly or install the script calls and let a
// tilemap reach the tile by itself.
class TilemapScriptingTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        // GridLayout goes first because the tilemap class names its type as the base when it
        // registers.
        RegisterGridLayoutClass();
        RegisterGridClass();
        RegisterTilemapClass();
    }
    void SetUp() override
    {
        // Must be set before the base SetUp runs, so that the tilemap module's script classes are
        // among the images it works with.
        m_MoreImages = {"NuvroEngine.TilemapModule.dll"};
        ScriptLoopTest::SetUp();
        // The internal calls are what a script's own methods, such as RefreshTile, end up in. They
        // are needed by the test that refreshes a cell from a script.
        RegisterTilemapInternalCalls();
        RegisterScriptableObjectInternalCalls();
        s_Seen = Seen();
        m_First = MakeTilemap("First");
        m_Second = MakeTilemap("Second");
    }
    void TearDown() override
    {
        s_Seen = Seen();
        // The shared wrapper belongs to this test's script objects. It is dropped before the base
        // TearDown so that the next test starts by making its own.
        TilemapScripting::ResetITilemap();
        // The installed calls are a global pointer that some tests set. Clearing it keeps the next
        // test from reaching script tiles it did not ask for.
        SetTileAssetCalls(nullptr);
        // These assets sit on no game object, so destroying the scene's objects would not take
        // them along. They go before the base TearDown ends the environment they live in.
        for (NovaBehaviour* asset : m_Assets)
            Object::DestroyPersistentAware(asset);
        ScriptLoopTest::TearDown();
    }

    Tilemap* MakeTilemap(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        Tilemap* tilemap = Add<Tilemap>(gameObject);
        // Both resets run before the object is activated, so the tilemap holds its default state
        // and no tiles by the time it becomes active.
        tilemap->ResetToDefaults();
        tilemap->Reset();
        gameObject->SetActive(true);
        return tilemap;
    }
    // A tile asset of the script class, on no game object.
    template<typename TileClass>
    NovaBehaviour* MakeAsset()
    {
        NovaBehaviour* asset = NewObject<NovaBehaviour>();
        // The class is given directly instead of through a script asset, which is why the last
        // argument is null.
        asset->GetManagedReference().SetScriptByClass(*asset, ScriptRuntime::ClassOf<TileClass>(), nullptr);
        // Noted for TearDown, which destroys every asset made here.
        m_Assets.push_back(asset);
        return asset;
    }
    // The cast is unchecked. TileClass must be the class the asset was made with, or one of its
    // bases.
    template<typename TileClass>
    static TileClass& ScriptOf(NovaBehaviour* asset)
    {
        return *static_cast<TileClass*>(asset->GetInstance());
    }
    // The cell painted with the asset and refreshed from it.
    void PaintAndRefresh(Tilemap& tilemap, const Vector3Int& position, NovaBehaviour* asset)
    {
        // The asset is kept at index 0. Inserting at the front moves the entries behind it up by
        // one, while cells already painted keep their old index, so use one asset per tilemap with
        // this helper. A repeated call with the same asset inserts nothing.
        if (tilemap.GetTileAssetArray().empty() || tilemap.GetTileAssetArray()[0].m_Data.GetInstanceID() != asset->GetInstanceID())
            tilemap.GetTileAssetArray().insert(tilemap.GetTileAssetArray().begin(), {0, PPtr<Object>(asset->GetInstanceID())});
        Tile tile;
        tile.m_TileIndex = 0;
        // The entry is inserted with a count of 0, and each painted cell adds one: after the first
        // cell the count is 1.
        ++tilemap.GetTileAssetArray()[0].m_RefCount;
        // The cell is written straight into the map with only its index set. The refresh that
        // follows is what asks the asset for data and fills in the rest.
        tilemap.GetTiles()[position] = tile;
        tilemap.RefreshTile(position);
    }

    // Both belong to their game objects, so TearDown does not destroy them itself.
    Tilemap* m_First = nullptr;
    Tilemap* m_Second = nullptr;
    std::vector<NovaBehaviour*> m_Assets;
};

TEST_F(TilemapScriptingTest, OnlyOverridesBelowTileBaseAreCalled)
{
    ::TileData data;
    // 9 is not a default, so finding it after the call shows that the failure left the record
    // alone and did not reset it.
    data.flags = 9;
    EXPECT_FALSE(TilemapScripting::CallGetTileData(Vector3Int(1, 2, 3), MakeAsset<PlainTile>()->GetInstanceID(), *m_First, data));
    EXPECT_EQ(data.flags, 9) << "a failed call fills nothing";
    EXPECT_TRUE(s_Seen.calls.empty());

    // An override in a class between the asset's class and TileBase is found.
    EXPECT_TRUE(TilemapScripting::CallGetTileData(Vector3Int(1, 2, 3), MakeAsset<DerivedTile>()->GetInstanceID(), *m_First, data));
    // Exactly one entry also proves that the PlainTile call above reached no tile.
    ASSERT_EQ(s_Seen.calls, std::vector<std::string>{"GetTileData"});
    EXPECT_EQ(s_Seen.positions[0].x, 1);
    EXPECT_EQ(s_Seen.positions[0].z, 3);

    // No asset, or an asset that hosts no script: a silent failure.
    LogCapture log;
    // Instance ID 0 names no object.
    EXPECT_FALSE(TilemapScripting::CallGetTileData(Vector3Int(), 0, *m_First, data));
    // The tilemap's own ID names a live object, but one that is not a script asset. The bridge has
    // to notice this instead of treating it as a tile.
    EXPECT_FALSE(TilemapScripting::CallGetTileData(Vector3Int(), m_First->GetInstanceID(), *m_First, data));
    TileAnimationAnswer animation;
    // UntouchedTile overrides only "GetTileData", so the animation call finds nothing although the
    // asset and its script instance exist.
    EXPECT_FALSE(TilemapScripting::CallGetTileAnimationData(Vector3Int(), MakeAsset<UntouchedTile>()->GetInstanceID(), *m_First, animation));
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(TilemapScriptingTest, AnUntouchedRecordGivesTheEngineDefaults)
{
    ::TileData data;
    // Each field starts with a value unlike its default, so that a default found afterwards was
    // written by the call and not left over. For example flags goes from 7 to 0, and matrix
    // element 0 from 4 to 1.
    data.sprite = 5;
    data.gameObject = 6;
    data.flags = 7;
    data.colliderType = 8;
    data.color = ColorRGBAf(0, 0, 0, 0);
    data.transform.m_Data[0] = 4.0f;
    ASSERT_TRUE(TilemapScripting::CallGetTileData(Vector3Int(), MakeAsset<UntouchedTile>()->GetInstanceID(), *m_First, data));
    EXPECT_EQ(data.sprite, 0);
    EXPECT_EQ(data.gameObject, 0);
    EXPECT_EQ(data.flags, 0);
    EXPECT_EQ(data.colliderType, 0);
    EXPECT_EQ(data.color.r, 1.0f);
    EXPECT_EQ(data.color.a, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(data.transform.m_Data[i], Matrix4x4f::identity.m_Data[i]) << i;
}

TEST_F(TilemapScriptingTest, AFilledRecordBecomesTheCellsData)
{
    NovaBehaviour* asset = MakeAsset<FullTile>();
    GameObject* prefab = MakeGameObject("Prefab");
    FullTile& tile = ScriptOf<FullTile>(asset);
    // The script field holds the prefab's wrapper, not the native object. The conversion has to go
    // back from the wrapper to the prefab's instance ID.
    tile.m_Object = ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(prefab)));
    // Without this check a missing wrapper would show up only as a wrong ID further down.
    ASSERT_NE(tile.m_Object.Get(), nullptr);
    ::TileData data;
    ASSERT_TRUE(TilemapScripting::CallGetTileData(Vector3Int(), asset->GetInstanceID(), *m_First, data));
    EXPECT_EQ(data.gameObject, prefab->GetInstanceID());
    EXPECT_EQ(data.sprite, 0);
    EXPECT_EQ(data.color.g, 0.5f);
    EXPECT_EQ(data.transform.m_Data[12], 3.0f);
    EXPECT_EQ(data.flags, 3);
    EXPECT_EQ(data.colliderType, 2);
}

TEST_F(TilemapScriptingTest, AnimationAnswersFollowTheReturnedFlag)
{
    NovaBehaviour* asset = MakeAsset<FullTile>();
    FullTile& tile = ScriptOf<FullTile>(asset);
    // A game object stands in for a sprite, since the test compares only the instance ID that
    // comes out of each frame.
    GameObject* frameObject = MakeGameObject("Frame");
    tile.m_Frames = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Sprite>>(2);
    // Writes element 0 through its raw slot, because the wrapper is not a Sprite and the typed
    // reference would not accept it. Element 1 stays null.
    ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(tile.m_Frames->begin()), Scripting::GetScriptingWrapper(frameObject));

    TileAnimationAnswer animation;
    // A leftover frame with ID 99. It must survive the call that returns false and be gone after
    // the one that returns true.
    animation.frames.push_back(PPtr<Object>(99));
    tile.m_Animated = false;
    EXPECT_FALSE(TilemapScripting::CallGetTileAnimationData(Vector3Int(), asset->GetInstanceID(), *m_First, animation));
    EXPECT_EQ(animation.frames.size(), 1u) << "false converts nothing";

    tile.m_Animated = true;
    ASSERT_TRUE(TilemapScripting::CallGetTileAnimationData(Vector3Int(), asset->GetInstanceID(), *m_First, animation));
    // Two frames, not three: the answer replaces the leftover frame instead of adding to it. The
    // null element keeps its place, so frame numbers still match the script's array.
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.frames[0].GetInstanceID(), frameObject->GetInstanceID());
    EXPECT_EQ(animation.frames[1].GetInstanceID(), 0) << "a null element";
    EXPECT_EQ(animation.speed, 2.0f);
    EXPECT_EQ(animation.timeOffset, 0.5f);

    // True with a null frame array: no frames, so a refreshed cell loses its animation.
    tile.m_Frames = nullptr;
    ASSERT_TRUE(TilemapScripting::CallGetTileAnimationData(Vector3Int(), asset->GetInstanceID(), *m_First, animation));
    EXPECT_TRUE(animation.frames.empty());
    m_First->SetTileAnimationData(Vector3Int(4, 0, 0), {PPtr<Object>(frameObject->GetInstanceID())}, 1.0f, 0.0f);
    PaintAndRefresh(*m_First, Vector3Int(4, 0, 0), asset);
    EXPECT_EQ(m_First->GetAnimatedTiles().count(Vector3Int(4, 0, 0)), 0u);
}

TEST_F(TilemapScriptingTest, TwoTilemapsShareOneWrapperPointedAtTheCaller)
{
    NovaBehaviour* asset = MakeAsset<UntouchedTile>();
    ::TileData data;
    TilemapScripting::CallGetTileData(Vector3Int(), asset->GetInstanceID(), *m_First, data);
    TilemapScripting::CallGetTileData(Vector3Int(), asset->GetInstanceID(), *m_Second, data);
    // Going back to the first tilemap shows that the wrapper is pointed anew on each call. With
    // two calls alone, a wrapper that was pointed only once per tilemap would pass too.
    TilemapScripting::CallGetTileData(Vector3Int(), asset->GetInstanceID(), *m_First, data);
    ASSERT_EQ(s_Seen.iTilemaps.size(), 3u);
    ASSERT_NE(s_Seen.iTilemaps[0], nullptr);
    EXPECT_EQ(s_Seen.iTilemaps[1], s_Seen.iTilemaps[0]);
    EXPECT_EQ(s_Seen.iTilemaps[2], s_Seen.iTilemaps[0]);
    // These were recorded while each call ran. By now the wrapper itself points at the first
    // tilemap again.
    EXPECT_EQ(s_Seen.tilemapsPointedAt[0], Scripting::GetScriptingWrapper(m_First));
    EXPECT_EQ(s_Seen.tilemapsPointedAt[1], Scripting::GetScriptingWrapper(m_Second));
    EXPECT_EQ(s_Seen.tilemapsPointedAt[2], Scripting::GetScriptingWrapper(m_First));

    // The domain unload forgets it: the next call gets a new one.
    SetTileAssetCalls(&GetScriptTileAssetCalls());
    // The callback goes through ForgetTileScriptState, which asks the installed calls to forget.
    // That is why the script calls had to be installed first; the direct calls above work without
    // them.
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    TilemapScripting::CallGetTileData(Vector3Int(), asset->GetInstanceID(), *m_First, data);
    ASSERT_EQ(s_Seen.iTilemaps.size(), 4u);
    EXPECT_NE(s_Seen.iTilemaps[3], nullptr);
    // The new wrapper is compared with the one now in use and not with the old one, since a new
    // object may be given the address of one that was freed.
    EXPECT_EQ(s_Seen.iTilemaps[3], TilemapScripting::GetITilemap(*m_First));
}

TEST_F(TilemapScriptingTest, ExceptionsAreLoggedWithTheirPrefixAndFailTheCall)
{
    const int32_t asset = MakeAsset<ThrowingTile>()->GetInstanceID();
    // One row per call. The lambdas capture nothing, so they convert to plain function pointers
    // and give the three different signatures one shape.
    struct Case
    {
        const char* prefix;
        bool (*call)(int32_t, Tilemap&);
    };
    const Case cases[] = {
        {"Error running GetTileData for new Tile", [](int32_t id, Tilemap& tilemap) {
             ::TileData data;
             return TilemapScripting::CallGetTileData(Vector3Int(), id, tilemap, data);
         }},
        {"Error running GetTileAnimationData for new Tile", [](int32_t id, Tilemap& tilemap) {
             TileAnimationAnswer animation;
             return TilemapScripting::CallGetTileAnimationData(Vector3Int(), id, tilemap, animation);
         }},
        {"Error running StartUp for Tile.", [](int32_t id, Tilemap& tilemap) { return TilemapScripting::CallStartUp(Vector3Int(), id, tilemap, nullptr); }},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case, so the count of 1 covers this call alone.
        LogCapture log;
        EXPECT_FALSE(test.call(asset, *m_First)) << test.prefix;
        EXPECT_EQ(log.Count(test.prefix), 1) << test.prefix;
        // The message must also carry the asset's instance ID. A record with the right prefix but
        // logged against the tilemap or no object would leave this false.
        bool againstTheAsset = false;
        for (const CapturedLog& record : log.Records())
            againstTheAsset = againstTheAsset || (record.message.find(test.prefix) != std::string::npos && record.instanceID == asset);
        EXPECT_TRUE(againstTheAsset) << test.prefix;
    }
}

TEST_F(TilemapScriptingTest, StartUpIsGivenTheCellsCopyAndAnExceptionKeepsIt)
{
    // Refreshing and applying data reach the tile through the installed calls, unlike the direct
    // bridge calls in the tests above.
    SetTileAssetCalls(&GetScriptTileAssetCalls());
    NovaBehaviour* full = MakeAsset<FullTile>();
    GameObject* prefab = MakeGameObject("Prefab");
    ScriptOf<FullTile>(full).m_Object = ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(prefab)));
    PaintAndRefresh(*m_First, Vector3Int(1, 1, 0), full);
    const Tile& tile = m_First->GetTiles().at(Vector3Int(1, 1, 0));
    // A nonzero ID means that the prefab was copied for this cell.
    ASSERT_NE(tile.m_RuntimeInstanceID, 0);
    ASSERT_EQ(s_Seen.startUpObjects.size(), 1u);
    // StartUp must receive the copy and not the prefab. The ID stored in the cell is turned into
    // the object and then into its wrapper, which has to be the same script object.
    EXPECT_EQ(s_Seen.startUpObjects[0], Scripting::GetScriptingWrapper(Object::IDToPointer(tile.m_RuntimeInstanceID)));

    // A start-up that raises is logged; the copy stays.
    NovaBehaviour* throwing = MakeAsset<ThrowingTile>();
    LogCapture log;
    Tile painted;
    // Taken before the entry is appended, so it is the index that entry will get: 0 for an empty
    // array.
    painted.m_TileIndex = static_cast<uint32_t>(m_Second->GetTileAssetArray().size());
    m_Second->GetTileAssetArray().push_back({1, PPtr<Object>(throwing->GetInstanceID())});
    m_Second->GetTiles()[Vector3Int(0, 0, 0)] = painted;
    ::TileData data;
    // ThrowingTile would already fail in "GetTileData" and never reach its start-up. The data is
    // therefore made by hand and applied directly, which leaves StartUp as the call under test.
    data.gameObject = prefab->GetInstanceID();
    m_Second->ApplyTileData(Vector3Int(0, 0, 0), data);
    EXPECT_EQ(log.Count("Error running StartUp for Tile."), 1);
    EXPECT_NE(m_Second->GetTiles().at(Vector3Int(0, 0, 0)).m_RuntimeInstanceID, 0);
}

TEST_F(TilemapScriptingTest, ScriptsRefreshACellOrMeetANullReference)
{
    SetTileAssetCalls(&GetScriptTileAssetCalls());
    NovaBehaviour* asset = MakeAsset<FullTile>();
    PaintAndRefresh(*m_First, Vector3Int(2, 0, 0), asset);
    // The refresh inside PaintAndRefresh has already called the tile. Clearing the record leaves
    // only what the script's refresh causes.
    s_Seen = Seen();
    // The lookup needs the full name with its parameter list. A null here points to a missing
    // registration, before the script call below depends on it.
    auto* refresh = ScriptRuntime::FindInternalCall<void(ScriptRuntime::Object*, const NuvroEngine::Vector3Int*)>(
        "NuvroEngine.Tilemaps.Tilemap::RefreshTile_Injected(NuvroEngine.Vector3Int&)");
    ASSERT_NE(refresh, nullptr);
    ScriptRuntime::Ref<NuvroEngine::Tilemaps::Tilemap> script(static_cast<NuvroEngine::Tilemaps::Tilemap*>(Scripting::GetScriptingWrapper(m_First)));
    script->RefreshTile(NuvroEngine::Vector3Int{2, 0, 0});
    ASSERT_FALSE(s_Seen.calls.empty());
    // Only the first call is checked, because a refresh may go on to ask for the animation or run
    // the start-up.
    EXPECT_EQ(s_Seen.calls[0], "GetTileData");
    EXPECT_EQ(s_Seen.positions[0].x, 2);

    // A tilemap that is gone raises the null reference to the script.
    GameObject* gone = MakeGameObject("Gone");
    Tilemap* goneTilemap = Add<Tilemap>(gone);
    // The wrapper is taken while the tilemap is alive. Destroying the game object then leaves a
    // script reference with no native tilemap behind it.
    ScriptRuntime::Ref<NuvroEngine::Tilemaps::Tilemap> stale(static_cast<NuvroEngine::Tilemaps::Tilemap*>(Scripting::GetScriptingWrapper(goneTilemap)));
    DestroyGameObject(gone);
    bool raised = false;
    try
    {
        stale->RefreshTile(NuvroEngine::Vector3Int{0, 0, 0});
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

// The tilemap reaches the tiles only through its class cache: a name there that no
// script class answers to would leave every script tile silent.
TEST_F(TilemapScriptingTest, TheClassCacheFindsEveryClassAndCallItNames)
{
    // Capturing starts before the rebuild, so that whatever the lookups log is counted.
    LogCapture log;
    // The cache already exists from the fixture, so it is dropped and built again to make the
    // lookups run inside the capture.
    DestroyTilemapScriptingClasses();
    BuildTilemapScriptingClasses();
    EXPECT_EQ(0, log.Count("[NuvroEngine.TilemapModule.dll]"));
    const TilemapScriptingClasses& classes = GetTilemapScriptingClasses();
    // Comparing with the class itself, not just with null, also catches a name that resolves to
    // the wrong class.
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Tilemaps::ITilemap>(), classes.iTilemap);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Tilemaps::Tile>(), classes.tile);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Tilemaps::TileBase>(), classes.tileBase);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Tilemaps::TileData>(), classes.tileData);
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Tilemaps::TileAnimationData>(), classes.tileAnimationData);
    EXPECT_NE(nullptr, classes.tileBase_RefreshTile);
}
} // namespace
