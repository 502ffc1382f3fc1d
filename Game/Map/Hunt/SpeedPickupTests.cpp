// The speed pickup on a small square of map nodes: its patrol once the hunt starts (a
// closed loop in both directions, back and forth on a closed or open path), pickups that
// never move (patrols unset, no hunt in the scene, a start waypoint missing from the
// list), and the collect: the pickup stops where it is and goes back to the pool when its
// collect state has played through; each kind's sprite the frame after its enable and its
// collect sound; a collected pickup's effect on the avatar's speed.

#include "Game/Map/Hunt/SpeedPickup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/Navigation/TestMapHuntGraph.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Map::MapNode;
using Game::Map::SpeedPickup;
using Game::Map::TicketHuntController;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

//   D (0, 1) --- C (1, 1)
//   |            |
//   A (0, 0) --- B (1, 0)
enum Corner
{
    kA,
    kB,
    kC,
    kD,
};

constexpr float kSpeed = 10.0f;   // one unit edge in 0.1 s
constexpr double kFrame = 0.025;  // four frames per edge

class SpeedPickupTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        Tweening::TweenHost::EnsureDriver();
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const char* names[4] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
        {
            Ref<NuvroEngine::GameObject> object = Make(names[i]);
            object->transform()->set_position({corners[i][0], 0.0f, corners[i][1]});
            m_Corners.push_back(object->AddComponent<MapNode>());
        }
        m_Loop.Frame(0.0);
    }
    void TearDown() override
    {
        m_Corners.clear();
        m_Hunt = nullptr;
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapSceneTest::TearDown();
    }

    void MakeHunt() { m_Hunt = Make("Ticket hunt")->AddComponent<TicketHuntController>(); }
    void StartHunt() { m_Hunt->m_HuntStarted.Invoke(); }

    // A pickup standing on the start corner, patrolling the corners in the given order.
    Ref<SpeedPickup> MakePickup(const std::vector<Corner>& path, Corner start, bool reverse = false, int32_t mode = SpeedPickup::kLoopMode)
    {
        Ref<NuvroEngine::GameObject> object = Make("SpeedPickup");
        object->transform()->set_position(m_Corners[start]->Position());
        Ref<SpeedPickup> pickup = object->AddComponent<SpeedPickup>();
        pickup->animator = AnimatorIn(SpeedPickup::kIdleState);
        pickup->set_Patrols(true);
        for (Corner corner : path)
            pickup->get_Waypoints()->Add(m_Corners[corner]);
        pickup->set_StartWaypoint(m_Corners[start]);
        pickup->set_Reverse(reverse);
        pickup->set_Speed(kSpeed);
        pickup->set_WaypointMode(mode);
        return pickup;
    }
    int CornerOf(const Ref<MapNode>& node) const
    {
        for (size_t i = 0; i < m_Corners.size(); ++i)
            if (m_Corners[i] == node)
                return static_cast<int>(i);
        return -1;
    }
    // The corners the pickup stands on, in order, from the current one on, until count are
    // seen (or a generous number of frames has run).
    std::vector<int> Visits(const Ref<SpeedPickup>& pickup, size_t count)
    {
        std::vector<int> visits = {CornerOf(pickup->currentWaypoint)};
        for (int frame = 0; frame < 400 && visits.size() < count; ++frame)
        {
            m_Loop.Frame(kFrame);
            if (const int corner = CornerOf(pickup->currentWaypoint); corner != visits.back())
                visits.push_back(corner);
        }
        return visits;
    }
    static void ExpectAt(const Ref<SpeedPickup>& pickup, Vector3 expected)
    {
        const Vector3 at = pickup->transform()->position();
        EXPECT_NEAR(expected.x, at.x, 1e-3f);
        EXPECT_NEAR(expected.z, at.z, 1e-3f);
    }

    std::vector<Ref<MapNode>> m_Corners;
    Ref<TicketHuntController> m_Hunt;
};

TEST_F(SpeedPickupTest, PatrolsFollowTheLoopOrGoBackAndForth)
{
    struct Case
    {
        const char* name;
        std::vector<Corner> path;
        Corner start;
        bool reverse;
        int32_t mode;
        std::vector<int> visits;
    };
    const std::vector<Case> cases = {
        {"closed loop in list order", {kA, kB, kC, kD, kA}, kA, false, SpeedPickup::kLoopMode, {kA, kB, kC, kD, kA, kB, kC, kD, kA}},
        {"closed loop reversed", {kA, kB, kC, kD, kA}, kA, true, SpeedPickup::kLoopMode, {kA, kD, kC, kB, kA, kD, kC, kB, kA}},
        {"closed path back and forth", {kA, kB, kC, kD, kA}, kA, false, SpeedPickup::kBackAndForthMode, {kA, kB, kC, kD, kA, kD, kC, kB, kA, kB}},
        {"open path in loop mode", {kA, kB, kC}, kA, false, SpeedPickup::kLoopMode, {kA, kB, kC, kB, kA, kB}},
        {"open path back and forth", {kA, kB, kC}, kA, false, SpeedPickup::kBackAndForthMode, {kA, kB, kC, kB, kA, kB}},
        {"open path reversed from its first node", {kA, kB, kC}, kA, true, SpeedPickup::kLoopMode, {kA, kB, kC, kB, kA, kB}},
        {"open path reversed from its middle", {kA, kB, kC}, kB, true, SpeedPickup::kLoopMode, {kB, kA, kB, kC, kB, kA}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeHunt();
        Ref<SpeedPickup> pickup = MakePickup(c.path, c.start, c.reverse, c.mode);
        StartHunt();
        EXPECT_EQ(c.visits, Visits(pickup, c.visits.size()));
        NuvroEngine::Object::DestroyImmediate(pickup->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(m_Hunt->gameObject().Get());
    }
}

TEST_F(SpeedPickupTest, MovesAtItsSpeedInUnitsPerSecond)
{
    MakeHunt();
    Ref<SpeedPickup> pickup = MakePickup({kA, kB, kC, kD, kA}, kA);
    pickup->set_Speed(4.0f);
    StartHunt();
    // Half an edge in 0.125 s at 4 units per second.
    for (int frame = 0; frame < 5; ++frame)
        m_Loop.Frame(kFrame);
    ExpectAt(pickup, {0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(pickup->get_IsMoving());
}

TEST_F(SpeedPickupTest, StandsWithoutPatrolWithoutHuntOrWithoutItsStartWaypoint)
{
    // Patrols unset: the hunt's start leaves it where it is.
    MakeHunt();
    Ref<SpeedPickup> idle = MakePickup({kA, kB, kC}, kA);
    idle->set_Patrols(false);
    StartHunt();
    Visits(idle, 3);
    ExpectAt(idle, m_Corners[kA]->Position());
    EXPECT_FALSE(idle->get_IsMoving());

    // The start waypoint is not in the list: an error with the pickup as context.
    Ref<SpeedPickup> lost = MakePickup({kA, kB, kC}, kA);
    lost->set_StartWaypoint(m_Corners[kD]);
    {
        LogCapture logs;
        StartHunt();
        ASSERT_EQ(1, logs.Count(SpeedPickup::kMissingStartError));
        EXPECT_EQ(lost->gameObject()->GetInstanceID(), logs.Records().back().instanceID);
    }
    Visits(lost, 3);
    ExpectAt(lost, m_Corners[kA]->Position());

    // No hunt in the scene: enabling and disabling it counts as no hunt.
    NuvroEngine::Object::DestroyImmediate(m_Hunt->gameObject().Get());
    m_Hunt = nullptr;
    ASSERT_EQ(nullptr, TicketHuntController::Current());
    Ref<SpeedPickup> alone = MakePickup({kA, kB, kC}, kA);
    alone->gameObject()->SetActive(false);
    alone->gameObject()->SetActive(true);
    Visits(alone, 3);
    ExpectAt(alone, m_Corners[kA]->Position());
}

TEST_F(SpeedPickupTest, CollectedWhileMovingStopsAndReturnsToThePoolOnceAfterItsCollectState)
{
    MakeHunt();
    Ref<SpeedPickup> pickup = MakePickup({kA, kB, kC, kD, kA}, kA);
    m_Hunt->Pickups = ScriptRuntime::New<TicketHuntController::ObjectList>();
    m_Hunt->Pickups->Add(pickup->gameObject());
    StartHunt();
    m_Loop.Frame(kFrame);
    m_Loop.Frame(kFrame);
    pickup->Trigger();
    const Vector3 stopped = pickup->transform()->position();
    EXPECT_GT(stopped.x, 0.0f);
    EXPECT_FALSE(pickup->get_IsMoving());
    ASSERT_FALSE(PlaysOf(pickup->animator).empty());
    EXPECT_EQ(SpeedPickup::kBoostCollectState, PlaysOf(pickup->animator).back().stateName);

    // Out while the collect state plays.
    m_Animators->SetCurrent(pickup->animator.Get(), SpeedPickup::kBoostCollectState, 0.5f);
    for (int frame = 0; frame < 8; ++frame)
        m_Loop.Frame(kFrame);
    EXPECT_TRUE(pickup->gameObject()->activeSelf());
    ExpectAt(pickup, stopped);

    m_Animators->SetCurrent(pickup->animator.Get(), SpeedPickup::kBoostCollectState, 0.99f);
    m_Loop.Frame(kFrame);
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(pickup->gameObject()->activeSelf());

    // Back in the pool it has left the hunt's list, so the hunt's end releases it no
    // second time.
    EXPECT_EQ(0, m_Hunt->Pickups->Count());
    LogCapture log;
    m_Hunt->EndHunt();
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(log.Contains(Game::Core::ObjectPool::kDoubleReleaseText)) << log.ConsoleText();
}

TEST_F(SpeedPickupTest, EachKindShowsItsSpriteTheFrameAfterItsEnableAndPlaysItsCollectSound)
{
    Sprite2D::SpriteCollection pickups("Pickups", {"atlas0"});
    Sprite2D::SpriteDefinition blank;
    blank.name = "Blank";
    pickups.Add(blank);
    Sprite2D::SpriteDefinition boost;
    boost.name = SpeedPickup::kBoostSprite;
    const int boostId = pickups.Add(boost);
    Sprite2D::SpriteDefinition slow;
    slow.name = SpeedPickup::kSlowDownSprite;
    const int slowId = pickups.Add(slow);
    const struct
    {
        int32_t kind;
        int spriteId;
        const char* sound;
    } cases[] = {{SpeedPickup::kBoost, boostId, SpeedPickup::kBoostCollectSound}, {SpeedPickup::kSlowDown, slowId, SpeedPickup::kSlowDownCollectSound}, {2, 0, nullptr}};
    MakeHunt();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Game::Core::RecordingSoundPlayer sounds;
        Ref<SpeedPickup> pickup = MakePickup({kA, kB}, kA);
        pickup->sprite = Make("Pickup Sprite", pickup->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
        pickup->sprite->Sprite().SetSprite(&pickups, 0);
        pickup->gameObject()->SetActive(false);
        pickup->gameObject()->SetActive(true);
        // The spawner sets the kind after the enable, before the next frame.
        pickup->kind = c.kind;
        EXPECT_EQ(pickup->sprite->Sprite().SpriteId(), 0);
        m_Loop.Frame(kFrame);
        EXPECT_EQ(pickup->sprite->Sprite().SpriteId(), c.spriteId);
        pickup->Trigger();
        if (c.sound == nullptr)
        {
            EXPECT_TRUE(sounds.m_Requests.empty());
        }
        else
        {
            ASSERT_EQ(sounds.m_Requests.size(), 1u);
            EXPECT_EQ(sounds.m_Requests[0].name, c.sound);
        }
    }
}

TEST_F(SpeedPickupTest, ASlowDownPlaysItsOwnCollectStateAndAReleasedPickupStopsItsPatrol)
{
    MakeHunt();
    Ref<SpeedPickup> pickup = MakePickup({kA, kB, kC, kD, kA}, kA);
    pickup->kind = SpeedPickup::kSlowDown;
    StartHunt();
    m_Loop.Frame(kFrame);
    // The hunt's end sends it back to the pool while it walks: it moves no further, and
    // a later spawn stands until the next hunt starts.
    Game::Core::ObjectPool::Release(pickup->gameObject());
    m_Loop.Frame(kFrame);
    ASSERT_FALSE(pickup->gameObject()->activeSelf());
    const Vector3 released = pickup->transform()->position();
    Visits(pickup, 3);
    ExpectAt(pickup, released);
    pickup->gameObject()->SetActive(true);
    Visits(pickup, 3);
    ExpectAt(pickup, released);
    EXPECT_FALSE(pickup->get_IsTriggered());

    pickup->Trigger();
    EXPECT_EQ(SpeedPickup::kSlowDownCollectState, PlaysOf(pickup->animator).back().stateName);
}
// The avatar of a district graph with the hunt's speeds; the pickups stand on the map.
class SpeedPickupEffectTest : public Game::Map::MapHuntGraphTest
{
protected:
    void SetUp() override
    {
        MapHuntGraphTest::SetUp();
        MakeAvatar(0, 0);
        m_Context->PathFinder = m_Avatar;
        m_Settings->normalSpeed = 2.0f;
        m_Settings->boostSpeed = 4.0f;
        m_Settings->slowSpeed = 1.0f;
        m_Settings->boostDuration = 2.0f;
        m_Settings->slowDuration = 2.0f;
    }
    Ref<SpeedPickup> MakeStandingPickup(int32_t kind)
    {
        Ref<NuvroEngine::GameObject> object = Make("SpeedPickup");
        object->SetActive(false);
        Ref<SpeedPickup> pickup = object->AddComponent<SpeedPickup>();
        pickup->kind = kind;
        pickup->animator = AnimatorIn(SpeedPickup::kIdleState);
        object->SetActive(true);
        return pickup;
    }
};

TEST_F(SpeedPickupEffectTest, ACollectedPickupGivesTheAvatarItsSpeedEffect)
{
    const struct
    {
        int32_t kind;
        float speed;
    } cases[] = {{SpeedPickup::kBoost, 4.0f}, {SpeedPickup::kSlowDown, 1.0f}, {5, 2.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_Avatar->SetMoveSpeed(2.0f);
        MakeStandingPickup(c.kind)->Trigger();
        EXPECT_EQ(m_Avatar->MoveSpeed, c.speed);
    }
}
} // namespace
