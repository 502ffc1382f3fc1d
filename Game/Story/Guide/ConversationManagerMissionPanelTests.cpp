// The guide's first look at the missions panel on the player loop, over the map built in
// code with a hub that has its two tabs, mission page, missions panel, scroll area, a
// listed entry and its own inputs: the scene waits for a busy hub, a showing reward and a
// menu still moving; points at the first tab and waits for the player to open the mission
// page before it points at the page (or points at the page at once when it shows already),
// then at the first row once the panel is open, and gives the map back and saves its key
// when the player closes the panel; the hub's opening at a side mission starts it only on the
// map, once per save and not over another scene, its fixed hint on the map whenever no
// other scene runs.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/TestMissionRewardPopup.h"
#include "Game/Story/Guide/GuideMapSceneTestFixture.h"
#include "Game/Story/Tutorial/TestPointerText.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using namespace GuideMapSceneTestFixture;
using Game::Map::GameEvents;
using Game::Story::ConversationStep;
using Game::Story::TestPointerText;
using Game::Story::TutorialPointer;

constexpr Vector3 kTabAt{-200, 150, 0};
constexpr Vector3 kPageAt{100, -50, 0};
constexpr Vector3 kRowAt{40, 80, 0};

class GuideMissionPanelTest : public GuideMapSceneTest
{
protected:
    void SetUp() override
    {
        GuideMapSceneTest::SetUp();
        GameObjectRef pointer = Template<TutorialPointer>("TutorialPointer");
        pointer->GetComponent<TutorialPointer>()->Text = pointer->AddComponent<TestPointerText>();
        TestPointerText::Log().clear();
        Game::Core::ObjectPool::Instance()->CreatePool(pointer, 0);
        m_Hud->hudCamera = Made("hudCamera")->AddComponent<NuvroEngine::Camera>();

        m_Events->TabA = Tab("tabA", kTabAt);
        m_Events->TabB = Tab("tabB", Vector3{-100, 150, 0});
        m_Events->MissionPage = Made("missionPage");
        m_Events->MissionPage->transform()->set_position(kPageAt);
        m_Events->MissionPage->SetActive(false);
        m_Events->MissionsPanel = Made("missionsPanel");
        m_Events->MissionsPanel->SetActive(false);
        m_Events->MissionsPanelAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators.SetCurrent(m_Events->MissionsPanelAnimator.Get(), GameEvents::kMissionsClosingState, 1.0f);
        m_Events->MissionScroll = Made("scroll")->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        m_Events->MissionScroll->m_VisibleLength = 100;
        m_Events->MissionScroll->m_ContentLength = 400;
        m_Events->MissionScroll->SetValue(0.7f);
        GameObjectRef row = Made("row");
        row->transform()->set_position(kRowAt);
        m_Events->MissionEntries->Add(row->AddComponent<Game::Missions::MissionEntryWidget>());
        for (GameObjectRef* holder : {&m_Events->MenuPanel, &m_Events->EntryA, &m_Events->EntryB, &m_Events->EntryC})
        {
            *holder = Made("hubInput");
            GameObjectRef child = Made("item");
            child->transform()->SetParent((*holder)->transform(), false);
            m_HubInputs.push_back(child->AddComponent<Sprite2DToolkit::UIItemComponent>());
        }
        // Every step of the guide is done, so that its start plays no other scene.
        for (int32_t step = 1; step < Game::Story::kConversationStepCount; ++step)
            Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(static_cast<ConversationStep>(step)), 1);
        MakeGuide([](ConversationManager&) {});
        Frames(2);
    }
    void TearDown() override
    {
        for (const GameObjectRef& copy : Game::Core::ObjectPool::Instance()->FreeObjects("TutorialPointer"))
            NuvroEngine::Object::DestroyImmediate(copy.Get());
        TestPointerText::Log().clear();
        m_HubInputs.clear();
        GuideMapSceneTest::TearDown();
    }
    GameObjectRef Tab(const char* name, Vector3 at)
    {
        GameObjectRef tab = Made(name);
        tab->transform()->set_position(at);
        tab->AddComponent<NuvroEngine::BoxCollider>();
        return tab;
    }
    bool TabsEnabled()
    {
        return m_Events->TabA->GetComponent<NuvroEngine::Collider>()->enabled() && m_Events->TabB->GetComponent<NuvroEngine::Collider>()->enabled();
    }
    // The hub's inputs as "menu entryA entryB entryC", each on or off.
    std::string HubInputs()
    {
        std::string line;
        for (const auto& input : m_HubInputs)
            line += input->enabled() ? "on " : "off ";
        return line;
    }
    // The player opens the missions panel, and closes it again.
    void OpenPanel()
    {
        m_Events->MissionsPanel->SetActive(true);
        m_Animators.SetCurrent(m_Events->MissionsPanelAnimator.Get(), GameEvents::kMissionsOpenState, 1.0f);
    }
    void ClosePanel() { m_Animators.SetCurrent(m_Events->MissionsPanelAnimator.Get(), GameEvents::kMissionsClosingState, 0.95f); }
    // The texts the pointers were shown, in order.
    static std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        for (const TestPointerText::Shown& shown : TestPointerText::Log())
            texts.push_back(shown.text);
        return texts;
    }
    static Vector3 PointerAt() { return TestPointerText::Log().back().pointer->transform()->position(); }
    static Vector3 Plus(Vector3 a, Vector3 b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }

    std::vector<Ref<Sprite2DToolkit::UIItemComponent>> m_HubInputs;
};

TEST_F(GuideMissionPanelTest, ThePointerLeadsThroughTheMissionPageAndThePanelToTheFirstRowAndTheMapComesBackWhenThePanelCloses)
{
    const Vector3 page = Plus(kPageAt, ConversationManager::kMissionPageOffset);
    const Vector3 row = Plus(kRowAt, ConversationManager::kMissionRowOffset);
    const struct
    {
        const char* name;
        bool pageShown;
        std::vector<std::string> pointedBeforePanel;
    } cases[] = {
        {"the page to open first", false, {TextOf(ConversationManager::kMissionTabTextKey), TextOf(ConversationManager::kMissionPageTextKey)}},
        {"the page shown already", true, {TextOf(ConversationManager::kMissionPageShownTextKey)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPointerText::Log().clear();
        Game::Figures::SaveSystem::SetInt(ConversationManager::kMissionPanelKey, 0);
        m_Events->MissionPage->SetActive(c.pageShown);
        m_Events->MissionsPanel->SetActive(false);
        m_Events->MissionScroll->SetValue(0.7f);
        m_Guide->StartMissionPanelScene();
        Frames(3);
        EXPECT_TRUE(m_Guide->get_IsSceneRunning());
        EXPECT_FALSE(m_Hud->panelGroup->activeSelf());
        EXPECT_TRUE(m_Events->get_Paused());
        EXPECT_FALSE(m_PathFinder->inputEnabled);
        EXPECT_EQ("on off off off ", HubInputs()) << "the hub's entries are off";
        ASSERT_FALSE(TestPointerText::Log().empty());
        Ref<TutorialPointer> pointer = TestPointerText::Log().back().pointer;
        EXPECT_NEAR(0.55f, pointer->transform()->localScale().x, 1e-6f);
        if (!c.pageShown)
        {
            StepFor(1.0);
            EXPECT_EQ(std::vector<std::string>{c.pointedBeforePanel[0]}, Shown()) << "nothing more until the player opens the page";
            EXPECT_EQ(kTabAt, PointerAt()) << "the first tab's collider's centre";
            EXPECT_TRUE(TabsEnabled());
            m_Events->MissionPage->SetActive(true);
            Frames(3);
        }
        EXPECT_FALSE(TabsEnabled());
        EXPECT_EQ(c.pointedBeforePanel, Shown());
        EXPECT_EQ(page, PointerAt());
        EXPECT_EQ(GameEvents::kMissionPage, m_Events->Page) << "the hub is on its mission page";

        StepFor(1.0);
        EXPECT_EQ(c.pointedBeforePanel, Shown()) << "nothing more until the player opens the panel";
        OpenPanel();
        Frames(2);
        EXPECT_EQ("off off off off ", HubInputs()) << "the menu's input goes too once the panel is open";
        StepFor(0.4);
        std::vector<std::string> all = c.pointedBeforePanel;
        all.push_back(TextOf(ConversationManager::kMissionRowTextKey));
        EXPECT_EQ(all, Shown());
        EXPECT_EQ(row, PointerAt());
        EXPECT_FLOAT_EQ(0.0f, m_Events->MissionScroll->Value()) << "the list is at its start";

        StepFor(1.0);
        EXPECT_TRUE(m_Guide->get_IsSceneRunning()) << "the scene waits for the panel to close";
        EXPECT_EQ(0, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::kMissionPanelKey, 0));
        ClosePanel();
        Frames(2);
        EXPECT_FALSE(m_Guide->get_IsSceneRunning());
        EXPECT_TRUE(m_Hud->panelGroup->activeSelf());
        EXPECT_FALSE(m_Events->get_Paused());
        EXPECT_TRUE(m_PathFinder->inputEnabled);
        EXPECT_EQ("on on on on ", HubInputs());
        EXPECT_TRUE(TabsEnabled());
        EXPECT_FALSE(pointer->gameObject()->activeSelf()) << "the pointer is back in its pool";
        EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::kMissionPanelKey, 0));
        Frames(3);
    }
}

TEST_F(GuideMissionPanelTest, TheSceneWaitsForABusyHubAShowingRewardAndAMovingMenuBeforeItPoints)
{
    Game::Missions::TestMissionRewardPopup rewards;
    GameObjectRef letters = Made("letters");
    m_Events->LettersPanel = letters;
    letters->SetActive(false);
    const struct
    {
        const char* name;
        std::function<void(bool)> hold;
    } cases[] = {
        {"the letters panel open", [&](bool on) { letters->SetActive(on); }},
        {"a reward showing", [&](bool on) { rewards.showing = on; }},
        {"the hub's menu still moving",
         [&](bool on) { m_Animators.SetCurrent(m_Events->PanelAnimator.Get(), GameEvents::kPanelOpenState, on ? 0.5f : 1.0f); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPointerText::Log().clear();
        m_Events->MissionPage->SetActive(true);
        c.hold(true);
        m_Guide->StartMissionPanelScene();
        StepFor(1.0);
        EXPECT_TRUE(TestPointerText::Log().empty());
        c.hold(false);
        Frames(3);
        EXPECT_EQ(std::vector<std::string>{TextOf(ConversationManager::kMissionPageShownTextKey)}, Shown());
        // The panel opened and closed ends the scene before the next case.
        OpenPanel();
        StepFor(0.5);
        ClosePanel();
        Frames(3);
        EXPECT_FALSE(m_Guide->get_IsSceneRunning());
    }
}
// The hub's fixed hint starts the same look, seen before or not, and reads the key the
// look saves as the flag of its own hint.
TEST_F(GuideMissionPanelTest, ASideMissionsPanelStartsTheLookOnlyOnTheMapOnceAndNotWhileAnotherSceneRunsAndTheFixedHintEvenWhenSeen)
{
    EXPECT_STREQ(ConversationManager::kMissionPanelKey, GameEvents::kHintShownKey);
    const struct
    {
        const char* name;
        bool fixedHint;
        bool mapScenes;
        bool seen;
        bool sceneRunning;
        bool starts;
    } cases[] = {
        {"on the map", false, true, false, false, true},
        {"seen before", false, true, true, false, false},
        {"in the shop", false, false, false, false, false},
        {"while a scene runs", false, true, false, true, false},
        {"the fixed hint on the map", true, true, false, false, true},
        {"the fixed hint seen before", true, true, true, false, true},
        {"the fixed hint in the shop", true, false, false, false, false},
        {"the fixed hint while a scene runs", true, true, false, true, false},
    };
    m_Events->MissionPage->SetActive(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPointerText::Log().clear();
        Game::Figures::SaveSystem::SetInt(ConversationManager::kMissionPanelKey, c.seen ? 1 : 0);
        m_Guide->playMapScenes = c.mapScenes;
        m_Guide->sceneRunning = c.sceneRunning;
        if (c.fixedHint)
            m_Guide->StartFixedSequence();
        else
            m_Guide->OnSideMissionPanelOpened();
        Frames(3);
        EXPECT_EQ(c.starts, !TestPointerText::Log().empty());
        if (c.starts)
        {
            OpenPanel();
            StepFor(0.5);
            ClosePanel();
            Frames(3);
        }
        m_Guide->sceneRunning = false;
    }
}
} // namespace
