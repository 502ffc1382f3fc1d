// The district map's ticket hunt as a seeded input timeline drives it on the default
// bundle, checked by its log and the frame in which each step lands. The bundle leaves the
// hunt's caller to the scene's content, so the test begins the hunt as that caller would,
// once the map has started; the intro places the layout the seeded draw takes among the
// two the avatar can reach (never the one behind the closed node), counts 3-2-1 and starts
// the countdown when the camera has settled. The timeline's four taps then walk the avatar
// through both tickets, a boost and a slow-down: each ticket adds its 5 s to the 20 s, the
// boost doubles the walking speed and the slow-down halves it, each for 3 s, and the hunt
// ends when its time is up, its objects back in the pool and the map given back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/Map/Hunt/TicketHuntLayouts.h"
#include "Game/Map/TicketHuntController.h"

namespace
{
using namespace TimelineMapScene;
using Game::Map::TicketHuntController;

class TimelineMapHuntTest : public TimelineMapSceneTest
{
protected:
    void ResetGameStatics() override
    {
        TimelineMapSceneTest::ResetGameStatics();
        TicketHuntController::ResetStatics();
        Game::Map::TicketHuntLayouts::ResetStatics();
    }
    // The first frame from now in which each named step holds, -1 for one never seen.
    struct Step
    {
        const char* name;
        std::function<bool()> reached;
        int frame = -1;
    };
    bool FramesUntilSteps(std::vector<Step>& steps, int budget)
    {
        const int from = m_Frames;
        for (int frame = 0; frame <= budget; ++frame)
        {
            bool all = true;
            for (Step& step : steps)
            {
                if (step.frame < 0 && step.reached())
                    step.frame = m_Frames - from;
                all = all && step.frame >= 0;
            }
            if (all)
                return true;
            Frame();
        }
        return false;
    }
    static std::string Describe(const std::vector<Step>& steps)
    {
        std::string text;
        for (const Step& step : steps)
            text += std::string(step.name) + " " + std::to_string(step.frame) + "; ";
        return text;
    }
    static int FrameOf(const std::vector<Step>& steps, const std::string& name)
    {
        for (const Step& step : steps)
            if (name == step.name)
                return step.frame;
        return -1;
    }
    static bool At(const Ref<NuvroEngine::GameObject>& object, float x, float z)
    {
        const Vector3 at = object->transform()->position();
        return std::fabs(at.x - x) < 0.01f && std::fabs(at.z - z) < 0.01f;
    }
};

TEST_F(TimelineMapHuntTest, TheTimelineWalksThroughBothTicketsABoostAndASlowDownAndTheHuntEndsWhenItsTimeIsUp)
{
    LogCapture log;
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();
    Ref<TicketHuntController> hunt = TicketHuntController::Current();
    ASSERT_NE(nullptr, hunt.Get()) << "the scene's hunt";
    auto* avatar = dynamic_cast<Game::Map::MapPathfinder*>(map->PathFinder.Get());
    ASSERT_NE(nullptr, avatar);
    Ref<Game::Map::TicketHuntLayouts> layouts = Game::Map::TicketHuntLayouts::Instance();
    ASSERT_NE(nullptr, layouts.Get());
    ASSERT_NE(nullptr, layouts->layouts);
    EXPECT_EQ(3, layouts->layouts->Length());
    EXPECT_FALSE(layouts->gameObject()->activeSelf()) << "the holder hides once its layouts have their points";
    const float ownSpeed = avatar->MoveSpeedNow();
    const float ownLerp = map->TouchCamera->LerpSpeed;
    Game::Figures::PlayerData::Instance()->SpendTickets(Game::Figures::PlayerData::Instance()->get_Currency());

    // The intro: the avatar stops taking taps, the layout is placed and revealed, 3-2-1 at
    // 1.05 s a number, and the countdown starts once the camera has settled on the close
    // shot, at the hunt's walking speed.
    hunt->BeginHunt();
    std::vector<Step> intro = {
        {"preparing", [&] { return hunt->get_IsPreparing(); }},
        {"placed", [&] { return hunt->Tickets != nullptr && hunt->Tickets->Count() == 2; }},
        {"counting", [&] { return hunt->CountdownDisplay != nullptr && hunt->CountdownDisplay->get_Shown(); }},
        {"running", [&] { return hunt->get_IsRunning(); }},
    };
    ASSERT_TRUE(FramesUntilSteps(intro, 300)) << Describe(intro) << log.ConsoleText();
    EXPECT_EQ(0, FrameOf(intro, "preparing")) << Describe(intro);
    EXPECT_LT(FrameOf(intro, "placed"), FrameOf(intro, "counting")) << Describe(intro);
    EXPECT_GE(FrameOf(intro, "running") - FrameOf(intro, "counting"), 94) << "three numbers of 1.05 s; " << Describe(intro);
    EXPECT_EQ(220, FrameOf(intro, "running")) << Describe(intro);
    EXPECT_FALSE(hunt->get_IsPreparing());
    EXPECT_EQ(1, log.Count(TicketHuntController::kStartedLog));
    EXPECT_FLOAT_EQ(2.0f, avatar->MoveSpeedNow()) << "the bundle's walking speed";
    // The seeded draw takes the layout of standing pickups: tickets east and west of the
    // plaza, the boost south and the slow-down north.
    ASSERT_EQ(2, hunt->Tickets->Count());
    ASSERT_EQ(2, hunt->Pickups->Count());
    EXPECT_TRUE(At((*hunt->Tickets)[0], 4.0f, 0.0f));
    EXPECT_TRUE(At((*hunt->Tickets)[1], -4.0f, 0.0f));
    EXPECT_TRUE(At((*hunt->Pickups)[0], 0.0f, -4.0f));
    EXPECT_TRUE(At((*hunt->Pickups)[1], 0.0f, 4.0f));
    std::vector<Ref<NuvroEngine::GameObject>> placed = {(*hunt->Tickets)[0], (*hunt->Tickets)[1], (*hunt->Pickups)[0], (*hunt->Pickups)[1]};

    // The taps (points of the main view): east to the first ticket; west, past the plaza,
    // to the second; south onto the boost, whose run carries on toward the shop; north,
    // back across the plaza, onto the slow-down.
    Play(MapTimelineOf({{0.55, 328, 406}, {3.05, 46, 406}, {7.55, 187, 529}, {12.05, 187, 310}}));
    const int played = m_Frames;
    std::vector<Step> run = {
        {"first ticket", [&] { return Game::Figures::PlayerData::Instance()->get_Currency() == 1; }},
        {"second ticket", [&] { return Game::Figures::PlayerData::Instance()->get_Currency() == 2; }},
        {"boosted", [&] { return avatar->MoveSpeedNow() == 4.0f; }},
        {"slowed", [&] { return avatar->MoveSpeedNow() == 1.0f; }},
        {"walking again", [&] { return FrameOf(run, "slowed") >= 0 && avatar->MoveSpeedNow() == 2.0f; }},
        {"ended", [&] { return !hunt->get_IsRunning(); }},
    };
    // The time left, each second: 20 s, less the time run, plus 5 s for each ticket held.
    std::vector<float> leftEachSecond;
    run.push_back({"seconds", [&] {
                       if ((m_Frames - played) % 30 == 0 && hunt->get_IsRunning())
                           leftEachSecond.push_back(hunt->TimeLeft - 5.0f * Game::Figures::PlayerData::Instance()->get_Currency());
                       return !hunt->get_IsRunning();
                   }});
    ASSERT_TRUE(FramesUntilSteps(run, 40 * 30)) << Describe(run) << log.ConsoleText();
    EXPECT_EQ(76, FrameOf(run, "first ticket")) << Describe(run);
    EXPECT_EQ(226, FrameOf(run, "second ticket")) << Describe(run);
    EXPECT_EQ(345, FrameOf(run, "boosted")) << Describe(run);
    EXPECT_EQ(442, FrameOf(run, "slowed")) << Describe(run);
    // The effect's 3 s, counted down frame by frame, end in the frame after the 90th.
    EXPECT_EQ(FrameOf(run, "slowed") + 91, FrameOf(run, "walking again")) << Describe(run);
    EXPECT_EQ(901, FrameOf(run, "ended")) << "20 s and two tickets of 5 s; " << Describe(run);
    ASSERT_EQ(31u, leftEachSecond.size()) << "from the first frame of the timeline to the last second";
    for (size_t second = 0; second < leftEachSecond.size(); ++second)
        EXPECT_NEAR(20.0f - float(second), leftEachSecond[second], 0.002f) << "second " << second;

    // The end: the objects back in the pool, the speed and the map's mode given back; the
    // outro's hold returns the camera's lerp, and the zone's music comes back.
    EXPECT_EQ(nullptr, hunt->Tickets);
    EXPECT_EQ(nullptr, hunt->Pickups);
    EXPECT_EQ(0, map->get_Mode());
    EXPECT_FLOAT_EQ(ownSpeed, avatar->MoveSpeedNow());
    EXPECT_EQ(2, Game::Figures::PlayerData::Instance()->get_Currency()) << "the bundle's map shows no ticket counter to take them back";
    ASSERT_TRUE(FramesUntil([&] { return !hunt->get_ResultShown() && map->TouchCamera->LerpSpeed == ownLerp; })) << "the outro ends";
    ASSERT_TRUE(FramesUntilTime(30.0 + TicketHuntController::kZoneMusicDelay + 0.2));
    for (const Ref<NuvroEngine::GameObject>& object : placed)
        EXPECT_FALSE(object->activeSelf()) << System::String::Utf8Of(object->name());
    const std::string music = ClipOf(map->MusicSourceA) + ClipOf(map->MusicSourceB);
    EXPECT_NE(std::string::npos, music.find("Market")) << music;
    EXPECT_EQ(1, log.Count(TicketHuntController::kStartedLog));
    EXPECT_FALSE(log.Contains(Game::Core::ObjectPool::kDoubleReleaseText)) << log.ConsoleText();
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << log.ConsoleText();
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << log.ConsoleText();
}
} // namespace
