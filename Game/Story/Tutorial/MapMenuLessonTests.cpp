// The map menu lesson on the code-built map, run by the tutorial manager: its lock (the map
// frozen, the display's three buttons and panel group hidden, the hub's entries off, the
// hub itself still shown) and the texts of its two branches as a table (the menu closed at
// the start: the open button's text, then the opened menu's; the menu open at the start:
// the open menu's text only), each pointer hanging from what it points at; the open button
// out of use once the menu is open and the menu's entry once the detail panel is; the wait
// for the panel's slide, the label that follows the detail panel, the unlock after a tap;
// and a stop with the map frozen, which gives the app its active state back.

#include "Game/Story/Tutorial/MapMenuLesson.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Game/Story/Tutorial/TutorialHubManagerTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::MapMenuLesson;
using Game::Story::TutorialManager;

class MapMenuLessonTest : public TutorialHubManagerTest
{
protected:
    void SetUp() override
    {
        TutorialHubManagerTest::SetUp();
        m_Hud->primaryButton = Made("primaryButton");
        m_Hud->tertiaryButton = Made("tertiaryButton");
        m_HubTap = m_Events->gameObject()->AddComponent<Game::Core::TapInput>();
        GameObjectRef open = Made("openButton");
        open->transform()->set_position(Vector3{10, 20, 0});
        m_OpenTap = open->AddComponent<Game::Core::TapInput>();
        m_Events->OpenButton = m_OpenTap;
        m_Events->MenuPanel = Panel("menu", Vector3{30, 40, 0}, m_MenuInput);
        m_Events->DetailPanel = Panel("detail", Vector3{50, 60, 0}, m_DetailInput);
        for (GameObjectRef* entry : {&m_Events->EntryA, &m_Events->EntryB, &m_Events->EntryC})
        {
            Ref<Sprite2DToolkit::UIItemComponent> input;
            *entry = Panel("entry", Vector3{0, 0, 0}, input);
            (*entry)->SetActive(true);
            m_EntryInputs.push_back(input);
        }
        Frames(1);
    }
    void TearDown() override
    {
        m_HubTap = nullptr;
        m_OpenTap = nullptr;
        m_MenuInput = nullptr;
        m_DetailInput = nullptr;
        m_EntryInputs.clear();
        TutorialHubManagerTest::TearDown();
    }
    // A switched-off panel at the point with a touch item on a child.
    GameObjectRef Panel(const char* name, Vector3 at, Ref<Sprite2DToolkit::UIItemComponent>& input)
    {
        GameObjectRef panel = Made(name);
        panel->transform()->set_position(at);
        GameObjectRef child = Made("item");
        child->transform()->SetParent(panel->transform(), false);
        input = child->AddComponent<Sprite2DToolkit::UIItemComponent>();
        panel->SetActive(false);
        return panel;
    }
    Ref<MapMenuLesson> Start()
    {
        Ref<MapMenuLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<MapMenuLesson>();
        lesson->Id = System::String::New("MapMenu");
        lesson->set_name(lesson->Id);
        lesson->OpenButtonOffset = Vector3{1, 0, 0};
        lesson->MenuPanelOffset = Vector3{0, 2, 0};
        lesson->DetailPanelOffset = Vector3{0, 0, -3};
        StartAsOnlyStep(lesson);
        return lesson;
    }
    // What the lesson switches beside the map lock, each as a line "name on|off".
    std::vector<std::string> MenuSwitches()
    {
        auto line = [](const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); };
        return {line("panel group", m_Hud->panelGroup->activeSelf()),
                line("primary button", m_Hud->primaryButton->activeSelf()),
                line("hub button", m_Hud->secondaryButton->activeSelf()),
                line("tertiary button", m_Hud->tertiaryButton->activeSelf()),
                line("entry A", m_EntryInputs[0]->enabled()),
                line("entry B", m_EntryInputs[1]->enabled()),
                line("entry C", m_EntryInputs[2]->enabled()),
                line("hub object", m_Events->gameObject()->activeSelf()),
                line("app active", Game::Core::PersistentAppManager::Instance()->ActiveState())};
    }
    static std::vector<std::string> Locked()
    {
        return {"panel group off", "primary button off", "hub button off", "tertiary button off", "entry A off", "entry B off", "entry C off", "hub object on",
                "app active off"};
    }
    static int PartSaved() { return Game::Figures::SaveSystem::GetInt(std::string(MapMenuLesson::kPartKey) + Game::Story::kTutorialCompletionSuffix); }
    bool Running() const { return m_Manager->get_CurrentStep() != nullptr; }
    bool HangsFrom(const GameObjectRef& target) { return LastPointer()->transform()->parent().Get() == target->transform().Get(); }

    Ref<Game::Core::TapInput> m_HubTap;
    Ref<Game::Core::TapInput> m_OpenTap;
    Ref<Sprite2DToolkit::UIItemComponent> m_MenuInput;
    Ref<Sprite2DToolkit::UIItemComponent> m_DetailInput;
    std::vector<Ref<Sprite2DToolkit::UIItemComponent>> m_EntryInputs;
};

TEST_F(MapMenuLessonTest, ThePointerLeadsThroughTheMenuToItsDetailPanelOnAFrozenMapAndFollowsEachTarget)
{
    const struct
    {
        const char* what;
        bool menuOpen;
        std::vector<std::string> texts;
    } cases[] = {
        {"the menu closed", false, {"text F1", "text F3", "text F4"}},
        {"the menu open", true, {"text F2", "text F4"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestPointerText::Log().clear();
        Game::Figures::SaveSystem::DeleteKey(std::string(MapMenuLesson::kPartKey) + Game::Story::kTutorialCompletionSuffix);
        m_Events->MenuPanel->SetActive(c.menuOpen);
        m_Events->DetailPanel->SetActive(false);
        m_Events->DetailPanel->transform()->set_position(Vector3{50, 60, 0});
        m_Animators.SetCurrent(m_Events->PanelAnimator.Get(), Game::Map::GameEvents::kPanelBusyState, 0.5f);
        Start();
        Frames(3);
        EXPECT_TRUE(MapLocked());
        EXPECT_EQ(Locked(), MenuSwitches());
        EXPECT_EQ(!c.menuOpen, m_OpenTap->enabled()) << "the open button works until the menu is open";
        EXPECT_EQ(!c.menuOpen, m_HubTap->enabled());
        if (!c.menuOpen)
        {
            EXPECT_EQ("1 flip - @ (11, 20, 0)", LastShow());
            EXPECT_TRUE(HangsFrom(m_OpenTap->gameObject()));
            Frames(100);
            EXPECT_EQ("text F1", LastText()) << "until the menu opens";
            m_Events->MenuPanel->SetActive(true);
            Frames(3);
            EXPECT_FALSE(m_OpenTap->enabled());
            EXPECT_FALSE(m_HubTap->enabled());
        }
        Frames(3);
        EXPECT_EQ("1 flip - @ (30, 42, 0)", LastShow());
        EXPECT_TRUE(HangsFrom(m_Events->MenuPanel));
        EXPECT_TRUE(m_MenuInput->enabled()) << "the menu's entry opens the detail panel";

        m_Events->DetailPanel->SetActive(true);
        Frames(3);
        EXPECT_FALSE(m_MenuInput->enabled());
        Frames(50);
        EXPECT_EQ(c.texts.size() - 1, TestPointerText::Log().size()) << "no label while the panel slides";
        m_Animators.SetCurrent(m_Events->PanelAnimator.Get(), Game::Map::GameEvents::kPanelOpenState, 1.0f);
        Frames(3);
        EXPECT_EQ(c.texts, PointerTexts());
        EXPECT_EQ("1 flip - @ (50, 60, -3)", LastShow());
        EXPECT_TRUE(HangsFrom(m_Events->DetailPanel));
        m_Events->DetailPanel->transform()->set_position(Vector3{55, 61, 0});
        EXPECT_EQ("1 flip - @ (55, 61, -3)", LastShow()) << "the label follows the panel";
        EXPECT_EQ(Locked(), MenuSwitches()) << "until the tap";

        Tap();
        Frames(30);
        EXPECT_FALSE(Running());
        EXPECT_EQ(1, PartSaved());
        EXPECT_FALSE(MapLocked());
        std::vector<std::string> unlocked = Locked();
        for (std::string& line : unlocked)
            line = line.substr(0, line.rfind(' ')) + " on";
        EXPECT_EQ(unlocked, MenuSwitches());
        for (const auto& input : {m_MenuInput, m_EntryInputs[0]})
            EXPECT_TRUE(input->enabled());
        EXPECT_TRUE(m_OpenTap->enabled());
        EXPECT_TRUE(m_HubTap->enabled());
        EXPECT_FALSE(LastPointer()->gameObject()->activeSelf()) << "back in the pool";
    }
}

TEST_F(MapMenuLessonTest, AStopWithTheMapFrozenGivesTheAppItsActiveStateBack)
{
    Start();
    Frames(3);
    ASSERT_FALSE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    m_Manager->Stop();
    Frames(1);
    EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    EXPECT_TRUE(MapLocked()) << "the scene's own switches go with the scene";
    EXPECT_EQ(0, PartSaved());
}
// A map whose hub lacks one of the parts the lesson leads through takes no menu lesson:
// the map stays free and the part unsaved, and the lesson starts once the hub has them.
TEST_F(MapMenuLessonTest, AHubWithoutItsMenuHoldsTheLessonBackAndLeavesTheMapFree)
{
    const Ref<NuvroEngine::Component> open = m_Events->OpenButton;
    const GameObjectRef menu = m_Events->MenuPanel;
    const GameObjectRef detail = m_Events->DetailPanel;
    const struct
    {
        const char* missing;
        std::function<void()> take;
    } cases[] = {
        {"open button", [&] { m_Events->OpenButton = nullptr; }},
        {"menu panel", [&] { m_Events->MenuPanel = nullptr; }},
        {"detail panel", [&] { m_Events->DetailPanel = nullptr; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.missing);
        m_Events->OpenButton = open;
        m_Events->MenuPanel = menu;
        m_Events->DetailPanel = detail;
        c.take();
        Start();
        Frames(3);
        EXPECT_FALSE(Running());
        EXPECT_FALSE(MapLocked());
        EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->ActiveState());
        EXPECT_EQ(0, PartSaved());
    }
    m_Events->DetailPanel = detail;
    m_Manager->TryStartStep();
    Frames(3);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(MapLocked());
}
} // namespace
