// The scene controller's waking, zones, camera angles, nodes and tap marker.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Game/Figures/Hub/FigurePanel.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Map::GameContext;
using Game::Map::MapNodeBase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The handlers given to the controller here are lambdas turned into plain functions, which can't
// capture, so they record into variables outside the test. These outlive a test, which is why
// SetUp empties them.
std::vector<int32_t> s_RaisedZones;
int s_Leavings = 0;

class GameContextSceneTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        s_RaisedZones.clear();
        s_Leavings = 0;
    }
};

TEST_F(GameContextSceneTest, TheTextFormOfAVectorIsReadBackAndAnyOtherTextIsRefused)
{
    struct Case
    {
        const char* text;
        bool parses;
        // Compared only when the text parses, so the refused rows leave it empty.
        Vector3 value;
    };
    // A decimal comma is refused because it makes one part too many: "(1,5, 2.0, 3.0)" splits into
    // four. The row with 1e99 is a well-formed number but lies beyond the range of a float, which
    // ends near 3.4e38.
    const Case cases[] = {
        {"(1.0, 2.0, 3.0)", true, {1.0f, 2.0f, 3.0f}},
        {"(1.00, -2.50, 3.25)", true, {1.0f, -2.5f, 3.25f}},
        {"(0,0,0)", true, {0.0f, 0.0f, 0.0f}},
        {"(1e2, 2, 3)", true, {100.0f, 2.0f, 3.0f}},
        {"", false, {}},
        {"()", false, {}},
        {"(1.0, 2.0)", false, {}},
        {"(1.0, 2.0, 3.0, 4.0)", false, {}},
        {"1.0, 2.0, 3.0", false, {}},
        {"(1,5, 2.0, 3.0)", false, {}},
        {"(1.0, two, 3.0)", false, {}},
        {"(1.0, 2.0, 3.0x)", false, {}},
        {"(nan, 2.0, 3.0)", false, {}},
        {"(inf, 2.0, 3.0)", false, {}},
        {"(1e99, 2.0, 3.0)", false, {}},
        {"(1.0, , 3.0)", false, {}},
    };
    for (const Case& c : cases)
    {
        // No row holds a 7, so a refused text that still wrote its first number would show in x.
        // "(1.0, two, 3.0)" is such a case: its 1.0 is readable before the second part fails.
        Vector3 value{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(c.parses, GameContext::TryParseVector3(c.text, value)) << c.text;
        if (c.parses)
        {
            EXPECT_FLOAT_EQ(c.value.x, value.x) << c.text;
            EXPECT_FLOAT_EQ(c.value.y, value.y) << c.text;
            EXPECT_FLOAT_EQ(c.value.z, value.z) << c.text;
        }
        else
            EXPECT_FLOAT_EQ(7.0f, value.x) << c.text << ": a refused text leaves the result";
    }
    EXPECT_FLOAT_EQ(2.0f, GameContext::ParseVector3(System::String::New("(1.0, 2.0, 3.0)")).y);
}

TEST_F(GameContextSceneTest, WakingWithASavedPositionPutsTheAvatarAndTheCameraTargetThere)
{
    // Stored before Wake, because the waking itself places the avatar.
    Game::Figures::SaveSystem::SetString(GameContext::kAvatarPositionKey, "(1.0, 2.0, 3.0)");
    Wake();
    EXPECT_EQ(m_Context.Get(), GameContext::Instance().Get());
    EXPECT_EQ(kSceneName, GameContext::get_Current()->ToUtf8());
    // The whole list is compared, so the frame rate must be asked for exactly once.
    EXPECT_EQ(std::vector<int32_t>{60}, frameRates);
    EXPECT_FLOAT_EQ(1.0f, AvatarPosition().x);
    EXPECT_FLOAT_EQ(3.0f, AvatarPosition().z);
    // With the avatar's x and z above, this y covers the third part of the saved text, and it
    // shows that the camera target is moved too, not the avatar alone.
    EXPECT_FLOAT_EQ(2.0f, m_Context->CameraTarget->position().y);
    EXPECT_EQ(nullptr, m_Avatar->standsOn.Get()) << "a saved position names no node";
}

// SetUp does not reset this count. The test that uses it sets it to 0 in each pass.
int s_FigurePanelClosings = 0;
void CountFigurePanelClosing()
{
    ++s_FigurePanelClosings;
}

TEST_F(GameContextSceneTest, WakingBindsTheHudsCoinCounterAndFigurePanelAndHandsItsFlagToThePauseMenu)
{
    for (const bool flag : {true, false})
    {
        SCOPED_TRACE(flag ? "flag set" : "flag clear");
        Ref<NuvroEngine::GameObject> hudObject = Make("HUD");
        // The HUD stays inactive while its counter and panels are hung on it, and is switched on
        // only when its fields are filled.
        hudObject->SetActive(false);
        Ref<Game::Map::GameHud> hud = hudObject->AddComponent<Game::Map::GameHud>();
        hud->coinCounter = Make("Coins", hudObject)->AddComponent<Game::Figures::CurrencyCounter>();
        hud->figurePanel = Make("Figure Panel", hudObject)->AddComponent<Game::Collection::FigurePanel>();
        // The menu sleeps, so only the controller sets its debug objects.
        hud->pausePanel = Make("Pause Menu", hudObject);
        hud->pausePanel->SetActive(false);
        Ref<Game::FrontEnd::PauseMenu> menu = hud->pausePanel->AddComponent<Game::FrontEnd::PauseMenu>();
        menu->debugRoot = Make("Debug Root");
        // Starts as the opposite of what is expected. With the flag set, the debug objects are off
        // before the waking and must be on after it, so a menu that was never handed the flag
        // fails in both passes.
        menu->debugRoot->SetActive(!flag);
        hudObject->SetActive(true);
        // Count and handler must be in place before Wake, since the closing that is counted
        // happens during the waking.
        s_FigurePanelClosings = 0;
        hud->figurePanel->add_Closed(Game::Collection::FigurePanel::Handler(&CountFigurePanelClosing));
        Ref<Game::Figures::PlayerData> player = ScriptRuntime::New<Game::Figures::PlayerData>();
        // The counter and the panel are bound to the shared player, so it has to be set before the
        // controller wakes.
        Game::Figures::PlayerData::SetInstance(player);
        m_Context->PauseButtonFlag = flag;
        Wake();
        EXPECT_EQ(player.Get(), hud->coinCounter->Record.Get());
        EXPECT_EQ(player.Get(), hud->figurePanel->BoundPlayer().Get());
        EXPECT_TRUE(hud->figurePanel->get_HubUpdates());
        EXPECT_EQ(1, s_FigurePanelClosings) << "the bound panel is closed";
        EXPECT_EQ(flag, menu->debugRoot->activeSelf());
        // Both widgets let go of the player before the shared instance is cleared and the HUD
        // destroyed. The renewed controller then lets the second pass wake from the beginning with
        // the other flag.
        hud->coinCounter->Bind(nullptr);
        hud->figurePanel->Bind(nullptr, false);
        Game::Figures::PlayerData::SetInstance(nullptr);
        NuvroEngine::Object::DestroyImmediate(hudObject.Get());
        RenewController();
    }
}

TEST_F(GameContextSceneTest, WakingWithAHudWithoutItsPanelsSkipsThem)
{
    Ref<NuvroEngine::GameObject> hudObject = Make("HUD");
    // This HUD has neither coin counter nor figure panel, and its pause panel is a bare object
    // without a PauseMenu. Waking has to pass over all three and still leave this controller as
    // the instance.
    hudObject->AddComponent<Game::Map::GameHud>()->pausePanel = Make("Plain Pause Panel", hudObject);
    Wake();
    EXPECT_EQ(m_Context.Get(), GameContext::Instance().Get());
    NuvroEngine::Object::DestroyImmediate(hudObject.Get());
}

TEST_F(GameContextSceneTest, WakingWithABrokenSavedPositionPutsTheAvatarOnTheStartNode)
{
    // Two numbers instead of three, a form the parser refuses, so the saved text counts as no
    // position and the start node at x 5 is used.
    Game::Figures::SaveSystem::SetString(GameContext::kAvatarPositionKey, "(1.0, 2.0)");
    m_Context->StartNodeFlag = true;
    // The capture has to exist before Wake to receive the line logged there.
    LogCapture log;
    Wake();
    EXPECT_FLOAT_EQ(5.0f, AvatarPosition().x);
    EXPECT_EQ(m_Context->StartNode.Get(), m_Avatar->standsOn.Get());
    EXPECT_TRUE(GameContext::StartedAtStartNode());
    // The log line ends with the refused text unchanged, so a broken save can be recognised from
    // it.
    EXPECT_TRUE(log.Contains(std::string(GameContext::kBadPositionLog) + "(1.0, 2.0)"));
}

TEST_F(GameContextSceneTest, ASpawnObjectPlacesTheAvatarAndAMissingOneTheStartNodeEitherWayTheNameIsEmptied)
{
    Ref<NuvroEngine::GameObject> gate = Make("Harbour Gate");
    gate->transform()->set_position({-4.0f, 0.0f, 9.0f});
    // A good position is saved as well, to show which one wins: the avatar ends at the gate's x of
    // -4, not at the saved 1.
    Game::Figures::SaveSystem::SetString(GameContext::kAvatarPositionKey, "(1.0, 2.0, 3.0)");
    GameContext::SetSpawnObjectName("Harbour Gate");
    Wake();
    EXPECT_FLOAT_EQ(-4.0f, AvatarPosition().x);
    EXPECT_FLOAT_EQ(9.0f, m_Context->CameraTarget->position().z);
    // The name serves one waking only. It is static, so if it stayed, the next scene's controller
    // would look for the same object again.
    EXPECT_EQ("", GameContext::SpawnObjectName());
}

TEST_F(GameContextSceneTest, ASpawnObjectThatIsNotThereSendsTheAvatarToTheStartNode)
{
    // Unlike the test above, no position is saved here, so the start node is what remains once the
    // object isn't found.
    GameContext::SetSpawnObjectName("Nowhere");
    m_Context->StartNodeFlag = true;
    Wake();
    EXPECT_FLOAT_EQ(5.0f, AvatarPosition().x);
    EXPECT_EQ(m_Context->StartNode.Get(), m_Avatar->standsOn.Get());
    EXPECT_TRUE(GameContext::StartedAtStartNode());
    EXPECT_EQ("", GameContext::SpawnObjectName());
}

TEST_F(GameContextSceneTest, TheDefaultCameraAngleIsClampedToTheListAndTheNextAngleWraps)
{
    struct Case
    {
        int32_t defaultAngle;
        int32_t index;
    };
    // The list holds three angles, so 7 becomes the last index 2 and -3 becomes 0. Awake is called
    // directly, once per row on the same controller, to read each default anew.
    for (const Case c : {Case{1, 1}, Case{7, 2}, Case{-3, 0}, Case{0, 0}})
    {
        m_Context->DefaultCameraAngle = c.defaultAngle;
        m_Context->Awake();
        EXPECT_EQ(c.index, m_Context->CameraAngleIndex) << c.defaultAngle;
        EXPECT_FLOAT_EQ((*m_Context->CameraAngles)[c.index].y, m_Context->TouchCamera->get_CloseViewRotation().y);
    }
    // From the last index the next one is 0. The advance after it goes from 0 to 1 without
    // wrapping.
    m_Context->CameraAngleIndex = 2;
    m_Context->NextCameraAngle();
    EXPECT_EQ(0, m_Context->CameraAngleIndex);
    EXPECT_FLOAT_EQ(30.0f, m_Context->TouchCamera->get_CloseViewRotation().x);
    m_Context->AdvanceCameraAngle();
    EXPECT_EQ(1, m_Context->CameraAngleIndex);
}

TEST_F(GameContextSceneTest, OfOverlappingZonesEachCheckEndsOnTheLaterOneAndRaisesForEveryChange)
{
    // The third argument is the full size, not half of it: on x the first box spans -5 to 5, the
    // second -3 to 7 and the third -25 to 25. The avatar at x 1 stands in all of them.
    AddZone(1, {0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
    AddZone(2, {2.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
    AddZone(0, {0.0f, 0.0f, 0.0f}, {50.0f, 50.0f, 50.0f});
    m_Context->add_ZoneChanged(GameContext::ZoneHandler(+[](int32_t zone) { s_RaisedZones.push_back(zone); }));
    Wake();
    m_Avatar->transform()->set_position({1.0f, 0.0f, 0.0f});
    m_Context->UpdateZone();
    EXPECT_EQ(2, m_Context->get_CurrentZone()) << "the zone of id 0 is never entered";
    m_Context->UpdateZone();
    EXPECT_EQ(2, m_Context->get_CurrentZone());
    // The first walk goes from no zone to 1 and then to 2. The second starts at 2, finds box 1
    // first and changes to it, then changes back to 2, so listeners hear two changes although the
    // avatar never moved.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1, 2}), s_RaisedZones) << "each walk passes the first box again and goes on to the later one";
    EXPECT_EQ(2, m_Context->GetCurrentZone()->ZoneId);
    // x 24 lies only in the box of id 0. That box counts for this question although UpdateZone
    // never enters it, and 26 is just past its edge at 25.
    EXPECT_TRUE(m_Context->IsInAnyZone({24.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(m_Context->IsInAnyZone({26.0f, 0.0f, 0.0f}));

    m_Avatar->transform()->set_position({100.0f, 0.0f, 0.0f});
    m_Context->UpdateZone();
    EXPECT_EQ(2, m_Context->get_CurrentZone()) << "outside every zone the last one stays";
}

TEST_F(GameContextSceneTest, ZonesAreCheckedOnlyWhileTrackingAndAtMostEveryThreeHundredthsOfASecond)
{
    AddZone(1, {0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
    AddZone(2, {20.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
    m_Avatar->transform()->set_position({1.0f, 0.0f, 0.0f});
    Wake();
    // Wake alone doesn't finish the start. These frames carry its coroutine through its waits to
    // the end, where the tracking is switched on.
    for (int frame = 0; frame < 6; ++frame)
        m_Loop.Frame(0.02);
    EXPECT_EQ(1, m_Context->get_CurrentZone()) << "taken at the start";
    EXPECT_TRUE(m_Context->get_ZoneTracking()) << "set as the start's last step";

    m_Context->set_ZoneTracking(false);
    m_Avatar->transform()->set_position({21.0f, 0.0f, 0.0f});
    // A frame of 0.1 seconds is longer than the pause between checks, so one would be due if the
    // tracking were on.
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, m_Context->get_CurrentZone()) << "no checks while tracking is off";

    m_Context->set_ZoneTracking(true);
    int checks = 0;
    int32_t previous = m_Context->get_CurrentZone();
    // Each check moves the avatar to the other zone, so every check shows as a change.
    for (int frame = 0; frame < 100; ++frame)
    {
        m_Loop.Frame(0.01);
        if (m_Context->get_CurrentZone() != previous)
        {
            ++checks;
            previous = m_Context->get_CurrentZone();
            m_Avatar->transform()->set_position({previous == 1 ? 21.0f : 1.0f, 0.0f, 0.0f});
        }
    }
    // One check per 0.03 seconds makes about 33 in a second, and 34 leaves room for one at the
    // edge. Rounding can push a check to the fourth frame of 0.01, which gives about 25, hence the
    // lower bound.
    EXPECT_GE(checks, 24) << "one second of game time";
    EXPECT_LE(checks, 34);
}

TEST_F(GameContextSceneTest, TheNearestNodeSkipsTemporaryAndAskedForInactiveNodesAndTheFirstWinsTies)
{
    Wake();
    EXPECT_EQ(m_Context->StartNode.Get(), m_Context->FindNearestNode(false, {0.0f, 0.0f, 0.0f}).Get());
    // The controller keeps the list it has gathered. Clearing it makes the next search gather the
    // nodes again; otherwise it would still hold the node destroyed below.
    m_Context->MapNodes = nullptr;
    NuvroEngine::Object::DestroyImmediate(m_Context->StartNode->gameObject().Get());
    EXPECT_EQ(nullptr, m_Context->FindNearestNode(false, {0.0f, 0.0f, 0.0f}).Get()) << "a scene without nodes";

    // Cleared once more, since the search in the empty scene may have left an empty list behind.
    m_Context->MapNodes = nullptr;
    Ref<MapNodeBase> east = MakeNode("East", {2.0f, 0.0f, 0.0f});
    Ref<MapNodeBase> west = MakeNode("West", {-2.0f, 0.0f, 0.0f});
    // At 0.1 this is the closest node to the origin, so it would win the searches there if
    // temporary nodes weren't skipped.
    Ref<MapNodeBase> near = MakeNode("Temporary", {0.1f, 0.0f, 0.0f}, true);
    Ref<MapNodeBase> closed = MakeNode("Inactive", {0.0f, 0.0f, 1.0f});
    // The order in which nodes are gathered isn't fixed here, so the expected winner of the tie is
    // worked out from the list itself.
    const int32_t eastIndex = m_Context->get_MapNodes()->IndexOf(east);
    const int32_t westIndex = m_Context->get_MapNodes()->IndexOf(west);
    ASSERT_GE(eastIndex, 0);
    ASSERT_GE(westIndex, 0);
    const MapNodeBase* first = eastIndex < westIndex ? east.Get() : west.Get();
    // Found while active, closed afterwards.
    closed->gameObject()->SetActive(false);

    EXPECT_EQ(first, m_Context->FindNearestNode(true, {0.0f, 0.0f, 0.0f}).Get()) << "of two equally near the first in the list";
    EXPECT_EQ(closed.Get(), m_Context->FindNearestNode(false, {0.0f, 0.0f, 0.0f}).Get());
    // Moving the point to -0.1 breaks the tie: West is 1.9 away and East 2.1.
    EXPECT_EQ(west.Get(), m_Context->FindNearestNode(true, {-0.1f, 0.0f, 0.0f}).Get());
}

TEST_F(GameContextSceneTest, AShownMarkerClosesTheTapsForFourTenthsOfASecondAndNothingShowsWhileLeaving)
{
    m_Context->TapMarkerObject = Make("Tap Marker");
    Wake();
    m_Loop.Frame(0.05);
    const float shownAt = NuvroEngine::Time::time();
    m_Context->ShowMarkerAt({3.0f, 0.0f, 4.0f});
    EXPECT_FALSE(m_Context->TapsEnabled);
    EXPECT_FLOAT_EQ(4.0f, m_Context->TapMarkerObject->transform()->position().z);

    m_Context->ShowMarkerAt({9.0f, 0.0f, 9.0f});
    EXPECT_FLOAT_EQ(4.0f, m_Context->TapMarkerObject->transform()->position().z) << "a second marker waits for the taps to open";
    // Goes by the clock, not by a number of frames, and stops at about 0.35 seconds, still short
    // of 0.4. The two frames after it lead to about 0.45, clear of rounding at the limit.
    while (NuvroEngine::Time::time() - shownAt < 0.35f)
        m_Loop.Frame(0.05);
    EXPECT_FALSE(m_Context->TapsEnabled);
    m_Loop.Frame(0.05);
    m_Loop.Frame(0.05);
    EXPECT_TRUE(m_Context->TapsEnabled);

    // The taps are open again by now, so only the leaving can hold the marker back. An accepted
    // call would close the taps and move z to 9.
    m_Context->RaiseLeaving();
    m_Context->ShowMarkerAt({9.0f, 0.0f, 9.0f});
    EXPECT_TRUE(m_Context->TapsEnabled);
    EXPECT_FLOAT_EQ(4.0f, m_Context->TapMarkerObject->transform()->position().z);
}

TEST_F(GameContextSceneTest, LeavingIsRaisedOnceAndTheEndOfTheControllerClearsTheInstanceAndHidesTheOverlay)
{
    Ref<Game::Map::MapOverlayRoot> overlay = Make("Overlay")->AddComponent<Game::Map::MapOverlayRoot>();
    m_Context->add_Leaving(GameContext::Handler(+[] { ++s_Leavings; }));
    Wake();
    m_Context->RaiseLeaving();
    // The second call must change nothing: the handler's count stays 1.
    m_Context->RaiseLeaving();
    EXPECT_TRUE(m_Context->IsLeaving());
    EXPECT_EQ(1, s_Leavings);
    // Destroyed at once, so that the controller's ending work is done before the checks. The
    // overlay itself survives and is only switched off.
    NuvroEngine::Object::DestroyImmediate(m_ControllerObject.Get());
    EXPECT_EQ(nullptr, GameContext::Instance().Get());
    EXPECT_FALSE(overlay->gameObject()->activeSelf());
}
} // namespace
