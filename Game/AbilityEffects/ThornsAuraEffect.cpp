/*
 * Strikes the opposing figure for half of the damage the holder's side takes. OnApply hooks the
 * battle's resume, the side's figure change and the current figure's damage. OnDamageTaken starts
 * a strike at once or, while the battle is paused, adds to StoredDamage, which OnBattleResumed
 * spends as one strike. Strike is a coroutine run by the battle: it pauses the battle, plays its
 * visual, deals the damage and may stun. OnDeactivate removes the hooks and the aura, but a strike
 * already started goes on.
 */
#include "Game/AbilityEffects/ThornsAuraEffect.h"

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/FigureStatusLayer.h"
#include "Game/AbilityEffects/PooledAura.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using Game::Battle::DamageInfo;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void ThornsAuraEffect::ctor(Ref<ActionManager> side, Ref<ScriptRuntime::Object> owner, float duration, float stunChance)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    Duration = duration;
    StunChance = stunChance;
}

void ThornsAuraEffect::OnApply()
{
    Battle = BattleManager::Instance();
    if (Battle != nullptr)
        Battle->add_Resumed(Game::Battle::BattleEvent<>::Handler(this, &ThornsAuraEffect::OnBattleResumed));
    Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &ThornsAuraEffect::OnFigureChanged));
    Bind();
    if (Battle != nullptr)
    {
        const bool first = Side.Get() == Battle->FirstSideActions().Get();
        Opponent = first ? Battle->SecondSideActions() : Battle->FirstSideActions();
        // Despite its name this is the opponent's roster, which Strike passes to the freeze.
        OpponentTimeScale = first ? Battle->m_SecondRoster : Battle->m_FirstRoster;
    }
    if (Ref<NuvroEngine::GameObject> aura = Game::Core::ObjectPool::Spawn(System::String::New(kAuraPath), Vector3{0.0f, 0.0f, 0.0f}))
    {
        Aura = aura->transform();
        // Taking the figure's scale also mirrors the aura when the figure is mirrored.
        if (NuvroEngine::Object::op_Implicit(Side->Figure().Get()))
            Aura->set_localScale(Side->Figure()->transform()->localScale());
    }
    StoredDamage = 0;
    TimeLeft = Duration;
}

void ThornsAuraEffect::Bind()
{
    // Passes in the stats listened to so far and keeps the returned ones, since OnDeactivate
    // removes the handler from exactly those.
    ListenedStats = FigureStatusLayer::Listen(Side->Figure(), ListenedStats, Game::Figures::FigureStats::DamageHandler(this, &ThornsAuraEffect::OnDamageTaken));
}

void ThornsAuraEffect::OnFigureChanged()
{
    Bind();
}

void ThornsAuraEffect::OnDamageTaken(Ref<DamageInfo> damage)
{
    if (damage == nullptr || damage->dodged || damage->suppressesReactions || Battle == nullptr)
        return;
    const int32_t total = damage->GetTotal();
    if (Battle->IsPaused())
    {
        // Hits of 3 and 4 during one pause are stored as 7; a hit of 1 isn't stored.
        if (total >= 2)
            StoredDamage += total;
    }
    else if (total >= 1)
        StartStrike(total);
}

void ThornsAuraEffect::OnBattleResumed()
{
    if (StoredDamage <= 0)
        return;
    const int32_t amount = StoredDamage;
    // Emptied before the strike starts, because the strike resumes the battle itself and the same
    // damage must not be spent again then.
    StoredDamage = 0;
    StartStrike(amount);
}

void ThornsAuraEffect::StartStrike(int32_t amount)
{
    if (Battle != nullptr)
        Battle->StartCoroutine(Strike(amount));
}

ScriptRuntime::IEnumerator ThornsAuraEffect::Strike(int32_t amount)
{
    // Held for the whole strike, which may outlast the aura.
    const Ref<ThornsAuraEffect> self(this);
    // Kept in a local, as OnDeactivate clears the Battle field while a strike may still be
    // waiting.
    const Ref<BattleManager> battle = BattleManager::Instance();
    // Asked again after each wait, because the opponent's figure can change or go in the meantime.
    // Null stands for no opponent, no live figure or a figure without stats.
    const auto opponentFigure = [this]() -> Ref<Game::Battle::BattleFigure> {
        if (Opponent == nullptr || !NuvroEngine::Object::op_Implicit(Opponent->Figure().Get()) || Opponent->Figure()->Stats() == nullptr)
            return nullptr;
        return Opponent->Figure();
    };
    if (battle == nullptr || opponentFigure() == nullptr)
        co_return;
    // Waits out a pause that something else holds; otherwise the Resume further down would end
    // that pause too early.
    while (battle->IsPaused())
        co_yield nullptr;
    // From here on each way out must call Resume or HandleDefeats, or the battle stays paused.
    battle->Pause(true);

    if (Ref<NuvroEngine::GameObject> visual = Game::Core::ObjectPool::Spawn(System::String::New(kStrikePath), Vector3{0.0f, 0.0f, 0.0f}))
    {
        const Ref<Game::Battle::BattleFigure> target = opponentFigure();
        const bool opponentFirst = Opponent.Get() == battle->FirstSideActions().Get();
        const Ref<Game::Battle::BattleCamera>& view = opponentFirst ? battle->m_FirstCamera : battle->m_SecondCamera;
        if (target != nullptr)
        {
            const Ref<NuvroEngine::Transform>& hitPoint = target->m_DropAnchor != nullptr ? target->m_DropAnchor : target->transform();
            Vector3 at = hitPoint->position();
            // The figure and the strike visual are seen by different cameras, so the point goes
            // from the figure's view to the screen and from there into the HUD camera's world. If
            // a camera is missing, the figure's own position is used.
            if (view != nullptr && view->m_ViewCamera != nullptr && battle->m_HudCamera != nullptr)
                at = battle->m_HudCamera->ScreenToWorldPoint(view->m_ViewCamera->WorldToScreenPoint(at));
            visual->transform()->set_position(Vector3{at.x, at.y, kStrikeDepth});
        }
        // The visual ends the wait by turning inactive; the frame budget caps it, so that a visual
        // that stays active can't hold the battle paused for good.
        for (int32_t frame = 0; frame < kStrikeFrameBudget && NuvroEngine::Object::op_Implicit(visual.Get()) && visual->activeSelf(); ++frame)
            co_yield nullptr;
    }

    const Ref<Game::Battle::BattleFigure> target = opponentFigure();
    if (target == nullptr)
    {
        battle->Resume();
        co_return;
    }
    const Ref<Game::Figures::FigureStats> targetStats = target->Stats();
    // Rounded up, so 5 gives 3 and 1 still gives 1.
    Ref<DamageInfo> strike = ScriptRuntime::New<DamageInfo>(NuvroEngine::Mathf::CeilToInt(static_cast<float>(amount) * 0.5f), 1, true);
    strike->target = targetStats;
    strike->isReaction = true;
    FigureBattleTerms::ApplyDamage(*targetStats.Get(), strike);

    // With 0 no random number is drawn at all.
    if (StunChance > 0.0f)
    {
        // The roll is against the aura holder's own resistance.
        const Ref<Game::Battle::BattleFigure> own = Side != nullptr ? Side->Figure() : nullptr;
        const bool ownLive = NuvroEngine::Object::op_Implicit(own.Get()) && own->Stats() != nullptr;
        const float resistance = ownLive ? FigureBattleTerms::StatusResistance(*own->Stats().Get()) : 0.0f;
        // With a resistance of 0.3, a roll of 0.3 or more stuns and a lower one is resisted. A
        // holder without a live figure counts as resistance 0.
        if (NuvroEngine::Random::value() >= resistance)
        {
            Ref<FreezeStatus> stun = ScriptRuntime::New<FreezeStatus>();
            // The value that allowed the roll is also the length of the freeze.
            stun->ctor(Opponent, OpponentTimeScale, nullptr, StunChance);
            Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(Opponent, stun);
        }
        else if (ownLive)
        {
            if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance())
                presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(StatusCreation::kResistedKey)), own, false);
        }
    }
    // A defeat is dealt with while the battle is still paused, and Resume isn't called here in
    // that case.
    if (FigureBattleTerms::IsDefeated(*targetStats.Get()))
        battle->HandleDefeats();
    else
        battle->Resume();
}

void ThornsAuraEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (Side != nullptr)
    {
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &ThornsAuraEffect::OnFigureChanged));
        // Fades only if the side's present figure is the one whose stats were listened to.
        if (FigureStatusLayer::Holds(Side->Figure(), ListenedStats.Get()))
            FigureStatusLayer::FadeOut(Side->Figure());
    }
    // Uses the remembered stats, as the side's figure may be another one by now.
    if (ListenedStats != nullptr)
        ListenedStats->remove_DamageTaken(Game::Figures::FigureStats::DamageHandler(this, &ThornsAuraEffect::OnDamageTaken));
    ListenedStats = nullptr;
    if (Aura != nullptr && NuvroEngine::Object::op_Implicit(Aura.Get()))
    {
        // The fade is a coroutine and needs the battle to run it; without one the aura goes back
        // to the pool at once.
        if (Battle != nullptr)
            Battle->StartCoroutine(PooledAura::FadeAndRelease(Aura->gameObject()));
        else
            Game::Core::ObjectPool::Release(Aura->gameObject());
    }
    Aura = nullptr;
    if (Battle != nullptr)
        Battle->remove_Resumed(Game::Battle::BattleEvent<>::Handler(this, &ThornsAuraEffect::OnBattleResumed));
    // Cleared last, since the fade and the unsubscribing above need it. With it null,
    // OnDamageTaken ignores any later hit.
    Battle = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ThornsAuraEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ThornsAuraEffect")
{
    using Game::AbilityEffects::ThornsAuraEffect;
    c.Field("Side", &ThornsAuraEffect::Side);
    c.Field("Duration", &ThornsAuraEffect::Duration);
    c.Field("StunChance", &ThornsAuraEffect::StunChance);
    c.Field("Battle", &ThornsAuraEffect::Battle);
    c.Field("ListenedStats", &ThornsAuraEffect::ListenedStats);
    c.Field("Opponent", &ThornsAuraEffect::Opponent);
    c.Field("OpponentTimeScale", &ThornsAuraEffect::OpponentTimeScale);
    c.Field("Aura", &ThornsAuraEffect::Aura);
    c.Field("StoredDamage", &ThornsAuraEffect::StoredDamage);
    c.Field("TimeLeft", &ThornsAuraEffect::TimeLeft);
    c.Field("SeedRoutine", &ThornsAuraEffect::SeedRoutine);
    c.Method("OnFigureChanged", &ThornsAuraEffect::OnFigureChanged);
    c.Method("OnDamageTaken", &ThornsAuraEffect::OnDamageTaken);
    c.Method("OnBattleResumed", &ThornsAuraEffect::OnBattleResumed);
}
