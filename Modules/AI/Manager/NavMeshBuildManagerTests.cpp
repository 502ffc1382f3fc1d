/*
 * Runs whole build operations through the navigation manager and compares tile lists, surface
 * references and completion counts around an update. No job is scheduled: the builds keep an empty
 * fence, so they count as finished from the moment they are started. The fixture holds a reference
 * of its own to each operation it makes until ReleaseOperations, which lets a test look at an
 * operation after the manager has dropped it.
 */
#include "Modules/AI/Manager/NavMeshBuildManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
class NavMeshBuildManagerTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterNavMeshDataClass();
        RegisterNavMeshSettingsClass();
    }
    // A test that destroys an object itself sets its slot in m_Made to null, which keeps it from
    // being destroyed twice here.
    void TearDown() override
    {
        for (Object* o : m_Made)
            if (o != nullptr)
                Object::DestroyPersistentAware(o);
        GameObjectTest::TearDown();
    }
    // One tile with one quad: cell 7 passes 7, 0, 8 and 1 to AddQuad. The tests add cells that
    // MakeData did not use, so a new tile does not land on an existing one.
    static std::vector<uint8_t> CellTile(int32_t x)
    {
        NavMeshTileBuilder builder = CellTileBuilder(x, 0);
        builder.AddQuad(float(x), 0, float(x) + 1, 1);
        return builder.Build();
    }
    NavMeshData* MakeData(int tiles)
    {
        NavMeshData* data = NewObject<NavMeshData>();
        m_Made.push_back(data);
        data->m_NavMeshBuildSettings = UnitGridSettings();
        for (int i = 0; i < tiles; ++i)
            data->m_NavMeshTiles.push_back(NavMeshTileData{CellTile(i), Hash128()});
        return data;
    }
    // An operation on the data whose build removes and adds the given tiles, finished.
    NavMeshBuildOperation* MakeOperation(NavMeshData* data, std::vector<int32_t> removed, std::vector<int32_t> addedCells)
    {
        NavMeshBuildOperation* operation = NewAsyncOperation<NavMeshBuildOperation>(kMemAI, data, AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        auto build = std::make_unique<NavMeshBuildData>();
        build->settings = UnitGridSettings();
        // Gives the integration test a value to look for in the data's settings afterwards.
        build->settings.agentRadius = 0.25f;
        build->removedTiles = std::move(removed);
        for (int32_t cell : addedCells)
            build->newTiles.push_back(NavMeshTileData{CellTile(cell), Hash128()});
        operation->Start(std::move(build));
        // The fixture travels as the user data, because Completed is static and has no other way
        // to reach it.
        operation->SetCompletionCallback(&Completed, m_Made.empty() ? nullptr : m_Made.front(), this, nullptr);
        GetNavMeshManager()->GetBuildManager().AddOperation(*operation);
        m_Operations.push_back(operation);
        return operation;
    }
    static void Completed(Object*, void* userData)
    {
        NavMeshBuildManagerTest& test = *static_cast<NavMeshBuildManagerTest*>(userData);
        // Stores a running count, so {0, 1} means that two callbacks ran; it does not tell which
        // operation came first.
        test.m_Completed.push_back(int(test.m_Completed.size()));
    }
    void ReleaseOperations()
    {
        for (NavMeshBuildOperation* operation : m_Operations)
            operation->Release();
        m_Operations.clear();
    }

    std::vector<Object*> m_Made;
    std::vector<NavMeshBuildOperation*> m_Operations;
    std::vector<int> m_Completed;
};
} // namespace

TEST_F(NavMeshBuildManagerTest, AFinishedBuildIsIntegratedIntoTheDataAndItsSurface)
{
    NavMeshData* data = MakeData(5);
    const int32_t id = GetNavMeshManager()->AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // This has to be a copy, since the update changes the surface's own list.
    const std::vector<NavMeshPolyRef> before = GetNavMeshManager()->GetSurfaceInstance(id)->tileRefs;
    NavMeshBuildOperation* operation = MakeOperation(data, {2}, {7});
    // The build is already finished here, but the operation is done only once Update has
    // integrated it and called MarkDone.
    EXPECT_FALSE(operation->IsDone());
    GetNavMeshManager()->Update(0.0f);  // also while time stands still
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(m_Completed.size(), 1u);
    EXPECT_EQ(GetNavMeshManager()->GetBuildManager().GetOperationCount(), 0u);
    ASSERT_EQ(data->m_NavMeshTiles.size(), 5u);
    EXPECT_EQ(data->m_SourceBounds.m_Extent, Vector3f(4, 5, 6));
    EXPECT_EQ(data->m_NavMeshBuildSettings.agentRadius, 0.25f);
    const std::vector<NavMeshPolyRef>& after = GetNavMeshManager()->GetSurfaceInstance(id)->tileRefs;
    // Removing tile 2 of 0 to 4 packs 0, 1, 3 and 4 into slots 0 to 3. Old tile 3 is therefore
    // found at 2 with its reference unchanged, and the tile for cell 7 takes slot 4.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[3]);
    EXPECT_NE(after[4], 0u);
    // Update has freed the build, while the operation itself lives on through the test's
    // reference.
    EXPECT_EQ(operation->GetBuildData(), nullptr);
    ReleaseOperations();
}

TEST_F(NavMeshBuildManagerTest, CancelledAndEmptyBuildsOnlyComplete)
{
    NavMeshData* data = MakeData(3);
    const int32_t id = GetNavMeshManager()->AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    const std::vector<NavMeshPolyRef> before = GetNavMeshManager()->GetSurfaceInstance(id)->tileRefs;
    NavMeshBuildOperation* empty = MakeOperation(data, {}, {});
    NavMeshBuildOperation* cancelled = MakeOperation(data, {0, 1}, {5});
    // Both lose their data; the first would have changed nothing anyway.
    GetNavMeshManager()->GetBuildManager().CancelOperationsForData(*data);
    EXPECT_EQ(empty->GetTarget(), nullptr);
    // Cancelling raises the flag but leaves the build data in place until the next Update releases
    // it.
    EXPECT_EQ(cancelled->GetBuildData()->cancel, 1);
    GetNavMeshManager()->Update(0.1f);
    EXPECT_TRUE(empty->IsDone());
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(m_Completed, (std::vector<int>{0, 1}));
    EXPECT_EQ(data->m_NavMeshTiles.size(), 3u);
    EXPECT_EQ(GetNavMeshManager()->GetSurfaceInstance(id)->tileRefs, before);
    // The operation carries an extent of (4, 5, 6), so a zero extent shows that Integrate returned
    // before it wrote the bounds.
    EXPECT_EQ(data->m_SourceBounds.m_Extent, Vector3f(0, 0, 0));
    ReleaseOperations();
}

TEST_F(NavMeshBuildManagerTest, AnOperationWhoseDataWasDestroyedCompletesWithoutTouchingAnything)
{
    NavMeshData* keep = MakeData(2);
    NavMeshData* doomed = MakeData(2);
    GetNavMeshManager()->AddNavMeshData(*doomed, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    NavMeshBuildOperation* operation = MakeOperation(doomed, {0}, {4});
    // Start is not called on this one, so it has no build data. IsFinished would return true for
    // it, and only the IsStarted check holds it back.
    NavMeshBuildOperation* notStarted = NewAsyncOperation<NavMeshBuildOperation>(kMemAI, keep, AABB());
    GetNavMeshManager()->GetBuildManager().AddOperation(*notStarted);
    m_Made[1] = nullptr;
    // Destruction reaches the manager through NavMeshData::CleanupBeforeDestroy, which is how the
    // operation loses its target without an explicit cancel.
    Object::DestroyPersistentAware(doomed);
    EXPECT_EQ(operation->GetTarget(), nullptr);
    EXPECT_EQ(GetNavMeshManager()->GetSurfaceCount(), 0);
    GetNavMeshManager()->Update(0.1f);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(m_Completed.size(), 1u);
    // One not started yet waits.
    EXPECT_FALSE(notStarted->IsDone());
    EXPECT_EQ(GetNavMeshManager()->GetBuildManager().GetOperationCount(), 1u);
    // Gives up the test's reference only; the manager still holds the one it took in AddOperation.
    notStarted->Release();
    ReleaseOperations();
}
