// The heal item button on the code-built battle: its slide in and out, taps and drags,
// arming and disarming with the battle's pause (never time online), the heal's amount,
// the drop on a defeated figure, the stock, the grey look and the stack ledger.

#include "Game/Battle/HealItemButton.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RosterCard.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "Game/Battle/RecordingBattleEvents.h"

namespace
{
using Game::Battle::HealItemButton;

// Every test starts with one unarmed button that pauses the battle when armed, the first side's
// figure handed to its actions, and an event recorder. In that recorder's log an Armed event reads
// "event" and a Disarmed event reads "other", which is how the tests tell the two and their order
// apart.
class HealItemButtonTest : public BattleVisualsTest
{
protected:
    // A drag ends in a drop, which looks for the 2D colliders under the finger.
    void RegisterMoreTestClasses() override
    {
        BattleVisualsTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // Added ahead of the base SetUp, so that the physics module is already in the list when
        // that runs.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        BattleVisualsTest::SetUp();
        RegisterPhysics2DInternalCalls();
        BuildVisualBattle();
        m_Button = m_HealItemButton;
        // AllowsProgress turns false only when the button is armed and this flag is set, so the
        // pause checks depend on it.
        m_Button->m_PausesBattle = true;
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Button->add_Armed(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent));
        m_Button->add_Disarmed(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnOther));
        // Drops whatever the set-up itself recorded; the tests below compare the whole list of
        // calls and would otherwise see extra entries.
        TakeRecordedCalls();
    }
    void TearDown() override
    {
        // The current setup is static and outlives the fixture. Without this the setup of the
        // online test would still hold in the next test.
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        m_Events = nullptr;
        m_Button = nullptr;
        BattleVisualsTest::TearDown();
    }
    float X() { return m_Button->transform()->localPosition().x; }
    // The release is 5 away from the press (3, 4, 5), well under the threshold of 15, so this
    // counts as a tap. What it does depends on the stock and on whether the button is armed.
    void Tap()
    {
        m_Button->OnPress({0.0f, 0.0f, 0.0f});
        m_Button->OnRelease({3.0f, 4.0f, 0.0f});
    }
    Ref<Game::Abilities::AbilityDefinition> Ability(int32_t id)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        ability->SetId(id);
        return ability;
    }
    // The definition's name is the key text of the stack ledger, so two records made with the same
    // key share their stacks although they are separate objects.
    Ref<Game::Figures::FigureStats> Record(const char* key)
    {
        Ref<Game::Figures::FigureStats> record = ScriptRuntime::New<Game::Figures::FigureStats>(50);
        record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        record->Definition->Name = Text(key);
        return record;
    }

    Ref<HealItemButton> m_Button;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

TEST_F(HealItemButtonTest, HiddenAtFirstItSlidesInAndOutAndNeverTweensTwice)
{
    m_Button->Awake();
    EXPECT_EQ(350.0f, X());
    m_Button->Hide();
    EXPECT_EQ(0, Tweening::TweenHost::Manager().ActiveCount()) << "hiding a hidden button";
    m_Button->Show();
    // The slide is still running here. The second call must not start another tween on the same
    // position, hence the count of 1 below.
    m_Button->Show();
    EXPECT_EQ(1, Tweening::TweenHost::Manager().ActiveCount());
    // 0.2 s lies inside the slide of 0.33 s; the next 0.2 s carries it past its end. Only "left of
    // 350" is checked in between, because an out-back ease overshoots its goal before it settles.
    StepFor(0.2);
    EXPECT_LT(X(), 350.0f);
    StepFor(0.2);
    EXPECT_FLOAT_EQ(-45.0f, X());
    EXPECT_EQ(0, Tweening::TweenHost::Manager().ActiveCount());
    m_Button->Show();
    EXPECT_EQ(0, Tweening::TweenHost::Manager().ActiveCount()) << "showing a shown button";
    m_Button->Hide();
    StepFor(0.4);
    EXPECT_FLOAT_EQ(350.0f, X());
}

TEST_F(HealItemButtonTest, TheIconFollowsTheFingerOnlyPastTheThresholdAndGoesBackHiddenOnRelease)
{
    GameObjectRef holder = Made("iconHolder");
    // Away from the origin, so that world and local positions differ: an icon placed locally under
    // this holder would read x = 101 instead of 1 further down.
    holder->transform()->set_position({100.0f, 0.0f, 0.0f});
    GameObjectRef icon = Made("dragIcon", holder);
    icon->SetActive(false);
    m_Button->m_DragIcon = icon;
    m_Button->m_DragIconParent = holder->transform();
    // One item is needed for the tap at the end of the test, since a tap on an empty stock does
    // not arm.
    m_Button->ChangeStock(1);

    m_Button->DragTo({40.0f, 0.0f, 0.0f});
    EXPECT_FALSE(icon->activeSelf()) << "no press, no drag";
    m_Button->OnPress({0.0f, 0.0f, 0.0f});
    // (9, 12) is exactly 15 from the press, and the threshold itself still belongs to the tap.
    // With (9, 12.5) the distance is about 15.4 and the drag begins.
    m_Button->DragTo({9.0f, 12.0f, 0.0f});
    EXPECT_FALSE(icon->activeSelf()) << "15 away is still a tap";
    m_Button->DragTo({9.0f, 12.5f, 0.0f});
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_EQ(12.5f, icon->transform()->position().y);
    // Back within the threshold the icon stays out and keeps following.
    m_Button->DragTo({1.0f, 2.0f, 0.0f});
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_EQ(1.0f, icon->transform()->position().x);
    m_Button->OnRelease({1.0f, 2.0f, 0.0f});
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_EQ(holder->transform(), icon->transform()->parent());
    // Once begun, a drag stays one until the release. Judging by the release point alone would
    // take this for a tap, as (1, 2) is only about 2.2 from the press.
    EXPECT_FALSE(m_Button->IsArmed()) << "a drag that came back is still a drag, not a tap";
    EXPECT_TRUE(m_Events->m_Log.empty());

    m_Button->OnPress({0.0f, 0.0f, 0.0f});
    m_Button->OnRelease({3.0f, 4.0f, 0.0f});
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_TRUE(m_Button->IsArmed()) << "a tap arms";
    // Arming stopped the static time scale, so the button is disarmed to let time go on for
    // whatever runs next.
    m_Button->Disarm();
}

TEST_F(HealItemButtonTest, ATapOnAnEmptyStockNeitherArmsNorRaises)
{
    Tap();
    EXPECT_FALSE(m_Button->IsArmed());
    EXPECT_TRUE(m_Events->m_Log.empty());
    // The tap does reach Disarm, which returns early on an unarmed button; that is why no
    // "firstActions.Enable()" follows it in the list.
    EXPECT_EQ((std::vector<std::string>{"healItemButton.Disarm()"}), TakeRecordedCalls()) << "a disarm of a button not armed, nothing paused";
}

TEST_F(HealItemButtonTest, ArmingPausesTheFirstSideAndTimeAndDisarmingLetsBothGo)
{
    m_Button->ChangeStock(2);
    Tap();
    EXPECT_TRUE(m_Button->IsArmed());
    EXPECT_FALSE(m_Button->AllowsProgress());
    EXPECT_EQ(0.0f, NuvroEngine::Time::timeScale());
    EXPECT_TRUE(m_FirstActions->IsDisabled());
    // The same gesture now takes the other branch: the button is armed, so the tap disarms it and
    // undoes both halves of the pause, time and the first side.
    Tap();
    EXPECT_FALSE(m_Button->IsArmed());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_FALSE(m_FirstActions->IsDisabled());
    // The order matters as well as the calls: the side is stopped on arming, and it is enabled
    // again from within Disarm, not before it.
    EXPECT_EQ((std::vector<std::string>{"firstActions.Disable(true)", "healItemButton.Disarm()", "firstActions.Enable()"}), TakeRecordedCalls());
    EXPECT_EQ((std::vector<std::string>{"event", "other"}), m_Events->m_Log);
    EXPECT_EQ(2, m_Button->Count()) << "arming uses nothing";
}

TEST_F(HealItemButtonTest, OnlineArmingStopsTheSideButNeverTime)
{
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    // This mode stands for the online battle, where arming may disable the first side but must
    // leave the time scale at 1. The setup is installed before the tap, and TearDown takes it away
    // again.
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    m_Button->ChangeStock(1);
    Tap();
    EXPECT_TRUE(m_Button->IsArmed());
    EXPECT_TRUE(m_FirstActions->IsDisabled());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    m_Button->Disarm();
    EXPECT_FALSE(m_FirstActions->IsDisabled());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

TEST_F(HealItemButtonTest, AMoveOfFifteenIsStillATapAndALongerOneADrag)
{
    m_Button->ChangeStock(1);
    m_Button->OnPress({0.0f, 0.0f, 0.0f});
    m_Button->OnRelease({15.0f, 0.0f, 0.0f});
    EXPECT_TRUE(m_Button->IsArmed());
    m_Button->OnPress({0.0f, 0.0f, 0.0f});
    // The button is still armed from the tap above, so this shows that a drag clears an armed
    // state. The next press starts unarmed and shows that a drag does not set one.
    m_Button->OnRelease({15.5f, 0.0f, 0.0f});
    EXPECT_FALSE(m_Button->IsArmed()) << "a drag ends disarmed";
    m_Button->OnPress({0.0f, 0.0f, 0.0f});
    m_Button->OnRelease({16.0f, 0.0f, 0.0f});
    EXPECT_FALSE(m_Button->IsArmed()) << "a drag never arms";
}

// HealAmount is static and needs no battle, hence no fixture. Worked cases: a tenth of 250 is 25,
// so the minimum of 30 wins; a tenth of 301 is 30.1, which goes up to 31; twice the largest
// int32_t does not fit and is held at that largest value.
TEST(HealItemAmountTest, TheLargerOfTheMinimumAndTheCeilingOfTheShare)
{
    const struct
    {
        int32_t maximum;
        int32_t minimum;
        float fraction;
        int32_t amount;
    } cases[] = {{250, 30, 0.1f, 30}, {420, 30, 0.1f, 42}, {301, 30, 0.1f, 31}, {0, 30, 0.1f, 30}, {1000, 0, 0.25f, 250}, {2147483647, 0, 2.0f, 2147483647}};
    // The 420 case also fixes the precision. 0.1f is slightly more than 0.1, so a product taken in
    // double is about 42.0000006 and its ceiling would be 43; rounded to float it is 42.
    for (const auto& entry : cases)
        EXPECT_EQ(entry.amount, HealItemButton::HealAmount(entry.maximum, entry.minimum, entry.fraction)) << entry.maximum;
}

TEST_F(HealItemButtonTest, ADropOnADefeatedFigureDisarmsWithoutUsingAnItem)
{
    m_Battle->m_IsStarted = true;
    m_Button->ChangeStock(3);
    EXPECT_EQ(3, m_Button->Count()) << "an added stock shows what was added";
    Tap();
    // Defeated only after the tap, so the button is armed when the drop comes and the disarm can
    // be seen. The stock of 3 must stay whole.
    m_Battle->m_FirstFigure->Stats()->CurrentHealth = 0;
    m_Button->UseOnFigure();
    EXPECT_FALSE(m_Button->IsArmed());
    EXPECT_EQ(3, m_Button->Count());
    EXPECT_EQ(0, m_Battle->m_FirstFigure->Stats()->CurrentHealth);

    Tap();
    Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
    (*record->Stats.Get())[Game::Figures::kStatHealth] = 420;
    // The total may hold more than the 420 set above, so the expected heal is worked out from it.
    // At exactly 420 the heal is 42 and the health goes from 10 to 52.
    const int32_t maximum = record->ComputeTotal();
    ASSERT_GE(maximum, 420);
    record->CurrentHealth = 10;
    m_Button->UseOnFigure();
    EXPECT_FALSE(m_Button->IsArmed());
    EXPECT_EQ(2, m_Button->Count());
    EXPECT_EQ(10 + HealItemButton::HealAmount(maximum, 30, 0.1f), record->CurrentHealth);
    // One point of room against a heal of at least 30, so the result has to be cut to the maximum.
    // The item is used up all the same.
    record->CurrentHealth = maximum - 1;
    Tap();
    m_Button->UseOnFigure();
    EXPECT_EQ(maximum, record->CurrentHealth) << "never above the maximum";
    // Two heals have brought the stock from 3 to 1, so taking 5 would give -4 without the floor at
    // 0.
    m_Button->ChangeStock(-5);
    EXPECT_EQ(0, m_Button->Count()) << "the stock never drops below 0";
}

TEST_F(HealItemButtonTest, TheGreyLookShowsOnlyWhileNotArmed)
{
    m_Button->m_IconSprite = Made("icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    // The normal look takes its text colours from the stored normal ones, so a distinct value here
    // proves that the grey was really replaced.
    m_Button->m_NormalFaceColour = {0.2f, 0.3f, 0.4f, 1.0f};
    m_Button->ShowDisabledLook();
    EXPECT_EQ(131.0f / 255.0f, m_Button->m_IconSprite->Sprite().GetColor().r);
    EXPECT_EQ(76.0f / 255.0f, m_Button->m_FaceColour.g);
    EXPECT_EQ(37.0f / 255.0f, m_Button->m_OutlineColour.b);
    m_Button->ShowNormalLook();
    EXPECT_EQ(1.0f, m_Button->m_IconSprite->Sprite().GetColor().r);
    EXPECT_EQ(0.3f, m_Button->m_FaceColour.g);
    // Set directly instead of by a tap, which keeps the pause and the events out of a test about
    // looks.
    m_Button->m_Armed = true;
    m_Button->ShowDisabledLook();
    EXPECT_EQ(1.0f, m_Button->m_IconSprite->Sprite().GetColor().r) << "armed keeps the normal look";
}

TEST_F(HealItemButtonTest, StacksAreKeyedByTheDefinitionKeyAndTheAbilityAndHeldToThree)
{
    Ref<Game::Figures::FigureStats> first = Record("ember");
    // A second object with the same name: levels added through one record must be readable and
    // removable through the other.
    Ref<Game::Figures::FigureStats> sameKind = Record("ember");
    Ref<Game::Abilities::AbilityDefinition> ability = Ability(12);
    EXPECT_EQ("ember12", HealItemButton::StackKey(first, ability));
    EXPECT_EQ(0, m_Button->GetStackLevel(first, ability));
    // The fourth stack still reads 3, because the level is capped when it is read.
    const int32_t levels[] = {1, 2, 3, 3};
    for (int32_t level : levels)
    {
        m_Button->AddStack(first, ability);
        EXPECT_EQ(level, m_Button->GetStackLevel(sameKind, ability));
    }
    // Its key, "ember1", is the beginning of "ember12", yet it must count as a pair of its own:
    // the whole key is compared.
    EXPECT_EQ(0, m_Button->GetStackLevel(first, Ability(1)));
    // One call removes the pair with all its four stacks, not a single stack, so the second call
    // finds nothing and returns false.
    EXPECT_TRUE(m_Button->RemoveStack(sameKind, ability));
    EXPECT_FALSE(m_Button->RemoveStack(first, ability));
    EXPECT_EQ(0, m_Button->GetStackLevel(first, ability));
}
TEST_F(HealItemButtonTest, ASidesStackMakesItsEffectOnceThenRefreshesItAndPlaysTheStackSoundEachTime)
{
    // Lambdas without captures convert to the plain function pointers the hooks hold. The second
    // one looks only at the effect's type and ignores the ability, which is enough while a single
    // ability is in play.
    HealItemButton::InstallStackEffectHooks(
        {[](Ref<Game::Figures::FigureStats>, Ref<Game::Battle::ActionManager>, Ref<Game::Abilities::AbilityBar>) -> Ref<Game::Abilities::StatusEffect> {
             return ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
         },
         [](const Game::Abilities::StatusEffect& effect, const Game::Abilities::AbilityDefinition&) {
             return dynamic_cast<const Game::Abilities::TestStatusEffect*>(&effect) != nullptr;
         }});
    Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
    record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    record->Definition->Name = Text("ember");
    Ref<Game::Abilities::AbilityDefinition> ability = Ability(12);
    Ref<Game::Abilities::RecordingAbilityBar> marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
    // The marker carries the pair: AddStack is given only the manager and the marker, and the
    // count lands under this record and ability.
    marker->Setup(record, ability);
    m_Button->AddStack(m_FirstActions, marker);
    ASSERT_EQ(1, m_FirstActions->StatusEffects()->Count());
    // The raw pointer is good only while the manager's list keeps the effect; the second AddStack
    // must refresh that same object.
    auto* effect = dynamic_cast<Game::Abilities::TestStatusEffect*>((*m_FirstActions->StatusEffects().Get())[0].Get());
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(1, m_Button->GetStackLevel(record, ability));
    m_Button->AddStack(m_FirstActions, marker);
    EXPECT_EQ(1, m_FirstActions->StatusEffects()->Count()) << "one effect per pair";
    EXPECT_EQ((std::vector<std::string>{"OnApply", "OnReapply"}), effect->m_Calls);
    EXPECT_EQ(2, m_Button->GetStackLevel(record, ability));
    EXPECT_EQ((std::vector<std::string>{HealItemButton::kStackSound, HealItemButton::kStackSound}), PlayedSounds());
    // The hooks are static, so they are cleared lest a later test make its effects with these
    // lambdas.
    HealItemButton::InstallStackEffectHooks({nullptr, nullptr});
}

// The heal item dropped where the finger lifts, over the 2D colliders there.
class HealItemDropTest : public HealItemButtonTest
{
protected:
    // 10 of at least 420 health leaves room for a full heal, so a rise in health is not hidden by
    // the cap.
    void SetUp() override
    {
        HealItemButtonTest::SetUp();
        m_Battle->m_IsStarted = true;
        m_Record = m_Battle->m_FirstFigure->Stats();
        (*m_Record->Stats.Get())[Game::Figures::kStatHealth] = 420;
        m_Record->CurrentHealth = 10;
        m_Button->ChangeStock(3);
    }
    void TearDown() override
    {
        m_Record = nullptr;
        HealItemButtonTest::TearDown();
    }
    // A 1 by 1 collider centred at (x, 0).
    GameObjectRef Target(const char* name, float x)
    {
        // Targets are placed 100 apart and are 1 wide, so a drop point can meet one at most.
        GameObjectRef target = Made(name);
        target->transform()->set_position(NuvroEngine::Vector3{x, 0.0f, 0.0f});
        target->AddComponent<NuvroEngine::BoxCollider2D>();
        return target;
    }
    // Armed by a tap, then dragged from the button to x.
    void DragTo(float x)
    {
        // The tap comes first so that the drop starts from an armed button and has a state to
        // clear. The release at y = 0.1 stays inside a collider reaching from -0.5 to 0.5. A
        // failed ASSERT leaves only this helper, not the calling test.
        Tap();
        ASSERT_TRUE(m_Button->IsArmed());
        m_Button->OnPress({0.0f, 0.0f, 0.0f});
        m_Button->OnRelease({x, 0.1f, 0.0f});
    }

    Ref<Game::Figures::FigureStats> m_Record;
};

TEST_F(HealItemDropTest, ADropHealsOnlyOnTheFirstFiguresCardUsesAnItemOnTheSecondTargetAndAlwaysDisarms)
{
    GameObjectRef card = Made("card");
    card->AddComponent<Game::Battle::RosterCard>()->set_Stats(m_Record);
    // The collider sits on a child while the card component is on the parent, so the drop has to
    // look up the hierarchy from what it hit.
    GameObjectRef cardFace = Made("cardFace", card);
    cardFace->transform()->set_position(NuvroEngine::Vector3{100.0f, 0.0f, 0.0f});
    cardFace->AddComponent<NuvroEngine::BoxCollider2D>();
    // A card of the same type with another record: what decides is whose figure the card shows,
    // not that a card was hit.
    Target("otherCard", 200.0f)->AddComponent<Game::Battle::RosterCard>()->set_Stats(ScriptRuntime::New<Game::Figures::FigureStats>(9));
    Target("secondTarget", 300.0f)->AddComponent<Game::Battle::HealItemDropTarget>();
    struct Case
    {
        const char* name;
        float x;
        int32_t health;
        int32_t stock;
        const char* sound;
    };
    // Taken before the loop as a fixed expectation. The cases share one battle and run in order,
    // so health and stock carry over: the heal takes the stock from 3 to 2, the second target from
    // 2 to 1 with the health unchanged.
    const int32_t healed = 10 + HealItemButton::HealAmount(m_Record->ComputeTotal(), 30, 0.1f);
    const Case cases[] = {
        {"nothing there", 50.0f, 10, 3, nullptr},
        {"another figure's card", 200.0f, 10, 3, nullptr},
        {"the first figure's card, by its child's collider", 100.0f, healed, 2, HealItemButton::kHealSound},
        {"the second target", 300.0f, healed, 1, HealItemButton::kSecondTargetSound},
    };
    for (const Case& c : cases)
    {
        // Without this the heal sound of one case would still be listed in the next.
        m_Sounds->m_Requests.clear();
        DragTo(c.x);
        EXPECT_FALSE(m_Button->IsArmed()) << c.name;
        EXPECT_EQ(c.health, m_Record->Health()) << c.name;
        EXPECT_EQ(c.stock, m_Button->Count()) << c.name;
        const std::vector<std::string> played = PlayedSounds();
        EXPECT_EQ(c.sound != nullptr, std::find(played.begin(), played.end(), c.sound != nullptr ? c.sound : "") != played.end()) << c.name;
        // Each drop, even one that hits nothing, has to end the pause that the tap began.
        EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale()) << c.name;
    }
}

TEST_F(HealItemDropTest, ADropOnTheCardOfADefeatedFigureOnlyDisarms)
{
    // Here card and collider share one object, unlike the child's collider above. The card is the
    // right one, so only the figure's defeat keeps the item from being used.
    Target("card", 100.0f)->AddComponent<Game::Battle::RosterCard>()->set_Stats(m_Record);
    m_Record->CurrentHealth = 0;
    DragTo(100.0f);
    EXPECT_FALSE(m_Button->IsArmed());
    EXPECT_EQ(0, m_Record->Health());
    EXPECT_EQ(3, m_Button->Count());
}

} // namespace
