// The option bubble menu: its middle bubble offered from a team of three (greyed and not
// tappable with two), its tap raising the selection with the menu's context, and every
// showing starting from the layout the menu woke with.

#include "Game/Story/Dialogue/OptionBubbleMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace OptionBubbleMenuTests
{
// Keeps the contexts as raw pointers, so a test compares identity and must hold its own Ref to the
// context. Instances also serve as the context object itself.
class SelectionCounter : public ScriptRuntime::Object
{
public:
    void OnSelected(ScriptRuntime::Ref<ScriptRuntime::Object> context) { contexts.push_back(context.Get()); }
    std::vector<ScriptRuntime::Object*> contexts;
};
} // namespace OptionBubbleMenuTests

NUVRO_SCRIPT_CLASS(OptionBubbleMenuTests::SelectionCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "OptionBubbleMenuTests", "SelectionCounter") {}

namespace
{
using Game::Story::OptionBubble;
using Game::Story::OptionBubbleMenu;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class OptionBubbleMenuTest : public ScriptLoopTest
{
protected:
    // The image name is added before the base set-up so that it is in the list when that runs. The
    // player data is reset last, giving each test an empty team.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Figures::PlayerData::ResetStatics();
    }
    // Objects go in reverse order of making, and those already destroyed are skipped by the
    // engine's own test for a live object. The player data is reset while the script runtime is
    // still up.
    void TearDown() override
    {
        m_Menu = nullptr;
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_Figures.Clear();
        Game::Figures::PlayerData::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Records what it makes, so TearDown can destroy it.
    Ref<NuvroEngine::GameObject> Make(const std::string& name, bool active = true)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->SetActive(active);
        m_Made.push_back(made);
        return made;
    }
    // Makes three separate objects for a bubble: for "b" these are "b", "bTap" and "bIcon". The
    // tap target therefore has its own enabled state, which the tests read.
    Ref<OptionBubble> MakeBubble(const std::string& name)
    {
        Ref<OptionBubble> bubble = Make(name)->AddComponent<OptionBubble>();
        bubble->tapTarget = Make(name + "Tap")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        bubble->icon = Make(name + "Icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        return bubble;
    }
    // A menu for a team of the size, started.
    void MakeMenu(int32_t teamSize)
    {
        // The team shares one definition; a size of 3 adds figures made with the numbers 10, 11
        // and 12.
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(1);
        for (int32_t i = 0; i < teamSize; ++i)
            Game::Figures::PlayerData::Instance()->get_Team()->Add(m_Figures.Owned(definition, 10 + i));
        // The holder stays inactive until its parts are assigned. Were it active from the start,
        // the menu would wake with null parts, save no positions and hook no taps.
        Ref<NuvroEngine::GameObject> holder = Make("menu", false);
        m_Menu = holder->AddComponent<OptionBubbleMenu>();
        m_Menu->root = Make("root")->transform();
        m_Menu->bubbleA = MakeBubble("a");
        m_Menu->bubbleB = MakeBubble("b");
        m_Menu->bubbleC = MakeBubble("c");
        m_Menu->closeButton = Make("close")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // Set before waking, so y = 40 belongs to the layout that the menu records.
        m_Menu->bubbleB->transform()->set_localPosition(Vector3{0.0f, 40.0f, 0.0f});
        holder->SetActive(true);
        // One frame lets the start step and the coroutine begun on enabling run before a test
        // looks at the bubbles.
        m_Loop.Frame(0.05);
    }

    Game::Figures::TestSaveSystem m_Saves;
    Game::Figures::TestFigures m_Figures;
    Ref<OptionBubbleMenu> m_Menu;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

// Checks both sides of the limit, and both the bubble's look and its tap target, because Start
// sets the one and EnableTaps the other.
TEST_F(OptionBubbleMenuTest, TheMiddleBubbleIsOfferedFromATeamOfThree)
{
    struct Case
    {
        int32_t team;
        bool offered;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}})
    {
        MakeMenu(c.team);
        EXPECT_EQ(c.offered, m_Menu->bubbleB->get_IsAvailable()) << c.team;
        EXPECT_EQ(c.offered, m_Menu->bubbleB->tapTarget->enabled()) << c.team;
        EXPECT_FALSE(m_Menu->bubbleA->get_IsAvailable());
        EXPECT_FALSE(m_Menu->bubbleC->get_IsAvailable());
        EXPECT_TRUE(m_Menu->closeButton->enabled());
        // Both cases use the same player data; without clearing, the second would see 2 + 3 = 5
        // figures.
        Game::Figures::PlayerData::Instance()->get_Team()->Clear();
    }
}

// The outer bubbles are tapped first and must leave the counter empty, so the single context
// recorded afterwards can come only from the middle one.
TEST_F(OptionBubbleMenuTest, TheMiddleBubbleRaisesTheSelectionWithTheContext)
{
    MakeMenu(3);
    Ref<OptionBubbleMenuTests::SelectionCounter> counter = ScriptRuntime::New<OptionBubbleMenuTests::SelectionCounter>();
    m_Menu->add_Selected(OptionBubbleMenu::SelectedEvent::Handler(counter.Get(), &OptionBubbleMenuTests::SelectionCounter::OnSelected));
    Ref<ScriptRuntime::Object> context = ScriptRuntime::New<OptionBubbleMenuTests::SelectionCounter>();
    m_Menu->Init(nullptr, context);
    m_Menu->bubbleA->tapTarget->Item().OnClick.Raise();
    m_Menu->bubbleC->tapTarget->Item().OnClick.Raise();
    EXPECT_TRUE(counter->contexts.empty());
    m_Menu->bubbleB->tapTarget->Item().OnClick.Raise();
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{context.Get()}, counter->contexts);
}

// The positions are checked straight after hiding, with no frame between, because the menu
// restores them while being disabled.
TEST_F(OptionBubbleMenuTest, EveryShowingStartsFromTheLayoutOnWaking)
{
    MakeMenu(3);
    m_Menu->bubbleB->transform()->set_localPosition(Vector3{5.0f, -3.0f, 0.0f});
    m_Menu->root->set_localPosition(Vector3{1.0f, 1.0f, 1.0f});
    m_Menu->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(40.0f, m_Menu->bubbleB->transform()->localPosition().y);
    EXPECT_FLOAT_EQ(0.0f, m_Menu->root->localPosition().x);
    // A hidden menu no longer answers taps.
    Ref<OptionBubbleMenuTests::SelectionCounter> counter = ScriptRuntime::New<OptionBubbleMenuTests::SelectionCounter>();
    // The listener is attached after hiding, so an empty counter shows that the tap no longer
    // reaches the menu, not that the event lost its listener.
    m_Menu->add_Selected(OptionBubbleMenu::SelectedEvent::Handler(counter.Get(), &OptionBubbleMenuTests::SelectionCounter::OnSelected));
    m_Menu->bubbleB->tapTarget->Item().OnClick.Raise();
    EXPECT_TRUE(counter->contexts.empty());
}
} // namespace
