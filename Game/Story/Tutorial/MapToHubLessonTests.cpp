// The map-to-hub item lesson over the map scene and the loadout hub built in code: when it
// may start, the whole walk from the frozen map through the hub-bound unlock into the
// hub's gate holder, first item cell and equip button (the equip prompt hiding itself,
// the last prompt's limit), what it leaves switched off, a start in the hub that leaves
// the map alone, and the equip tap and the home panel cutting the two timed prompts short.

#include "Game/Story/Tutorial/MapToHubLesson.h"

#include <gtest/gtest.h>

#include "Game/Story/Tutorial/TutorialHubTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::MapToHubLesson;

class MapToHubLessonTest : public TutorialHubTest
{
protected:
    void SetUp() override
    {
        TutorialHubTest::SetUp();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
        Player()->LoadoutItemIds->Add(7);
        Player()->EquippedItemIds->Add(7);
    }
    void TearDown() override
    {
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        TutorialHubTest::TearDown();
    }
    void BuildItemHub(const char* panel)
    {
        BuildHub();
        m_Hub->HomeRoot->SetActive(false);
        m_Hub->CurrentPanel = System::String::New(panel);
    }
    Ref<MapToHubLesson> Start()
    {
        Ref<MapToHubLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<MapToHubLesson>();
        lesson->HubButtonOffset = Vector3{1, 1, 0};
        lesson->GateOffset = Vector3{0, -2, 0};
        m_Steps.push_back(lesson);
        m_Host = Made("lesson host")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Host->StartCoroutine(RunToEnd(lesson->RunPart(0)));
        Run(0.04);
        return lesson;
    }
    ScriptRuntime::IEnumerator RunToEnd(ScriptRuntime::IEnumerator routine)
    {
        co_yield routine;
        m_Ended = true;
    }
    // Steps frame by frame, counting the hides the last pointer starts (it is hiding for
    // the frame after each).
    void Run(double seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / 0.02 + 0.5); ++frame)
        {
            m_Loop.Frame(0.02);
            const bool hiding = LastPointer() != nullptr && LastPointer()->get_IsHiding();
            m_Hides += hiding && !m_WasHiding ? 1 : 0;
            m_WasHiding = hiding;
        }
    }
    static void Press(const Ref<Sprite2DToolkit::UIItemComponent>& item) { item->Item().SimulateClick(); }

    Ref<Sprite2DToolkit::UIItemComponent> m_Host;
    int m_Hides = 0;
    bool m_WasHiding = false;
    bool m_Ended = false;
};

TEST_F(MapToHubLessonTest, StartsWithAnOwnedItemOnAReadyMapOrInTheHub)
{
    const struct
    {
        const char* what;
        bool item, mapBusy, hub, starts;
    } cases[] = {
        {"ready map", true, false, false, true},
        {"no owned item", false, false, false, false},
        {"busy map", true, true, false, false},
        {"busy map, hub open", true, true, true, true},
    };
    Ref<MapToHubLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<MapToHubLesson>();
    m_Steps.push_back(lesson);
    for (const auto& c : cases)
    {
        Player()->LoadoutItemIds->Clear();
        if (c.item)
            Player()->LoadoutItemIds->Add(7);
        m_Hud->IsShown = c.mapBusy;
        if (c.hub && m_Hub == nullptr)
            BuildItemHub(LoadoutHubScreen::kHomePanel);
        EXPECT_EQ(c.starts, lesson->CanStart()) << c.what;
    }
}

TEST_F(MapToHubLessonTest, LeadsFromTheFrozenMapThroughTheHubToTheFirstItem)
{
    Start();
    EXPECT_EQ(AllSwitches(false), Switches());
    // The hub button at (4, 6) plus the offset (1, 1), mode 2, flipped.
    EXPECT_EQ("2 flip - @ (75, 60, 0)", LastShow());
    Press(m_Hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>());
    Run(0.04);
    EXPECT_EQ(HubBoundSwitches(), Switches());
    Run(0.1);
    BuildItemHub("Elsewhere");
    Run(0.06);
    EXPECT_TRUE(m_Hub->ControlC->enabled()) << "the hub part waits for the home panel";

    m_Hub->CurrentPanel = System::String::New(LoadoutHubScreen::kHomePanel);
    Run(0.04);
    EXPECT_FALSE(m_Hub->ControlC->enabled());
    EXPECT_EQ(0.5f, ChildColor(m_Hub->ControlC).r);
    EXPECT_FALSE(m_Hub->FigureAnchor->enabled());
    EXPECT_TRUE(m_Hub->GateHolder->enabled());
    EXPECT_FALSE(m_Hub->HomeExtra->gameObject()->activeSelf());
    EXPECT_EQ(1, Player()->get_NewItems()->Count());
    Run(0.52);
    EXPECT_EQ(0, Player()->get_NewItems()->Count()) << "the marks go as the hub part begins";
    // The gate holder at (0, 0) plus the offset (0, -2).
    EXPECT_EQ("2 - - @ (50, 15, 0)", LastShow());

    Click(m_Hub->GateHolder);
    EXPECT_TRUE(m_Hub->FigureAnchor->enabled() && m_Hub->ControlA->enabled() && m_Hub->ControlB->enabled());
    EXPECT_FALSE((*m_Hub->ItemShelf->Items)[0]->enabled());
    EXPECT_FALSE(m_Hub->ItemPanel->AllowScroll);
    // The cell at (2, 2), 20 by 10: its bottom centre (12, 2).
    EXPECT_EQ("2 - - @ (110, 35, 0)", LastShow());

    m_Hub->ItemPanel->RaiseItemChosen(nullptr);
    Run(0.04);
    EXPECT_TRUE((*m_Hub->ItemShelf->Items)[0]->enabled());
    // The equip button at (6, 1) plus half its sprite's height, mode 0.
    EXPECT_EQ("0 - - @ (80, 55, 0)", LastShow());
    Run(1.4);
    EXPECT_EQ(0, m_Hides);
    Run(0.2);
    EXPECT_EQ(1, m_Hides) << "the equip prompt hides itself";
    m_Hub->ItemPanel->gameObject()->SetActive(false);
    Press(m_Hub->EquipButton);
    Run(0.04);
    EXPECT_TRUE(m_Hub->ControlC->enabled());
    EXPECT_EQ(1.0f, ChildColor(m_Hub->ControlC).r);

    m_Hub->ItemPanel->gameObject()->SetActive(true);
    Run(0.04);
    EXPECT_EQ("2 - - @ (110, 35, 0)", LastShow());
    const int hides = m_Hides;
    Run(1.9);
    EXPECT_FALSE(m_Ended);
    Run(0.2);
    EXPECT_TRUE(m_Ended) << "the last prompt lasts 2 s at most";
    EXPECT_EQ(hides + 1, m_Hides);
    EXPECT_EQ(HubBoundSwitches(), Switches());
    EXPECT_FALSE(m_Hub->HomeExtra->gameObject()->activeSelf());
    EXPECT_FALSE(m_Hub->ItemPanel->AllowScroll);
}

TEST_F(MapToHubLessonTest, StartedInTheHubItLeavesTheMapAlone)
{
    BuildItemHub(LoadoutHubScreen::kHomePanel);
    const std::vector<std::string> before = Switches();
    Start();
    Run(0.52);
    EXPECT_EQ(before, Switches());
    EXPECT_EQ(1u, TestPointerText::Log().size()) << "the first pointer is the gate holder's";
    EXPECT_EQ("2 - - @ (50, 15, 0)", LastShow());
}

TEST_F(MapToHubLessonTest, TheEquipTapAndTheHomePanelCutTheTimedPromptsShort)
{
    BuildItemHub(LoadoutHubScreen::kHomePanel);
    Start();
    Run(0.52);
    Click(m_Hub->GateHolder);
    m_Hub->ItemPanel->RaiseItemChosen(nullptr);
    Run(0.5);
    Press(m_Hub->EquipButton);
    Run(0.04);
    EXPECT_EQ(1, m_Hides) << "the tap hides the showing prompt";
    EXPECT_TRUE(m_Hub->ControlC->enabled());
    Run(0.5);
    EXPECT_FALSE(m_Ended);
    m_Hub->HomeRoot->SetActive(true);
    Run(0.04);
    EXPECT_TRUE(m_Ended) << "the home panel ends the last prompt";
}
} // namespace
