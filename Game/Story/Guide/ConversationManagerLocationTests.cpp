// The guide's first visit to a story location on the player loop, over a map scene built
// in code with the engine's physics for the colliders: started by the avatar's arrival,
// the map locked until the avatar stands, the camera on the location while the avatar
// walks there, the hand and the callout until the dialogue opens (a tap elsewhere does
// nothing), the camera back on the avatar with its old mode once the dialogue closes and
// the mission selected; with the hub's panel flag clear the map is given back at once,
// with it set the two callouts on the first tab come first, the second tapped away.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Story/Guide/GuideMapSceneTestFixture.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using namespace GuideMapSceneTestFixture;

class FirstLocationSceneTest : public GuideMapSceneTest
{
protected:
    void SetUp() override
    {
        GuideMapSceneTest::SetUp();

        // The head-up display's panels and camera, the map camera under its follow rig.
        m_PanelA = Made("hudPanelA")->AddComponent<Game::Map::TestHudPanel>();
        m_PanelB = Made("hudPanelB")->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->panelA = m_PanelA;
        m_Hud->panelB = m_PanelB;
        m_Hud->hudCamera = Made("hudCamera")->AddComponent<NuvroEngine::Camera>();
        GameObjectRef followRig = Made("followRig");
        m_Follow = followRig->AddComponent<Game::Map::MapCameraFollow>();
        m_Follow->set_Mode(1);
        m_Follow->set_Target(m_PathFinder->transform());
        GameObjectRef mapCamera = Made("mapCamera");
        mapCamera->transform()->SetParent(followRig->transform(), false);
        m_Context->mapCamera = mapCamera->AddComponent<NuvroEngine::Camera>();
        m_PathFinder->transform()->set_localEulerAngles(Vector3{30, 0, 0});

        // The hub's tabs with their colliders and the panel the player opens.
        m_Events->TabA = Made("tabA");
        m_Events->TabA->transform()->set_position(Vector3{200, 100, -5});
        m_Events->TabA->AddComponent<NuvroEngine::BoxCollider>();
        m_Events->TabB = Made("tabB");
        m_Events->TabB->AddComponent<NuvroEngine::BoxCollider>();
        m_Events->PanelA = Made("missionPanel");
        m_Events->PanelA->SetActive(false);

        // The location with its collider, its node and the guide that plays map scenes.
        m_Location = Made("location");
        m_Location->transform()->set_position(Vector3{2, 3, 0});
        m_Location->AddComponent<NuvroEngine::BoxCollider>();
        m_Node = Made("locationNode")->AddComponent<Game::Map::TestMapNode>();
        MakeGuide([this](ConversationManager& guide) {
            guide.locationObject = m_Location;
            guide.locationNode = m_Node;
            guide.locationNodes->Add(m_Node);
        });
        Frames(2);
        Game::Figures::PlayerData::Instance()->StartMission(ConversationManager::kFirstLocationEntry, false);
        Game::Figures::PlayerData::Instance()->StartMission(ConversationManager::kLocationMission, false);
    }
    void TearDown() override
    {
        m_Follow = nullptr;
        m_Node = nullptr;
        m_PanelA = m_PanelB = nullptr;
        m_Location = nullptr;
        GuideMapSceneTest::TearDown();
    }

    void Arrive()
    {
        m_PathFinder->walking = true;
        m_Guide->OnNodeReached(m_Node);
        Frames(1);
    }
    void StepSeconds(double seconds) { StepFor(seconds); }
    static bool ColliderOn(const GameObjectRef& holder) { return holder->GetComponent<NuvroEngine::Collider>()->enabled(); }
    bool Tracked(int32_t mission) { return Game::Figures::PlayerData::Instance()->FindEntry(mission)->IsTracked; }
    // What the scene gives back at its end, one line each.
    std::vector<std::string> MapState()
    {
        auto line = [](const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); };
        return {line("map input", m_PathFinder->inputEnabled),
                line("hub running", !m_Events->get_Paused()),
                line("pan", m_Camera->get_PanEnabled()),
                line("zoom", m_Camera->get_PinchEnabled()),
                line("panel group", m_Hud->panelGroup->activeSelf()),
                line("tab A", ColliderOn(m_Events->TabA)),
                line("tab B", ColliderOn(m_Events->TabB)),
                line("scene running", m_Guide->get_IsSceneRunning()),
                line("seen", Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::kFirstLocationKey, 0) == 1)};
    }
    // The map locked (the tabs untouched) or given back.
    static std::vector<std::string> Lines(bool on, bool seen)
    {
        std::vector<std::string> lines;
        for (const char* name : {"map input", "hub running", "pan", "zoom", "panel group"})
            lines.push_back(std::string(name) + (on ? " on" : " off"));
        for (const char* name : {"tab A", "tab B"})
            lines.push_back(std::string(name) + " on");
        lines.push_back(on ? "scene running off" : "scene running on");
        lines.push_back(seen ? "seen on" : "seen off");
        return lines;
    }

    // Runs the scene to the dialogue's close and the mission's selection.
    void RunToTheMission()
    {
        Arrive();
        m_PathFinder->walking = false;
        Frames(1);
        StepSeconds(3.1);
        m_Story.dialogueShown = true;
        Frames(1);
        StepSeconds(0.7);
        m_Story.dialogueShown = false;
        Frames(1);
        StepSeconds(0.2);
    }

    GameObjectRef m_Location;
    Ref<Game::Map::TestMapNode> m_Node;
    Ref<Game::Map::TestHudPanel> m_PanelA;
    Ref<Game::Map::TestHudPanel> m_PanelB;
    Ref<Game::Map::MapCameraFollow> m_Follow;
};

TEST_F(FirstLocationSceneTest, TheVisitPointsAtTheLocationUntilItsDialogueOpensAndWithoutThePanelFlagGivesTheMapBackAtOnce)
{
    Arrive();
    EXPECT_TRUE(m_Guide->locationSceneStarted);
    EXPECT_EQ(Lines(false, false), MapState()) << "the map is locked";
    EXPECT_FALSE(ColliderOn(m_Location));
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, true}}), m_PathFinder->stops);
    StepSeconds(0.5);
    EXPECT_TRUE(m_PanelA->calls.empty()) << "the scene waits while the avatar still walks";

    m_PathFinder->walking = false;
    Frames(1);
    EXPECT_EQ((std::vector<std::pair<bool, float>>{{true, 1.0f}}), m_PanelA->calls);
    EXPECT_TRUE(m_Node->Marked);
    EXPECT_TRUE(m_PathFinder->walks.empty());
    StepSeconds(1.02);
    ASSERT_EQ(1u, m_PathFinder->walks.size());
    EXPECT_EQ(m_Node.Get(), m_PathFinder->walks[0].first);
    EXPECT_EQ(ConversationManager::kLocationFollowMode, m_Follow->get_Mode());
    EXPECT_EQ(m_Location->transform().Get(), m_Follow->get_Target().Get());
    EXPECT_TRUE(Hands().empty());

    StepSeconds(2.02);
    EXPECT_TRUE(ColliderOn(m_Location));
    std::vector<GameObjectRef> hands = Hands();
    ASSERT_EQ(1u, hands.size());
    Ref<NuvroEngine::Transform> hand = hands[0]->transform();
    EXPECT_EQ(nullptr, hand->parent().Get());
    EXPECT_NEAR(2.01f, hand->position().x, 1e-4f);
    EXPECT_NEAR(3.3f, hand->position().y, 1e-4f);
    EXPECT_NEAR(0.004f, hand->localScale().x, 1e-6f);
    EXPECT_NEAR(30.0f, hand->localEulerAngles().x, 1e-3f);
    EXPECT_EQ(kHandLayer, hands[0]->layer());
    ASSERT_NE(nullptr, Callout().Get());
    EXPECT_TRUE(Callout()->get_IsShown());
    EXPECT_EQ(std::string("text ") + ConversationManager::kLocationTapTextKey, CalloutText());
    // The hand at (2.01, 3.3) shows at (120.1, 83) and the HUD's camera puts that at
    // (60.05, 41.5).
    EXPECT_NEAR(60.05f - 95.0f, Callout()->transform()->position().x, 1e-3f);
    EXPECT_NEAR(41.5f - 240.0f, Callout()->transform()->position().y, 1e-3f);
    EXPECT_EQ(-1200.0f, Callout()->transform()->position().z);
    EXPECT_NEAR(0.6f, Callout()->transform()->localScale().x, 1e-6f);
    EXPECT_TRUE(Callout()->TailC->activeSelf());
    EXPECT_TRUE(m_Context->get_HoldA());
    EXPECT_TRUE(m_Context->HoldB);

    // A tap elsewhere does nothing; the hand keeps leaning with the map.
    m_PathFinder->transform()->set_localEulerAngles(Vector3{40, 0, 0});
    Tap();
    StepSeconds(1.0);
    ASSERT_EQ(1u, Hands().size());
    EXPECT_NEAR(40.0f, Hands()[0]->transform()->localEulerAngles().x, 1e-3f);
    EXPECT_TRUE(Callout()->get_IsShown());
    EXPECT_TRUE(m_Context->HoldB);

    m_Story.dialogueShown = true;
    Frames(3);
    EXPECT_TRUE(Hands().empty());
    EXPECT_FALSE(m_Context->get_HoldA());
    EXPECT_FALSE(m_Context->HoldB);
    EXPECT_EQ((std::pair<bool, float>{false, 0.6f}), m_PanelA->calls.back());
    StepSeconds(2.0);
    EXPECT_EQ(m_Location->transform().Get(), m_Follow->get_Target().Get()) << "the camera stays while the conversation plays";

    m_Story.dialogueShown = false;
    Frames(1);
    EXPECT_EQ(1, m_Follow->get_Mode()) << "the mode it had before the scene";
    EXPECT_EQ(m_PathFinder->transform().Get(), m_Follow->get_Target().Get());
    EXPECT_FALSE(m_Node->Marked);
    EXPECT_FALSE(Tracked(ConversationManager::kLocationMission));
    StepSeconds(0.2);
    EXPECT_TRUE(Tracked(ConversationManager::kLocationMission));
    EXPECT_FALSE(Tracked(ConversationManager::kFirstLocationEntry));
    EXPECT_EQ(Lines(true, true), MapState()) << "no panel flag: the map is given back";
    EXPECT_EQ(Game::Map::GameHud::kBarInY, m_Hud->bottomBar->transform()->localPosition().y);

    // Once seen, a later arrival starts nothing, in this guide or in a new one.
    m_Guide->locationSceneStarted = false;
    m_PathFinder->stops.clear();
    m_Guide->OnNodeReached(m_Node);
    Frames(2);
    EXPECT_TRUE(m_PathFinder->stops.empty());
}

TEST_F(FirstLocationSceneTest, WithThePanelFlagTwoCalloutsLeadToTheMissionPanelAndATapEndsTheVisit)
{
    m_Events->PanelFlag = true;
    RunToTheMission();
    ASSERT_TRUE(Callout()->get_IsShown());
    EXPECT_EQ(std::string("text ") + ConversationManager::kLocationPanelTextKey, CalloutText());
    EXPECT_EQ((Vector3{80, 115, -5}), Callout()->transform()->position());
    EXPECT_TRUE(Callout()->TailB->activeSelf());
    EXPECT_EQ(Lines(false, false), MapState());

    StepSeconds(1.0);
    Tap();
    EXPECT_EQ(std::string("text ") + ConversationManager::kLocationPanelTextKey, CalloutText()) << "waits for the panel to open";

    m_Events->PanelA->SetActive(true);
    Frames(1);
    EXPECT_FALSE(ColliderOn(m_Events->TabA));
    EXPECT_FALSE(ColliderOn(m_Events->TabB));
    StepSeconds(0.7);
    EXPECT_EQ(std::string("text ") + ConversationManager::kLocationTabTextKey, CalloutText());
    EXPECT_EQ((Vector3{80, 85, -5}), Callout()->transform()->position());
    EXPECT_TRUE(Callout()->get_IsShown());
    EXPECT_FALSE(m_Events->get_Paused()) << "the hub is released for the tab";
    EXPECT_TRUE(m_Guide->get_IsSceneRunning());

    s_MouseUp = true;
    Frames(1);
    s_MouseUp = false;
    Frames(2);
    EXPECT_EQ(Lines(true, true), MapState());
}
} // namespace
