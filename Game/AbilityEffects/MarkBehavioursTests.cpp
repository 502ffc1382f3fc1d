// The charge mark and its detonation on the ability battle: the grown amount by the charge
// time (half way the middle of the two amounts, from the whole time on the alternative, a
// charge time of 0 or less the alternative at once); the detonation with the placing
// ability locked reading the definition's own charge time, ending the mark; the mark
// showing the follow-up in its own slot until it ends; no mark, no swap.

#include "Game/AbilityEffects/MarkBehaviours.h"

#include <gtest/gtest.h>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/Battle/Formulas/BattleFormulas.h"

namespace
{
using Game::AbilityEffects::ChargeUpEffect;
using Game::AbilityEffects::DetonateMarkBehaviour;
using Game::AbilityEffects::PlaceMarkBehaviour;

class MarkBehavioursTest : public LastingEffectsTest
{
protected:
    static constexpr int32_t kPlacingId = 2102;
    static constexpr int32_t kDetonationId = 2103;

    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        m_Tuning->m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityCatalog>();
        m_Tuning->m_Catalog->EnsureList();
        m_Placing = Ability(2);
        m_Placing->SetId(kPlacingId);
        m_Placing->m_StatusKind = 25;
        m_Placing->m_StatusId = kDetonationId;
        m_Placing->m_SecondMinimum = kPlacingId;
        m_Placing->m_BehaviourTypeName = Text("PlaceMarkBehaviour");
        m_Detonation = Ability(0, 10);
        m_Detonation->SetId(kDetonationId);
        m_Detonation->m_AltAmountRange = Game::Abilities::IntRange(30, 30);
        m_Detonation->m_StatusId = kPlacingId;
        m_Detonation->m_StatusValueA = 4.0f;
        m_Tuning->m_Catalog->m_Abilities->Add(m_Placing);
        m_Tuning->m_Catalog->m_Abilities->Add(m_Detonation);
    }
    void TearDown() override
    {
        if (m_Tuning->m_Catalog != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Tuning->m_Catalog.Get(), true);
        m_Tuning->m_Catalog = nullptr;
        m_Placing = m_Detonation = nullptr;
        LastingEffectsTest::TearDown();
    }
    // The first figure's mark on the second side, charged for the seconds.
    Ref<ChargeUpEffect> Mark(float elapsed)
    {
        Ref<ChargeUpEffect> mark = ScriptRuntime::New<ChargeUpEffect>();
        mark->ctor(m_SecondActions, m_FirstActions, nullptr, kDetonationId, kPlacingId, nullptr);
        OnSide(m_SecondActions, mark);
        mark->m_Elapsed = elapsed;
        return mark;
    }
    int32_t Amount(bool alternative) const
    {
        return Game::Abilities::BattleFormulas::Damage(m_Detonation, First(), 0, true, true, true, false, alternative, 1);
    }

    Ref<AbilityDefinition> m_Placing;
    Ref<AbilityDefinition> m_Detonation;
};

TEST_F(MarkBehavioursTest, TheAmountGrowsOverTheChargeTimeAndAChargeTimeOfZeroGivesTheAlternativeAtOnce)
{
    const struct
    {
        float elapsed;
        float chargeTime;
        int32_t expected;
    } cases[] = {
        {0.0f, 4.0f, 10}, {2.0f, 4.0f, 20}, {3.0f, 4.0f, 25}, {4.0f, 4.0f, 30}, {9.0f, 4.0f, 30},
        {0.0f, 0.0f, 30}, {0.0f, -1.0f, 30}, {5.0f, 0.0f, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DetonateMarkBehaviour::GrownAmount(10, 30, c.elapsed, c.chargeTime)) << c.elapsed << " of " << c.chargeTime;
}

TEST_F(MarkBehavioursTest, WithThePlacingAbilityLockedTheDetonationReadsItsOwnChargeTimeAndEndsTheMark)
{
    // The extra's charge time would be read only with the placing ability unlocked.
    Ref<Game::Abilities::AbilityExtra> extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
    extra->StatusValueA = 8.0f;
    m_Detonation->m_Extra = extra;
    Ref<ChargeUpEffect> mark = Mark(2.0f);
    Ref<DetonateMarkBehaviour> detonation = Played<DetonateMarkBehaviour>("DetonateMarkBehaviour", m_Detonation);
    detonation->OnAnimationEvent(Event("Hit"));
    ASSERT_LT(Amount(false) + 4, Amount(true)) << "half way and a quarter of the way give different amounts";
    const int32_t expected = DetonateMarkBehaviour::GrownAmount(Amount(false), Amount(true), 2.0f, 4.0f);
    EXPECT_EQ(kHealth - expected, Second()->CurrentHealth);
    EXPECT_TRUE(mark->IsEnded);
}

TEST_F(MarkBehavioursTest, TheMarkShowsTheFollowUpInItsOwnSlotUntilItEnds)
{
    Ref<Game::Abilities::RecordingAbilityBar> slot = Made("markSlot")->AddComponent<Game::Abilities::RecordingAbilityBar>();
    slot->Setup(First(), m_Placing);
    m_FirstActions->m_Markers->Add(slot);
    Ref<PlaceMarkBehaviour> placing = Played<PlaceMarkBehaviour>("PlaceMarkBehaviour", m_Placing);
    placing->OnAnimationEvent(Event("Hit"));
    Ref<ChargeUpEffect> mark = Game::AbilityEffects::FindMark(m_SecondActions, First().Get());
    ASSERT_NE(nullptr, mark.Get());
    EXPECT_EQ(slot.Get(), mark->Bar.Get());
    EXPECT_EQ(m_Detonation.Get(), slot->Definition().Get());
    mark->End();
    EXPECT_EQ(m_Placing.Get(), slot->Definition().Get());
}

TEST_F(MarkBehavioursTest, WithoutAMarkTheSlotKeepsItsAbility)
{
    Ref<Game::Abilities::RecordingAbilityBar> slot = Made("markSlot")->AddComponent<Game::Abilities::RecordingAbilityBar>();
    slot->Setup(First(), m_Placing);
    m_FirstActions->m_Markers->Add(slot);
    // A placing ability that puts no charge-up down.
    m_Placing->m_StatusKind = 0;
    Ref<PlaceMarkBehaviour> placing = Played<PlaceMarkBehaviour>("PlaceMarkBehaviour", m_Placing);
    placing->PlaceMark();
    EXPECT_EQ(m_Placing.Get(), slot->Definition().Get());
}
} // namespace
