#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include "Game/Battle/ActionSustain.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
namespace
{
ScriptRuntime::Ref<AbilitySwapConditions> s_SwapConditions;
}

ScriptRuntime::Ref<AbilitySwapConditions> AbilitySwapConditions::Instance()
{
    if (s_SwapConditions == nullptr)
        s_SwapConditions = ScriptRuntime::New<AbilitySwapConditions>();
    return s_SwapConditions;
}

namespace
{
bool IsLiveBar(const AbilitySealEffect::BarRef& bar)
{
    return NuvroEngine::Object::op_Implicit(bar.Get());
}
} // namespace

AbilitySealEffect::SealedList& AbilitySealEffect::Sealed()
{
    static SealedList sealed;
    return sealed;
}

bool AbilitySealEffect::HoldsBar(const BarRef& bar)
{
    for (const auto& entry : Sealed())
        if (entry.first.Get() == bar.Get())
            return true;
    return false;
}

bool AbilitySealEffect::IsBarLockedOnFigure(const ScriptRuntime::Ref<Game::Figures::FigureStats>& stats, const BarRef& bar)
{
    if (stats == nullptr)
        return false;
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& effect : *stats->StatusEffects().Get())
        if (const auto* status = dynamic_cast<const AbilityBarStatusEffect*>(effect.Get()); status != nullptr && !status->IsEnded &&
                                                                                            status->m_AbilityBar.Get() == bar.Get())
            return true;
    return false;
}

void AbilitySealEffect::ResetStatics()
{
    Sealed().clear();
}

void AbilitySealEffect::ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    Style = style;
    Duration = duration;
}

AbilitySealEffect::BarRef AbilitySealEffect::ChooseBar()
{
    std::vector<BarRef> candidates;
    if (Side != nullptr && Side->m_Markers != nullptr)
        for (const BarRef& bar : *Side->m_Markers.Get())
            if (IsLiveBar(bar) && bar->gameObject()->activeSelf() && !HoldsBar(bar))
                candidates.push_back(bar);
    if (!candidates.empty())
        return candidates[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
    // Every bar held: the seal with the least time left gives its bar up, the first of equals
    // in the order of sealing.
    ScriptRuntime::Ref<AbilitySealEffect> shortest;
    for (const auto& entry : Sealed())
        if (entry.second != nullptr && IsLiveBar(entry.first) && (shortest == nullptr || entry.second->TimeLeft < shortest->TimeLeft))
            shortest = entry.second;
    if (shortest == nullptr)
        return nullptr;
    BarRef bar = shortest->Bar;
    shortest->End();
    return bar;
}

void AbilitySealEffect::InterruptIfPlaying()
{
    if (!NuvroEngine::Object::op_Implicit(Side.Get()))
        return;
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition = Bar->Definition();
    const bool playing = (Side->IsActing() && Side->CurrentAbility() != nullptr && Side->CurrentAbility().Get() == definition.Get()) ||
                         (Side->IsSustaining() && Side->m_SustainedAbility != nullptr && Side->m_SustainedAbility.Get() == definition.Get());
    const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    if (!playing || definition == nullptr || !NuvroEngine::Object::op_Implicit(figure.Get()) || figure->Stats() == nullptr)
        return;
    ScriptRuntime::Ref<Game::Battle::InterruptInfo> info = ScriptRuntime::New<Game::Battle::InterruptInfo>();
    info->interrupted = true;
    info->keepPose = false;
    figure->Stats()->m_Interrupted.Invoke(info);
}

void AbilitySealEffect::OnApply()
{
    TimeLeft = Duration;
    Bar = ChooseBar();
    // No bar in the battle to seal: nothing to hold.
    if (!IsLiveBar(Bar))
    {
        Bar = nullptr;
        End();
        return;
    }
    Sealed().emplace_back(Bar, ScriptRuntime::Ref<AbilitySealEffect>(this));
    Bar->SetUsable(false);
    InterruptIfPlaying();
    if (Style != 0)
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> seal = Game::Core::ObjectPool::Spawn(System::String::New(kSealPath), NuvroEngine::Vector3{}, false);
    if (!NuvroEngine::Object::op_Implicit(seal.Get()))
        return;
    Overlay = seal->transform();
    Overlay->SetParent(Bar->transform());
    Overlay->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    Overlay->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kSealDepth});
    seal->SetActive(true);
}

void AbilitySealEffect::OnTick()
{
    if (IsBattlePaused() || !(TimeLeft > 0.0f))
        return;
    const float before = TimeLeft;
    TimeLeft -= DeltaTime();
    if (Style == 0 && NuvroEngine::Object::op_Implicit(Overlay.Get()) && Duration > 0.0f)
    {
        NuvroEngine::Vector3 position = Overlay->localPosition();
        position.y = kSlideDistance * (TimeLeft / Duration) - kSlideDistance;
        Overlay->set_localPosition(position);
    }
    if (TimeLeft > 0.0f)
        return;
    if (!IsOnlineBattle())
        OnExpire();
    else
        StartSynced(Game::Online::EffectSyncRequest::kExpiryKind, &TimeLeft, before, SeedRoutine);
}

void AbilitySealEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (IsLiveBar(Bar))
    {
        const ScriptRuntime::Ref<Game::Battle::BattleFigure> figure = NuvroEngine::Object::op_Implicit(Side.Get()) ? Side->Figure() : nullptr;
        const bool lockedByFigure = NuvroEngine::Object::op_Implicit(figure.Get()) && IsBarLockedOnFigure(figure->Stats(), Bar);
        if (!lockedByFigure)
            Bar->SetUsable(true);
    }
    SealedList& sealed = Sealed();
    for (auto entry = sealed.begin(); entry != sealed.end(); ++entry)
        if (entry->second.Get() == this)
        {
            sealed.erase(entry);
            break;
        }
    if (Style != 0 || !NuvroEngine::Object::op_Implicit(Overlay.Get()))
        return;
    const ScriptRuntime::Ref<NuvroEngine::Transform> overlay = Overlay;
    Overlay = nullptr;
    overlay->SetParent(nullptr);
    Tweening::Move(overlay, NuvroEngine::Vector3{0.0f, -kFallDistance, 0.0f}, kFallSpeed)
        ->SetRelative(true)
        .SetSpeedBased(true)
        .SetEase(Tween::Ease::kInSine)
        .OnComplete([overlay] {
            if (!NuvroEngine::Object::op_Implicit(overlay.Get()))
                return;
            if (ScriptRuntime::Ref<NuvroEngine::Animator> animator = overlay->gameObject()->GetComponentInChildren<NuvroEngine::Animator>();
                NuvroEngine::Object::op_Implicit(animator.Get()))
                animator->Play(System::String::New(kBreakState), 0, 0.0f);
            Game::Core::ObjectPool::ReleaseAfter(overlay->gameObject(), kReleaseDelay);
        });
}

void AbilitySwapConditions::ResetStatics()
{
    s_SwapConditions = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityBarStatusEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityBarStatusEffect")
{
    c.Field("definition", &Game::AbilityEffects::AbilityBarStatusEffect::m_Definition);
    c.Field("abilityBar", &Game::AbilityEffects::AbilityBarStatusEffect::m_AbilityBar);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilitySwapConditions, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilitySwapConditions")
{
    c.Method("AcceptAny", &Game::AbilityEffects::AbilitySwapConditions::AcceptAny);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilitySealEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilitySealEffect")
{
    using Game::AbilityEffects::AbilitySealEffect;
    c.Field("Side", &AbilitySealEffect::Side);
    c.Field("Style", &AbilitySealEffect::Style);
    c.Field("Duration", &AbilitySealEffect::Duration);
    c.Field("TimeLeft", &AbilitySealEffect::TimeLeft);
    c.Field("Bar", &AbilitySealEffect::Bar);
    c.Field("Overlay", &AbilitySealEffect::Overlay);
    c.Field("SeedRoutine", &AbilitySealEffect::SeedRoutine);
    c.Method("get_Bar", &AbilitySealEffect::get_Bar);
}
