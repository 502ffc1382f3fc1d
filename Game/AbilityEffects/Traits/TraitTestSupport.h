/*
 * Extends the base scene so that a trait controller can be tried on figure A against a single
 * opponent. SetUp places both figures, creates the controller and subscribes the change counter; a
 * test then builds entries and hands them to Equip, which wraps them in an item and joins the
 * battle. Until Equip has run, the controller has no battle. TearDown detaches the controller and
 * the counter before the base fixture takes the scene apart.
 */
#pragma once
// Test support: the damage statuses' battle scene with a trait controller for the first
// side's figure (the battle's first active figure) and an opponent as the second side's,
// items built from trait entries, and a count of the owner's change notices.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"
#include "Game/AbilityEffects/Traits/TraitController.h"
#include "Game/Battle/RecordingCoinCounter.h"
#include "Game/Items/TraitItem.h"

namespace Game::AbilityEffects
{
class TraitChangeCounter : public ScriptRuntime::Object
{
public:
    void Count() { ++count; }
    int count = 0;
};
} // namespace Game::AbilityEffects

class TraitTest : public DamageStatusTest
{
protected:
    using Entry = Game::Items::TraitEntry;

    void SetUp() override
    {
        DamageStatusTest::SetUp();
        m_Battle->m_FirstFigure = m_FigureA;
        m_Opponent = AddSceneScript<Game::Battle::BattleFigure>("opponent");
        m_Opponent->m_Stats = (*MakeTeam(1, 301).Get())[0];
        m_Battle->m_SecondFigure = m_Opponent;
        // The base scene's second team is replaced, so the opponent is its one member and no other
        // figure can receive an effect.
        m_Battle->m_SecondTeam->Clear();
        m_Battle->m_SecondTeam->Add(m_Opponent->Stats());
        m_SecondActions->SetFigure(m_Opponent);
        for (const ScriptRuntime::Ref<Stats>& stats : {Owner(), m_Opponent->Stats()})
        {
            // Health stands at half its rating, which leaves room for a heal or a hit to show in
            // full.
            SetRating(stats, Game::Figures::kStatHealth, 1000);
            stats->CurrentHealth = 500;
        }
        m_Controller = ScriptRuntime::New<Game::AbilityEffects::TraitController>(Owner());
        m_Changes = ScriptRuntime::New<Game::AbilityEffects::TraitChangeCounter>();
        Owner()->add_Changed(Stats::ChangedHandler(m_Changes.Get(), &Game::AbilityEffects::TraitChangeCounter::Count));
    }
    void TearDown() override
    {
        // This handler is a new one, equal to that of SetUp in object and method, and that is how
        // the subscription is found. The counter must therefore still be held here.
        Owner()->remove_Changed(Stats::ChangedHandler(m_Changes.Get(), &Game::AbilityEffects::TraitChangeCounter::Count));
        if (m_Controller != nullptr)
            m_Controller->UnregisterBattle();
        m_Controller = nullptr;
        // The items come from CreateInstance and do not belong to the scene, so they are destroyed
        // one by one.
        for (const ScriptRuntime::Ref<Game::Items::TraitItem>& item : m_Items)
            NuvroEngine::Object::DestroyImmediate(item.Get(), true);
        m_Items.clear();
        m_Opponent = nullptr;
        DamageStatusTest::TearDown();
    }
    ScriptRuntime::Ref<Stats> Owner() const { return m_FigureA->Stats(); }
    // The chance defaults to 1, so a trait is not left to the draw unless a test asks for it.
    static ScriptRuntime::Ref<Entry> Trait(int32_t trigger, int32_t kind, float chance = 1.0f)
    {
        ScriptRuntime::Ref<Entry> entry = ScriptRuntime::New<Entry>();
        entry->Trigger = trigger;
        entry->Kind = kind;
        entry->Chance = chance;
        return entry;
    }
    // A stat-bonus trait: stat index and amount.
    static ScriptRuntime::Ref<Entry> Bonus(int32_t trigger, int32_t statIndex, int32_t amount, float chance = 1.0f)
    {
        ScriptRuntime::Ref<Entry> entry = Trait(trigger, 0, chance);
        entry->StatIndex = statIndex;
        entry->Amount = amount;
        return entry;
    }
    ScriptRuntime::Ref<Game::Items::TraitItem> Item(std::vector<ScriptRuntime::Ref<Entry>> entries)
    {
        // The fixture keeps a reference to each item so that TearDown can destroy it.
        m_Items.push_back(NuvroEngine::ScriptableObject::CreateInstance<Game::Items::TraitItem>());
        for (const ScriptRuntime::Ref<Entry>& entry : entries)
            m_Items.back()->Traits->Add(entry);
        return m_Items.back();
    }
    // Equips the item and joins the battle on the first side.
    void Equip(std::vector<ScriptRuntime::Ref<Entry>> entries)
    {
        // The source is set first, so the controller already has the item's traits when it joins
        // the battle.
        m_Controller->SetSource(Item(std::move(entries)));
        m_Controller->RegisterBattle(m_Battle, m_Side);
    }
    int32_t BonusOf(int32_t statIndex) const { return (*Owner()->StatBonus.Get())[statIndex]; }

    ScriptRuntime::Ref<Game::Battle::BattleFigure> m_Opponent;
    ScriptRuntime::Ref<Game::AbilityEffects::TraitController> m_Controller;
    ScriptRuntime::Ref<Game::AbilityEffects::TraitChangeCounter> m_Changes;
    std::vector<ScriptRuntime::Ref<Game::Items::TraitItem>> m_Items;
};
