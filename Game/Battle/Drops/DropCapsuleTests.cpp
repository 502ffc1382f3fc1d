// The player's capsule on the code-built battle, on a seeded generator: its roulette never
// shows one type twice in a row nor the batteries without an accessory, settles by itself
// after its steps run out, lets a forced result and the weight bonuses win; a tap while
// locked is refused while the roulette runs on; the second tap hands the drop over (the
// reward, the mission's unit, the events in order, the time scale kept, the release a
// second later); a swap detaches and re-attaches it; the result takes it away; settings
// with fewer than two types to draw warn and end, with none it goes with an error; online
// a refused opening resumes the battle and keeps it closed. On the engine's physics, a
// pointer that goes down opens it only where the camera's ray meets its own collider first.

#include "Game/Battle/Drops/DropCapsule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/Drops/DropCollectedEvent.h"
#include "Game/Battle/Drops/DropsTestSupport.h"
#include "Game/Online/TestOnlineSession.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using Game::Battle::DropCapsule;
using ScriptRuntime::Ref;

// The event and message handlers below are plain functions with no object to carry state, so they
// write to this one list. Because both the capsule's own events and the registry message end up
// here, a test can compare the order in which they arrive. SetUp empties it, so no entry passes
// from one test to the next.
std::vector<std::string> s_CapsuleEvents;
void HeardCollected()
{
    s_CapsuleEvents.push_back("Collected");
}
void HeardLocked()
{
    s_CapsuleEvents.push_back("Locked");
}
void HeardMessage(Ref<Game::Battle::DropCollectedEvent> message)
{
    s_CapsuleEvents.push_back("message " + std::to_string(message->type) + (message->record != nullptr ? " with record" : " without record"));
}

// Runs the capsule on the battle that DropsTest builds. Tests add their weights before Spawn,
// since the draw list is already judged while the capsule is initialised, and then move time on by
// frames with Step, StepFor or RollOut.
class DropCapsuleTest : public DropsTest
{
protected:
    void SetUp() override
    {
        DropsTest::SetUp();
        s_CapsuleEvents.clear();
        AddPooled<DropCapsule>("DropCapsule", 2);
    }
    void TearDown() override
    {
        // The current setup is static and would outlive the online test that installs one, so it
        // is put back to null after every test.
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        // Only one test registers HeardMessage, hence the check before removing it. Left in the
        // shared registry, the handler would go on writing to the list during later tests.
        if (Game::Core::TypeKeyedRegistry::Instance()->HasEntry<Game::Battle::DropCollectedEvent>())
            Game::Core::TypeKeyedRegistry::Instance()->TryRemove<Game::Battle::DropCollectedEvent>(Game::Core::GameAction<Game::Battle::DropCollectedEvent>(&HeardMessage));
        DropsTest::TearDown();
    }
    // A pooled capsule can come back with the state of its last use, so ResetState runs before
    // Init binds it to the first figure.
    Ref<DropCapsule> Spawn()
    {
        Ref<DropCapsule> capsule = Game::Core::ObjectPool::Spawn<DropCapsule>(System::String::New(DropCapsule::kPrefabPath), NuvroEngine::Vector3{0, 0, 0});
        EXPECT_NE(nullptr, capsule.Get());
        capsule->ResetState();
        capsule->Init(m_Battle->m_FirstFigure);
        return capsule;
    }
    // Frames until the roulette stops (or the frames run out); the types shown on the way,
    // each checked against the one before it.
    std::vector<int32_t> RollOut(const Ref<DropCapsule>& capsule, bool checkRepeats = true)
    {
        // Holds one entry per frame, not per change of type: a step of 0.08 s lasts about five
        // frames at 60 a second, so equal neighbours are normal here and repeats are judged by
        // previousType instead. The type it settles on is missing, because the loop ends as soon
        // as rolling does; callers read currentType for that.
        std::vector<int32_t> shown;
        // 400 frames are about 6.7 s, more than twice the 3 s roulette. The cap only keeps a
        // roulette that never stops from hanging the test, so callers check IsRolling afterwards.
        for (int i = 0; i < 400 && capsule->IsRolling(); ++i)
        {
            if (checkRepeats)
            {
                EXPECT_NE(capsule->previousType, capsule->currentType) << "frame " << i;
            }
            shown.push_back(capsule->currentType);
            Step(1.0 / 60.0);
        }
        return shown;
    }
    static bool Contains(const std::vector<int32_t>& types, int32_t type) { return std::find(types.begin(), types.end(), type) != types.end(); }
};

TEST_F(DropCapsuleTest, TheRouletteNeverRepeatsAndLeavesTheBatteriesOutWithoutAnAccessory)
{
    AddWeight(0, 10);
    // Type 5, the batteries, holds 1000 of the total weight of 1030. If it may be drawn at all it
    // is all but sure to show up, so its absence without an accessory means it was left out and
    // not merely unlucky.
    AddWeight(5, 1000);
    AddWeight(2, 10);
    AddWeight(7, 10);
    for (bool accessory : {false, true})
    {
        SetAccessory(accessory);
        bool batteriesSeen = false;
        for (int32_t seed = 1; seed <= 4; ++seed)
        {
            // Seeded before the spawn, so that draws made while the capsule is initialised follow
            // the seed too.
            NuvroEngine::Random::InitState(seed);
            Ref<DropCapsule> capsule = Spawn();
            const std::vector<int32_t> shown = RollOut(capsule);
            ASSERT_FALSE(capsule->IsRolling()) << "the roulette settles by itself";
            // 3 s at 60 frames a second give 180 entries. The ten frames of slack on either side
            // allow for the 0.08 s steps, which do not divide 3 s evenly (37.5 steps).
            EXPECT_GE(shown.size(), 170u) << "3 s of roulette";
            EXPECT_LE(shown.size(), 190u);
            batteriesSeen = batteriesSeen || Contains(shown, 5) || capsule->currentType == 5;
            if (!accessory)
            {
                EXPECT_FALSE(Contains(shown, 5)) << seed;
                EXPECT_NE(5, capsule->currentType) << seed;
            }
            capsule->Despawn();
            Step(1.0 / 60.0);
        }
        // Checks both directions: never seen over the four seeds without an accessory, and seen at
        // least once with it. A roulette that dropped type 5 altogether would pass the checks
        // inside the loop but fail here.
        EXPECT_EQ(accessory, batteriesSeen);
    }
}

TEST_F(DropCapsuleTest, AForcedResultWinsTheNextStopAndTheBonusesCountAtEveryDraw)
{
    AddWeight(1, 1);
    AddWeight(2, 1);
    Ref<DropCapsule> forced = Spawn();
    // Type 7 has no weight in these settings, so no draw could give it; the forced type has to
    // bypass the draw list.
    forced->ForceNextResult(7);
    forced->Tap();
    EXPECT_FALSE(forced->IsRolling());
    EXPECT_EQ(7, forced->currentType);
    EXPECT_FALSE(forced->forceNext) << "only the next stop";
    forced->Despawn();
    Step(1.0 / 60.0);

    // The bonus is static and so counts for every capsule spawned below. Type 2 now weighs 1000001
    // against 1, so each stop should give 2, even when 2 is the type already showing: a stopping
    // draw that avoided the shown type would have to give 1.
    DropCapsule::AddWeightBonus(2, 1000000);
    for (int32_t seed = 1; seed <= 10; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        Ref<DropCapsule> capsule = Spawn();
        capsule->Tap();
        EXPECT_EQ(2, capsule->currentType) << seed;
        capsule->Despawn();
        Step(1.0 / 60.0);
    }
    // Index 1 is the entry added second, type 2. The bonus must be added to a copy of the weight
    // at draw time; written into the settings, it would show here as 1000001.
    EXPECT_EQ(1, (*m_Settings->weights.Get())[1]->weight) << "the settings keep their weights";
}

TEST_F(DropCapsuleTest, ALockedCapsuleRefusesTapsWhileItsRouletteRunsOnThenOpensWhenFree)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    // Despite its name, this call registers the handler: the message expected further down arrives
    // through it, and TearDown removes it again.
    Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Battle::DropCollectedEvent>(Game::Core::GameAction<Game::Battle::DropCollectedEvent>(&HeardMessage));
    // Paused before the spawn, so the lock has to be set during initialisation, with no frame in
    // between.
    m_Battle->m_IsPaused = true;
    Ref<DropCapsule> capsule = Spawn();
    capsule->add_Collected(Game::Battle::BattleEvent<>::Handler(&HeardCollected));
    EXPECT_TRUE(capsule->IsLocked()) << "a paused battle locks it at once";
    // The pointer is down every frame, but a locked capsule does not look for it.
    m_PointerDown = true;
    // One second is well inside the 3 s roulette. If the held pointer were taken for a tap, the
    // roulette would already have stopped.
    StepFor(1.0);
    EXPECT_TRUE(capsule->IsRolling());
    RollOut(capsule);
    EXPECT_FALSE(capsule->IsRolling()) << "the roulette still ran out";
    // The roulette is over, so an accepted tap would open the capsule; only the lock holds it
    // back. The frames that follow would reveal an opening that came late.
    capsule->Tap();
    StepFor(0.2);
    EXPECT_FALSE(capsule->IsCollected()) << "still locked";
    EXPECT_TRUE(Live<Game::Battle::DropReward>().empty());

    // Lifted before the pause ends, so that the opening below can come only from the direct Tap
    // call and not from the pointer in the unlocking frame.
    m_PointerDown = false;
    m_Battle->m_IsPaused = false;
    Step(1.0 / 60.0);
    EXPECT_FALSE(capsule->IsLocked());
    const int32_t settled = capsule->currentType;
    capsule->Tap();
    EXPECT_TRUE(capsule->IsCollected());
    ASSERT_EQ(1u, Live<Game::Battle::DropReward>().size());
    EXPECT_EQ(settled, Live<Game::Battle::DropReward>()[0]->type);
    EXPECT_EQ(m_Battle->m_FirstFigure.Get(), Live<Game::Battle::DropReward>()[0]->figure.Get());
    EXPECT_EQ(std::vector<std::string>{"progress " + std::string(DropCapsule::kDropMissionKey) + " 1"}, m_Missions.calls);
    // The capsule's own event must come before the registry message, and the message must still
    // carry the figure's record.
    EXPECT_EQ((std::vector<std::string>{"Collected", "message " + std::to_string(settled) + " with record"}), s_CapsuleEvents);
    EXPECT_TRUE(m_Battle->KeepTimeScale());
    capsule->Tap();
    EXPECT_EQ(1, static_cast<int>(m_Missions.calls.size())) << "an opened capsule takes no more taps";
    // Taken with the next step this brackets the release delay of 1 s: still active after 0.9 s,
    // gone after 1.1 s.
    StepFor(0.9);
    EXPECT_TRUE(capsule->gameObject()->activeSelf()) << "released a second after";
    StepFor(0.2);
    EXPECT_FALSE(capsule->gameObject()->activeSelf());
}

TEST_F(DropCapsuleTest, ItLocksWhileTheFigureActsAndUnlocksOnceItIsFree)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    Ref<DropCapsule> capsule = Spawn();
    capsule->add_Locked(Game::Battle::BattleEvent<>::Handler(&HeardLocked));
    EXPECT_FALSE(capsule->IsLocked());
    // Each row is one frame. A free row follows each busy one, so every cause (acting, sustaining,
    // paused) has to lock the capsule anew; with busy rows back to back it would stay locked and
    // Locked would not be raised again.
    const struct
    {
        bool acting, sustaining, paused, locked;
    } cases[] = {
        {true, false, false, true}, {false, false, false, false}, {false, true, false, true},
        {false, false, false, false}, {false, false, true, true}, {false, false, false, false},
    };
    for (const auto& c : cases)
    {
        m_FirstActions->set_IsActing(c.acting);
        m_FirstActions->set_IsSustaining(c.sustaining);
        m_Battle->m_IsPaused = c.paused;
        Step(1.0 / 60.0);
        EXPECT_EQ(c.locked, capsule->IsLocked()) << c.acting << c.sustaining << c.paused;
    }
    EXPECT_EQ(3u, s_CapsuleEvents.size()) << "Locked once each time";
}

TEST_F(DropCapsuleTest, ASwapDetachesItAndTheNewFirstFigureTakesItBack)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    Ref<DropCapsule> capsule = Spawn();
    const Ref<Game::Figures::FigureStats> leaving = m_Battle->m_FirstFigure->Stats();
    ASSERT_EQ(leaving.Get(), capsule->record.Get());
    m_Battle->RaiseFigureLeaving(m_Battle->m_SecondFigure->Stats());
    EXPECT_EQ(leaving.Get(), capsule->record.Get()) << "another figure's leaving is not its own";
    m_Battle->RaiseFigureLeaving(leaving);
    EXPECT_EQ(nullptr, capsule->record.Get());
    EXPECT_EQ(nullptr, capsule->followTarget.Get());

    const Ref<Game::Figures::FigureStats> entering = (*m_Battle->m_FirstTeam.Get())[1];
    m_Battle->RaiseFigureEntered(entering);
    EXPECT_EQ(nullptr, capsule->record.Get()) << "only the first figure's record binds it";
    // The capsule compares the entering record with the one the first figure holds at that moment,
    // so the figure must get its new stats before the event is raised. The same event raised too
    // early, above, leaves the capsule unbound.
    m_Battle->m_FirstFigure->set_Stats(entering);
    m_Battle->RaiseFigureEntered(entering);
    EXPECT_EQ(entering.Get(), capsule->record.Get());
    EXPECT_NE(nullptr, capsule->followTarget.Get());
}

TEST_F(DropCapsuleTest, TheBattlesResultTakesItAwayAtAnyState)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    Ref<DropCapsule> rolling = Spawn();
    Ref<DropCapsule> settled = Spawn();
    settled->Tap();
    m_Battle->m_ResultPublished.Invoke();
    Step(1.0 / 60.0);
    EXPECT_FALSE(rolling->gameObject()->activeSelf());
    EXPECT_FALSE(settled->gameObject()->activeSelf());
}

TEST_F(DropCapsuleTest, SettingsWithFewerThanTwoTypesWarnAndEndAndWithNoneTheCapsuleGoes)
{
    // Only types that can be drawn count. In the second row 5 falls out for want of an accessory
    // and 4 for its weight of 0, which leaves type 3 alone and so a warning; in the third nothing
    // is left and the capsule goes with an error. The last row, with two types, must log neither.
    const struct
    {
        std::vector<std::pair<int32_t, int32_t>> weights;
        bool warned;
        bool errored;
    } cases[] = {
        {{{3, 10}}, true, false},
        // The batteries do not count without an accessory, nor do weights of 0.
        {{{3, 10}, {5, 50}, {4, 0}}, true, false},
        {{{5, 50}}, false, true},
        {{}, false, true},
        {{{3, 10}, {4, 10}}, false, false},
    };
    for (const auto& c : cases)
    {
        m_Settings->weights->Clear();
        for (const auto& [type, weight] : c.weights)
            AddWeight(type, weight);
        // Created before the spawn because both messages are logged during initialisation, and
        // anew for each case so that an earlier case's message is not found again.
        LogCapture log;
        Ref<DropCapsule> capsule = Spawn();
        EXPECT_EQ(c.warned, log.Contains(DropCapsule::kFewTypesWarning));
        EXPECT_EQ(c.errored, log.Contains(DropCapsule::kNoTypeError));
        // With a single type to draw the roulette has to show it again and again, so the repeat
        // check is off.
        RollOut(capsule, false);
        EXPECT_FALSE(capsule->IsRolling()) << "the roulette always ends";
        Step(1.0 / 60.0);
        EXPECT_EQ(!c.errored, capsule->gameObject()->activeSelf());
        // After the error the capsule has already gone by itself; only one that is still out is
        // despawned.
        if (!c.errored)
        {
            capsule->Despawn();
            Step(1.0 / 60.0);
        }
    }
}

TEST_F(DropCapsuleTest, OnlineARefusedOpeningResumesTheBattleAndKeepsTheCapsuleClosed)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    Game::Online::TestOnlineConnectionManager connection;
    // The loops below run four frames, one more than the answer needs. Tick comes before Step, so
    // an answer that arrives is there for the capsule's routine in the same frame.
    connection.answerAfterFrames = 3;
    connection.dropAnswer = false;
    Ref<DropCapsule> capsule = Spawn();
    capsule->Tap();
    const int32_t settled = capsule->currentType;
    capsule->Tap();
    EXPECT_TRUE(m_Battle->IsPaused()) << "the battle waits for the peer";
    ASSERT_EQ(1u, connection.drops.size());
    EXPECT_EQ(settled, connection.drops[0].first);
    for (int i = 0; i < 4; ++i)
    {
        connection.Tick();
        Step(1.0 / 60.0);
    }
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_FALSE(capsule->IsCollected());
    EXPECT_TRUE(Live<Game::Battle::DropReward>().empty());

    connection.dropAnswer = true;
    // The refusal must also have lifted the lock that comes with a paused battle, otherwise this
    // tap would be ignored and the capsule would stay closed.
    capsule->Tap();
    for (int i = 0; i < 4; ++i)
    {
        connection.Tick();
        Step(1.0 / 60.0);
    }
    EXPECT_TRUE(capsule->IsCollected());
    // One call over both attempts: the refused opening must not have counted towards the mission.
    EXPECT_EQ(1, static_cast<int>(m_Missions.calls.size()));
}
} // namespace

namespace
{
TEST_F(DropCapsuleTest, ItGrowsToItsBaseScaleThenPunchesAndALockedRouletteStartsQuiet)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    m_Sounds->m_Requests.clear();
    Ref<DropCapsule> capsule = Spawn();
    // Read before any frame has passed, so the spawn itself must set the scale to zero.
    EXPECT_FLOAT_EQ(0.0f, capsule->transform()->localScale().y) << "it appears from nothing";
    StepFor(0.1);
    EXPECT_NEAR(0.008f, capsule->transform()->localScale().y, 1e-4f);
    StepFor(0.08);
    // Compares only the distance from the base scale, since a punch may swing to either side of
    // it. This is 0.18 s after the spawn; by 0.38 s the scale must be back.
    EXPECT_GT(std::abs(capsule->transform()->localScale().y - 0.008f), 1e-5f) << "the punch is under way";
    StepFor(0.2);
    EXPECT_NEAR(0.008f, capsule->transform()->localScale().y, 1e-5f) << "the punch ends at the base scale";
    ASSERT_GE(m_Sounds->m_Requests.size(), 2u);
    EXPECT_EQ(DropCapsule::kAppearSound, m_Sounds->m_Requests[0].name);
    EXPECT_EQ(DropCapsule::kRouletteSound, m_Sounds->m_Requests[1].name);
    EXPECT_FLOAT_EQ(1.0f, m_Sounds->m_Requests[1].volume);
    capsule->Despawn();
    Step(1.0 / 60.0);

    m_Sounds->m_Requests.clear();
    // Set before the spawn so that the capsule is locked when its roulette sound starts; locking
    // it later would not test the starting volume.
    m_FirstActions->set_IsActing(true);
    Ref<DropCapsule> locked = Spawn();
    ASSERT_GE(m_Sounds->m_Requests.size(), 2u);
    EXPECT_EQ(DropCapsule::kRouletteSound, m_Sounds->m_Requests[1].name);
    EXPECT_FLOAT_EQ(DropCapsule::kQuietVolume, m_Sounds->m_Requests[1].volume) << "locked, the roulette plays quietly";
}

// The capsule on the engine's physics: a pointer that goes down is followed by a ray from
// the player's camera, and only a ray whose first hit is the capsule's own collider opens it.
// The camera looks along +z from the plane z = 0: the ray through the screen point
// (500 + 100 x, 500 + 100 y) starts at (x, y, 0).
class DropCapsuleRayTest : public WithScriptPhysics<DropCapsuleTest>
{
protected:
    void SetUp() override
    {
        WithScriptPhysics::SetUp();
        // The fake reads m_Pointer at each call, so a test moves the pointer just by assigning it.
        m_Fakes->Add<InputCalls::get_mousePosition_Injected::Signature>(InputCalls::get_mousePosition_Injected::kScriptName,
                                                                         [this](Vector3f* position) { *position = m_Pointer; })
            .Static();
        m_Fakes->Add<CameraCalls::ScreenPointToRay_Injected::Signature>(CameraCalls::ScreenPointToRay_Injected::kScriptName,
                                                                        [](ScriptRuntime::Object*, const Vector2f* screen, int32_t, ::Ray* ray) {
                                                                            // The call is declared with the engine's ray type
                                                                            // but filled in through the script one, which relies
                                                                            // on both having the same layout.
                                                                            auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
                                                                            // The inverse of ScreenPointOf: x = 3 becomes the
                                                                            // screen point 800, and (800 - 500) / 100 gives 3
                                                                            // again.
                                                                            out->m_Origin = {(screen->x - 500.0f) / 100.0f, (screen->y - 500.0f) / 100.0f, 0.0f};
                                                                            out->m_Direction = {0.0f, 0.0f, 1.0f};
                                                                        });
    }
    static Vector3f ScreenPointOf(float x, float y) { return Vector3f(500.0f + 100.0f * x, 500.0f + 100.0f * y, 0.0f); }
    // A settled capsule with a unit box collider 10 units in front of the camera.
    Ref<DropCapsule> SettledCapsuleWithCollider()
    {
        Ref<DropCapsule> capsule = Spawn();
        // Without a target to follow, the capsule stays where the next line puts it instead of
        // drifting towards the figure.
        capsule->followTarget = nullptr;
        capsule->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, 10.0f});
        // At the base scale of 0.008 the unit box would be only 0.008 wide; at 1 it reaches 0.5 to
        // each side, so a ray at x = 0 hits it and one at x = 3 misses.
        capsule->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
        // The pool hands the same objects out again.
        if (capsule->GetComponent<NuvroEngine::BoxCollider>() == nullptr)
            capsule->gameObject()->AddComponent<NuvroEngine::BoxCollider>();
        // Stops the roulette, so that the next accepted press opens the capsule. On a rolling one
        // a press would merely settle it, and IsCollected would stay false even for a hit.
        capsule->Tap();
        EXPECT_FALSE(capsule->IsRolling());
        return capsule;
    }

    Vector3f m_Pointer{0.0f, 0.0f, 0.0f};
};

TEST_F(DropCapsuleRayTest, APointerDownOverTheCapsuleOrItsPartOpensItAndOneBesideItOrBehindAnotherColliderDoesNot)
{
    AddWeight(0, 10);
    AddWeight(2, 10);
    const struct
    {
        const char* what;
        bool pointerDown;
        bool beside;
        bool blocked;
        bool rosterOpen;
        bool onPart;
        bool opens;
    } cases[] = {
        {"down over it", true, false, false, false, false, true},
        {"up over it", false, false, false, false, false, false},
        {"down beside it", true, true, false, false, false, false},
        {"down over it behind a wall", true, false, true, false, false, false},
        {"down over it while the roster is open", true, false, false, true, false, false},
        {"down over the collider of a part of it", true, false, false, false, true, true},
    };
    for (const auto& c : cases)
    {
        Ref<DropCapsule> capsule = SettledCapsuleWithCollider();
        Ref<NuvroEngine::GameObject> wall;
        if (c.blocked)
        {
            wall = Made("Wall");
            // Halfway to the capsule on the same line, so the ray meets the wall first.
            wall->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, 5.0f});
            wall->AddComponent<NuvroEngine::BoxCollider>();
        }
        // The capsule's own box set aside, a part of it holds the collider.
        Ref<NuvroEngine::GameObject> part;
        if (c.onPart)
        {
            capsule->GetComponent<NuvroEngine::BoxCollider>()->set_enabled(false);
            part = Made("Hit");
            // With false the part keeps its local pose and lands on the capsule, 10 units from the
            // camera; keeping its world position would leave it where it was made.
            part->transform()->SetParent(capsule->transform(), false);
            part->AddComponent<NuvroEngine::BoxCollider>();
        }
        m_Battle->m_FirstRoster->m_IsExpanded = c.rosterOpen;
        m_Pointer = ScreenPointOf(c.beside ? 3.0f : 0.0f, 0.0f);
        m_PointerDown = c.pointerDown;
        Step(1.0 / 60.0);
        // The pointer is down for a single frame, so the frame after Despawn and the next case
        // start with it up.
        m_PointerDown = false;
        EXPECT_EQ(c.opens, capsule->IsCollected()) << c.what;
        m_Battle->m_FirstRoster->m_IsExpanded = false;
        if (wall != nullptr)
            NuvroEngine::Object::DestroyImmediate(wall.Get());
        // The pooled capsule may serve again, so the part is removed at once and the capsule's own
        // box switched back on; otherwise a later use would carry a stray collider or have none of
        // its own.
        if (part != nullptr)
        {
            NuvroEngine::Object::DestroyImmediate(part.Get());
            capsule->GetComponent<NuvroEngine::BoxCollider>()->set_enabled(true);
        }
        capsule->Despawn();
        Step(1.0 / 60.0);
    }
}
} // namespace
