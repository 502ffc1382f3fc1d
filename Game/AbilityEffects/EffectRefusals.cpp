/*
 * Runs a timed refusal on one side of a battle: it listens for effects and heals arriving there,
 * ends or zeroes those its class refuses, and shows a text for it. OnApply hooks up the side, the
 * battle and the current figure, OnFigureChanged moves the figure's hooks after a swap, and
 * OnDeactivate undoes them all. Shared steps read their differences from Own and Refuses, which
 * the two concrete classes supply. An effect that arrives during a pause goes into
 * BlockedWhilePaused and is ended by OnBattleResumed. The halo can outlast the effect, since its
 * release may wait for an event of its closing animation.
 */
#include "Game/AbilityEffects/EffectRefusals.h"

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/PooledAura.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Abilities::StatusEffect;

namespace
{
// Given to AbilityBehaviour as a plain function pointer while this file's statics are set up. The
// cast also accepts classes derived from the buff block, but not the debuff ward, which is only
// its sibling.
bool IsBuffBlock(const StatusEffect& effect)
{
    return dynamic_cast<const BuffBlockEffect*>(&effect) != nullptr;
}

// The resolution's check for a buff block on a user's side reads this class.
const bool s_BuffBlockTestInstalled = (AbilityBehaviour::SetBuffBlockTest(&IsBuffBlock), true);

// Asks the engine's own object conversion instead of comparing the reference with null, as is done
// for the other engine objects here.
bool IsLive(const Ref<NuvroEngine::GameObject>& object)
{
    return NuvroEngine::Object::op_Implicit(object.Get());
}
} // namespace

// Only stores its arguments. TimeLeft, Battle and TargetStats are filled by OnApply, so none of
// them may be relied on before that.
void RefusingStatusEffect::ctor(Ref<Game::Battle::ActionManager> side, Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    Duration = duration;
    // The handlers use this list without a null check, so it has to exist before OnApply
    // subscribes them.
    BlockedWhilePaused = ScriptRuntime::New<EffectList>();
}

// Adds or removes the hooks on TargetStats, whichever figure's stats that is at the moment. The
// caller therefore has to unbind before it changes the field.
void RefusingStatusEffect::BindFigure(bool subscribe)
{
    if (TargetStats == nullptr)
        return;
    const Stats::StatusEffectHandler added(this, &RefusingStatusEffect::OnStatusEffectAdded);
    const Stats::HealHandler heal(this, &RefusingStatusEffect::OnHealIncoming);
    if (subscribe)
    {
        TargetStats->add_StatusEffectAdded(added);
        // The heal hook depends on the class alone, so the answer is the same on the way out and
        // each add has its matching remove.
        if (Own().blocksHeals)
            TargetStats->add_HealIncoming(heal);
    }
    else
    {
        TargetStats->remove_StatusEffectAdded(added);
        if (Own().blocksHeals)
            TargetStats->remove_HealIncoming(heal);
    }
}

// Called by the side on a swap and once by OnApply, where TargetStats is normally still null and
// the first unbind does nothing.
void RefusingStatusEffect::OnFigureChanged()
{
    // Has to come before TargetStats is replaced, or the hooks would stay on the old figure's
    // stats and go on refusing there.
    BindFigure(false);
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    // Without a live figure this becomes null, which turns the bind below into a no-op and makes
    // OnTick stop counting.
    TargetStats = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
    BindFigure(true);
}

// The cleanse runs before the hooks are added, so it works on the effects already held, while
// later arrivals go through OnStatusEffectAdded.
void RefusingStatusEffect::OnApply()
{
    Battle = Game::Battle::BattleManager::Instance();
    if (Battle != nullptr)
        Battle->add_Resumed(Game::Battle::BattleEvent<>::Handler(this, &RefusingStatusEffect::OnBattleResumed));
    if (Own().cleansesTeam)
    {
        CleanseTeam();
        SpawnScreenVisuals();
    }
    Side->add_StatusEffectAdded(Game::Battle::ActionManager::StatusEffectHandler(this, &RefusingStatusEffect::OnStatusEffectAdded));
    Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &RefusingStatusEffect::OnFigureChanged));
    OnFigureChanged();
    SpawnHaloAndAura();
    TimeLeft = Duration;
}

void RefusingStatusEffect::CleanseTeam()
{
    if (Battle != nullptr)
    {
        // A side that is not the first one counts as the second; there is no third outcome.
        const auto& team = Side.Get() == Battle->FirstSideActions().Get() ? Battle->FirstTeam() : Battle->SecondTeam();
        if (team != nullptr)
            for (const Ref<Stats>& member : *team.Get())
            {
                if (member == nullptr || FigureBattleTerms::IsDefeated(*member.Get()))
                    continue;
                const Ref<EffectList>& held = member->StatusEffects();
                // Goes from the back because ending an effect can shorten the list being walked.
                for (int32_t i = held->Count() - 1; i >= 0; --i)
                {
                    // One End may take away more than one entry. If four are held and ending index
                    // 3 leaves a single one, indices 2 and 1 are skipped and the loop goes on at
                    // 0.
                    if (i >= held->Count())
                        continue;
                    // Taken as a reference of its own, so the effect stays alive through End even
                    // if the list drops it.
                    const Ref<StatusEffect> effect = (*held)[i];
                    if (effect != nullptr && Refuses(*effect.Get()))
                        effect->End();
                }
            }
    }
    // The side's own effects are not in any member's list, so they need this separate call, which
    // is also made without a battle. The buff block has polarity 2 and so does not match the 1
    // asked for.
    Side->EndEffectsOfPolarity(1, true);
}

void RefusingStatusEffect::SpawnScreenVisuals()
{
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    // The flash needs all three: a live figure, the presenter that converts to HUD space, and the
    // anchor. The overlay below is spawned even if one is missing.
    if (NuvroEngine::Object::op_Implicit(figure.Get()) && presenter != nullptr && figure->m_EffectAnchor != nullptr)
    {
        const NuvroEngine::Vector3 point = presenter->ToHud(figure, figure->m_EffectAnchor);
        // Keeps the converted x and y but sets its own depth: a point at (3, 4, 7) spawns the
        // flash at (3, 4, -100).
        Game::Core::ObjectPool::Spawn(System::String::New(BuffBlockEffect::kFlashPath), NuvroEngine::Vector3{point.x, point.y, -100.0f}, true);
    }
    Ref<NuvroEngine::GameObject> overlay = Game::Core::ObjectPool::Spawn(System::String::New(BuffBlockEffect::kOverlayPath), NuvroEngine::Vector3{}, true);
    if (IsLive(overlay) && Battle != nullptr && NuvroEngine::Object::op_Implicit(Battle->m_HudCamera.Get()))
    {
        overlay->transform()->SetParent(Battle->m_HudCamera->transform());
        // Set after the parent, so the offset of 50 is measured from the HUD camera and moves with
        // it.
        overlay->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 50.0f});
    }
}

void RefusingStatusEffect::SpawnHaloAndAura()
{
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    const bool hasFigure = NuvroEngine::Object::op_Implicit(figure.Get());
    HaloVisual = Game::Core::ObjectPool::Spawn(System::String::New(Own().haloPath), NuvroEngine::Vector3{}, false);
    if (IsLive(HaloVisual))
    {
        HaloVisual->transform()->SetParent(Side->transform());
        // The local scale is set once the parent is known, so the halo takes the side's scale and
        // not that of an earlier parent.
        HaloVisual->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
        if (hasFigure)
            HaloVisual->transform()->set_position(figure->transform()->position());
        // Comes last, when parent, scale and position are already in place.
        HaloVisual->SetActive(true);
    }
    AuraParticles = Game::Core::ObjectPool::Spawn(System::String::New(Own().auraPath), NuvroEngine::Vector3{}, true);
    // The aura copies the figure's scale but, unlike the halo, gets no parent here.
    if (IsLive(AuraParticles) && hasFigure)
        AuraParticles->transform()->set_localScale(figure->transform()->localScale());
}

void RefusingStatusEffect::OnTick()
{
    if (TargetStats == nullptr)
        return;
    // The remaining time and the routine handle are both members, so the count carries on from
    // where it stood after a spell without a figure.
    CountDown(TimeLeft, SeedRoutine);
}

void RefusingStatusEffect::ShowBlocked()
{
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    if (presenter != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()))
        presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(Own().blockedKey)), figure, false);
}

// Subscribed both on the side and on the figure's stats, so an effect added to either one arrives
// here.
void RefusingStatusEffect::OnStatusEffectAdded(Ref<StatusEffect> effect)
{
    if (effect == nullptr || effect.Get() == this || !Refuses(*effect.Get()))
        return;
    if (Battle != nullptr && Battle->IsPaused())
    {
        // Nothing is ended or shown yet; OnBattleResumed does both for the whole queue.
        BlockedWhilePaused->Add(effect);
        return;
    }
    effect->End();
    ShowBlocked();
}

// Changes the caller's own HealInfo, so whoever raised the event sees an amount of 0 and the heal
// disabled when the handlers return.
void RefusingStatusEffect::OnHealIncoming(Ref<HealInfo> heal)
{
    if (heal == nullptr)
        return;
    heal->Amount = 0;
    heal->Enabled = false;
    ShowBlocked();
}

void RefusingStatusEffect::OnBattleResumed()
{
    // Keeps an ordinary resume, with nothing queued, from showing the refusal text.
    if (BlockedWhilePaused->Count() == 0)
        return;
    while (BlockedWhilePaused->Count() > 0)
    {
        // The count is read anew on each pass and the entry is removed before End, so the loop
        // holds up if ending an effect changes the queue. Three entries end in the order 2, 1, 0.
        const int32_t last = BlockedWhilePaused->Count() - 1;
        const Ref<StatusEffect> effect = (*BlockedWhilePaused)[last];
        BlockedWhilePaused->RemoveAt(last);
        if (effect != nullptr)
            effect->End();
    }
    ShowBlocked();
}

// Receives every word the halo's relay sends and acts on two of them: the first starts the closing
// state from its beginning, the second gives the halo back. Other words are ignored.
void RefusingStatusEffect::OnHaloEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent == nullptr)
        return;
    const std::string word = System::String::Utf8Of(animationEvent->stringParameter());
    if (word == kHaloOutroStartEvent)
    {
        if (NuvroEngine::Object::op_Implicit(m_HaloAnimator.Get()))
            m_HaloAnimator->Play(System::String::New(kHaloOutroState), 0, 0.0f);
    }
    else if (word == kHaloOutroEndEvent)
    {
        // Unhooked before the halo returns to the pool, so that a later user of the same object
        // does not call into this effect.
        if (NuvroEngine::Object::op_Implicit(m_HaloRelay.Get()))
            m_HaloRelay->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &RefusingStatusEffect::OnHaloEvent));
        m_HaloRelay = nullptr;
        m_HaloAnimator = nullptr;
        if (IsLive(HaloVisual))
            Game::Core::ObjectPool::Release(HaloVisual);
        HaloVisual = nullptr;
    }
}

// Hands the halo over to its closing animation. HaloVisual stays set until OnHaloEvent gets the
// end word, and only then is the halo released.
void RefusingStatusEffect::EndHalo()
{
    if (!IsLive(HaloVisual))
        return;
    m_HaloRelay = HaloVisual->GetComponentInChildren<Game::Core::AnimatorHelper>();
    m_HaloAnimator = HaloVisual->GetComponentInChildren<NuvroEngine::Animator>();
    // A halo without its outro goes back to the pool at once.
    if (m_HaloRelay == nullptr || m_HaloAnimator == nullptr)
    {
        Game::Core::ObjectPool::Release(HaloVisual);
        HaloVisual = nullptr;
        return;
    }
    m_HaloRelay->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &RefusingStatusEffect::OnHaloEvent));
}

void RefusingStatusEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    Side->remove_StatusEffectAdded(Game::Battle::ActionManager::StatusEffectHandler(this, &RefusingStatusEffect::OnStatusEffectAdded));
    Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &RefusingStatusEffect::OnFigureChanged));
    // The side's swap event is already unhooked, so no swap can bind a new figure after this.
    BindFigure(false);
    EndHalo();
    if (IsLive(AuraParticles))
    {
        // The fade takes several frames, so it runs as a coroutine on the battle manager and not
        // on this effect, which is ending. Without a battle the aura goes straight back to the
        // pool.
        if (Own().fadesAura && Battle != nullptr)
            Battle->StartCoroutine(PooledAura::FadeAndRelease(AuraParticles));
        else
            Game::Core::ObjectPool::Release(AuraParticles);
    }
    AuraParticles = nullptr;
    if (Battle != nullptr)
        Battle->remove_Resumed(Game::Battle::BattleEvent<>::Handler(this, &RefusingStatusEffect::OnBattleResumed));
    // Cleared last, since the fade and the unhooking above both need it.
    Battle = nullptr;
}

// All three conditions must hold: an evasive stance passes whatever its removability, and so does
// a positive effect that cannot be removed.
bool BuffBlockEffect::Refuses(StatusEffect& effect)
{
    return effect.Polarity() == 1 && dynamic_cast<EvasiveStanceEffect*>(&effect) == nullptr && effect.IsRemovable();
}

const RefusingStatusEffect::Traits& BuffBlockEffect::Own() const
{
    // Static because a reference to it is returned. The three flags are, in order, blocking heals,
    // cleansing the team and fading the aura.
    static constexpr Traits traits{true, true, true, kBlockedKey, kHaloPath, kAuraPath};
    return traits;
}

const RefusingStatusEffect::Traits& DebuffWardEffect::Own() const
{
    // With all flags off, the ward adds no heal hook, skips the cleanse and its screen visuals,
    // and releases its aura without a fade.
    static constexpr Traits traits{false, false, false, kWardedKey, kHaloPath, kAuraPath};
    return traits;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::RefusingStatusEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "RefusingStatusEffect")
{
    using Game::AbilityEffects::RefusingStatusEffect;
    c.Field("Side", &RefusingStatusEffect::Side);
    c.Field("Duration", &RefusingStatusEffect::Duration);
    c.Field("TimeLeft", &RefusingStatusEffect::TimeLeft);
    c.Field("Battle", &RefusingStatusEffect::Battle);
    c.Field("TargetStats", &RefusingStatusEffect::TargetStats);
    c.Field("BlockedWhilePaused", &RefusingStatusEffect::BlockedWhilePaused);
    c.Field("HaloVisual", &RefusingStatusEffect::HaloVisual);
    c.Field("AuraParticles", &RefusingStatusEffect::AuraParticles);
    c.Field("SeedRoutine", &RefusingStatusEffect::SeedRoutine);
    c.Field("m_HaloRelay", &RefusingStatusEffect::m_HaloRelay);
    c.Field("m_HaloAnimator", &RefusingStatusEffect::m_HaloAnimator);
    c.Method("OnFigureChanged", &RefusingStatusEffect::OnFigureChanged);
    c.Method("OnStatusEffectAdded", &RefusingStatusEffect::OnStatusEffectAdded);
    c.Method("OnHealIncoming", &RefusingStatusEffect::OnHealIncoming);
    c.Method("OnBattleResumed", &RefusingStatusEffect::OnBattleResumed);
}

// Names RefusingStatusEffect as its parent and lists no members, because the class adds no data of
// its own.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::BuffBlockEffect, Game::AbilityEffects::RefusingStatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "BuffBlockEffect")
{
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DebuffWardEffect, Game::AbilityEffects::RefusingStatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DebuffWardEffect")
{
}
