// The map's shared tutorial procedures over a map scene built in code: the hub-bound
// unlock after the map lock (what it gives back, what it leaves off, and the app's state
// coming back last), the map-ready test with each of its conditions in the way, and a map
// scene that lacks one of the parts the checks read (the head-up display, its pop-up, the
// map's hub, the path finder, the camera rig), which is not ready and holds the readiness
// wait until the part comes.

#include "Game/Story/Tutorial/TutorialMapProcedures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Missions/TestMissionRewardPopup.h"
#include "Game/Story/Tutorial/TutorialMapTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::TutorialMapProcedures;

class TutorialMapProceduresTest : public TutorialMapTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        TutorialMapTest::SetUp();
        s_Test = this;
    }
    void TearDown() override
    {
        s_Test = nullptr;
        TutorialMapTest::TearDown();
    }
    static void OnActiveStateChanged(bool active)
    {
        if (active && s_Test != nullptr)
            s_Test->m_SwitchesWhenActive = s_Test->Switches();
    }

    ScriptRuntime::IEnumerator WaitThenMark(std::string order)
    {
        co_yield TutorialMapProcedures::WaitUntilReady(std::move(order));
        m_WaitEnded = true;
    }

    static inline TutorialMapProceduresTest* s_Test = nullptr;
    bool m_WaitEnded = false;
    std::vector<std::string> m_SwitchesWhenActive;
    Game::Missions::TestMissionRewardPopup m_Rewards;
};

TEST_F(TutorialMapProceduresTest, TheHubBoundUnlockGivesTheMapBackWithZoomAndPrimaryButtonOffAndTheAppsStateLast)
{
    Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
    TutorialMapProcedures::LockMap(m_Context);
    ASSERT_EQ(AllSwitches(false), Switches());
    Game::Core::PersistentAppManager::Instance()->add_ActiveStateChanged(Game::Core::PersistentAppManager::FlagHandler(&OnActiveStateChanged));

    TutorialMapProcedures::UnlockMapForHub(m_Context);
    EXPECT_EQ(HubBoundSwitches(), Switches());
    EXPECT_EQ(HubBoundSwitches(), m_SwitchesWhenActive) << "the rest of the map is back when the app's state comes";
    Game::Core::PersistentAppManager::Instance()->remove_ActiveStateChanged(Game::Core::PersistentAppManager::FlagHandler(&OnActiveStateChanged));
}

TEST_F(TutorialMapProceduresTest, TheMapIsReadyOnlyWhenNothingHoldsItBack)
{
    const struct
    {
        const char* what;
        bool noContext, transition, dialogue, panelBusy, popupUp, hudShown, rewards, mapInputOff;
    } cases[] = {
        {"nothing in the way", false, false, false, false, false, false, false, false},
        {"no scene context", true, false, false, false, false, false, false, false},
        {"a transition runs", false, true, false, false, false, false, false, false},
        {"a dialogue shows", false, false, true, false, false, false, false, false},
        {"the hub's panel is busy", false, false, false, true, false, false, false, false},
        {"the HUD's pop-up is up", false, false, false, false, true, false, false, false},
        {"the HUD is shown", false, false, false, false, false, true, false, false},
        {"mission rewards show", false, false, false, false, false, false, true, false},
        {"the map takes no taps", false, false, false, false, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        Game::Map::GameContext::SetInstance(c.noContext ? nullptr : Ref<Game::Map::GameContext>(m_Context));
        m_Flow.transitioning = c.transition;
        m_Flow.dialogueActive = c.dialogue;
        m_Events->gameObject()->SetActive(!c.panelBusy);
        m_Hud->popup->SetActive(c.popupUp);
        m_Hud->IsShown = c.hudShown;
        m_Rewards.showing = c.rewards;
        m_PathFinder->inputEnabled = !c.mapInputOff;
        const bool blocked = c.noContext || c.transition || c.dialogue || c.panelBusy || c.popupUp || c.hudShown || c.rewards || c.mapInputOff;
        EXPECT_EQ(!blocked, TutorialMapProcedures::IsMapReady()) << c.what;
    }
}

TEST_F(TutorialMapProceduresTest, WithoutAMapHubTheReadyTestStopsAtTheFirstFailure)
{
    // A dialogue fails the test before the panel check, which would need the map's hub.
    m_Flow.dialogueActive = true;
    Game::Map::GameEvents::ResetStatics();
    NuvroEngine::Object::DestroyImmediate(m_Events->gameObject().Get());
    EXPECT_FALSE(TutorialMapProcedures::IsMapReady());
}
TEST_F(TutorialMapProceduresTest, AMapWithoutOneOfItsPartsIsNotReadyAndTheWaitHoldsUntilThePartComes)
{
    enum Part { kHud, kPopup, kHub, kPathFinder, kCameraRig };
    const struct
    {
        const char* what;
        Part part;
    } cases[] = {
        {"no head-up display", kHud}, {"no pop-up", kPopup}, {"no map hub", kHub}, {"no path finder", kPathFinder}, {"no camera rig", kCameraRig},
    };
    for (const auto& c : cases)
    {
        BuildMap();
        ASSERT_TRUE(TutorialMapProcedures::IsMapReady()) << c.what;
        switch (c.part)
        {
            case kHud: NuvroEngine::Object::DestroyImmediate(m_Hud->gameObject().Get()); break;
            case kPopup: m_Hud->popup = nullptr; break;
            case kHub: NuvroEngine::Object::DestroyImmediate(m_Events->gameObject().Get()); break;
            case kPathFinder: m_Context->PathFinder = nullptr; break;
            case kCameraRig: m_Context->TouchCamera = nullptr; break;
        }
        EXPECT_FALSE(TutorialMapProcedures::HasMapParts()) << c.what;
        EXPECT_FALSE(TutorialMapProcedures::IsMapReady()) << c.what;
    }

    // The wait runs on a map without its display and ends once a map with one is there.
    m_WaitEnded = false;
    Ref<Sprite2DToolkit::UIItemComponent> host = Made("wait host")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    host->StartCoroutine(WaitThenMark(TutorialMapProcedures::kMapReadyOrder));
    Frames(5);
    EXPECT_FALSE(m_WaitEnded) << "the camera rig is still missing";
    BuildMap();
    Frames(2);
    EXPECT_TRUE(m_WaitEnded);
}
} // namespace
