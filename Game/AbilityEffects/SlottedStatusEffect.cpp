/*
 * Decides which slot beside a figure a timed effect takes, and keeps the table of who sits where.
 * OnApply picks the slot, evicting an occupant if it must, lists the effect and binds it to the
 * damage event of the side's current figure. After that OnTick runs the time down, or a hit that
 * reaches OnHitTaken ends it early, and OnDeactivate undoes both the subscriptions and the
 * listing. The table is shared by the effects of every subclass and holds plain pointers, so an
 * effect has to be unlisted before it is freed.
 */
#include "Game/AbilityEffects/SlottedStatusEffect.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::AbilityEffects
{
namespace
{
SlottedStatusEffect::OccupancyTable s_SlotOccupancy;
uint64_t s_SlotOccupancyGeneration = 0;

// The table of this run of the script runtime: a restart freed every effect it listed.
SlottedStatusEffect::OccupancyTable& CurrentOccupancy()
{
    // The old entries are dropped without being followed, because after a restart their pointers
    // lead to freed effects.
    if (s_SlotOccupancyGeneration != ScriptRuntime::RuntimeGeneration())
    {
        s_SlotOccupancy.clear();
        s_SlotOccupancyGeneration = ScriptRuntime::RuntimeGeneration();
    }
    return s_SlotOccupancy;
}

// Searches by address. The result points into the table, so adding or erasing a side can leave it
// dangling; look it up again after such a change.
std::vector<SlottedStatusEffect*>* FindOccupants(const Game::Battle::ActionManager* battler)
{
    for (auto& [side, effects] : CurrentOccupancy())
        if (side == battler)
            return &effects;
    return nullptr;
}

void LogSlotPlace(const char* how, NuvroEngine::Vector3 at)
{
    NuvroEngine::Debug::Log(System::String::New(std::string("Slotted status ") + how + " at (" + std::to_string(at.x) + ", " +
                                                std::to_string(at.y) + ", " + std::to_string(at.z) + ")"));
}
} // namespace

void SlottedStatusEffect::ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Duration = duration;
}

const SlottedStatusEffect::OccupancyTable& SlottedStatusEffect::Occupancy()
{
    return CurrentOccupancy();
}

const std::vector<SlottedStatusEffect*>* SlottedStatusEffect::OccupantsOf(const Game::Battle::ActionManager* battler)
{
    return FindOccupants(battler);
}

void SlottedStatusEffect::TakeSlot(int32_t index, const std::vector<NuvroEngine::Vector3>& positions)
{
    SlotIndex = index;
    // An index outside the list still becomes SlotIndex but leaves SlotPosition as it was.
    if (index >= 0 && static_cast<size_t>(index) < positions.size())
        SlotPosition = positions[static_cast<size_t>(index)];
}

void SlottedStatusEffect::OnApply()
{
    Remaining = Duration;
    EndedByHit = false;
    const std::vector<NuvroEngine::Vector3> positions = SlotPositions();
    Game::Battle::ActionManager* side = Battler.operator->();
    std::vector<SlottedStatusEffect*>* occupants = FindOccupants(side);
    if (occupants == nullptr)
    {
        TakeSlot(0, positions);
        LogSlotPlace("placed first", SlotPosition);
        CurrentOccupancy().emplace_back(side, std::vector<SlottedStatusEffect*>());
    }
    else if (occupants->size() == 2)
    {
        // The one with the least time left; a later one only when strictly less.
        SlottedStatusEffect* evicted = (*occupants)[0];
        // With 5 s and 3 s left the second is evicted; with 3 s each the strict comparison keeps
        // the first listed as the choice.
        if ((*occupants)[1]->Remaining < evicted->Remaining)
            evicted = (*occupants)[1];
        // The slot is copied from the evicted effect before that effect is ended.
        TakeSlot(evicted->SlotIndex, positions);
        LogSlotPlace("replaced the shortest", SlotPosition);
        // The table does not own its effects, so this reference holds the evicted one until End
        // has returned.
        ScriptRuntime::Ref<SlottedStatusEffect> keep(evicted);
        evicted->End();
        // Ending an effect can remove the side's entry when its list runs empty, and the push
        // below needs an entry to be there.
        if (FindOccupants(side) == nullptr)
            CurrentOccupancy().emplace_back(side, std::vector<SlottedStatusEffect*>());
    }
    else
    {
        // Takes the lowest index that no occupant holds: if slot 0 was freed while slot 1 is still
        // in use, the newcomer gets 0.
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const bool used = std::any_of(occupants->begin(), occupants->end(),
                                          [i](const SlottedStatusEffect* other) { return other->SlotIndex == static_cast<int32_t>(i); });
            if (!used)
            {
                TakeSlot(static_cast<int32_t>(i), positions);
                break;
            }
        }
        LogSlotPlace("placed beside", SlotPosition);
    }
    // Looked up afresh, since the branches above may have added or erased entries and the earlier
    // pointer may be null or stale.
    FindOccupants(side)->push_back(this);
    Battler->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &SlottedStatusEffect::BindToStats));
    BindToStats();
    // Comes last, so the subclass shows its visuals with the slot, the listing and the stats
    // already settled.
    OnPlaced();
}

void SlottedStatusEffect::BindToStats()
{
    // Letting go of the old stats first keeps one subscription at a time, even when the figure
    // reported is the same as before.
    if (BoundStats != nullptr)
        BoundStats->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(this, &StatusEffect::OnDamaged));
    const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    if (figure == nullptr)
    {
        // Null stats also stop the countdown, because OnTick returns early on them.
        BoundStats = nullptr;
        return;
    }
    BoundStats = figure->Stats();
    if (BoundStats != nullptr)
        BoundStats->add_DamageTaken(Game::Figures::FigureInstance::DamageHandler(this, &StatusEffect::OnDamaged));
}

void SlottedStatusEffect::OnDamaged(InfoRecord info)
{
    // A record that is not a HitResult turns into null here, and OnHitTaken ignores null.
    OnHitTaken(ScriptRuntime::Ref<Game::Battle::HitResult>(dynamic_cast<Game::Battle::HitResult*>(info.Get())));
}

void SlottedStatusEffect::OnHitTaken(const ScriptRuntime::Ref<Game::Battle::HitResult>& hit)
{
    if (hit == nullptr)
        return;
    const auto* ability = dynamic_cast<const Game::Abilities::AbilityDefinition*>(hit->source.Get());
    if (ability == nullptr || ability->get_ValueA() != 0 || hit->sourceKind != Game::Battle::HitResult::kAbilityHit || hit->amount < 1)
        return;
    EndedByHit = true;
    End();
}

void SlottedStatusEffect::OnTick()
{
    if (BoundStats == nullptr || IsBattlePaused())
        return;
    CountDown(Remaining, ExpiryRoutine);
    // The countdown may have just ended the effect, and an ended effect gets no further slot tick.
    if (IsEnded)
        return;
    OnSlotTick();
}

void SlottedStatusEffect::OnDeactivate()
{
    StopRoutine(ExpiryRoutine);
    // The handler is built from the same object and method as in OnApply, so that it matches the
    // one to be removed.
    Battler->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &SlottedStatusEffect::BindToStats));
    if (BoundStats != nullptr)
        BoundStats->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(this, &StatusEffect::OnDamaged));
    Game::Battle::ActionManager* side = Battler.operator->();
    OccupancyTable& table = CurrentOccupancy();
    for (auto it = table.begin(); it != table.end(); ++it)
    {
        if (it->first != side)
            continue;
        std::erase(it->second, this);
        // Drops the side with its last effect, so that OccupantsOf answers null rather than an
        // empty list. The erase invalidates the iterator, and the break leaves the loop before it
        // is used again.
        if (it->second.empty())
            table.erase(it);
        break;
    }
    OnRemoved();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SlottedStatusEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SlottedStatusEffect")
{
    using Game::AbilityEffects::SlottedStatusEffect;
    c.Field("Battler", &SlottedStatusEffect::Battler);
    c.Field("Duration", &SlottedStatusEffect::Duration);
    c.Field("SlotPosition", &SlottedStatusEffect::SlotPosition);
    c.Field("BoundStats", &SlottedStatusEffect::BoundStats);
    c.Field("Remaining", &SlottedStatusEffect::Remaining);
    c.Field("EndedByHit", &SlottedStatusEffect::EndedByHit);
    c.Field("SlotIndex", &SlottedStatusEffect::SlotIndex);
    c.Field("ExpiryRoutine", &SlottedStatusEffect::ExpiryRoutine);
    c.Method("BindToStats", &SlottedStatusEffect::BindToStats);
}
