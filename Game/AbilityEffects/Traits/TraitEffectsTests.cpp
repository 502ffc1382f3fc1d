// The trait kinds as a figure's controller applies and removes them: a stat bonus undone by
// its removal and an empty one that changes nothing, a heal made larger, damage gathered
// while the battle is paused and dealt once on the resume, a share of the side's gauge, a
// freeze against the figure's resistance, and the receiver of a heal by side.

#include "Game/AbilityEffects/Traits/TraitController.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/Traits/TraitTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::FigureBattleTerms;
using ScriptRuntime::Ref;

class TraitEffectsTest : public TraitTest
{
protected:
    void TearDown() override
    {
        FigureBattleTerms::SetResistanceSource(nullptr);
        TraitTest::TearDown();
    }
    void Apply(const Ref<Entry>& entry, bool remove = false, Ref<ScriptRuntime::Object> argument = nullptr)
    {
        m_Controller->ApplyEffect(entry, remove, argument);
    }
    // Equips the trait that gathers damage while the battle is paused (trigger and kind 9,
    // amount 4, aimed at the opposing side), pauses the battle and listens to the opponent.
    Ref<Game::AbilityEffects::DamageStatusLog> PauseWithGatheringTrait()
    {
        Ref<Entry> gather = Trait(9, 9);
        gather->Amount = 4;
        gather->TargetSide = 1;
        Equip({gather});
        Ref<Game::AbilityEffects::DamageStatusLog> opponent = Listen(m_Opponent->Stats());
        m_Battle->Pause(true);
        return opponent;
    }
    inline static float s_Resistance = 0.0f;
};

TEST_F(TraitEffectsTest, AStatBonusIsUndoneByItsRemovalAndAnEmptyOneRaisesNoChange)
{
    Equip({});
    const int32_t start = BonusOf(2);
    Apply(Bonus(0, 2, 3));
    EXPECT_EQ(start + 3, BonusOf(2));
    Apply(Bonus(0, 2, 3), true);
    EXPECT_EQ(start, BonusOf(2));
    const int changes = m_Changes->count;
    Apply(Bonus(0, 2, 0));
    Apply(Bonus(0, 7, 3));
    EXPECT_EQ(changes, m_Changes->count) << "no amount, or a stat outside 0..4";
}

TEST_F(TraitEffectsTest, AHealGivenGrowsToTheCeilingOfTheFactorTimesTheHealAndTheAmount)
{
    Equip({});
    Ref<Entry> larger = Trait(12, 12);
    larger->Value = 1.5f;
    larger->Amount = 2;
    Ref<Game::AbilityEffects::HealInfo> heal = ScriptRuntime::New<Game::AbilityEffects::HealInfo>(10);
    Apply(larger, false, heal);
    EXPECT_EQ(18, heal->Amount);
    Apply(larger, false, Hit(10, 2));
    Apply(larger, false, nullptr);
    EXPECT_EQ(18, heal->Amount) << "without a heal record nothing changes";
}

TEST_F(TraitEffectsTest, DamageGatheredWhilePausedIsDealtOnceOnTheResumeAndNeverGathersAgain)
{
    Ref<Game::AbilityEffects::DamageStatusLog> opponent = PauseWithGatheringTrait();
    Owner()->m_DamageTaken.Invoke(Hit(5, 2));
    Owner()->m_DamageTaken.Invoke(Hit(5, 2));
    EXPECT_TRUE(opponent->entries.empty());
    EXPECT_EQ(8, m_Controller->PendingDamage);
    m_Battle->Resume();
    ASSERT_EQ(1u, opponent->entries.size());
    EXPECT_EQ("0.00 hit 8+0+0", opponent->entries[0]);
    EXPECT_EQ(0, m_Controller->PendingDamage);
    // The trait's own hit reaching the owner gathers nothing.
    Owner()->m_DamageTaken.Invoke(opponent->last);
    EXPECT_EQ(0, m_Controller->PendingDamage);
}

TEST_F(TraitEffectsTest, AGatheredHitIsDroppedWhenTheReceiverOrTheOwnerIsDown)
{
    Ref<Game::AbilityEffects::DamageStatusLog> opponent = PauseWithGatheringTrait();
    Owner()->m_DamageTaken.Invoke(Hit(5, 2));
    Owner()->CurrentHealth = 0;
    m_Battle->Resume();
    EXPECT_TRUE(opponent->entries.empty());
    EXPECT_EQ(0, m_Controller->PendingDamage);
    EXPECT_EQ(nullptr, m_Controller->PendingTarget);
}

TEST_F(TraitEffectsTest, AGaugeShareAddsAndRemovesThatPartOfTheGaugesCapacity)
{
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    item->m_MaxCharge = 200;
    item->m_ChargeCap = 400;
    m_Battle->m_FirstGauge->m_Item = item;
    m_Battle->m_FirstGauge->set_IsSetUp(true);
    Ref<Entry> share = Trait(13, 20);
    share->Value = 0.25f;
    Equip({});
    Apply(share);
    EXPECT_EQ(50.0f, m_Battle->m_FirstGauge->Charge());
    Apply(share, true);
    EXPECT_EQ(0.0f, m_Battle->m_FirstGauge->Charge());
}

TEST_F(TraitEffectsTest, AFreezeLandsOnlyWhenTheDrawReachesTheFiguresResistance)
{
    Ref<Entry> freeze = Trait(13, 10);
    freeze->StatusType = 1;
    freeze->TargetSide = 1;
    freeze->Value = 2.0f;
    Equip({});
    NuvroEngine::Random::InitState(21);
    const float draw = NuvroEngine::Random::value();
    FigureBattleTerms::SetResistanceSource([](const Stats&) { return s_Resistance; });
    struct Case
    {
        float resistance;
        bool freezes;
    } cases[] = {{std::nextafter(draw, 1.0f), false}, {draw, true}};
    for (const Case& c : cases)
    {
        s_Resistance = c.resistance;
        NuvroEngine::Random::InitState(21);
        Apply(freeze);
        Ref<Game::AbilityEffects::FreezeStatus> frozen = m_SecondActions->GetStatus<Game::AbilityEffects::FreezeStatus>();
        EXPECT_EQ(c.freezes, frozen != nullptr) << c.resistance;
        if (frozen != nullptr)
        {
            EXPECT_EQ(2.0f, frozen->Remaining);
            EXPECT_EQ(m_SecondRoster.Get(), frozen->InputController.Get());
            frozen->End();
        }
    }
}

TEST_F(TraitEffectsTest, AHealGoesToTheFigureTheSideAndTheOwnersPlaceChoose)
{
    struct Case
    {
        const char* what;
        bool ownerActive;
        int32_t targetSide;
        bool ownerHealed;
    } cases[] = {
        {"own side, active owner", true, 0, true},
        {"other side, active owner", true, 1, false},
        {"own side, owner not active", false, 0, false},
        {"other side, owner not active", false, 1, true},
    };
    Equip({});
    for (const Case& c : cases)
    {
        m_Battle->m_FirstFigure = c.ownerActive ? m_FigureA : m_FigureB;
        Owner()->CurrentHealth = 500;
        m_Opponent->Stats()->CurrentHealth = 500;
        Ref<Entry> heal = Trait(13, 11);
        heal->Amount = 30;
        heal->TargetSide = c.targetSide;
        Apply(heal);
        EXPECT_EQ(c.ownerHealed ? 530 : 500, Owner()->CurrentHealth) << c.what;
        EXPECT_EQ(c.ownerHealed ? 500 : 530, m_Opponent->Stats()->CurrentHealth) << c.what;
    }
}

TEST_F(TraitEffectsTest, BattleKindsDoNothingOutsideABattle)
{
    Ref<Entry> heal = Trait(13, 11);
    heal->Amount = 30;
    m_Controller->ApplyEffect(heal, false, nullptr);
    EXPECT_EQ(500, Owner()->CurrentHealth);
    m_Controller->ApplyEffect(Bonus(0, 1, 2), false, nullptr);
    EXPECT_EQ(2, BonusOf(1)) << "a stat bonus needs no battle";
}
} // namespace
