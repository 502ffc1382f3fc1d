/*
 * Checks how a Tilemap stores a cell's data, shares values between cells, steps tile animations
 * and copies a cell's object, using a real tilemap on a grid. The fixture gives the tilemap one
 * tile asset in slot 0 and four objects that serve as sprites; a test paints cells that point to
 * that slot, then applies data directly or refreshes so that the asset is asked. Results are read
 * back from the tilemap's containers and from the recorded messages. Animation tests must register
 * a visible region before each step, because the frame's update empties the regions.
 */
#include <gtest/gtest.h>

#include "Modules/Tilemap/TestTileAssetCalls.h"
#include "Modules/Tilemap/TilemapTestFixture.h"

namespace
{
// Kind and mask together identify a message here. Applying tile data is expected to send mask
// 0x10000 and stepping an animation 0x40000, so the two are told apart by mask even when the kind
// is the same.
typedef std::pair<RecordedTilemapMessage::Kind, int32_t> Sent;
const Sent kPreData{RecordedTilemapMessage::kTilePreChange, 0x10000};
const Sent kChangedData{RecordedTilemapMessage::kTileChanged, 0x10000};
const Sent kPreAnimation{RecordedTilemapMessage::kTilePreChange, 0x40000};
const Sent kChangedAnimation{RecordedTilemapMessage::kTileChanged, 0x40000};

class TilemapTileTest : public TilemapTest
{
protected:
    void SetUp() override
    {
        TilemapTest::SetUp();
        m_Tilemap = MakeTilemapOnGrid();
        m_Asset = MakeGameObject("TileAsset");
        // The asset slot starts with a count of 0, and Paint raises it for the cells it writes. It
        // is the first element, which is why Paint can use index 0.
        m_Tilemap->GetTileAssetArray().push_back({0, PPtr<Object>(m_Asset->GetInstanceID())});
        for (int i = 0; i < 4; ++i)
            m_Sprites.push_back(MakeGameObject("Sprite")->GetInstanceID());
        // The first update runs the start-up that the load left pending.
        m_Tilemap->Update();
    }
    // A painted cell of the tile asset, with no values yet.
    void Paint(const Vector3Int& position)
    {
        // The cell is written straight into the map, so no message is sent and the asset's count
        // has to be raised by hand. The value indices keep their defaults, which makes the next
        // ApplyTileData see a new cell.
        Tile tile;
        tile.m_TileIndex = 0;
        ++m_Tilemap->GetTileAssetArray()[0].m_RefCount;
        m_Tilemap->GetTiles()[position] = tile;
    }
    // The translation goes into row 0, column 3 of an identity matrix, so a test can tell matrices
    // apart by that one element. Fields not set here, such as the game object and collider type,
    // keep the defaults of TileData.
    static TileData DataWith(int32_t sprite, const ColorRGBAf& color, float translation, int32_t flags)
    {
        TileData data;
        data.sprite = sprite;
        data.color = color;
        data.transform = Matrix4x4f::identity;
        data.transform.Get(0, 3) = translation;
        data.flags = flags;
        return data;
    }
    // The count must not exceed the four sprites made in SetUp, since the index is not checked.
    std::vector<PPtr<Object>> Frames(size_t count) const
    {
        std::vector<PPtr<Object>> frames;
        for (size_t i = 0; i < count; ++i)
            frames.push_back(PPtr<Object>(m_Sprites[i]));
        return frames;
    }
    // Both deltas stay at 0.02 however far the time jumps between steps, so the frames the tests
    // expect follow from now and not from added-up deltas.
    static TilemapAnimationClock PlayingAt(double now)
    {
        TilemapAnimationClock clock;
        clock.playing = true;
        clock.now = now;
        clock.deltaTime = 0.02f;
        clock.unscaledDeltaTime = 0.02f;
        return clock;
    }
    // One whole frame: register a region, step, then end the frame. The region has to be added
    // again on each call because EndFrame drops it; it covers the cell at the origin that the
    // animation tests use.
    void Step(double now)
    {
        m_Tilemap->AddVisibleRegion(-10, -10, 10, 10);
        m_Tilemap->UpdateAnimations(PlayingAt(now));
        EndFrame();
    }
    // The frame's update empties the visible regions; outside play mode it steps nothing.
    void EndFrame() { m_Tilemap->Update(); }
    // Keeps the order of sending, so comparing with a list also checks that the pre-change comes
    // before the change. Tests clear Messages() after their preparation so that only the later
    // calls are compared.
    std::vector<Sent> SentMessages() const
    {
        std::vector<Sent> sent;
        for (const RecordedTilemapMessage& message : Messages())
            sent.push_back({message.kind, message.mask});
        return sent;
    }

    Tilemap* m_Tilemap = nullptr;
    GameObject* m_Asset = nullptr;
    std::vector<int32_t> m_Sprites;
};

} // namespace

TEST_F(TilemapTileTest, RefreshingAnEmptyPositionSendsOnlyTheAnimationPreChange)
{
    m_Tilemap->RefreshTile(Vector3Int(7, 7, 0));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kPreAnimation}));
    // Looked up with count, because indexing the map with operator[] would itself create the cell.
    EXPECT_TRUE(m_Tilemap->GetTiles().count(Vector3Int(7, 7, 0)) == 0);
}

// With flags 0 a cell that already has its values would keep its matrix and colour; a newly
// painted one takes them all the same. There is no earlier data to announce, so no pre-change is
// sent.
TEST_F(TilemapTileTest, NewCellTakesEverythingAndSendsOnlyChanged)
{
    Paint(Vector3Int(0, 0, 0));
    m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), DataWith(m_Sprites[0], ColorRGBAf(1, 0, 0, 1), 2.0f, 0));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kChangedData}));
    const Tile& tile = m_Tilemap->GetTiles().at(Vector3Int(0, 0, 0));
    EXPECT_EQ(m_Tilemap->GetTileSprite(tile), m_Sprites[0]);
    EXPECT_EQ(m_Tilemap->GetTileMatrix(tile).Get(0, 3), 2.0f);
    EXPECT_EQ(m_Tilemap->GetTileColor(tile).g, 0.0f);
}

TEST_F(TilemapTileTest, FlagsDecideWhetherACompleteCellFollowsTheData)
{
    struct FlagCase
    {
        int32_t flags;
        float translation;
        float green;
    };
    // The first apply gives translation 2 and green 0, the second 5 and 1. Each flag lets one of
    // the two through: with only the transform flag the cell ends at 5 and 0, with only the colour
    // flag at 2 and 1. The sprite follows the data in every case.
    const FlagCase cases[] = {
        {0, 2.0f, 0.0f},
        {kTileFlagTransformFromAsset, 5.0f, 0.0f},
        {kTileFlagColorFromAsset, 2.0f, 1.0f},
        {kTileFlagTransformFromAsset | kTileFlagColorFromAsset, 5.0f, 1.0f},
    };
    for (const FlagCase& c : cases)
    {
        Paint(Vector3Int(0, 0, 0));
        m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), DataWith(m_Sprites[0], ColorRGBAf(1, 0, 0, 1), 2.0f, 0));
        Messages().clear();
        // The animation-frame bit is added to the data on purpose: the stored flags must equal
        // c.flags, so the bit may not reach the cell.
        m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), DataWith(m_Sprites[1], ColorRGBAf(0, 1, 0, 1), 5.0f, c.flags | kTileFlagAnimationFrame));
        const Tile& tile = m_Tilemap->GetTiles().at(Vector3Int(0, 0, 0));
        EXPECT_EQ(SentMessages(), (std::vector<Sent>{kPreData, kChangedData})) << c.flags;
        EXPECT_EQ(m_Tilemap->GetTileSprite(tile), m_Sprites[1]) << c.flags;
        EXPECT_EQ(m_Tilemap->GetTileMatrix(tile).Get(0, 3), c.translation) << c.flags;
        EXPECT_EQ(m_Tilemap->GetTileColor(tile).g, c.green) << c.flags;
        EXPECT_EQ(tile.m_TileFlags, c.flags) << c.flags;
        // Releases the shared values before the next round paints over the cell; a fresh Tile
        // would otherwise overwrite the indices that lead to them.
        m_Tilemap->ClearTileData(Vector3Int(0, 0, 0));
    }
}

TEST_F(TilemapTileTest, SharedValuesAreCountedAndClearingIsIdempotent)
{
    Paint(Vector3Int(0, 0, 0));
    Paint(Vector3Int(1, 0, 0));
    const TileData data = DataWith(m_Sprites[0], ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 0.0f, 0);
    m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), data);
    m_Tilemap->ApplyTileData(Vector3Int(1, 0, 0), data);
    // Equal values from two cells end up in one element with a count of 2, one for each cell.
    ASSERT_EQ(m_Tilemap->GetTileColorArray().size(), 1u);
    EXPECT_EQ(m_Tilemap->GetTileColorArray()[0].m_RefCount, 2u);
    EXPECT_EQ(m_Tilemap->GetTileSpriteArray()[0].m_RefCount, 2u);
    EXPECT_EQ(m_Tilemap->GetTileMatrixArray()[0].m_RefCount, 2u);

    // The second pass clears a cell that has nothing left to release. The counts must stay at 1,
    // the share of the other cell; a second decrement would free values still in use.
    for (int clear = 0; clear < 2; ++clear)
    {
        m_Tilemap->ClearTileData(Vector3Int(0, 0, 0));
        EXPECT_EQ(m_Tilemap->GetTileColorArray()[0].m_RefCount, 1u) << clear;
        EXPECT_EQ(m_Tilemap->GetTileSpriteArray()[0].m_RefCount, 1u) << clear;
        EXPECT_EQ(m_Tilemap->GetTileMatrixArray()[0].m_RefCount, 1u) << clear;
    }
    const Tile& other = m_Tilemap->GetTiles().at(Vector3Int(1, 0, 0));
    EXPECT_EQ(m_Tilemap->GetTileColor(other).r, 0.5f);
    // The cleared cell stays painted with its asset.
    EXPECT_EQ(m_Tilemap->GetTileAsset(Vector3Int(0, 0, 0)), m_Asset->GetInstanceID());

    // A freed element is reused; a matrix within the tolerance shares an element.
    m_Tilemap->ClearTileData(Vector3Int(1, 0, 0));
    // When the last user lets go, the element stays in the array with its reference emptied, ready
    // to be taken again.
    EXPECT_EQ(m_Tilemap->GetTileSpriteArray()[0].m_Data.GetInstanceID(), 0);
    // The translations 0.000001 and 0 differ by less than the matrix tolerance, so both cells use
    // one element and its count reaches 2. The sizes stay at 1 because the freed elements are
    // filled before the arrays grow.
    TileData near = DataWith(m_Sprites[1], ColorRGBAf(0, 0, 1, 1), 0.000001f, 0);
    m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), near);
    m_Tilemap->ApplyTileData(Vector3Int(1, 0, 0), DataWith(m_Sprites[1], ColorRGBAf(0, 0, 1, 1), 0.0f, 0));
    EXPECT_EQ(m_Tilemap->GetTileSpriteArray().size(), 1u);
    EXPECT_EQ(m_Tilemap->GetTileMatrixArray().size(), 1u);
    EXPECT_EQ(m_Tilemap->GetTileMatrixArray()[0].m_RefCount, 2u);
}

TEST_F(TilemapTileTest, RefreshAsksTheAssetOrClearsTheCell)
{
    TestTileAssetCalls calls;
    Paint(Vector3Int(2, 0, 0));
    // The answers are held by reference and edited between refreshes, so each RefreshTile sees the
    // asset's latest answer.
    TestTileAssetCalls::Answers& answers = calls.For(*m_Asset);
    answers.data = DataWith(m_Sprites[2], ColorRGBAf(1, 1, 1, 1), 0.0f, 0);
    answers.data.colliderType = 1;
    answers.hasAnimation = true;
    answers.animation.frames = Frames(2);
    m_Tilemap->RefreshTile(Vector3Int(2, 0, 0));
    // This reference is read again after the later refreshes, which relies on the cell never being
    // erased from the map.
    const Tile& tile = m_Tilemap->GetTiles().at(Vector3Int(2, 0, 0));
    EXPECT_EQ(m_Tilemap->GetTileSprite(tile), m_Sprites[2]);
    EXPECT_EQ(tile.m_ColliderType, 1);
    EXPECT_EQ(m_Tilemap->GetAnimatedTiles().count(Vector3Int(2, 0, 0)), 1u);
    EXPECT_EQ(calls.startedUp.size(), 1u);

    // An animation answer without frames removes the animation.
    answers.animation.frames.clear();
    // hasAnimation is still true here; the empty frame list alone is enough to remove the entry.
    m_Tilemap->RefreshTile(Vector3Int(2, 0, 0));
    EXPECT_EQ(m_Tilemap->GetAnimatedTiles().count(Vector3Int(2, 0, 0)), 0u);

    // An asset that gives nothing: the cell's data is cleared, the cell stays.
    answers.hasData = false;
    m_Tilemap->RefreshTile(Vector3Int(2, 0, 0));
    EXPECT_EQ(tile.m_TileSpriteIndex, kTileIndexNone);
    EXPECT_EQ(tile.m_ColliderType, 0);
    EXPECT_EQ(tile.m_TileIndex, 0u);
}

TEST_F(TilemapTileTest, AnimationStepsFromTheRefreshTime)
{
    m_Tilemap->SetAnimationFrameRate(2.0f);
    Paint(Vector3Int(0, 0, 0));
    m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), DataWith(m_Sprites[0], ColorRGBAf(1, 1, 1, 1), 0.0f, 0));
    // Four frames at 2 per second and speed 1 last 0.5 seconds each and loop every 2 seconds. Time
    // 10.25 is five loops plus 0.25, which shows frame 0; 10.75 is 0.75 into the loop, which shows
    // frame 1.
    m_Tilemap->SetTileAnimationData(Vector3Int(0, 0, 0), Frames(4), 1.0f, 0.0f);
    Messages().clear();
    Step(10.25);
    const TileAnimationData& animation = m_Tilemap->GetAnimatedTiles().at(Vector3Int(0, 0, 0));
    EXPECT_EQ(animation.m_CurrentFrame, 0);
    EXPECT_FLOAT_EQ(animation.m_AnimationTime, 0.25f);
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kPreAnimation, kChangedAnimation}));
    const Tile& tile = m_Tilemap->GetTiles().at(Vector3Int(0, 0, 0));
    EXPECT_EQ(m_Tilemap->GetTileSprite(tile), m_Sprites[0]);

    // A cell in two regions advances once per frame.
    m_Tilemap->AddVisibleRegion(0, 0, 0, 0);
    Step(10.75);
    EXPECT_EQ(animation.m_CurrentFrame, 1);
    EXPECT_EQ(m_Tilemap->GetTileSprite(tile), m_Sprites[1]);

    // Outside every visible region nothing moves; not playing, nothing moves.
    m_Tilemap->AddVisibleRegion(5, 5, 6, 6);
    // Times 20 and 30 are whole loops and would show frame 0, so staying on frame 1 proves that
    // the cell was not stepped.
    m_Tilemap->UpdateAnimations(PlayingAt(20.0));
    EndFrame();
    EXPECT_EQ(animation.m_CurrentFrame, 1);
    TilemapAnimationClock stopped = PlayingAt(30.0);
    stopped.playing = false;
    m_Tilemap->AddVisibleRegion(-1, -1, 1, 1);
    m_Tilemap->UpdateAnimations(stopped);
    EXPECT_EQ(animation.m_CurrentFrame, 1);
}

TEST_F(TilemapTileTest, NonLoopingAnimationStopsOnItsLastFrame)
{
    m_Tilemap->SetAnimationFrameRate(1.0f);
    Paint(Vector3Int(0, 0, 0));
    m_Tilemap->SetTileAnimationData(Vector3Int(0, 0, 0), Frames(3), 1.0f, 0.0f);
    m_Tilemap->GetAnimatedTiles().at(Vector3Int(0, 0, 0)).m_IsLooping = false;
    // Times and the frames they show: a jump past the end wraps and runs on.
    struct StepCase
    {
        double now;
        int32_t frame;
    };
    // With three frames of one second, 4.5 wraps to 1.5 and shows frame 1, since the jump from 1.5
    // skipped the last frame. At 5.5 the last frame is reached and held: 9.5 would otherwise wrap
    // to 0.5 and show frame 0.
    const StepCase steps[] = {{0.5, 0}, {1.5, 1}, {4.5, 1}, {5.5, 2}, {9.5, 2}, {100.0, 2}};
    for (const StepCase& step : steps)
    {
        Step(step.now);
        EXPECT_EQ(m_Tilemap->GetAnimatedTiles().at(Vector3Int(0, 0, 0)).m_CurrentFrame, step.frame) << step.now;
    }
}

TEST_F(TilemapTileTest, ACellsObjectIsCopiedUnderTheTilemapAtTheCell)
{
    TestTileAssetCalls calls;
    GameObject* prefab = MakeGameObject("Lamp");
    // A position of the prefab's own, so that the later comparison shows the copy is placed by its
    // cell and does not keep what it was copied with.
    TransformOf(prefab)->SetLocalPosition(Vector3f(7.0f, 7.0f, 7.0f));
    const Vector3Int cell(2, 3, 0);
    Paint(cell);
    TileData data = DataWith(m_Sprites[0], ColorRGBAf(1, 1, 1, 1), 0.0f, 0);
    data.gameObject = prefab->GetInstanceID();
    m_Tilemap->ApplyTileData(cell, data);

    const Tile& tile = m_Tilemap->GetTiles().at(cell);
    GameObject* copy = static_cast<GameObject*>(Object::IDToPointer(tile.m_RuntimeInstanceID));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, prefab);
    Transform* copyTransform = TransformOf(copy);
    EXPECT_EQ(copyTransform->GetParent(), TransformOf(m_Tilemap->GetGameObject()));
    EXPECT_EQ(copyTransform->GetLocalPosition(), m_Tilemap->CellToLocal(cell));
    ASSERT_EQ(calls.startedUpWith.size(), 1u);
    EXPECT_EQ(calls.startedUpWith[0], copy) << "the start-up is told the copy";

    // Data without the object destroys the copy; start-up still runs, with none.
    const int32_t copyID = tile.m_RuntimeInstanceID;
    m_Tilemap->ApplyTileData(cell, DataWith(m_Sprites[0], ColorRGBAf(1, 1, 1, 1), 0.0f, 0));
    EXPECT_EQ(Object::IDToPointer(copyID), nullptr);
    EXPECT_EQ(tile.m_RuntimeInstanceID, 0);
    ASSERT_EQ(calls.startedUpWith.size(), 2u);
    EXPECT_EQ(calls.startedUpWith[1], nullptr);

    // An object that no longer exists gives no copy.
    GameObject* gone = MakeGameObject("Gone");
    // The ID has to be taken while the object still exists; after the destroy the pointer must not
    // be used.
    data.gameObject = gone->GetInstanceID();
    DestroyGameObject(gone);
    m_Tilemap->ApplyTileData(cell, data);
    EXPECT_EQ(tile.m_RuntimeInstanceID, 0);
}

TEST_F(TilemapTileTest, AHiddenUnsavedTilemapCopiesNoObjects)
{
    TestTileAssetCalls calls;
    GameObject* prefab = MakeGameObject("Lamp");
    // Must be set before the data is applied, since that call decides whether a copy is made. The
    // asset's start-up still runs once, with no object.
    m_Tilemap->GetGameObject()->SetHideFlags(61);
    Paint(Vector3Int(0, 0, 0));
    TileData data = DataWith(m_Sprites[0], ColorRGBAf(1, 1, 1, 1), 0.0f, 0);
    data.gameObject = prefab->GetInstanceID();
    m_Tilemap->ApplyTileData(Vector3Int(0, 0, 0), data);
    EXPECT_EQ(m_Tilemap->GetTiles().at(Vector3Int(0, 0, 0)).m_RuntimeInstanceID, 0);
    ASSERT_EQ(calls.startedUpWith.size(), 1u);
    EXPECT_EQ(calls.startedUpWith[0], nullptr);
}
