/*
 * Ends status effects on both sides at the hit of the user's animation. Run starts the animation
 * and finishes; the hit event then leads through OnAnimationEvent to Cleanse, which checks for a
 * buff block, finds the opposing side, ends the effects, spawns the visuals and resolves the
 * ability, in that order. EndCleansedEffects and SpawnCleanseEffects are static and work from
 * their arguments and the running battle, so they need no behaviour of this class. Polarity 1
 * stands for beneficial effects and 2 for harmful ones.
 */
#include "Game/AbilityEffects/CleanseBehaviour.h"

#include <vector>

#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using Game::Abilities::StatusEffect;
using Game::Battle::BattleManager;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

ScriptRuntime::IEnumerator CleanseBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    co_return;
}

void CleanseBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    if (WholeEvent(animationEvent) == HitEvent)
        Cleanse();
}

void CleanseBehaviour::Cleanse()
{
    // Looked for before anything is changed. The return inside skips Resolve as well, so a blocked
    // cleanse ends no effect and does not resolve.
    for (const Ref<StatusEffect>& effect : *UserActions->StatusEffects().Get())
        if (dynamic_cast<const BuffBlockEffect*>(effect.Get()) != nullptr)
        {
            if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance())
                presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(StatusCreation::kBlockedKey)), UserActions->Figure(), false);
            return;
        }

    Ref<BattleManager> battle = BattleManager::Instance();
    // The user's side is told by whether the user is the battle's first figure: if so, the second
    // team and its actions are the opposing ones. Without a battle, the target already aimed at is
    // used.
    const bool userFirst = battle != nullptr && User.Get() == battle->FirstFigure().Get();
    const Ref<TeamList> opposing = battle == nullptr ? TargetTeam : (userFirst ? battle->SecondTeam() : battle->FirstTeam());
    const ActionsRef opposingSide = battle == nullptr ? AimedActions : (userFirst ? battle->SecondSideActions() : battle->FirstSideActions());
    EndCleansedEffects(UserTeam, UserActions, opposing, opposingSide);
    SpawnCleanseEffects(HitPointToOverlay(User, 0.0f, 0.0f, 0.0f), Vector3{0.0f, 0.0f, kScreenEffectDepth});
    Resolve();
}

void CleanseBehaviour::EndCleansedEffects(const Ref<TeamList>& ownTeam, const ActionsRef& ownSide, const Ref<TeamList>& opposingTeam,
                                          const ActionsRef& opposingSide)
{
    // Defeated members are passed over. Fixed harmful effects end here too, while the side's own
    // call below, with its flag set, leaves fixed ones in place.
    if (ownTeam != nullptr)
        for (const StatsRef& member : *ownTeam.Get())
            if (member != nullptr && FigureBattleTerms::IsAlive(*member.Get()))
                member->EndStatusEffectsOfKind(2);
    if (ownSide != nullptr)
        ownSide->EndEffectsOfPolarity(2, true);

    if (opposingTeam != nullptr)
        for (const StatsRef& member : *opposingTeam.Get())
        {
            if (member == nullptr || !FigureBattleTerms::IsAlive(*member.Get()))
                continue;
            // A copy: each ended effect takes itself out of the figure's list.
            const std::vector<Ref<StatusEffect>> effects(member->Statuses->begin(), member->Statuses->end());
            // Walked from the back, so the effect last in the list ends first.
            for (auto effect = effects.rbegin(); effect != effects.rend(); ++effect)
            {
                if (*effect == nullptr || (*effect)->Polarity() != 1)
                    continue;
                // Asked before IsRemovable, so a stance loses its time limit whatever that would
                // answer, and End is not called on it.
                if (auto* stance = dynamic_cast<EvasiveStanceEffect*>(effect->Get()))
                    stance->ClearTimeLeft();
                else if ((*effect)->IsRemovable())
                    (*effect)->End();
            }
        }
    if (opposingSide != nullptr)
        opposingSide->EndEffectsOfPolarity(1, true);
}

void CleanseBehaviour::SpawnCleanseEffects(Vector3 at, Vector3 screenLocalPosition)
{
    // The point is a copy, so the caller's own vector keeps its depth.
    at.z = kUserEffectDepth;
    Game::Core::ObjectPool::Spawn(System::String::New(kUserEffectPath), at, true);
    Ref<BattleManager> battle = BattleManager::Instance();
    if (Ref<NuvroEngine::GameObject> screen = Game::Core::ObjectPool::Spawn(System::String::New(kScreenEffectPath), Vector3{0.0f, 0.0f, 0.0f}, true))
        if (battle != nullptr && battle->m_HudCamera != nullptr)
        {
            // The parent is set first, because the local position counts from it. Without a battle
            // or a HUD camera the effect stays at the origin where it was spawned.
            screen->transform()->SetParent(battle->m_HudCamera->transform());
            screen->transform()->set_localPosition(screenLocalPosition);
        }
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CleanseBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "CleanseBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::CleanseBehaviour::OnAnimationEvent).Virtual();
    c.Method("Cleanse", &Game::AbilityEffects::CleanseBehaviour::Cleanse);
}
