// The versus hub's timed sequences on the fake clock: a computer battle's start from the
// press of its button through the slide of the header and the menu to the load of the
// battle scene once the start animation is nearly done, with the battle state it leaves
// behind (a second press in the same frame starts nothing), and the coin count-up.

#include "Game/Figures/Versus/VersusHubScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Figures/Versus/VersusBattleState.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Figures::VersusBattleState;
using Game::Figures::VersusHubScreen;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Installs itself for as long as it lives and notes the flag of each prepared battle. As a fixture
// member it is in place before SetUp and is removed only after TearDown.
class RecordingBattleBuilder : public Game::Figures::VersusBattleBuilder
{
public:
    RecordingBattleBuilder() { Install(this); }
    ~RecordingBattleBuilder() override { Install(nullptr); }
    void PrepareBattle(bool second) override { prepared.push_back(second); }

    std::vector<bool> prepared;
};

// Builds a hub screen with every object the start sequence moves, and runs it on the loop's fake
// clock. Sounds, scene loads, animator plays and prepared battles are recorded. An animator's time
// moves only when a test sets it, so the test decides when the start animation ends.
class VersusHubSequencesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Figures.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterQuaternionInternalCalls();
        ResetAll();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // ResetAll also resets the tween host, so the driver can only be set up after it.
        Tweening::TweenHost::EnsureDriver();

        m_Screen = Made("VersusHub")->AddComponent<VersusHubScreen>();
        // The start positions have their own x and z values, so a slide that changed more than y
        // would show in ExpectAt.
        m_Screen->Header = Made("Header", {0.0f, 100.0f, -85.0f});
        m_Screen->MenuObjectA = Made("MenuA", {-40.0f, -200.0f, 0.0f});
        m_Screen->MenuObjectB = Made("MenuB", {40.0f, -220.0f, 0.0f});
        m_Screen->ZoomTarget = Made("Zoom");
        m_Screen->Mover = Made("Mover", {0.0f, 3.0f, 4.0f})->transform();
        m_Screen->FirstBattleAnimator = AnimatorAt("FirstButton", {-20.0f, 0.0f, 0.0f});
        m_Screen->SecondBattleAnimator = AnimatorAt("SecondButton", {30.0f, 0.0f, 0.0f});
        // Neither value is the cleared one, so the tests can tell whether the battle start copied
        // them to the battle state.
        m_Screen->SourceFlag = true;
        m_Screen->ModeKey = 7;
    }
    void TearDown() override
    {
        // Objects go in the reverse order of their making, and those a test has already destroyed
        // are skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_Kept.clear();
        m_Screen = nullptr;
        ResetAll();
        ScriptLoopTest::TearDown();
        // The animator calls were set up after the base SetUp and are released after the base
        // TearDown, so they are still there while the loop and its objects are taken down.
        m_Animators.reset();
    }
    static void ResetAll()
    {
        VersusBattleState::ResetStatics();
        VersusHubScreen::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Tweening::TweenHost::Reset();
    }
    // Every object made here is noted for TearDown, so a test need not destroy it.
    Ref<NuvroEngine::GameObject> Made(const char* name, Vector3 position = {})
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        object->transform()->set_position(position);
        m_Made.push_back(object);
        return object;
    }
    Ref<NuvroEngine::Animator> AnimatorAt(const char* name, Vector3 position)
    {
        GameObject* gameObject = MakeGameObject(name);
        // The script animator stands on a native component of its own, so that its
        // transform is the object's transform, never the animator itself.
        NovaBehaviour* host = NewObject<NovaBehaviour>();
        gameObject->AppendComponent(host);
        Ref<NuvroEngine::Animator> animator(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(animator.Get(), host);
        animator->transform()->set_position(position);
        // The start animation begins at time 0, so a battle keeps waiting until a test sets a
        // later time.
        m_Animators->SetCurrent(animator.Get(), VersusHubScreen::kBattleStartState, 0.0f);
        // The list keeps a reference to the script animator for the whole test, apart from the
        // ones held by the screen.
        m_Kept.push_back(animator);
        return animator;
    }
    // Runs whole frames until the time is covered: 1.7 s at 0.05 s makes 34 frames. The small
    // margin absorbs the rounding of the repeated sum, which could otherwise end just below 1.7
    // and add a 35th frame.
    void Seconds(double seconds, double frame = 0.05)
    {
        for (double passed = 0.0; passed < seconds - 1e-9; passed += frame)
            m_Loop.Frame(frame);
    }
    static void ExpectAt(Vector3 expected, Vector3 actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 0.01f) << what;
        EXPECT_NEAR(expected.y, actual.y, 0.01f) << what;
        EXPECT_NEAR(expected.z, actual.z, 0.01f) << what;
    }
    // Counts the Play calls the animator received, which tells whether its battle was started at
    // all.
    size_t PlaysOf(const Ref<NuvroEngine::Animator>& animator) { return m_Animators->Of(animator.Get()).plays.size(); }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Game::Figures::TestSaveSystem m_Save;
    Game::FrontEnd::RecordingSceneLoader m_Loader;
    Game::Core::RecordingSoundPlayer m_Sounds;
    RecordingBattleBuilder m_Builder;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<Ref<NuvroEngine::Animator>> m_Kept;
    Ref<VersusHubScreen> m_Screen;
};

TEST_F(VersusHubSequencesTest, BothButtonsInOneFrameStartOnlyTheFirstBattleWhichLoadsOnceItsAnimationIsNearlyDone)
{
    // Both presses come before any frame has run, so the second has to be refused by what the
    // first press set at once, not by a later step of the sequence.
    m_Screen->StartFirstBattle();
    m_Screen->StartSecondBattle();
    m_Loop.Frame(0.05);
    EXPECT_EQ(1u, PlaysOf(m_Screen->FirstBattleAnimator));
    EXPECT_EQ(0u, PlaysOf(m_Screen->SecondBattleAnimator)) << "the second press started nothing";
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(VersusHubScreen::kFirstBattleSound, m_Sounds.m_Requests[0].name);

    // 0.3 s to the slides, which take a second, 0.6 s to the mover's move of a second;
    // the animation is still at its start.
    Seconds(1.7);
    // 1.75 s have passed by now. The slides ended at about 1.3 s, the zoom at 1.4 s and the mover
    // at 1.6 s, so all of them are checked at rest. The header went from 100 to -400.
    ExpectAt({0.0f, -400.0f, -85.0f}, m_Screen->Header->transform()->position(), "header slid down by 500");
    ExpectAt({-40.0f, 300.0f, 0.0f}, m_Screen->MenuObjectA->transform()->position(), "menu A slid up by 500");
    ExpectAt({40.0f, 280.0f, 0.0f}, m_Screen->MenuObjectB->transform()->position(), "menu B slid up by 500");
    ExpectAt({-70.0f, 3.0f, 4.0f}, m_Screen->Mover->transform()->position(), "the mover at 6 x -20 + 50");
    ExpectAt({6.0f, 6.0f, 6.0f}, m_Screen->ZoomTarget->transform()->localScale(), "zoomed");
    EXPECT_EQ(0u, m_Loader.Count()) << "waits for the start animation";
    // The battle state is written just before the load, so it is still clear while the animation
    // is awaited.
    EXPECT_EQ(0, VersusBattleState::InBattle);

    // At 0.85 the sequence must still wait, and at 0.9 it must go on, so the end mark lies above
    // 0.85 and no higher than 0.9.
    m_Animators->SetCurrent(m_Screen->FirstBattleAnimator.Get(), VersusHubScreen::kBattleStartState, 0.85f);
    Seconds(0.2);
    EXPECT_EQ(0u, m_Loader.Count());
    m_Animators->SetCurrent(m_Screen->FirstBattleAnimator.Get(), VersusHubScreen::kBattleStartState, 0.9f);
    Seconds(0.2);
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ(VersusHubScreen::kBattleScene, m_Loader.Last().sceneName);
    // One entry, false, means that the builder was called once and for the first battle.
    EXPECT_EQ(std::vector<bool>{false}, m_Builder.prepared);
    EXPECT_EQ(1, m_Save.GetInt(VersusHubScreen::kInComputerBattleKey));
    EXPECT_EQ(1, VersusBattleState::CpuBattle);
    EXPECT_EQ(0, VersusBattleState::GrantBonusXp);
    EXPECT_EQ(1, VersusBattleState::InBattle);
    EXPECT_TRUE(VersusBattleState::SourceFlag);
    EXPECT_EQ(7, VersusBattleState::ModeKey);
    // A further second of frames shows that the routine ends after the load and does not poll the
    // animator again.
    Seconds(1.0);
    EXPECT_EQ(1u, m_Loader.Count()) << "loaded once";
}

TEST_F(VersusHubSequencesTest, TheSecondBattleGrantsBonusXpKeepsTheSourceAndMovesTheOtherWay)
{
    // The animation is set past its end mark from the start, so only the fixed waits delay the
    // load.
    m_Animators->SetCurrent(m_Screen->SecondBattleAnimator.Get(), VersusHubScreen::kBattleStartState, 0.95f);
    m_Screen->StartSecondBattle();
    m_Screen->StartFirstBattle();
    m_Loop.Frame(0.05);
    EXPECT_EQ(0u, PlaysOf(m_Screen->FirstBattleAnimator));
    // 0.3 + 0.3 s, then 0.3 s more after the animation: nothing loads before 0.9 s.
    Seconds(0.8);
    // 0.85 s have passed, just short of the 0.9 s of waits. The next 0.5 s bring it to 1.35 s,
    // well past them.
    EXPECT_EQ(0u, m_Loader.Count());
    Seconds(0.5);
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ(std::vector<bool>{true}, m_Builder.prepared);
    EXPECT_EQ(1, VersusBattleState::GrantBonusXp);
    // The screen holds true and 7, but the second battle does not copy them, so the cleared values
    // remain.
    EXPECT_FALSE(VersusBattleState::SourceFlag);
    EXPECT_EQ(0, VersusBattleState::ModeKey);
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(VersusHubScreen::kSecondBattleSound, m_Sounds.m_Requests[0].name);
    // The mover starts at 0.6 s and takes a second, so its end point can be checked only after 1.6
    // s; this brings the clock to 1.85 s.
    Seconds(0.5);
    ExpectAt({130.0f, 3.0f, 4.0f}, m_Screen->Mover->transform()->position(), "the mover at 6 x 30 - 50");
}

TEST_F(VersusHubSequencesTest, TheCoinsCountUpByAtMostThreeAFrame)
{
    Ref<Game::Figures::PlayerData> player = ScriptRuntime::New<Game::Figures::PlayerData>();
    Game::Figures::PlayerData::SetInstance(player);
    player->Coins = 10;
    m_Screen->ShownCoins = 2;
    // The routine runs to its first yield inside this call, so the first step, 2 to 5, is done
    // before any frame.
    m_Screen->StartCoroutine(System::String::New("CoinCountUp"));
    std::vector<int32_t> shown = {m_Screen->ShownCoins};
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Loop.Frame(0.02);
        shown.push_back(m_Screen->ShownCoins);
    }
    // The first value is from before the frames and the other five follow one frame each. The step
    // from 8 stops at 10, and the number then stays there while the routine waits its last second.
    EXPECT_EQ((std::vector<int32_t>{5, 8, 10, 10, 10, 10}), shown);
}
} // namespace
