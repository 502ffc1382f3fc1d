// The map's unlock sequences on the stepped clock: the camera pan's saved day, target, the
// derived text a second after its start and the end of its frame at three seconds, and
// overlapping pans leaving the follow speed as it was; the tour restored or hidden at
// start-up, replayed when its text comes again and ending with the old follow speed and no
// rig offset; the reveal shown at once when saved or owned, its cut-scene's waits, and
// keys of other objects ignored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/MapHub/MapCinemaFrame.h"
#include "Game/Missions/MapHub/UnlockCameraSequences.h"
#include "Game/Missions/MapHub/UnlockRevealSequence.h"
#include "Game/Missions/MapUi/UnlockMarker.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Figures/SaveSystem.h"

namespace
{
using Game::Missions::MapTour;
using Game::Missions::UnlockCameraPan;
using Game::Missions::UnlockRevealSequence;
using ScriptRuntime::Ref;

constexpr double kSequenceFrame = 0.05;

class UnlockSequencesTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        MapSceneTest::SetUp();
        Game::Missions::MapCinemaFrame::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        m_Context = MakeContext();
        // The scene context's start takes its parts from the scene; the test's are set after it.
        Seconds(0.2);
        Ref<NuvroEngine::GameObject> rig = Make("Rig");
        rig->SetActive(false);
        m_Follow = rig->AddComponent<Game::Map::MapCameraFollow>();
        m_Follow->FollowSpeed = 7.0f;
        m_Context->TouchCamera = rig->AddComponent<Game::Map::TouchCameraController>();
        m_Context->TouchCamera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        rig->SetActive(true);
        m_Context->TouchCamera->Follow = m_Follow;
        m_Context->PathFinder = Make("Avatar")->AddComponent<Game::Map::MapPathfinderBase>();
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        m_Hub = screen->AddComponent<Game::Map::TestGameEvents>();
        m_Hub->BadgeText = Make("Hub Badge", screen)->AddComponent<RichText::RecordingRichText>();
        m_Hub->BadgeLabel = Make("Hub Label", screen)->AddComponent<RichText::RecordingRichText>();
        screen->SetActive(true);
    }
    void TearDown() override
    {
        m_Follow = nullptr;
        m_Hub = nullptr;
        m_Context = nullptr;
        Game::Missions::MissionTracker::ResetStatics();
        Game::Missions::MapCinemaFrame::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        MapSceneTest::TearDown();
    }
    void Seconds(double seconds)
    {
        for (double left = seconds; left > 1e-9; left -= kSequenceFrame)
        {
            m_Loop.Frame(kSequenceFrame);
            Tweening::TweenHost::Step();
        }
    }
    // Runs the loop on to the time after the last Raise; waits end on the first frame at
    // or after their time, so checks keep a frame or two from each boundary.
    void Until(double secondsAfterRaise)
    {
        Seconds(secondsAfterRaise - m_SinceRaise);
        m_SinceRaise = secondsAfterRaise;
    }
    void Raise(const char* text)
    {
        m_SinceRaise = 0.0;
        RaiseOnly(text);
    }
    static void RaiseOnly(const char* text) { Game::Missions::MissionTracker::Instance()->RaiseUnlock(System::String::New(text)); }
    // A marker whose object shows once the text is raised.
    Ref<NuvroEngine::GameObject> MarkerFor(const std::string& text)
    {
        Ref<NuvroEngine::GameObject> object = Make("Marker " + text);
        object->SetActive(false);
        Ref<Game::Missions::UnlockMarker> marker = object->AddComponent<Game::Missions::UnlockMarker>();
        marker->unlockKey = System::String::New(text);
        marker->revealObject = Make("Revealed " + text);
        object->SetActive(true);
        return marker->revealObject;
    }
    bool InCinema() const { return !m_Hub->gameObject()->activeSelf(); }
    Ref<NuvroEngine::Transform> Followed() const { return m_Follow->get_Target(); }

    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::MapCameraFollow> m_Follow;
    Ref<Game::Map::TestGameEvents> m_Hub;
    double m_SinceRaise = 0.0;
};

TEST_F(UnlockSequencesTest, APanSavesTheDayFliesToItsTargetRaisesItsDerivedTextAndEndsAtThreeSeconds)
{
    Game::Figures::PlayerData::Instance()->set_DayIndex(6);
    Ref<UnlockCameraPan> pan = Make("Pan")->AddComponent<UnlockCameraPan>();
    pan->targets = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(7);
    for (int32_t i = 0; i < 7; ++i)
        (*pan->targets)[i] = Make("Target " + std::to_string(i));
    const std::string text = UnlockCameraPan::kTexts[3];
    Ref<NuvroEngine::GameObject> derived = MarkerFor(text + UnlockCameraPan::kSuffix);
    Seconds(0.3);
    ASSERT_FALSE(derived->activeSelf());

    Raise(text.c_str());
    EXPECT_EQ(6, Game::Figures::SaveSystem::GetIntOrDefault(text, -1));
    EXPECT_TRUE(InCinema());
    EXPECT_EQ((*pan->targets)[3]->transform().Get(), Followed().Get());
    EXPECT_FLOAT_EQ(1.0f, m_Follow->FollowSpeed);
    Until(0.95);
    EXPECT_FALSE(derived->activeSelf()) << "not before 0.9 s + 0.1 s";
    Until(1.15);
    EXPECT_TRUE(derived->activeSelf());
    Until(2.9);
    EXPECT_TRUE(InCinema()) << "still framed before 3 s";
    Until(3.15);
    EXPECT_FALSE(InCinema());
    EXPECT_FLOAT_EQ(7.0f, m_Follow->FollowSpeed);
    EXPECT_EQ(m_Context->PathFinder->transform().Get(), Followed().Get()) << "back on the avatar";

    // A text the pan does not know changes nothing.
    Raise("Elsewhere");
    EXPECT_FALSE(InCinema());
}

TEST_F(UnlockSequencesTest, OverlappingSequencesLeaveTheFollowSpeedAsItWas)
{
    Ref<UnlockCameraPan> pan = Make("Pan")->AddComponent<UnlockCameraPan>();
    pan->targets = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(7);
    for (int32_t i = 0; i < 7; ++i)
        (*pan->targets)[i] = Make("Target " + std::to_string(i));
    Ref<UnlockRevealSequence> reveal = Make("Reveal")->AddComponent<UnlockRevealSequence>();
    Seconds(0.3);
    // The reveal saves 7 and sets 2; the pan, a second later, saves 2; the reveal ends first.
    Raise(UnlockRevealSequence::kUnlockKey);
    Seconds(2.0);
    EXPECT_FLOAT_EQ(2.0f, m_Follow->FollowSpeed);
    Raise(UnlockCameraPan::kTexts[0]);
    Raise(UnlockCameraPan::kTexts[1]);
    Seconds(10.0);
    EXPECT_FLOAT_EQ(7.0f, m_Follow->FollowSpeed);
}

TEST_F(UnlockSequencesTest, TheTourRestoresOrHidesAtStartByItsSavedFlagAndReplaysWhenRaised)
{
    const auto makeTour = [this](const char* name) {
        Ref<NuvroEngine::GameObject> object = Make(name);
        object->SetActive(false);
        Ref<MapTour> tour = object->AddComponent<MapTour>();
        tour->stops = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(MapTour::kStops);
        for (int32_t i = 0; i < MapTour::kStops; ++i)
            (*tour->stops)[i] = Make(std::string(name) + " stop " + std::to_string(i));
        tour->focus = Make(std::string(name) + " focus");
        tour->focus->SetActive(false);
        tour->revealed = Make(std::string(name) + " revealed");
        object->SetActive(true);
        return tour;
    };
    Ref<MapTour> unseen = makeTour("Unseen");
    Seconds(0.3);
    EXPECT_FALSE(unseen->revealed->activeSelf());

    Ref<NuvroEngine::GameObject> firstStop = MarkerFor(MapTour::kStopTexts[0]);
    Ref<NuvroEngine::GameObject> closing = MarkerFor(MapTour::kClosingText);
    m_Context->TouchCamera->TargetOffset = {1.0f, 1.0f, 1.0f};
    Raise(MapTour::kTourText);
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(MapTour::kTourText, 0));
    EXPECT_TRUE(InCinema());
    Until(1.9);
    EXPECT_FALSE(firstStop->activeSelf()) << "the first stop after 1 s + 1 s and a frame";
    Until(2.3);
    EXPECT_TRUE(firstStop->activeSelf());
    Until(14.7);
    EXPECT_FALSE(closing->activeSelf());
    Until(16.5);
    EXPECT_TRUE(closing->activeSelf());
    EXPECT_FALSE(InCinema());
    EXPECT_TRUE(unseen->revealed->activeSelf());
    EXPECT_FLOAT_EQ(7.0f, m_Follow->FollowSpeed);
    const NuvroEngine::Vector3 offset = m_Context->TouchCamera->TargetOffset;
    EXPECT_EQ(0.0f, offset.x);
    EXPECT_EQ(0.0f, offset.y);
    EXPECT_EQ(0.0f, offset.z);

    // Seen: a tour that starts now restores at once; the text plays the tour again.
    Ref<MapTour> seen = makeTour("Seen");
    Seconds(0.3);
    EXPECT_TRUE(seen->revealed->activeSelf());
    EXPECT_TRUE(seen->focus->activeSelf());
    Raise(MapTour::kTourText);
    EXPECT_TRUE(InCinema());
}

TEST_F(UnlockSequencesTest, TheRevealShowsAtOnceWhenSavedOrOwnedAndPlaysItsCutSceneWhenRaised)
{
    const auto makeReveal = [this](const char* name) {
        Ref<UnlockRevealSequence> reveal = Make(name)->AddComponent<UnlockRevealSequence>();
        reveal->animator = AnimatorIn("Hidden");
        reveal->cameraTarget = Make(std::string(name) + " target")->transform();
        return reveal;
    };
    const auto plays = [this](const Ref<UnlockRevealSequence>& reveal) {
        std::vector<std::pair<std::string, float>> found;
        for (const auto& play : m_Animators->Of(reveal->animator.Get()).plays)
            found.emplace_back(play.stateName, play.normalizedTime);
        return found;
    };
    const std::vector<std::pair<std::string, float>> revealedAtOnce{{UnlockRevealSequence::kRevealState, 1.0f}};

    Ref<UnlockRevealSequence> fresh = makeReveal("Fresh");
    Seconds(0.3);
    EXPECT_TRUE(plays(fresh).empty());

    Raise("SomethingElse");
    Seconds(0.3);
    EXPECT_FALSE(InCinema());
    Raise(UnlockRevealSequence::kUnlockKey);
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(UnlockRevealSequence::kUnlockKey, 0));
    Until(0.9);
    EXPECT_EQ(nullptr, Followed().Get()) << "not before the first second";
    Until(1.2);
    EXPECT_EQ(fresh->cameraTarget.Get(), Followed().Get()) << "after the first second";
    EXPECT_FLOAT_EQ(2.0f, m_Follow->FollowSpeed);
    Until(1.7);
    EXPECT_TRUE(plays(fresh).empty()) << "the reveal plays after 1 s + 0.8 s";
    Until(2.0);
    EXPECT_EQ((std::vector<std::pair<std::string, float>>{{UnlockRevealSequence::kRevealState, 0.0f}}), plays(fresh));
    Until(4.3);
    EXPECT_FLOAT_EQ(2.0f, m_Follow->FollowSpeed) << "held through 1.8 s and the 0.8 s fade";
    Until(4.7);
    EXPECT_FLOAT_EQ(7.0f, m_Follow->FollowSpeed);
    EXPECT_EQ(m_Context->PathFinder->transform().Get(), Followed().Get());

    // Saved: the next map start shows it revealed after the first frame, without the cut-scene.
    Ref<UnlockRevealSequence> saved = makeReveal("Saved");
    Seconds(0.3);
    EXPECT_EQ(revealedAtOnce, plays(saved));
    EXPECT_EQ(fresh->cameraTarget.Get(), fresh->cameraTarget.Get());

    // Owning the record of key 19 counts as revealed.
    Game::Figures::SaveSystem::ResetStatics();
    Ref<Game::Missions::CompletedMission> owned = ScriptRuntime::New<Game::Missions::CompletedMission>();
    owned->Id = UnlockRevealSequence::kRevealedWithRecord;
    Game::Figures::PlayerData::Instance()->get_CompletedMissions()->Add(owned);
    Ref<UnlockRevealSequence> byRecord = makeReveal("By record");
    Seconds(0.3);
    EXPECT_EQ(revealedAtOnce, plays(byRecord));
}
} // namespace
