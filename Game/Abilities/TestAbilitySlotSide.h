#pragma once
// Test doubles of what an ability slot reads outside itself: a side whose manager, colour,
// use count and lock the test sets, which records the slots bound to it, and an effect
// preview source with a set unlock and penalty.

#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilitySlotSide.h"

namespace Game::Abilities
{
class TestAbilitySlotSide : public AbilitySlotSide
{
public:
    ObjectRef FindManager(const ScriptRuntime::Ref<NuvroEngine::Transform>&) override { return found; }
    float MeterFraction(const ObjectRef&) override { return meter; }
    NuvroEngine::Color SideColour(const ObjectRef&) override { return sideColour; }
    bool IsOpponentSide(const ObjectRef&) override { return opponent; }
    bool UsesSpecialFrame(const ObjectRef&) override { return specialFrame; }
    int32_t UseCount(const ObjectRef&, const ObjectRef&, const ScriptRuntime::Ref<AbilityDefinition>&) override { return useCount; }
    bool IsSlotLocked(const ObjectRef&, const SlotRef&) override { return locked; }
    void Bind(const ObjectRef&, const SlotRef& slot) override { bound.push_back(slot.Get()); }
    void Unbind(const ObjectRef&, const SlotRef& slot) override { std::erase(bound, slot.Get()); }
    void WatchOwner(const SlotRef&, const ObjectRef& owner, bool watch) override { watched.push_back(watch ? owner.Get() : nullptr); }

    ObjectRef found;
    float meter = 0.0f;
    NuvroEngine::Color sideColour{1.0f, 1.0f, 1.0f, 1.0f};
    bool opponent = false;
    bool specialFrame = false;
    int32_t useCount = 0;
    bool locked = false;
    std::vector<AbilityBar*> bound;
    // The owners watched, a null for each watch dropped.
    std::vector<ScriptRuntime::Object*> watched;
};

class TestSlotPreviewSource : public AbilityPreviewSource
{
public:
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
    using DefinitionRef = ScriptRuntime::Ref<AbilityDefinition>;

    bool IsUnlocked(const DefinitionRef&, const ObjectRef&) override { return unlocked; }
    void CollectTargets(const DefinitionRef&, const ObjectRef&, const ObjectRef&, std::vector<PreviewTarget>& targets) override { targets.clear(); }
    bool Amounts(const DefinitionRef&, const ObjectRef&, float, bool, int32_t&, int32_t&) override { return false; }
    bool HasPenaltyTracker() override { return true; }
    float PenaltyReduction(const ObjectRef&, const DefinitionRef&) override { return reduction; }
    int32_t Reduce(int32_t amount, const ObjectRef&, const DefinitionRef&) override { return amount; }
    PreviewTarget UserHealth(const ObjectRef&) override { return {}; }
    ObjectRef RunningBattle() override { return nullptr; }

    bool unlocked = false;
    float reduction = 0.0f;
};
} // namespace Game::Abilities
