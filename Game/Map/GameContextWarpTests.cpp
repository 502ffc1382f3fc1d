// The map's vehicle: used in the close view only, after the walk to its nearest node; a
// ride at a time, ending on its node with the input given back; the rides to a district
// by their selector, which keep the place arrived at.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Sets the vehicle, its stop and three destinations apart along x, so the avatar's x alone tells
// which node a ride ended on: 30 for the arrival node, 40 for district A, 50 for district B.
class GameContextWarpTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        TestResourceTable::Install();
        for (const char* path : {GameContext::kVehiclePathA, GameContext::kVehiclePathB})
        {
            Ref<NuvroEngine::GameObject> vehicle = Make(path);
            vehicle->SetActive(false);
            TestResourceTable::AddObject(path, vehicle);
        }
        m_Context->Vehicle = Make("Vehicle");
        m_Context->Vehicle->transform()->set_position({10.0f, 0.0f, 0.0f});
        // The stop is 1 unit from the vehicle and the three destinations at least 20, so the
        // nearest node is not in doubt.
        m_VehicleNode = MakeNode("Vehicle Stop", {10.0f, 0.0f, 1.0f});
        m_Context->WarpArrivalNode = MakeNode("Arrival", {30.0f, 0.0f, 0.0f})->gameObject();
        m_Context->WarpNodeA = MakeNode("District A", {40.0f, 0.0f, 0.0f})->gameObject();
        m_Context->WarpNodeB = MakeNode("District B", {50.0f, 0.0f, 0.0f})->gameObject();
        Wake();
        // A tap and Warp both return at once in the overview, so the tests start in the close
        // view.
        m_Context->TouchCamera->IsOverview = false;
    }
    void TearDown() override
    {
        m_VehicleNode = nullptr;
        // The pool goes while its statics still lead to it.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }
    // Frames of 0.1 s until the ride ends; false when it did not within the budget.
    bool RideEnds()
    {
        // 100 frames of 0.1 s allow a ride about 10 seconds.
        for (int frame = 0; frame < 100; ++frame)
        {
            m_Loop.Frame(0.1);
            if (!m_Context->IsWarping)
                return true;
        }
        return false;
    }

    Ref<Game::Map::TestMapNode> m_VehicleNode;
};

TEST_F(GameContextWarpTest, TheVehicleIsUsedInTheCloseViewAfterTheWalkToTheNodeNearestIt)
{
    m_Context->TouchCamera->IsOverview = true;
    m_Context->OnVehicleTapped();
    m_Context->Warp();
    EXPECT_TRUE(m_Avatar->walks.empty());
    EXPECT_FALSE(m_Context->IsWarping) << "none in the overview";

    m_Context->TouchCamera->IsOverview = false;
    m_Context->OnVehicleTapped();
    ASSERT_EQ(1u, m_Avatar->walks.size());
    EXPECT_EQ(m_VehicleNode.Get(), m_Avatar->walks[0].first);
    EXPECT_FALSE(m_Context->IsWarping) << "the ride waits for the arrival";
    // Arrive runs the action handed to WalkTo, which calls Warp. The ride sets IsWarping and takes
    // the input before its first yield, so both show without a frame.
    m_Avatar->Arrive();
    EXPECT_TRUE(m_Context->IsWarping);
    EXPECT_FALSE(m_Avatar->inputEnabled);
}

TEST_F(GameContextWarpTest, ARideEndsOnItsNodeWithTheInputBackAndASecondOneWaitsForIt)
{
    m_Context->Warp();
    // The first ride has set IsWarping already, so this call and the district one are dropped, not
    // queued: the avatar ends at 30, not 50.
    m_Context->Warp();
    m_Context->WarpToDistrict(1);
    ASSERT_TRUE(RideEnds());
    EXPECT_EQ(1, TestResourceTable::LoadsOf(GameContext::kVehiclePathA)) << "one ride";
    EXPECT_EQ(0, TestResourceTable::LoadsOf(GameContext::kVehiclePathB));
    EXPECT_FLOAT_EQ(30.0f, AvatarPosition().x);
    EXPECT_EQ(m_Context->WarpArrivalNode->GetComponent<Game::Map::MapNodeBase>().Get(), m_Avatar->standsOn.Get());
    EXPECT_TRUE(m_Avatar->inputEnabled);

    m_Context->Warp();
    EXPECT_TRUE(m_Context->IsWarping) << "the next ride once the first ended";
    ASSERT_TRUE(RideEnds());
}

TEST_F(GameContextWarpTest, ARideToADistrictTakesItsVehicleAndNodeAndKeepsThePlaceArrivedAt)
{
    struct Case
    {
        int32_t selector;
        const char* vehicle;
        float x;
    };
    // Selector 7 shows that any value but 0 means B. Going 50, 40, 50 makes a position left over
    // from the case before fail.
    for (const Case& c : {Case{1, GameContext::kVehiclePathB, 50.0f}, Case{0, GameContext::kVehiclePathA, 40.0f}, Case{7, GameContext::kVehiclePathB, 50.0f}})
    {
        // Two cases share path B, so the loads are counted afresh for each.
        TestResourceTable::Loads().clear();
        m_Context->WarpToDistrict(c.selector);
        ASSERT_TRUE(RideEnds()) << c.selector;
        EXPECT_EQ(1, TestResourceTable::LoadsOf(c.vehicle)) << c.selector;
        EXPECT_FLOAT_EQ(c.x, AvatarPosition().x) << c.selector;
        Vector3 saved{};
        ASSERT_TRUE(GameContext::TryParseVector3(Game::Figures::SaveSystem::GetString(GameContext::kAvatarPositionKey, ""), saved));
        EXPECT_FLOAT_EQ(c.x, saved.x) << "the place arrived at is the map position";
    }
}
} // namespace
