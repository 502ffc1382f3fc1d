#pragma once
// Test support: behaviours whose coroutine waits one frame and that write the animation
// events they hear to a log ("main Hit", "second Hit", "third Hit"). A listener writes the totals of the
// damage records and the amounts of the heal records its figures hand on, and a status
// effect that does nothing records the values it was created with.

#include <string>
#include <vector>

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/StatusCreation.h"

namespace Game::AbilityEffects
{
class TestAbilityBehaviour : public AbilityBehaviour
{
public:
    // "run <class>" and "finish <class>" of every test behaviour, in order.
    static std::vector<std::string>& Log();

    ScriptRuntime::IEnumerator Run() override;
    void Finish() override;
    void OnAnimationEvent(EventRef animationEvent) override { Log("main", animationEvent); }
    void OnSecondAnimationEvent(EventRef animationEvent) override { Log("second", animationEvent); }
    void OnThirdAnimationEvent(EventRef animationEvent) override { Log("third", animationEvent); }
    void Log(const char* part, const EventRef& animationEvent);

    std::vector<std::string> m_Heard;
};

class RecordingRecords : public ScriptRuntime::Object
{
public:
    // "damage N" (or "evaded N") and "heal N"; while draws are counted from a seed, each
    // entry ends with " after D draws" (D the draws from the seed so far, -1 past 200).
    void OnDamage(ScriptRuntime::Ref<Game::Battle::DamageInfo> record);
    void OnHeal(ScriptRuntime::Ref<HealInfo> record);
    void Listen(const ScriptRuntime::Ref<Game::Figures::FigureStats>& stats);
    // Keeps each effect the side is given, also one that ends while it is added.
    // Also logs "status <class>" while draws are counted.
    void OnStatusAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void ListenForStatuses(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side);
    // The draws the global generator has made since it was seeded with the seed.
    static int32_t DrawsSince(int32_t seed);
    std::string AfterDraws() const;

    std::vector<std::string> m_Log;
    // The seed the log's draws are counted from; -1 counts none.
    int32_t m_DrawSeed = -1;
    std::vector<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_Added;
};

class TestCreatedStatus : public Game::Abilities::StatusEffect
{
public:
    // Installs itself as the creator of the kind; the values of each creation are kept.
    static void CreateFor(int32_t kind);
    static ScriptRuntime::Ref<Game::Abilities::StatusEffect> Create(const StatusEffectValues& values);
    static std::vector<StatusEffectValues>& Created();

    void OnApply() override {}
    void OnTick() override {}
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }
};
} // namespace Game::AbilityEffects
