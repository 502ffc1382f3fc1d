// The battle's intro after the start over the code-built scene: the music, the benches
// beside the active figures, the staggered entrances, the intro camera's cues (the reveal
// with the benches' leave and the HUD's slide-in, the countdown, the start banner, the
// hand-over), the opening meter fill, the team key and both sides enabled at the end.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Battle/BattleStartTestSupport.h"
#include "Game/Battle/BattleAnnouncer.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The fixture starts a battle on the built scene, then plays the part of the intro camera: tests
// step the time through the entrances and send the cues by hand, because everything after the
// entrances hangs on them.
class BattleIntroTest : public BattleStartTest
{
protected:
    // The battle started with teams of the sizes given and the intro running.
    void StartBattle(int32_t firstSize, int32_t secondSize, int32_t kind = 0)
    {
        Build(firstSize, secondSize);
        m_Announcer = AddSceneScript<Game::Battle::BattleAnnouncer>("announcer");
        m_Battle->m_Announcer = m_Announcer;
        // With a maximum of 100 and a cap of 1 the meter can show any fraction from 0 to 1, so the
        // fill of 0.4 checked later is not cut off.
        m_Battle->m_FirstActions->m_MeterBar = m_Battle->m_FirstActions->gameObject()->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Battle->m_FirstActions->m_MaxMeter = 100.0f;
        m_Battle->m_FirstActions->m_MeterCap = 1.0f;
        // The recorder is attached before the setup is used and the time moves, so no event of the
        // start can slip past it.
        m_Battle->add_BattleStarted(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnOther));
        m_Battle->add_FigureEntered(BattleManager::RecordEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnRecord));
        UseSetup(kind);
        Step(0.1);
        // Drops the calls made while starting, so that a test sees what it caused itself.
        TakeRecordedCalls();
    }
    // Cues go through the animator helper, the way the camera's animation sends them. They
    // therefore reach the battle only while IntroSequence is subscribed: after the first step, and
    // before it has noticed the hand-over.
    void Cue(const char* name, int32_t parameter = 0)
    {
        Ref<NuvroEngine::AnimationEvent> cue = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        cue->set_stringParameter(Text(name));
        cue->set_intParameter(parameter);
        m_Battle->m_FirstCamera->m_AnimatorHelper->ForwardEvent(cue);
    }
    // One entry for each time the sound was requested, in order. The size counts the plays and the
    // values check the delay.
    std::vector<float> DelaysOf(const std::string& sound) const
    {
        std::vector<float> delays;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            if (request.name == sound)
                delays.push_back(request.delay);
        return delays;
    }
    Ref<Game::Battle::BattleFigure> FirstBench(int32_t index) { return (*m_Battle->m_FirstBench.Get())[index]; }
    Ref<Game::Battle::BattleFigure> SecondBench(int32_t index) { return (*m_Battle->m_SecondBench.Get())[index]; }
    static bool Active(const Ref<Game::Battle::BattleFigure>& figure) { return figure->gameObject()->activeSelf(); }

    void TearDown() override
    {
        // The reference is let go before the base fixture takes the scene down.
        m_Announcer = nullptr;
        BattleStartTest::TearDown();
    }

    Ref<Game::Battle::BattleAnnouncer> m_Announcer;
};

// A team of one has no bench, so the single entrance is also the last one.
TEST_F(BattleIntroTest, TeamsOfOneEnterOnceWithTheLastEntranceSoundAndTheDefaultMusic)
{
    StartBattle(1, 1);
    EXPECT_EQ(0, m_Battle->m_FirstBench->Count());
    EXPECT_EQ(0, m_Battle->m_SecondBench->Count());
    ASSERT_FALSE(m_Sounds->m_Requests.empty());
    // This refers into the recorder's own list, which later sounds extend and may move. All checks
    // on it therefore come before the next step in time.
    const Game::Core::SoundPlayRequest& music = m_Sounds->m_Requests.front();
    EXPECT_EQ(BattleSetup::kDefaultMusic, music.name);
    EXPECT_EQ(Game::Core::SoundGroup::MusicGroup, music.group);
    EXPECT_TRUE(music.loop);
    // Full volume belongs to the default music; an arena's own music would bring its own.
    EXPECT_EQ(1.0f, music.volume);
    EXPECT_FALSE(Active(m_Battle->FirstFigure())) << "side one waits for its entrance";

    // The entrance is due about 3.5 s after the intro began. This stops at 3.4 s, still hidden,
    // and the next step reaches 3.7 s, shown.
    StepFor(3.3);
    EXPECT_FALSE(Active(m_Battle->FirstFigure()));
    StepFor(0.3);
    EXPECT_TRUE(Active(m_Battle->FirstFigure()));
    // Comparing the whole list checks two things at once: the sound was requested exactly once,
    // and with the right delay.
    EXPECT_EQ(std::vector<float>{BattleManager::kEntranceSoundDelay}, DelaysOf(BattleManager::kLastEntranceSound));
    EXPECT_TRUE(DelaysOf(BattleManager::kEntranceSound).empty());

    // With empty benches the reveal has nobody to send away. Three steps are more than the two
    // frames a leave takes at least, so an active figure released by mistake would be gone by now.
    Cue(BattleManager::kRevealCue, 30);
    Step(0.1);
    Step(0.1);
    Step(0.1);
    EXPECT_TRUE(Active(m_Battle->FirstFigure())) << "no bench leaves, the active figures stay";
    EXPECT_TRUE(Active(m_Battle->SecondFigure()));
}

// Teams of four and three give benches of three and two, enough to show the shared far place and
// the limit of two leaving on each side.
TEST_F(BattleIntroTest, ABenchOfThreeStandsNearThenFarEntersStaggeredAndOnlyTwoLeaveAtTheReveal)
{
    StartBattle(4, 3);
    ASSERT_EQ(3, m_Battle->m_FirstBench->Count());
    ASSERT_EQ(2, m_Battle->m_SecondBench->Count());
    const Vector3 home = m_Battle->FirstFigure()->transform()->localPosition();
    const Vector3 near = m_Battle->m_BenchOffsetNear;
    const Vector3 far = m_Battle->m_BenchOffsetFar;
    // The far offset appears twice because every bench figure after the first uses it.
    const std::vector<float> expectedX{home.x + near.x, home.x + far.x, home.x + far.x};
    std::vector<float> benchX;
    for (int32_t i = 0; i < 3; ++i)
        benchX.push_back(FirstBench(i)->transform()->localPosition().x);
    EXPECT_EQ(expectedX, benchX);
    EXPECT_EQ(home.x - near.x, SecondBench(0)->transform()->localPosition().x) << "side two's bench mirrors side one's offsets";
    EXPECT_EQ(home.x - far.x, SecondBench(1)->transform()->localPosition().x);
    EXPECT_TRUE(Active(SecondBench(0))) << "side two's bench stands from the start";

    // Entrances 3.5 s after each start, the starts 0.5 s apart.
    struct Entrance
    {
        double at;
        std::vector<bool> active;  // the active figure, then bench 1 to 3
    };
    // The intro began in the frame that ended at 0.1 s; each wait ends on a frame.
    const Entrance timeline[] = {
        {3.55, {false, false, false, false}}, {3.85, {true, false, false, false}}, {4.35, {true, true, false, false}},
        {4.85, {true, true, true, false}},    {5.35, {true, true, true, true}},
    };
    // StartBattle has already used 0.1 s. The entrances fall due at about 3.6, 4.1, 4.6 and 5.1 s,
    // so the first check comes just before the first one and the others about a quarter second
    // after each, clear of frame rounding. Each step is the difference to the last check: 3.55 -
    // 0.1 = 3.45 s.
    double now = 0.1;
    for (const Entrance& entrance : timeline)
    {
        StepFor(entrance.at - now);
        now = entrance.at;
        // All four states are compared together, so a figure that enters early fails the check
        // just as a late one does.
        EXPECT_EQ(entrance.active, (std::vector<bool>{Active(m_Battle->FirstFigure()), Active(FirstBench(0)), Active(FirstBench(1)), Active(FirstBench(2))}))
            << "at " << entrance.at << " s";
    }
    // Four entrances in all: the active figure and the first two of the bench use the plain sound,
    // the last one its own.
    EXPECT_EQ(3u, DelaysOf(BattleManager::kEntranceSound).size());
    EXPECT_EQ(1u, DelaysOf(BattleManager::kLastEntranceSound).size()) << "the last bench figure";

    Cue(BattleManager::kRevealCue, 30);
    const std::vector<Ref<Game::Battle::BattleFigure>> leaving{FirstBench(0), FirstBench(1), SecondBench(0), SecondBench(1)};
    // BenchLeave lets two frames pass before it looks at the animator, so nobody may be gone after
    // these two.
    Step(1.0 / 60.0);
    Step(1.0 / 60.0);
    for (const Ref<Game::Battle::BattleFigure>& figure : leaving)
        EXPECT_TRUE(Active(figure)) << "the leave plays for two frames at least";
    // Puts the leaving animation at its end by hand. BenchLeave then finds it no longer playing
    // and releases the figure within the next frames.
    for (const Ref<Game::Battle::BattleFigure>& figure : leaving)
        m_Animators->SetCurrent(figure->m_Animator.Get(), BattleManager::kBenchLeavingState, 1.0f);
    for (int i = 0; i < 3; ++i)
        Step(1.0 / 60.0);
    EXPECT_EQ((std::vector<bool>{false, false, true}), (std::vector<bool>{Active(FirstBench(0)), Active(FirstBench(1)), Active(FirstBench(2))}))
        << "the third bench figure stays";
    EXPECT_FALSE(Active(SecondBench(0)));
    EXPECT_FALSE(Active(SecondBench(1)));
}

TEST_F(BattleIntroTest, TheRevealShowsTheHudAndSlidesItInWhileTheLayerWeightsFade)
{
    StartBattle(2, 1);
    // At 4.2 s both of side one's figures have entered, at about 3.6 and 4.1 s, so their weights
    // stand at 1 and the fade has something to do.
    StepFor(4.1);
    // Read before the cue, because the cue moves the part to its starting point at once.
    const float placed = m_FirstActions->transform()->localPosition().x;
    Cue(BattleManager::kRevealCue, 30);
    for (const Ref<NuvroEngine::Component>& shown : {Ref<NuvroEngine::Component>(m_FirstActions), Ref<NuvroEngine::Component>(m_SecondActions),
                                                     Ref<NuvroEngine::Component>(m_FirstRoster), Ref<NuvroEngine::Component>(m_SecondRoster),
                                                     Ref<NuvroEngine::Component>(m_HealItemButton)})
        EXPECT_TRUE(shown->gameObject()->activeSelf());
    // No time has passed since the cue: the parts must already stand at their starting points,
    // without a frame in which they show at rest.
    EXPECT_EQ(-BattleManager::kActionsSlideFrom, m_FirstActions->transform()->localPosition().x);
    EXPECT_EQ(BattleManager::kActionsSlideFrom, m_SecondRoster->transform()->localPosition().x);
    EXPECT_EQ(BattleManager::kHealButtonSlideFrom, m_HealItemButton->transform()->localPosition().x);
    EXPECT_EQ(m_Battle->FirstFigure().Get(), m_FirstActions->Figure().Get());
    // Visible but not yet usable; the end of the intro enables it.
    EXPECT_TRUE(m_FirstActions->IsDisabled());
    EXPECT_EQ(m_Battle->FirstTeam().Get(), m_FirstRoster->Team().Get());

    // At 0.5 s the weights are done while the slide, 0.625 s long, still runs. Another 0.15 s
    // makes 0.65 s and passes its end.
    StepFor(0.5);
    EXPECT_EQ(0.0f, m_Battle->FirstFigure()->LayerWeightC()) << "30 frames are half a second";
    EXPECT_EQ(0.0f, m_Battle->SecondFigure()->LayerWeightC());
    EXPECT_NE(placed, m_FirstActions->transform()->localPosition().x) << "the slide takes 1.25 times as long";
    StepFor(0.15);
    EXPECT_EQ(placed, m_FirstActions->transform()->localPosition().x);
}

TEST_F(BattleIntroTest, TheIntroOpensOnASplitShotAtOnceAndTheRevealReturnsItOverItsFrames)
{
    // Builds the battle itself instead of calling StartBattle, since the split angle must be 30
    // before the intro takes its opening shot. That is the angle the return has to find again.
    Build(2, 1);
    Ref<Game::Battle::SplitScreenView> split = m_Battle->m_SplitView;
    split->set_SplitAngle(30.0f);
    UseSetup(0);
    Step(0.1);
    Step(1.0 / 60.0);
    const Ref<Game::Battle::BattleCamera>& camera = m_Battle->m_FirstCamera;
    EXPECT_TRUE(camera->SplitShotShown());
    EXPECT_EQ(Game::Battle::BattleCamera::kShotSplitAngle, split->SplitAngle()) << "a shot of no frames is there at once";
    const Vector3 offset = split->SplitOffset();
    EXPECT_EQ((std::vector<float>{0.16f, 0.075f, 0.0f}), (std::vector<float>{offset.x, offset.y, offset.z})) << "side one's split offset";

    StepFor(4.0);
    Cue(BattleManager::kRevealCue, 30);
    EXPECT_FALSE(camera->SplitShotShown());
    // Halfway through the 0.5 s return the angle must lie strictly between 30 and the shot's
    // angle, which rules out a jump at either end.
    StepFor(0.25);
    EXPECT_LT(30.0f, split->SplitAngle()) << "the return takes the reveal's 30 frames";
    EXPECT_GT(Game::Battle::BattleCamera::kShotSplitAngle, split->SplitAngle());
    // 0.55 s in all, just past the end of the return.
    StepFor(0.3);
    EXPECT_EQ(30.0f, split->SplitAngle()) << "back to the angle before the shot";
    EXPECT_EQ(0.0f, split->SplitOffset().x);
    EXPECT_FALSE(camera->ShotActive());
}

TEST_F(BattleIntroTest, TheHandOverEndsTheIntroAndBothSidesStartAfterTheSettle)
{
    // Both cases play the same cues and differ in the skipped flag alone, so a difference in the
    // meter can come from nothing else.
    for (bool skipped : {false, true})
    {
        SCOPED_TRACE(skipped ? "the banner skipped" : "no tap");
        {
            StartBattle(2, 1);
            // Setting these after the start is early enough: IntroSequence reads them once the
            // hand-over has been noticed.
            m_Tuning->m_OpeningMeterFill = 0.8f;
            m_Battle->m_MeterFillScale = 0.5f;
            StepFor(4.1);
            Cue(BattleManager::kRevealCue, 30);
            Cue(BattleManager::kCountdownCue, 3);
            Cue(BattleManager::kStartCue);
            // Set after the start cue and before the hand-over, because the battle asks whether
            // the announcer was skipped after the hand-over.
            m_Announcer->m_Skipped = skipped;
            TakeRecordedCalls();
            Cue(BattleManager::kHandOverCue);
            // This step lets the polling coroutine notice the hand-over and begin the settle wait.
            // The next 0.2 s must not complete that wait, and 0.1 s more must.
            Step(0.1);
            StepFor(0.2);
            EXPECT_FALSE(m_Battle->IsStarted()) << "the settle wait runs";
            StepFor(0.1);
            EXPECT_TRUE(m_Battle->IsStarted());
            // 0.8 x 0.5; the meter's own fill has only just begun.
            EXPECT_NEAR(skipped ? 0.4f : 0.0f, m_FirstActions->MeterFraction(), 0.01f);
            const std::vector<std::string> calls = TakeRecordedCalls();
            EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "firstActions.Enable()"));
            EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "secondActions.Enable()"));
            // The order of the list matters: 1 is side one's record and 101 side two's.
            EXPECT_EQ((std::vector<int32_t>{1, 101}), m_Events->m_Records) << "side one's figure enters first";
            EXPECT_EQ(1, m_Battle->GetAppearanceCount(m_Battle->FirstFigure()->Stats()));
            EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(BattleManager::kTeamBattleUnlock)) << "a team of two";
            EXPECT_EQ(0, Game::Tower::TowerBattleContext::BeginCount()) << "no tower director in a plain battle";
        }
        // The fixture is renewed by hand between the cases, so unlocks, counts and recorded events
        // of the first do not leak into the second. After the last pass a fresh one remains for
        // the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(BattleIntroTest, TheStartCueStartsTheTowerDirectorInAChallengeAndAScriptedBattleAddsNoKey)
{
    // The third argument is the kind; 2 starts the tower director without its being enabled
    // separately.
    StartBattle(2, 1, 2);
    // The team has two figures and would earn the key by its size, so the scripted flag alone must
    // keep it away. It is read after the settle wait, which is why setting it now still counts.
    m_Battle->SetScriptedBattle(true);
    StepFor(4.1);
    Cue(BattleManager::kStartCue);
    EXPECT_EQ(1, Game::Tower::TowerBattleContext::BeginCount());
    // No reveal was sent before: the end of the intro depends on the hand-over alone. The 0.4 s
    // that follow cover the poll and the settle wait.
    Cue(BattleManager::kHandOverCue);
    StepFor(0.4);
    EXPECT_TRUE(m_Battle->IsStarted());
    EXPECT_FALSE(Game::Figures::PlayerData::Instance()->IsUnlocked(BattleManager::kTeamBattleUnlock));
}
} // namespace
