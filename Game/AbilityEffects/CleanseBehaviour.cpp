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
    for (const Ref<StatusEffect>& effect : *UserActions->StatusEffects().Get())
        if (dynamic_cast<const BuffBlockEffect*>(effect.Get()) != nullptr)
        {
            if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance())
                presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(StatusCreation::kBlockedKey)), UserActions->Figure(), false);
            return;
        }

    for (const StatsRef& member : *UserTeam.Get())
        if (member != nullptr && FigureBattleTerms::IsAlive(*member.Get()))
            member->EndStatusEffectsOfKind(2);
    UserActions->EndEffectsOfPolarity(2, true);

    Ref<BattleManager> battle = BattleManager::Instance();
    const bool userFirst = battle != nullptr && User.Get() == battle->FirstFigure().Get();
    const Ref<TeamList> opposing = battle == nullptr ? TargetTeam : (userFirst ? battle->SecondTeam() : battle->FirstTeam());
    for (const StatsRef& member : *opposing.Get())
    {
        if (member == nullptr || !FigureBattleTerms::IsAlive(*member.Get()))
            continue;
        // A copy: each ended effect takes itself out of the figure's list.
        const std::vector<Ref<StatusEffect>> effects(member->Statuses->begin(), member->Statuses->end());
        for (auto effect = effects.rbegin(); effect != effects.rend(); ++effect)
        {
            if (*effect == nullptr || (*effect)->Polarity() != 1)
                continue;
            if (auto* stance = dynamic_cast<EvasiveStanceEffect*>(effect->Get()))
                stance->ClearTimeLeft();
            else if ((*effect)->IsRemovable())
                (*effect)->End();
        }
    }
    const ActionsRef opposingSide = battle == nullptr ? AimedActions : (userFirst ? battle->SecondSideActions() : battle->FirstSideActions());
    if (opposingSide != nullptr)
        opposingSide->EndEffectsOfPolarity(1, true);

    Vector3 at = HitPointToOverlay(User, 0.0f, 0.0f, 0.0f);
    at.z = kUserEffectDepth;
    Game::Core::ObjectPool::Spawn(System::String::New(kUserEffectPath), at, true);
    if (Ref<NuvroEngine::GameObject> screen = Game::Core::ObjectPool::Spawn(System::String::New(kScreenEffectPath), Vector3{0.0f, 0.0f, 0.0f}, true))
        if (battle != nullptr && battle->m_HudCamera != nullptr)
        {
            screen->transform()->SetParent(battle->m_HudCamera->transform());
            screen->transform()->set_localPosition(Vector3{0.0f, 0.0f, kScreenEffectDepth});
        }
    Resolve();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CleanseBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "CleanseBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::CleanseBehaviour::OnAnimationEvent).Virtual();
    c.Method("Cleanse", &Game::AbilityEffects::CleanseBehaviour::Cleanse);
}
