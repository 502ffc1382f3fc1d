// The scene controller's tap gates and the sequence that takes a tap in the overview.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/TestRewardScreen.h"

namespace
{
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Drives a woken scene controller with taps and blocks and steps the script loop by hand, because
// its answers come from coroutines that wait for the end of a frame or for seconds. A tap is
// judged by where the marker ends up: it starts at a far-off place that no tap here leads to, and
// a dropped tap leaves it where it was. With the top-down camera 100 pixels are one world unit,
// and a zone round the origin separates taps on the ground from taps that need a node. The pause
// manager is a global made on demand, so it is destroyed after each test.
class GameContextTapsTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        UseTopDownCamera();
        // Has to differ from every tapped place in the tests, since MarkerMoved tells an untouched
        // marker by this x alone.
        m_Context->TapMarkerObject->transform()->set_position({-50.0f, 0.0f, -50.0f});
        AddZone(1, {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
        Wake();
        m_Loop.Frame(0.02);
    }
    void TearDown() override
    {
        // Existing is asked rather than Instance, which would make a manager merely to destroy it
        // when the test never paused the game.
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Existing(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        Game::Core::PersistentAppManager::ResetStatics();
        MapControllerTest::TearDown();
    }
    void Tap(float x, float y) { m_Context->HandleTap(NuvroEngine::Vector2{x, y}); }
    // The game's pause as the pause manager holds it (the manager is made on first use).
    static void SetGamePaused(bool paused) { Game::Core::PersistentAppManager::Instance()->m_IsPaused = paused; }
    Vector3 Marker() { return m_Context->TapMarkerObject->transform()->position(); }
    bool MarkerMoved() { return Marker().x != -50.0f; }
    // Past the moment the taps are closed after a taken tap.
    void WaitOutTheTapPause()
    {
        // Five frames of 0.1 s make 0.5 s, longer than the 0.4 s for which a taken tap closes the
        // taps.
        for (int frame = 0; frame < 5; ++frame)
            m_Loop.Frame(0.1);
    }
};

TEST_F(GameContextTapsTest, ATapInAZoneGoesToTheGroundPointAndOneOutsideToTheNearestLastingNode)
{
    // Screen (100, 50) becomes ground (1, 0.5), inside the zone, so the point itself is the
    // destination.
    Tap(100.0f, 50.0f);
    EXPECT_FALSE(MarkerMoved()) << "taken at the end of the frame";
    m_Loop.Frame(0.02);
    EXPECT_FLOAT_EQ(1.0f, Marker().x);
    EXPECT_FLOAT_EQ(0.0f, Marker().y);
    EXPECT_FLOAT_EQ(0.5f, Marker().z);

    // The next tap lands at x = 10, outside the zone. This node is 1 unit from it and the start
    // node at (5, 5) about 7.1, so the marker reaches 5 only if temporary nodes are passed over.
    MakeNode("Temporary", {9.0f, 0.0f, 0.0f}, true);
    // Cleared whenever the test adds or destroys a node, so that the next search does not rest on
    // a list from before the change.
    m_Context->MapNodes = nullptr;
    WaitOutTheTapPause();
    Tap(1000.0f, 0.0f);
    m_Loop.Frame(0.02);
    EXPECT_FLOAT_EQ(5.0f, Marker().x) << "the start node, the temporary one skipped";
    EXPECT_FLOAT_EQ(5.0f, Marker().z);

    NuvroEngine::Object::DestroyImmediate(m_Context->StartNode->gameObject().Get());
    m_Context->MapNodes = nullptr;
    WaitOutTheTapPause();
    Tap(1000.0f, 0.0f);
    m_Loop.Frame(0.02);
    // 5 is the place left by the previous tap. The routine ends before ShowMarkerAt when no node
    // is found, so the marker stays and the taps are not closed either.
    EXPECT_FLOAT_EQ(5.0f, Marker().x) << "no lasting node: the tap is dropped";
    EXPECT_TRUE(m_Context->TapsEnabled);
}

// Closes one gate per row, with all the others open, and sends a tap that would otherwise be
// taken. A gate added to HandleTapRoutine needs a row here and a line in the reset below.
TEST_F(GameContextTapsTest, EachGateDropsTheTap)
{
    struct Case
    {
        const char* gate;
        std::function<void(GameContext&)> close;
    };
    Game::FrontEnd::TestTitleTransitionManager title;
    const Case cases[] = {
        {"taps blocked", [](GameContext& c) { c.TapsBlocked = true; }},
        {"input blocked", [](GameContext& c) { c.InputBlocked = true; }},
        {"a menu open", [](GameContext& c) { c.MenuOpened = true; }},
        {"the close view", [](GameContext& c) { c.TouchCamera->IsOverview = false; }},
        {"taps closed after a tap", [](GameContext& c) { c.TapsEnabled = false; }},
        {"another map mode", [](GameContext& c) { c.set_Mode(2); }},
        {"a title transition", [&title](GameContext&) { title.SetTransitioning(true); }},
        {"the game paused", [](GameContext&) { SetGamePaused(true); }},
        {"the path finder's input off", [](GameContext& c) { c.PathFinder->SetAcceptsInput(false); }},
    };
    for (const Case& c : cases)
    {
        c.close(*m_Context.Get());
        Tap(100.0f, 50.0f);
        m_Loop.Frame(0.02);
        EXPECT_FALSE(MarkerMoved()) << c.gate;
        // Every gate is opened again, whichever one the row closed, so that a refusal in the next
        // row can come from its own gate only.
        SetGamePaused(false);
        m_Context->TapsBlocked = m_Context->InputBlocked = m_Context->MenuOpened = false;
        m_Context->TouchCamera->IsOverview = m_Context->TapsEnabled = true;
        m_Context->set_Mode(0);
        m_Context->PathFinder->SetAcceptsInput(true);
        title.SetTransitioning(false);
    }
    // The same tap now goes through, which shows that the refusals above came from the gates and
    // not from the tapped point.
    Tap(100.0f, 50.0f);
    m_Loop.Frame(0.02);
    EXPECT_TRUE(MarkerMoved()) << "with every gate open";
}

TEST_F(GameContextTapsTest, OfTwoTapsInOneFrameOnlyTheSecondIsTakenAndATapSoonAfterADoneOneIsDropped)
{
    // The second call stops the first routine while it still waits for the end of the frame. Had
    // both run, the first would have put the marker at 1 and closed the taps to the second.
    Tap(100.0f, 50.0f);
    Tap(-100.0f, -50.0f);
    m_Loop.Frame(0.02);
    EXPECT_FLOAT_EQ(-1.0f, Marker().x);

    // The second tap is judged 0.22 s after the taken one and dropped. The third is judged at 0.44
    // s and taken, so a dropped tap does not start the pause again.
    m_Loop.Frame(0.2);
    Tap(100.0f, 50.0f);
    m_Loop.Frame(0.02);
    EXPECT_FLOAT_EQ(-1.0f, Marker().x) << "within 0.4 s of the taken tap";
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    Tap(100.0f, 50.0f);
    m_Loop.Frame(0.02);
    EXPECT_FLOAT_EQ(1.0f, Marker().x);

    m_Context->RaiseLeaving();
    // The pause is waited out first, so that the refusal comes from the leaving flag and not from
    // closed taps.
    WaitOutTheTapPause();
    Tap(-100.0f, 50.0f);
    m_Loop.Frame(0.02);
    EXPECT_FLOAT_EQ(1.0f, Marker().x) << "no tap while leaving";
}

// Both releases start a routine that counts ends of frames, two for the taps and three for the
// input. A repeated release stops the running routine by name and counts from zero.
TEST_F(GameContextTapsTest, BlocksAreLiftedTwoAndThreeFramesAfterTheirReleaseAndTheLastReleaseCounts)
{
    m_Context->BlockTaps(true);
    m_Context->BlockInput();
    m_Context->BlockTaps(false);
    m_Context->ReleaseInput();
    m_Loop.Frame(0.02);
    EXPECT_TRUE(m_Context->TapsBlocked);
    EXPECT_TRUE(m_Context->InputBlocked);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Context->TapsBlocked);
    EXPECT_TRUE(m_Context->InputBlocked);
    // Comes after two of the three frames. The first count would have ended one frame later, yet
    // the input is still blocked two frames later and opens on the third.
    m_Context->ReleaseInput();
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    EXPECT_TRUE(m_Context->InputBlocked) << "the second release started the count again";
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Context->InputBlocked);
}

TEST_F(GameContextTapsTest, ANewHintReplacesAWaitingOne)
{
    Ref<Game::Map::GameHud> hud = Make("HUD")->AddComponent<Game::Map::GameHud>();
    hud->hintObject = Make("Hint");
    hud->hintObject->SetActive(false);
    m_Context->ShowHudHint(0.2f, 5.0f);
    m_Loop.Frame(0.1);
    // Replaces the first hint 0.1 s into its 0.2 s delay, so the old one would have appeared about
    // 0.1 s from here.
    m_Context->ShowHudHint(0.5f, 0.3f);
    const float start = NuvroEngine::Time::time();
    // Float rounding may add a step, ending at 0.4 or 0.45 s. The next frame then reaches 0.55 or
    // 0.6 s, and both lie in the new hint's showing time of 0.5 to 0.8 s.
    while (NuvroEngine::Time::time() - start < 0.4f)
        m_Loop.Frame(0.05);
    EXPECT_FALSE(hud->hintObject->activeSelf()) << "the first hint's delay no longer counts";
    m_Loop.Frame(0.15);
    EXPECT_TRUE(hud->hintObject->activeSelf());
    for (int frame = 0; frame < 8; ++frame)
        m_Loop.Frame(0.05);
    EXPECT_FALSE(hud->hintObject->activeSelf()) << "hidden after the new hint's duration";
}

// CanOpenMenu and CanInteract are asked under the same condition because they differ on purpose in
// two rows: the dialogue and the game's pause hold back the menu, while CanInteract looks at
// neither.
TEST_F(GameContextTapsTest, AMenuOpensUnlessATransitionTheDialogueABusyRewardScreenOrTheGuidesMapTapsHoldIt)
{
    struct Case
    {
        const char* what;
        std::function<void()> hold;
        bool opens;
        bool interacts;
    };
    Game::FrontEnd::TestTitleTransitionManager title;
    Game::Missions::TestRewardScreen rewards;
    Game::Map::TestMapStoryLink story;
    const Case cases[] = {
        {"nothing", [] {}, true, true},
        {"a title transition", [&title] { title.SetTransitioning(true); }, false, false},
        {"the dialogue shown", [&story] { story.dialogueShown = true; }, false, true},
        {"a busy reward screen", [&rewards] { rewards.busy = true; }, false, false},
        {"the guide's map taps", [&story] { story.guideAllowsMapTaps = true; }, false, false},
        {"the game paused", [] { SetGamePaused(true); }, false, true},
    };
    for (const Case& c : cases)
    {
        c.hold();
        EXPECT_EQ(c.opens, m_Context->CanOpenMenu()) << c.what;
        EXPECT_EQ(c.interacts, m_Context->CanInteract()) << c.what;
        SetGamePaused(false);
        title.SetTransitioning(false);
        rewards.busy = false;
        story.dialogueShown = false;
        story.guideAllowsMapTaps = false;
    }
}
// NoteMenuOpened can only raise the flag. A set-up panel leaves it as it was, which the last two
// rows show from both starting values.
TEST_F(GameContextTapsTest, AMenuPanelStopsTheTapsUnlessItHasSetItselfUp)
{
    Ref<Game::Map::TestHudPanel> panel = Make("Menu Panel")->AddComponent<Game::Map::TestHudPanel>();
    const struct
    {
        const char* what;
        Ref<Game::Map::HudPanel> panel;
        bool initialised;
        bool before;
        bool after;
    } cases[] = {
        {"no panel", nullptr, false, false, true},
        {"a panel not set up", panel, false, false, true},
        {"a set-up panel", panel, true, false, false},
        {"a set-up panel over a flag already set", panel, true, true, true},
    };
    for (const auto& c : cases)
    {
        panel->Initialised = c.initialised;
        m_Context->MenuOpened = c.before;
        m_Context->NoteMenuOpened(c.panel);
        EXPECT_EQ(c.after, m_Context->MenuOpened) << c.what;
    }
    // The last row leaves the flag raised, so this call has something to clear.
    m_Context->ClearMenuFlag();
    EXPECT_FALSE(m_Context->MenuOpened);
}
} // namespace
