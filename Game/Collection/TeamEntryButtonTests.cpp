// The team entry button: the allowed and blocked looks with the full team's pulse as the
// team grows and shrinks, the battle's rules with the chosen item's change, the binding
// that keeps its first set-up, and the placing for ordinary and tall screens.

#include "Game/Collection/TeamEntryButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Battle/BattleManager.h"
#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Online/RecordingVersusTeamPanel.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace
{
using Game::Battle::BattleSetup;
using Game::Battle::TeamRequirement;
using Game::Collection::BattleItemChanged;
using Game::Collection::TeamEntryButton;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

// Wires one button to real colliders and sprites, a recording panel and a faked screen size. Tests
// change the player's team, the rules or the screen, then read the outcome from the sprites, the
// pulse target and the panel's recorded bindings.
class TeamEntryButtonTest : public Game::Collection::CollectionWidgetTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // Added before the base SetUp runs, since the button's hit area needs the 2D physics
        // classes.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        CollectionWidgetTest::SetUp();
        RegisterPhysics2DInternalCalls();
        // The registry is static, so listeners left by an earlier test would otherwise receive
        // this test's messages.
        Game::Core::TypeKeyedRegistry::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fakes read the members at each call, so a test can change the screen size midway.
        // The default of 1000 by 2000 counts as tall.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return m_ScreenWidth; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return m_ScreenHeight; });

        // The widget stays inactive until its parts are wired; Awake looks up the hit area, so the
        // collider has to be on the object before Activate.
        m_Button = &AddInactiveWidget<TeamEntryButton>("entry button");
        Ref<NuvroEngine::BoxCollider2D> hitArea = m_Button->gameObject()->AddComponent<NuvroEngine::BoxCollider2D>();
        m_HitArea = static_cast<BoxCollider2D*>(Object::IDToPointer(hitArea->GetInstanceID()));
        m_Button->m_Button = &m_Item;
        // Any behaviour with an enabled flag will do here. It sits on its own object, so the
        // button's collider lookup cannot find it by mistake.
        m_Button->m_ButtonBehaviour = MakeObject("clickable")->AddComponent<NuvroEngine::BoxCollider2D>();
        m_Button->m_FirstSprite = &m_First;
        m_Button->m_SecondSprite = &m_Second;
        m_Button->m_PulseTarget = MakeObject("pulse")->transform();
        m_Panel = MakeObject("team panel")->AddComponent<Game::Online::RecordingVersusTeamPanel>();
        m_Button->m_TeamPanel = m_Panel;
        m_Button->m_WidePosition = NuvroEngine::Vector3{1.0f, 2.0f, 0.0f};
        m_Button->m_TallPosition = NuvroEngine::Vector3{1.0f, -3.0f, 0.0f};
        m_Button->m_ExtraObject = MakeObject("extra");
        m_Button->m_ExtraWidePosition = NuvroEngine::Vector3{4.0f, 0.0f, 0.0f};
        m_Button->m_ExtraTallPosition = NuvroEngine::Vector3{5.0f, 0.0f, 0.0f};
        Activate();

        m_Player = ScriptRuntime::New<PlayerData>();
        m_Definition = m_Figures.Definition(5);
        // Figures 1 to 3 share definition 5 and only figure 4 has definition 6, so a rule on
        // definition 6 depends on the fourth figure being in the team. The team itself starts
        // empty.
        for (int32_t uid = 1; uid <= 4; ++uid)
        {
            m_Owned.push_back(m_Figures.Owned(uid == 4 ? m_Figures.Definition(6) : m_Definition, uid));
            m_Player->Figures->Add(m_Owned.back());
        }
        m_Setup = ScriptRuntime::New<BattleSetup>(2);
    }
    void TearDown() override
    {
        // The references and the fakes are released before the base teardown, mirroring SetUp,
        // where the base came first.
        m_Player = nullptr;
        m_Setup = nullptr;
        m_Panel = nullptr;
        m_Definition = nullptr;
        m_Owned.clear();
        m_Fakes.reset();
        CollectionWidgetTest::TearDown();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    // Replaces the whole list. With no arguments the battle gets an empty list, not a null one,
    // and an empty list passes.
    void Rules(std::initializer_list<Ref<TeamRequirement>> rules)
    {
        m_Setup->m_Requirements = ScriptRuntime::New<System::Collections::Generic::List<Ref<TeamRequirement>>>();
        for (const Ref<TeamRequirement>& rule : rules)
            m_Setup->m_Requirements->Add(rule);
    }
    // Builds a rule from raw codes. Rule(0, 3, 1, 6) asks for a count of at least 1 (code 3) of
    // figures with definition id 6 (kind 0). For kind 4 the amount is the item to compare with,
    // and the comparison code is not used.
    static Ref<TeamRequirement> Rule(int32_t kind, int32_t countCode, int32_t amount, int32_t matchValue = 0)
    {
        Ref<TeamRequirement> rule = ScriptRuntime::New<TeamRequirement>();
        rule->set_Kind(kind);
        rule->set_CountComparison(countCode);
        rule->set_Count(amount);
        rule->set_Value(matchValue);
        return rule;
    }
    static bool Same(Sprite2D::Color a, Sprite2D::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Reads the state from the look and checks its consistency on the way: two differently
    // coloured sprites make white and grey both false, which fails the first expectation, and the
    // behaviour must be enabled exactly when the sprites are white.
    bool Allowed() const
    {
        const bool white = Same(m_First.GetColor(), {1, 1, 1, 1}) && Same(m_Second.GetColor(), {1, 1, 1, 1});
        const bool grey = Same(m_First.GetColor(), {0.5f, 0.5f, 0.5f, 1}) && Same(m_Second.GetColor(), {0.5f, 0.5f, 0.5f, 1});
        EXPECT_NE(white, grey) << "both sprites take one look";
        EXPECT_EQ(white, m_Button->m_ButtonBehaviour->enabled());
        return white;
    }
    float PulseScale() const { return m_Button->m_PulseTarget->localScale().x; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    int32_t m_ScreenWidth = 1000;
    int32_t m_ScreenHeight = 2000;
    TeamEntryButton* m_Button = nullptr;
    BoxCollider2D* m_HitArea = nullptr;
    Sprite2D::UIManager m_UI;
    // Built from m_UI, so it must stay declared after it.
    Sprite2D::UIItem m_Item{m_UI};
    Sprite2D::Sprite m_First;
    Sprite2D::Sprite m_Second;
    Ref<Game::Online::RecordingVersusTeamPanel> m_Panel;
    Ref<PlayerData> m_Player;
    Ref<FigureDefinition> m_Definition;
    std::vector<Ref<FigureInstance>> m_Owned;
    Ref<BattleSetup> m_Setup;
};

// Follows one pulse through a full swing and then stops it by shrinking the team. After Setup the
// button is driven by the player's team events, apart from one direct Refresh.
TEST_F(TeamEntryButtonTest, AFullTeamPulsesUntilAFigureLeaves)
{
    m_Player->AddToTeam(m_Owned[0]);
    m_Button->Setup(m_Player, m_Setup);
    EXPECT_TRUE(Allowed()) << "one figure is enough";
    EXPECT_FALSE(m_Button->IsPulsing());

    m_Player->AddToTeam(m_Owned[1]);
    EXPECT_FALSE(m_Button->IsPulsing());
    m_Player->AddToTeam(m_Owned[2]);
    ASSERT_TRUE(m_Button->IsPulsing());
    StepTweens(0.125f);
    // An eighth of a second is a quarter of the 0.5 second leg, so the eased share is 0.5 * (1 -
    // cos(45 degrees)), about 0.146, and the scale about 1.037.
    EXPECT_NEAR(1.0f + 0.25f * 0.5f * (1.0f - std::cos(3.14159265f * 0.25f)), PulseScale(), 1e-4f) << "in-out sine";
    // Brings the total to 0.5 seconds, the end of the upward leg; the next half second plays it
    // backwards.
    StepTweens(0.375f);
    EXPECT_NEAR(1.25f, PulseScale(), 1e-4f);
    StepTweens(0.5f);
    EXPECT_NEAR(1.0f, PulseScale(), 1e-4f) << "back again";
    // Moves off the resting scale first, so that Refresh meets a pulse in mid-swing.
    StepTweens(0.1f);
    m_Button->Refresh();
    EXPECT_TRUE(m_Button->IsPulsing()) << "a running pulse is not restarted";

    m_Player->RemoveFromTeam(m_Owned[2]);
    EXPECT_TRUE(Allowed());
    EXPECT_FALSE(m_Button->IsPulsing());
    // Compared exactly, because stopping writes 1 directly instead of easing back.
    EXPECT_EQ(1.0f, PulseScale());
    // A tween still alive would move the scale during this second.
    StepTweens(1.0f);
    EXPECT_EQ(1.0f, PulseScale()) << "killed, not completed";
}

// Each row sets up a team and rules, rebinds the button and checks both entry and pulse. The two
// rows without rules leave the decision to the minimum size alone.
TEST_F(TeamEntryButtonTest, TheBattlesRulesAndTheSmallestTeamDecideEntry)
{
    struct Case
    {
        const char* name;
        std::vector<Ref<TeamRequirement>> rules;
        int32_t minTeamSize;
        int32_t teamSize;
        bool allowed;
    } cases[] = {
        {"a full team required, two figures", {Rule(5, 0, 3)}, 1, 2, false},
        {"a full team required, three figures", {Rule(5, 0, 3)}, 1, 3, true},
        {"at least one of definition 6, missing", {Rule(0, 3, 1, 6)}, 1, 3, false},
        {"at least one of definition 6, present", {Rule(0, 3, 1, 6)}, 1, 4, true},
        {"no rules, below the smallest team", {}, 2, 1, false},
        {"no rules, the smallest team", {}, 2, 2, true},
    };
    for (const Case& c : cases)
    {
        // Editing the list directly goes around AddToTeam, so the button is re-evaluated by the
        // rebinding below.
        m_Player->Team->Clear();
        for (int32_t i = 0; i < c.teamSize; ++i)
            m_Player->Team->Add(m_Owned[size_t(i)]);
        Rules({});
        for (const Ref<TeamRequirement>& rule : c.rules)
            m_Setup->m_Requirements->Add(rule);
        m_Button->m_MinTeamSize = c.minTeamSize;
        // Unbinding comes first because Setup ignores an owner that is already bound.
        m_Button->Setup(nullptr, nullptr);
        m_Button->Setup(m_Player, m_Setup);
        EXPECT_EQ(c.allowed, Allowed()) << c.name;
        // Only a team of exactly three starts a pulse. The row with four figures is allowed but
        // still, as the blocked row before it left no pulse running.
        EXPECT_EQ(c.allowed && c.teamSize == 3, m_Button->IsPulsing()) << c.name;
    }
}

// Uses a rule on the chosen item, which does not depend on the team, so only the published message
// can bring about the new result.
TEST_F(TeamEntryButtonTest, AChangeOfTheChosenItemIsCheckedAtOnce)
{
    Rules({Rule(4, 0, 7)});
    m_Player->AddToTeam(m_Owned[0]);
    m_Button->Setup(m_Player, m_Setup);
    EXPECT_FALSE(Allowed()) << "no item chosen (-1)";
    // Writing the field raises no event by itself; the button keeps its old look until the message
    // arrives.
    m_Setup->m_FirstAccessory = 7;
    EXPECT_FALSE(Allowed()) << "not looked at before the change is published";
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<BattleItemChanged>(7));
    EXPECT_TRUE(Allowed());
    (*m_Setup->m_Requirements.Get())[0]->set_MustMatch(true);
    // The item is still 7, but the message makes the button read the rule again. With MustMatch
    // set, the rule passes only when the item differs from 7.
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<BattleItemChanged>(7));
    EXPECT_FALSE(Allowed()) << "negated: the item must differ";

    // Destroys the object at once, so OnDestroy has already removed the listener when the registry
    // is checked.
    NuvroEngine::Object::DestroyImmediate(m_Button->gameObject().Get());
    EXPECT_FALSE(Game::Core::TypeKeyedRegistry::Instance()->HasEntry<BattleItemChanged>()) << "the listener goes with the button";
}

// Covers both ways of binding: Setup with an owner already bound, which is ignored as a whole, and
// set_Owner with a new one, which takes its battle from BattleManager.
TEST_F(TeamEntryButtonTest, TheSameOwnerAgainKeepsTheFirstSetup)
{
    m_Player->AddToTeam(m_Owned[0]);
    m_Button->Setup(m_Player, m_Setup);
    Ref<BattleSetup> other = ScriptRuntime::New<BattleSetup>(2);
    m_Button->Setup(m_Player, other);
    EXPECT_EQ(m_Setup.Get(), m_Button->m_PreparedBattle.Get());
    ASSERT_EQ(1u, m_Panel->m_Bindings.size()) << "the panel is bound once";
    EXPECT_EQ(m_Player.Get(), m_Panel->m_Bindings[0].owner.Get());
    EXPECT_EQ(m_Setup.Get(), m_Panel->m_Bindings[0].setup.Get());

    // Must be set before set_Owner, which reads the current set-up at the time of the call.
    Game::Battle::BattleManager::SetCurrentSetup(other);
    Ref<PlayerData> second = ScriptRuntime::New<PlayerData>();
    m_Button->set_Owner(second);
    EXPECT_EQ(other.Get(), m_Button->m_PreparedBattle.Get()) << "a new owner comes with the current set-up";
    EXPECT_FALSE(Allowed()) << "the new owner's empty team";
    // Adding to the team raises the new owner's event, which shows that the subscription moved
    // along with the owner.
    second->Figures->Add(m_Owned[3]);
    second->AddToTeam(m_Owned[3]);
    EXPECT_TRUE(Allowed()) << "the new owner's team is followed";
    // The current set-up is static and would otherwise carry over into later tests.
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}

TEST_F(TeamEntryButtonTest, TallScreensTakeTheTallPositions)
{
    // The rows sit on both sides of the limit: 1340 by 1000 and 100 by 134 give exactly 1.34 and
    // stay wide, while one more pixel of height, 1341, is tall.
    struct Case
    {
        int32_t width;
        int32_t height;
        bool tall;
    } cases[] = {{1000, 1340, false}, {1000, 1341, true}, {1125, 2436, true}, {2436, 1125, false}, {100, 134, false}};
    m_Player->AddToTeam(m_Owned[0]);
    for (const Case& c : cases)
    {
        m_ScreenWidth = c.width;
        m_ScreenHeight = c.height;
        // Placing happens only when the owner changes, so the button is unbound and bound again
        // for each screen size.
        m_Button->Setup(nullptr, nullptr);
        m_Button->Setup(m_Player, m_Setup);
        const NuvroEngine::Vector3 expected = c.tall ? m_Button->m_TallPosition : m_Button->m_WidePosition;
        EXPECT_EQ(expected.y, m_Button->m_PulseTarget->localPosition().y) << c.width << "x" << c.height;
        // The target's x is 1 in both layouts, yet the collider's offset keeps 0 there and takes
        // only y.
        EXPECT_EQ(Vector2f(0.0f, expected.y), m_HitArea->m_Offset) << c.width << "x" << c.height;
        EXPECT_EQ(c.tall ? 5.0f : 4.0f, m_Button->m_ExtraObject->transform()->localPosition().x) << c.width << "x" << c.height;
    }
}
} // namespace
