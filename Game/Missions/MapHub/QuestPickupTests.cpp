// The quest pickup's states by its missions and its save key, and the collection after a
// tap: its flight into the head-up display, growth, pause, shrink and hiding, with the
// progress and the key written at the tap; taps are ignored while the touch camera is
// locked. The camera angle reset stands the touch camera at its angles in the same frame.

#include "Game/Missions/MapHub/QuestPickup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/MapHub/CameraAngleReset.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::Missions::MissionDefinition;
using Game::Missions::QuestPickup;
using ScriptRuntime::Ref;

// One frame of the simulated loop: Seconds(0.1) runs six of these, and Seconds(0.22) rounds up to
// fourteen.
constexpr double kPickupFrame = 1.0 / 60.0;

// Holds one pickup tied to mission 12, with missions 7 and 30 at hand as its second and after
// mission. Each test fills the player data and then either calls Refresh directly or starts the
// pickup and lets frames pass.
class QuestPickupTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Map.dll");
        m_MoreImages.push_back("Game.Figures.dll");
        SetUpScreenScripts();
        RegisterQuaternionInternalCalls();
        // The code under test sees a running game, not an editor scene.
        m_Fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; }).Static();
        // Answers 5 for whatever layer name is asked, so the tap test can recognise the head-up
        // display's layer by that number.
        m_Fakes.Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return 5; }).Static();
        // Tweens and gestures live in static hosts. Clearing them here keeps one left by an
        // earlier test from moving this test's objects.
        Tweening::TweenHost::Reset();
        TouchGestures::GestureHost::Reset();
        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
        // All three missions collect the same "Shell" progress key and need 3, so a single tap
        // leaves them unfinished.
        for (int32_t id : {7, 12, 30})
        {
            Ref<MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<MissionDefinition>();
            mission->id = id;
            mission->kind = Game::Missions::MissionKind::kCollectPickups;
            mission->progressKey = System::String::New("Shell");
            mission->targetCount = 3;
            m_Missions->list->missions->Add(mission);
        }
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Pickup"));
        // The root stays inactive while the component is added and its fields are filled, so the
        // pickup starts only in StartPickup, with its set-up complete.
        m_Root->SetActive(false);
        m_Visual = Part("Visual");
        m_Pickup = m_Root->AddComponent<QuestPickup>();
        m_Pickup->pickupKey = System::String::New("ShellOnTheBeach");
        m_Pickup->progressValue = System::String::New("Shell");
        m_Pickup->missionId = 12;
        m_Pickup->highlight = Part("Highlight");
    }
    void TearDown() override
    {
        // Dropped before the root is destroyed, so that the fixture keeps no reference to a
        // component of a destroyed object.
        m_Pickup = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        // A tapped pickup's visual has been taken off its parent and outlives the root. One still
        // attached went with the root, which is why it is asked first whether it is alive.
        if (NuvroEngine::Object::op_Implicit(m_Visual.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Visual.Get());
        for (auto& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // Scene objects are gone by now, so the static instances that pointed at them can be
        // cleared for the next test.
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Missions::MissionTracker::ResetStatics();
        TouchGestures::GestureHost::Reset();
        Tweening::TweenHost::Reset();
        m_Missions.reset();
        PlayerDataTestFixture::TearDown();
    }
    // Keeps a reference to the new object so that TearDown can destroy it; tests need no clean-up
    // of their own.
    Ref<NuvroEngine::GameObject> Made(const char* name)
    {
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        return m_Made.back();
    }
    // Starts the pickup and runs its set-up to the end.
    void StartPickup()
    {
        m_Root->SetActive(true);
        Seconds(0.1);
    }
    // Runs the frame loop first and the tweens second in every step, so a tween begun by a
    // coroutine already advances in that same frame. The 1e-9 margin absorbs the rounding of
    // repeated subtraction; without it a whole number of frames could gain one more.
    void Seconds(double seconds)
    {
        for (double left = seconds; left > 1e-9; left -= kPickupFrame)
        {
            m_Loop.Frame(kPickupFrame);
            Tweening::TweenHost::Step();
        }
    }
    // An inactive visual counts as hidden whatever the highlight says. For an active one the
    // highlight alone separates offered from dormant.
    std::string State() const
    {
        if (!m_Visual->activeSelf())
            return "hidden";
        return m_Pickup->highlight->activeSelf() ? "offered" : "dormant";
    }
    // Adds the record straight to the list instead of going through the player data's mission
    // calls, so the test refreshes the pickup itself.
    void Finish(int32_t id)
    {
        Ref<Game::Missions::CompletedMission> record = ScriptRuntime::New<Game::Missions::CompletedMission>();
        record->Id = id;
        m_Data->get_CompletedMissions()->Add(record);
    }
    // A started mission; met stands for goals reached while the entry is still among the active
    // ones, which is enough to withdraw the pickup.
    void Active(int32_t id, bool met)
    {
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(id);
        entry->IsStarted = true;
        entry->IsMet = met;
        m_Data->get_ActiveMissions()->Add(entry);
    }
    float Scale() const { return m_Visual->transform()->localScale().x; }

    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
    Ref<NuvroEngine::GameObject> m_Visual;
    Ref<QuestPickup> m_Pickup;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    ScriptRuntime::FakeInternalCalls m_Fakes;
};

// Walks one pickup through a table of situations without ever starting it, so each state comes
// from a direct Refresh.
TEST_F(QuestPickupTest, TheStateFollowsTheMissionsAndTheSavedKey)
{
    const struct
    {
        const char* name;
        // The id of the mission in progress, or -1 for none; finished and afterMissionId use -1 in
        // the same way.
        int32_t active;
        bool met;
        int32_t finished;
        int32_t afterMissionId;
        bool useSecondMission;
        bool alwaysVisible;
        // The saved key outranks everything else: its row has mission 12 active and alwaysVisible
        // set, and still expects hidden.
        bool keySaved;
        const char* state;
    } cases[] = {
        {"mission active", 12, false, -1, -1, false, false, false, "offered"},
        {"mission met", 12, true, -1, -1, false, false, false, "hidden"},
        {"mission met, always visible", 12, true, -1, -1, false, true, false, "dormant"},
        {"no mission", -1, false, -1, -1, false, false, false, "hidden"},
        {"no mission, always visible", -1, false, -1, -1, false, true, false, "dormant"},
        {"key saved while active", 12, false, -1, -1, false, true, true, "hidden"},
        {"after mission finished", -1, false, 30, 30, false, false, false, "offered"},
        {"after mission not finished", -1, false, -1, 30, false, false, false, "hidden"},
        {"second mission unused", 7, false, -1, -1, false, false, false, "hidden"},
        {"second mission used", 7, false, -1, -1, true, false, false, "offered"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same player data and save serve all rows, so leftovers of the previous row are
        // removed first.
        m_Data->get_ActiveMissions()->Clear();
        m_Data->get_CompletedMissions()->Clear();
        Game::Figures::SaveSystem::DeleteKey("ShellOnTheBeach");
        if (c.active >= 0)
            Active(c.active, c.met);
        if (c.finished >= 0)
            Finish(c.finished);
        // Saved as 0 on purpose: the key's presence marks the pickup as collected, not its value,
        // since a pickup taken on day 0 stores 0 too.
        if (c.keySaved)
            Game::Figures::SaveSystem::SetInt("ShellOnTheBeach", 0);
        // Set in every row, so the two rows with mission 7 active differ only in useSecondMission.
        m_Pickup->secondMissionId = 7;
        m_Pickup->afterMissionId = c.afterMissionId;
        m_Pickup->useSecondMission = c.useSecondMission;
        m_Pickup->alwaysVisible = c.alwaysVisible;
        // Both parts begin switched on, so a hidden or dormant result has to be the work of
        // Refresh.
        m_Visual->SetActive(true);
        m_Pickup->highlight->SetActive(true);
        m_Pickup->visual = m_Visual;
        m_Pickup->Refresh();
        EXPECT_EQ(c.state, State());
    }
}

// No frame passes between a mission change and the check after it, so the refresh must happen
// within the player data's own call.
TEST_F(QuestPickupTest, TheMissionsEventsMoveThePickupBetweenItsStates)
{
    StartPickup();
    EXPECT_EQ("hidden", State());
    m_Data->StartMission(12, Game::Figures::PlayerData::MissionStart::Ordinary);
    EXPECT_EQ("offered", State());
    m_Data->SetEntryCompleted(12, false);
    EXPECT_EQ("hidden", State());
}

TEST_F(QuestPickupTest, ATapFliesGrowsWaitsShrinksAndHidesWritingProgressAndKeyAtOnce)
{
    Ref<Game::Map::GameHud> hud = Made("Hud")->AddComponent<Game::Map::GameHud>();
    hud->collectTarget = Made("Collect target")->transform();
    // The flight's end point: the checks below follow the visual's x towards 10.
    hud->collectTarget->set_position({10.0f, 0.0f, 0.0f});
    Game::Core::RecordingSoundPlayer sounds;
    // Started before the pickup, so here the offered state is found during set-up and not through
    // a mission event.
    m_Data->StartMission(12, Game::Figures::PlayerData::MissionStart::Ordinary);
    StartPickup();
    ASSERT_EQ("offered", State());

    // The five checks that follow run before any further frame: progress, key, detachment, flight
    // scale and layer are all settled inside the tap, so leaving the map during the flight loses
    // nothing.
    m_Pickup->OnTapped();
    EXPECT_EQ(1, m_Data->FindEntry(12)->Progress) << "progress at the tap";
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetIntOrDefault("ShellOnTheBeach", -1)) << "the key holds the day (0 without a hub)";
    EXPECT_EQ(nullptr, m_Visual->transform()->parent().Get());
    EXPECT_FLOAT_EQ(125.0f, Scale());
    EXPECT_EQ(5, m_Visual->layer()) << "on the head-up display's layer";

    // The waits add up from the tap: 0.4 s in flight, 0.85 s arrived, 1.2 s growing, 1.7 s grown,
    // 2.1 s still pausing, 2.6 s shrinking, 3.0 s hidden. Growth spans about 0.8 to 1.5 s and the
    // pause lasts until about 2.2 s, so each check lies clear of a phase's edge.
    Seconds(0.4);
    EXPECT_GT(m_Visual->transform()->position().x, 1.0f);
    EXPECT_LT(m_Visual->transform()->position().x, 9.9f);
    Seconds(0.45);
    EXPECT_NEAR(10.0f, m_Visual->transform()->position().x, 1e-4f) << "arrived after 0.8 s";
    Seconds(0.35);
    EXPECT_GT(Scale(), 126.0f);
    EXPECT_LT(Scale(), 174.0f);
    Seconds(0.5);
    EXPECT_NEAR(175.0f, Scale(), 1e-3f) << "grown after about 0.7 s";
    Seconds(0.4);
    EXPECT_NEAR(175.0f, Scale(), 1e-3f) << "waiting about 0.7 s";
    EXPECT_TRUE(m_Visual->activeSelf());
    Seconds(0.5);
    EXPECT_LT(Scale(), 174.0f);
    EXPECT_TRUE(m_Visual->activeSelf());
    Seconds(0.4);
    EXPECT_FALSE(m_Visual->activeSelf()) << "hidden once shrunk";

    // Collected: hidden on every later refresh, even with the mission open.
    m_Pickup->alwaysVisible = true;
    // Mission 12 stands at 1 of 3 and is still open, so without the saved key this refresh would
    // offer the pickup again.
    m_Pickup->Refresh();
    EXPECT_FALSE(m_Visual->activeSelf());
}

// A tap refused by the lock must leave no trace: no progress, no key and the same state, so that a
// later tap can still collect the pickup.
TEST_F(QuestPickupTest, TapsWhileTheTouchCameraIsLockedLeaveThePickupOffered)
{
    Ref<Game::Map::GameContext> context = Made("Scene Context")->AddComponent<Game::Map::GameContext>();
    Game::Map::GameContext::SetInstance(context);
    Ref<NuvroEngine::GameObject> rig = Made("Rig");
    // Inactive until its camera is assigned, so the controller does not start without one.
    rig->SetActive(false);
    context->TouchCamera = rig->AddComponent<Game::Map::TouchCameraController>();
    context->TouchCamera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    rig->SetActive(true);
    context->TouchCamera->set_IsLocked(true);
    m_Data->StartMission(12, Game::Figures::PlayerData::MissionStart::Ordinary);
    StartPickup();
    m_Pickup->OnTapped();
    EXPECT_EQ(0, m_Data->FindEntry(12)->Progress);
    EXPECT_FALSE(Game::Figures::SaveSystem::HasKey("ShellOnTheBeach"));
    EXPECT_EQ("offered", State());
}

TEST_F(QuestPickupTest, TheAngleResetStandsTheCameraAtItsAnglesInTheSameFrame)
{
    Ref<NuvroEngine::GameObject> rig = Made("Rig");
    rig->SetActive(false);
    Ref<Game::Map::TouchCameraController> camera = rig->AddComponent<Game::Map::TouchCameraController>();
    camera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    rig->transform()->set_localEulerAngles({10.0f, 20.0f, 30.0f});
    rig->SetActive(true);
    Ref<Game::Missions::CameraAngleReset> reset = Made("Reset")->AddComponent<Game::Missions::CameraAngleReset>();
    reset->touchCamera = camera;
    // Reads the rig's angles afresh at each call; the tolerance allows for rounding when angles
    // are turned into a rotation and back.
    const auto expectAngles = [&](NuvroEngine::Vector3 expected) {
        const NuvroEngine::Vector3 angles = rig->transform()->localEulerAngles();
        EXPECT_NEAR(expected.x, angles.x, 1e-3f);
        EXPECT_NEAR(expected.y, angles.y, 1e-3f);
        EXPECT_NEAR(expected.z, angles.z, 1e-3f);
    };

    // No Seconds call follows, so the rig must already stand at the new angles when ResetAngle
    // returns.
    reset->ResetAngle();
    expectAngles({39.0f, 331.0f, 359.0f});
    EXPECT_NEAR(331.0f, camera->get_CloseViewRotation().y, 1e-3f);

    // Locked, a turn running meanwhile is ended where it would go and only the target
    // changes.
    Tweening::LocalRotate(rig->transform(), {50.0f, 0.0f, 0.0f}, 2.0f);
    camera->set_IsLocked(true);
    // Nothing steps the tweens here, so the rig can only reach x = 50 if the two-second turn is
    // completed at once. The stored target becomes 39 while the rig stays at 50.
    reset->ResetAngle();
    expectAngles({50.0f, 0.0f, 0.0f});
    EXPECT_NEAR(39.0f, camera->get_CloseViewRotation().x, 1e-3f);
}

TEST_F(QuestPickupTest, TargetAnglesTurnTheCameraOverFourTenthsUnlessLocked)
{
    Ref<NuvroEngine::GameObject> rig = Made("Rig");
    rig->SetActive(false);
    Ref<Game::Map::TouchCameraController> camera = rig->AddComponent<Game::Map::TouchCameraController>();
    camera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    rig->SetActive(true);
    camera->SetTargetAngles({40.0f, 0.0f, 0.0f});
    // About half of the 0.4 s turn. The wide bounds only ask that it is under way, whatever its
    // easing.
    Seconds(0.2);
    const float halfway = rig->transform()->localEulerAngles().x;
    EXPECT_GT(halfway, 1.0f);
    EXPECT_LT(halfway, 39.9f);
    // Fourteen more frames bring the total to 26, about 0.43 s, just past the end of the turn.
    Seconds(0.22);
    EXPECT_NEAR(40.0f, rig->transform()->localEulerAngles().x, 1e-3f);

    camera->set_IsLocked(true);
    camera->SetTargetAngles({10.0f, 0.0f, 0.0f});
    // Longer than a whole turn, so a rig still at 40 shows that none was started, while the target
    // of 10 was stored all the same.
    Seconds(0.5);
    EXPECT_NEAR(40.0f, rig->transform()->localEulerAngles().x, 1e-3f);
    EXPECT_NEAR(10.0f, camera->get_CloseViewRotation().x, 1e-3f);
}
} // namespace
